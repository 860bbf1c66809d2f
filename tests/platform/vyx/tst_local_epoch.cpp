// Local times to the time since the epoch, by the shortcut the chat model
// takes: the same answer as QDateTime for every time, in zones with and
// without daylight saving, half-hour changes, across every change of a
// year, forwards, backwards and in jumps.
#include <Vyx/Utils/LocalEpoch.h>

#include <QTimeZone>
#include <QtTest>

#include <ctime>

using Vyx::Utils::LocalEpoch;

class TestLocalEpoch : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void sameAsQDateTime_data();
    void sameAsQDateTime();
    void otherKindsOfTime();

private:
    static void useZone(const QByteArray& zone);
};

void TestLocalEpoch::useZone(const QByteArray& zone)
{
    qputenv("TZ", zone);
    tzset();
}

void TestLocalEpoch::cleanup()
{
    qunsetenv("TZ");
    tzset();
}

void TestLocalEpoch::sameAsQDateTime_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<qint64>("stepMinutes");
    QTest::addColumn<bool>("shortcut");
    QTest::newRow("Berlin") << QByteArray("Europe/Berlin") << qint64(37) << true;
    QTest::newRow("New York") << QByteArray("America/New_York") << qint64(53) << true;
    QTest::newRow("Lord Howe, half-hour changes") << QByteArray("Australia/Lord_Howe") << qint64(29) << true;
    QTest::newRow("Kolkata, no changes") << QByteArray("Asia/Kolkata") << qint64(61) << true;
    QTest::newRow("Casablanca, changes around a month") << QByteArray("Africa/Casablanca") << qint64(41) << true;
    QTest::newRow("Chatham, quarter hours") << QByteArray("Pacific/Chatham") << qint64(43) << true;
    QTest::newRow("UTC") << QByteArray("UTC") << qint64(45) << true;
    // The C library takes it for UTC; the zone's own account knows nothing
    // of it, so every time is converted.
    QTest::newRow("a zone nobody knows") << QByteArray("Nowhere/Atlantis") << qint64(45) << false;
}

void TestLocalEpoch::sameAsQDateTime()
{
    QFETCH(QByteArray, zone);
    QFETCH(qint64, stepMinutes);
    QFETCH(bool, shortcut);
    useZone(zone);
    if (shortcut && !QTimeZone::systemTimeZone().isValid())
        QSKIP("The time-zone data of this system lacks the zone");
    const qint64 start = QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 end = QDateTime(QDate(2026, 12, 31), QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 step = stepMinutes * 60 * 1000;
    LocalEpoch epoch;
    int checked = 0;
    // Forwards through two years, times made as the service's are.
    for (qint64 ms = start; ms < end; ms += step, ++checked) {
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms);
        QCOMPARE(epoch.msecsSinceEpoch(time), time.toMSecsSinceEpoch());
    }
    // Backwards, and as wall-clock times written down (doubled and missing
    // ones included).
    for (qint64 ms = end; ms > start; ms -= 3 * step, ++checked) {
        const QDateTime instant = QDateTime::fromMSecsSinceEpoch(ms);
        const QDateTime written(instant.date(), instant.time());
        QCOMPARE(epoch.msecsSinceEpoch(written), written.toMSecsSinceEpoch());
    }
    // Jumps between far apart times.
    for (int i = 0; i < 400; ++i, ++checked) {
        const qint64 ms = start + (qint64(i) * 7919 * 3600 * 1000) % (end - start);
        const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms);
        QCOMPARE(epoch.msecsSinceEpoch(time), time.toMSecsSinceEpoch());
    }
    QVERIFY(checked > 3000);
    // Away from the changes of the offset, the offset serves.
    if (shortcut)
        QVERIFY2(epoch.conversions() < checked / 10, qPrintable(QString::number(epoch.conversions())));
    else
        QCOMPARE(epoch.conversions(), checked);
}

void TestLocalEpoch::otherKindsOfTime()
{
    useZone("Europe/Berlin");
    LocalEpoch epoch;
    const QDateTime local(QDate(2026, 7, 1), QTime(12, 0));
    QCOMPARE(epoch.msecsSinceEpoch(local), local.toMSecsSinceEpoch());
    const QDateTime utc(QDate(2026, 7, 1), QTime(12, 0), Qt::UTC);
    QCOMPARE(epoch.msecsSinceEpoch(utc), utc.toMSecsSinceEpoch());
    QVERIFY(epoch.msecsSinceEpoch(utc) != epoch.msecsSinceEpoch(local));
    const QDateTime offset(QDate(2026, 7, 1), QTime(12, 0), Qt::OffsetFromUTC, -5 * 3600);
    QCOMPARE(epoch.msecsSinceEpoch(offset), offset.toMSecsSinceEpoch());
    QCOMPARE(epoch.msecsSinceEpoch(QDateTime()), QDateTime().toMSecsSinceEpoch());
    // The zone changes while the program runs: once the offset has aged,
    // the next times follow the new zone.
    LocalEpoch young(0);
    QCOMPARE(young.msecsSinceEpoch(local), local.toMSecsSinceEpoch());
    const qint64 inBerlin = local.toMSecsSinceEpoch();
    useZone("America/New_York");
    QCOMPARE(young.msecsSinceEpoch(local), local.toMSecsSinceEpoch());
    QCOMPARE(young.msecsSinceEpoch(local) - inBerlin, qint64(6) * 3600 * 1000);
}

QTEST_GUILESS_MAIN(TestLocalEpoch)
#include "tst_local_epoch.moc"
