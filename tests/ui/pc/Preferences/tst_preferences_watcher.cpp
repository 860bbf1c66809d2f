#include "Preferences/preferences_watcher.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QtTest>

// The preferences watcher: n changed() calls in one event-loop turn give one
// preferencesChanged(), after the caller returns to the event loop.
class TestPreferencesWatcher : public QObject
{
    Q_OBJECT

private slots:
    void burstsAreCoalesced_data();
    void burstsAreCoalesced();
    void changeFromAListenerGivesALaterNotification();
    void qualityDetectionIsImmediate();
    void nothingWithoutAChange();
};

void TestPreferencesWatcher::burstsAreCoalesced_data()
{
    QTest::addColumn<int>("calls");
    QTest::newRow("one") << 1;
    QTest::newRow("three") << 3;
    QTest::newRow("a thousand") << 1000;
}

void TestPreferencesWatcher::burstsAreCoalesced()
{
    QFETCH(int, calls);
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QCOMPARE(watcher->parent(), &owner);
    QSignalSpy spy(watcher, &Preferences::Watcher::preferencesChanged);
    for (int i = 0; i < calls; ++i)
        watcher->changed();
    // Not while the caller still runs.
    QCOMPARE(spy.count(), 0);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 1);
    // Every queued call ran: no second notification is left behind.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(spy.count(), 1);
}

void TestPreferencesWatcher::changeFromAListenerGivesALaterNotification()
{
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    int heard = 0;
    connect(watcher, &Preferences::Watcher::preferencesChanged, &owner, [&heard, watcher] {
        if (++heard == 1)
            watcher->changed();
    });
    watcher->changed();
    watcher->changed();
    QCoreApplication::sendPostedEvents();
    // The second call of the first turn found nothing pending; the call made
    // by the listener was queued behind it and gives a second notification.
    QTRY_COMPARE(heard, 2);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(heard, 2);
}

void TestPreferencesWatcher::qualityDetectionIsImmediate()
{
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QSignalSpy profile(watcher, &Preferences::Watcher::dynamicProfileEnabled);
    QSignalSpy changed(watcher, &Preferences::Watcher::preferencesChanged);
    watcher->qualityDetectionEnabled();
    QCOMPARE(profile.count(), 1);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changed.count(), 0);
}

void TestPreferencesWatcher::nothingWithoutAChange()
{
    QObject owner;
    Preferences::Watcher* watcher = Preferences::Watcher::create(&owner);
    QSignalSpy changed(watcher, &Preferences::Watcher::preferencesChanged);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(changed.count(), 0);
}

QTEST_GUILESS_MAIN(TestPreferencesWatcher)
#include "tst_preferences_watcher.moc"
