// The session-state watcher on a real session of the embedded service: it
// follows a scripted reconnection on the driven clock, the reports of its
// own sub-session only, and applies its value to what it is bound to.

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/session_state_watcher_enabler.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <QAction>
#include <QCheckBox>
#include <QSignalSpy>
#include <QtTest>

#include "demo_credentials.h"

using Utils::SessionStateWatcherEnabler;
using Vyx::Sessions::SessionManagerBase;
using Vyx::Sessions::SubSession;

// Each test signs a user into a fresh embedded service driven by a manual clock, builds a watcher
// on that session, and checks both the value the watcher emits through sessionEnabled and the
// value it applies to bound objects.
class TestSessionStateWatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void followsAScriptedReconnection_data();
    void followsAScriptedReconnection();
    void onlyItsOwnSubSessionCounts();
    void repeatedReportsEmitNothing();
    void withoutASessionItWaits();
    void bindings();

private:
    // Returns false if signin is refused or the session does not report signed in within
    // qWaitFor's default timeout; on true, m_Session points at the client's current session.
    bool signIn(const QString& user);

    // Has the test object as parent, yet is deleted in cleanup so each test function starts with a
    // new clock.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    SessionManagerBase* m_Session = nullptr;
};

// The reconnection delay of the service, in milliseconds.
static const int ReconnectDelay = 3000;

bool TestSessionStateWatcher::signIn(const QString& user)
{
    // Timing is immediate except for the reconnect delay, so only the reconnection waits on the
    // manual clock.
    Vyx::Service::Timing timing = Vyx::Service::Timing::immediate();
    timing.reconnect = ReconnectDelay;
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), timing, nullptr, m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    if (!m_Client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return false;
    // Queued work runs only when the scheduler is pumped; the wait loop keeps pumping between
    // event-loop turns because signing in can queue further steps.
    m_Service->scheduler()->runUntilIdle();
    if (!QTest::qWaitFor([this] {
            m_Service->scheduler()->runUntilIdle();
            return m_Client->currentSession() && m_Client->currentSession()->isSignedIn();
        }))
        return false;
    m_Session = m_Client->currentSession();
    return true;
}

void TestSessionStateWatcher::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
}

void TestSessionStateWatcher::cleanup()
{
    // The client is deleted first because it was built on the service, and the service was given
    // the clock.
    delete m_Client;
    delete m_Service;
    delete m_Clock;
    m_Client = nullptr;
    m_Service = nullptr;
    m_Clock = nullptr;
    // m_Session came from the client, so it is only cleared here, not deleted.
    m_Session = nullptr;
}

void TestSessionStateWatcher::followsAScriptedReconnection_data()
{
    // kind is passed straight to the watcher: 0 and 1 pick a sub-session by index, as
    // getSubSession(kind) below shows, and 2 follows the reconnection alone.
    QTest::addColumn<int>("kind");
    QTest::newRow("first sub-session (calls)") << 0;
    QTest::newRow("second sub-session (chat)") << 1;
    QTest::newRow("no sub-session, reconnection only") << 2;
}

void TestSessionStateWatcher::followsAScriptedReconnection()
{
    QFETCH(int, kind);
    QVERIFY(signIn(QStringLiteral("alice")));
    // Retries until the second sub-session has connected; the first is then compared once, without
    // retrying.
    QTRY_VERIFY(m_Session->getSubSession(1) && m_Session->getSubSession(1)->getState() == SubSession::Connected);
    if (kind < 2)
        QCOMPARE(m_Session->getSubSession(kind)->getState(), SubSession::Connected);

    // The watcher is built once everything is connected, so it starts enabled; the spy is attached
    // afterwards, so it records only transitions caused by the scenario.
    SessionStateWatcherEnabler watcher(m_Session, kind, nullptr);
    QVERIFY(watcher.isSessionEnabled());
    QSignalSpy spy(&watcher, &SessionStateWatcherEnabler::sessionEnabled);

    Vyx::Service::Scenario scenario(m_Service);
    QString error;
    QVERIFY2(scenario.parse(QStringLiteral("drop-connection reconnect\n"), &error), qPrintable(error));
    scenario.start();
    // Running until idle performs the drop at once, while the reconnection stays pending for
    // ReconnectDelay on the manual clock.
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    QVERIFY(!watcher.isSessionEnabled());

    // Still reconnecting just before the delay is over.
    m_Service->scheduler()->advance(ReconnectDelay - 1);
    // Delivers queued signals; with 2999 of the 3000 ms advanced, the count stays at the single
    // disabling emission.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 1);
    QVERIFY(m_Session->reconnectionActive());

    // The last 1 ms reaches the delay exactly, so reconnection ends and the watcher emits true as
    // its second emission.
    m_Service->scheduler()->advance(1);
    QTRY_VERIFY(!m_Session->reconnectionActive());
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QVERIFY(watcher.isSessionEnabled());
}

