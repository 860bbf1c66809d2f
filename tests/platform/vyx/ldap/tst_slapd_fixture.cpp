// The loopback LDAP directory the corporate directory's tests stand on: it
// comes up on its port with its base and reader, keeps every value of the
// people it is given byte for byte (accents, markup, long values, photos),
// takes thousands of people at once, restarts on the same port, logs the
// filters it is asked, refuses clients once stopped, and leaves no folder
// behind.

#include "slapd_fixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QtTest>

using TestSupport::SlapdFixture;

namespace {

bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(5000);
}

// ldapsearch's LDIF of a search as the reader (values base64 where needed,
// no line wrapping).
QByteArray ldapsearch(const SlapdFixture& server, const QString& filter, const QStringList& attributes,
                      QString* why = nullptr)
{
    QProcess process;
    QStringList arguments{QStringLiteral("-x"),           QStringLiteral("-LLL"), QStringLiteral("-o"),
                          QStringLiteral("ldif-wrap=no"), QStringLiteral("-z"),   QStringLiteral("0"),
                          QStringLiteral("-H"),           server.url(),           QStringLiteral("-D"),
                          SlapdFixture::readerDn(),       QStringLiteral("-w"),   SlapdFixture::readerPassword(),
                          QStringLiteral("-b"),           SlapdFixture::base(),   filter};
    arguments += attributes;
    process.start(QStringLiteral("ldapsearch"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        if (why)
            *why = QString::fromLocal8Bit(process.readAllStandardError());
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

// The values of `attribute` in an LDIF text, decoded.
QList<QByteArray> valuesOf(const QByteArray& ldif, const QString& attribute)
{
    QList<QByteArray> values;
    const QByteArray plain = attribute.toLatin1() + ": ";
    const QByteArray encoded = attribute.toLatin1() + ":: ";
    for (const QByteArray& line : ldif.split('\n')) {
        if (line.startsWith(encoded))
            values.append(QByteArray::fromBase64(line.mid(encoded.size())));
        else if (line.startsWith(plain))
            values.append(line.mid(plain.size()));
    }
    return values;
}

} // namespace

class TestSlapdFixture : public QObject
{
    Q_OBJECT

    SlapdFixture m_Server;
    QString m_NotStarted;

private slots:
    void initTestCase()
    {
        if (!m_Server.start(&m_NotStarted) && m_NotStarted.isEmpty())
            m_NotStarted = QStringLiteral("no reason given");
        if (m_NotStarted.isEmpty() && !m_Server.add(SlapdFixture::samplePeople(), &m_NotStarted))
            QFAIL(qPrintable(m_NotStarted));
    }

    void comesUpOnItsOwnPortAndFolder()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        QVERIFY(m_Server.isRunning());
        QVERIFY(m_Server.port() > 0);
        QVERIFY(accepts(m_Server.port()));
        QVERIFY(m_Server.folder().startsWith(QDir::homePath()));
        QVERIFY(QFile::exists(QDir(m_Server.folder()).filePath(QStringLiteral("slapd.conf"))));
    }

    // Every value comes back as it was given.
    void keepsValuesByteForByte_data()
    {
        QTest::addColumn<QString>("uid");
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QByteArray>("value");

        for (const SlapdFixture::Entry& entry : SlapdFixture::samplePeople()) {
            const QString uid = entry.dn.section(QLatin1Char(','), 0, 0).mid(4);
            for (const auto& attribute : entry.attributes) {
                if (attribute.first == QLatin1String("objectClass"))
                    continue;
                QTest::addRow("%s %s", qPrintable(uid), qPrintable(attribute.first))
                    << uid << attribute.first << attribute.second;
            }
        }
    }
    void keepsValuesByteForByte()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        QFETCH(QString, uid);
        QFETCH(QString, attribute);
        QFETCH(QByteArray, value);
        QString why;
        const QByteArray found = ldapsearch(m_Server, QStringLiteral("(uid=%1)").arg(uid), {attribute}, &why);
        QVERIFY2(!found.isEmpty(), qPrintable(why));
        QVERIFY(valuesOf(found, attribute).contains(value));
    }

    // (The server logs a filter as it compares it: in lower case.)
    void logsTheFiltersItIsAsked()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        ldapsearch(m_Server, QStringLiteral("(cn=Star\\2a*)"), {QStringLiteral("cn")});
        QTRY_VERIFY_WITH_TIMEOUT(
            m_Server.logText().contains(QLatin1String("filter=\"(cn=Star\\2A*)\""), Qt::CaseInsensitive), 10000);
    }

    // Thousands of people at once, all of them found afterwards.
    void importsThousandsAtOnce()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        QElapsedTimer took;
        took.start();
        QString why;
        QVERIFY2(m_Server.import(SlapdFixture::bulkPeople(5000), &why), qPrintable(why));
        QVERIFY2(took.elapsed() < 60000, qPrintable(QStringLiteral("%1 ms").arg(took.elapsed())));
        QVERIFY(m_Server.isRunning());
        const QByteArray found = ldapsearch(m_Server, QStringLiteral("(uid=bulk*)"), {QStringLiteral("uid")}, &why);
        QCOMPARE(valuesOf(found, QStringLiteral("uid")).size(), 5000);
        // The people added before are still there.
        QCOMPARE(valuesOf(ldapsearch(m_Server, QStringLiteral("(uid=anna)"), {QStringLiteral("uid")}),
                          QStringLiteral("uid")),
                 QList<QByteArray>{"anna"});
    }

    void restartsOnTheSamePort()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        const quint16 port = m_Server.port();
        m_Server.stop();
        QVERIFY(!m_Server.isRunning());
        QVERIFY(!accepts(port));
        QString why;
        QVERIFY2(m_Server.restart(&why), qPrintable(why));
        QCOMPARE(m_Server.port(), port);
        QCOMPARE(
            valuesOf(ldapsearch(m_Server, QStringLiteral("(uid=jose)"), {QStringLiteral("sn")}), QStringLiteral("sn")),
            QList<QByteArray>{QStringLiteral("Ñúñez").toUtf8()});
    }

    void leavesNothingBehind()
    {
        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(m_NotStarted));
        QString folder;
        quint16 port = 0;
        {
            SlapdFixture other;
            QString why;
            QVERIFY2(other.start(&why), qPrintable(why));
            folder = other.folder();
            port = other.port();
            QVERIFY(QDir(folder).exists());
            QVERIFY(accepts(port));
        }
        QVERIFY(!QDir(folder).exists());
        QVERIFY(!accepts(port));
    }
};

QTEST_GUILESS_MAIN(TestSlapdFixture)
#include "tst_slapd_fixture.moc"