void TestSessionStateWatcher::onlyItsOwnSubSessionCounts()
{
    QVERIFY(signIn(QStringLiteral("alice")));
    const SubSession* first = m_Session->getSubSession(0);
    const SubSession* second = m_Session->getSubSession(1);
    QVERIFY(first && second);
    QTRY_COMPARE(second->getState(), SubSession::Connected);

    // Index 1 selects the second sub-session, so reports that name the first are ignored.
    SessionStateWatcherEnabler watcher(m_Session, 1, nullptr);
    QVERIFY(watcher.isSessionEnabled());
    QSignalSpy spy(&watcher, &SessionStateWatcherEnabler::sessionEnabled);
    // A report for the first sub-session changes nothing.
    watcher.cbSubSessionStateChanged(m_Session, first, SubSession::State(2));
    QCOMPARE(spy.count(), 0);
    QVERIFY(watcher.isSessionEnabled());
    // State 2 of its own sub-session disables, once.
    watcher.cbSubSessionStateChanged(m_Session, second, SubSession::State(2));
    // Repeating the same state changes nothing, so the count stays at one.
    watcher.cbSubSessionStateChanged(m_Session, second, SubSession::State(2));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
    // Connected re-enables, which gives the second emission, carrying true.
    watcher.cbSubSessionStateChanged(m_Session, second, SubSession::Connected);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
}

void TestSessionStateWatcher::repeatedReportsEmitNothing()
{
    QVERIFY(signIn(QStringLiteral("alice")));
    // Kind 2 follows reconnection only; equal consecutive reports are collapsed, so four calls
    // give two emissions: true disables and false re-enables.
    SessionStateWatcherEnabler watcher(m_Session, 2, nullptr);
    QSignalSpy spy(&watcher, &SessionStateWatcherEnabler::sessionEnabled);
    watcher.cbReconnectionStateChanged(m_Session, true);
    watcher.cbReconnectionStateChanged(m_Session, true);
    QCOMPARE(spy.count(), 1);
    watcher.cbReconnectionStateChanged(m_Session, false);
    watcher.cbReconnectionStateChanged(m_Session, false);
    QCOMPARE(spy.count(), 2);
}

// Without a session nothing is connected: disabled until told otherwise.
void TestSessionStateWatcher::withoutASessionItWaits()
{
    // Every kind is checked, and each bind call on a null target returns false.
    for (int kind : {0, 1, 2}) {
        SessionStateWatcherEnabler watcher(nullptr, kind, nullptr);
        QVERIFY(!watcher.isSessionEnabled());
        QVERIFY(!watcher.bindTo(static_cast<Utils::AggregationEnabler*>(nullptr)));
        QVERIFY(!watcher.bindVisibility(nullptr));
        QVERIFY(!watcher.bindTo(static_cast<QWidget*>(nullptr)));
        QVERIFY(!watcher.bindEnabled(nullptr));
    }
}

void TestSessionStateWatcher::bindings()
{
    QVERIFY(signIn(QStringLiteral("alice")));
    SessionStateWatcherEnabler watcher(m_Session, 2, nullptr);
    QVERIFY(watcher.isSessionEnabled());

    QAction entry(QStringLiteral("Call Settings"), nullptr);
    auto* enabler = new Utils::AggregationEnabler(&entry, true);
    QVERIFY(watcher.bindTo(enabler));
    QAction shown(QStringLiteral("shown"), nullptr);
    QVERIFY(watcher.bindVisibility(&shown));
    QCheckBox box;
    box.setChecked(false);
    // The slot form delivers the watcher's value through setChecked(bool) as the checked state;
    // the box starts unchecked to show the value is applied at bind time.
    QVERIFY(watcher.bindTo(&box, SLOT(setChecked(bool))));
    QCOMPARE(box.isChecked(), true); // applied at once
    QCheckBox plain;
    plain.setEnabled(false);
    // The form that takes only a widget drives its enabled state, which the bind alone turns from
    // false to true.
    QVERIFY(watcher.bindTo(&plain));
    QVERIFY(plain.isEnabled());
    QCheckBox follower;
    // For this box the effect is checked only after the state changes below, not at bind time.
    QVERIFY(watcher.bindEnabled(&follower));

    // A single reconnection report reaches every bound object synchronously, with no event
    // processing in between.
    watcher.cbReconnectionStateChanged(m_Session, true);
    QVERIFY(!entry.isEnabled());
    QVERIFY(!shown.isVisible());
    QVERIFY(!box.isChecked());
    QVERIFY(!plain.isEnabled());
    QVERIFY(!follower.isEnabled());

    // Ending the reconnection restores the enabled value on all five bound objects.
    watcher.cbReconnectionStateChanged(m_Session, false);
    QVERIFY(entry.isEnabled());
    QVERIFY(shown.isVisible());
    QVERIFY(box.isChecked());
    QVERIFY(plain.isEnabled());
    QVERIFY(follower.isEnabled());
}

QTEST_MAIN(TestSessionStateWatcher)
#include "tst_session_state_watcher.moc"
