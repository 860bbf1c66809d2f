// The active communications of a session as the main window lists them:
// a row per session with something going on, in the order they became
// active; `hasCall` while a call has not ended; the closed list keeps the
// calls that ring for the user or go on. Driven by the embedded service
// with alice and bob signed in.

#include "Models/active_comms_model.h"

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

// Each test runs against a fresh embedded service on a manual clock, with two clients signed in by
// init and torn down by cleanup; m_Alice is the side every step acts on and whose controller feeds
// the model.
class TestActiveCommsModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsFollowTheSessions_data();
    void rowsFollowTheSessions();
    void noControllerIsAnEmptyList();
    void openShowsEveryRow();

private:
    // Returns null on any failure, so init's QVERIFY stops the test before a step can dereference
    // a missing session.
    SessionManagerBase* signIn(const QString& user);
    // Drains every queued task of the service's scheduler, so the effects of a call or script line
    // are in place before the next step or check reads them.
    void run() { m_Service->scheduler()->runUntilIdle(); }
    // Logs the script's error text but still drains the scheduler, so a failed line leaves no
    // half-run work behind for the next step.
    bool script(const QString& line)
    {
        QString error;
        const bool ok = m_Script->run(line, nullptr, &error);
        if (!ok)
            qWarning() << error;
        run();
        return ok;
    }
    // Linear search by peer address that returns the first match; null when no session with that
    // peer exists yet, which step turns into a failed step.
    CommunicationSession* aliceSession(const QString& peer) const
    {
        for (CommunicationSession* session : m_Alice->commsSessionController()->getSessions())
            if (session->getPeerAddress() == peer)
                return session;
        return nullptr;
    }
    // Carries out one step of a table row on alice's side.
    bool step(const QString& what);

    // Made and deleted in each init/cleanup pair, so no state carries over from one test to the
    // next.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Every client made by signIn, kept here even when its sign-in fails so that cleanup still
    // deletes it.
    QList<Vyx::Client*> m_Clients;
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
};

// Order matters: the service takes the clock, the script takes the service, and signing in needs
// the service running.
void TestActiveCommsModel::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, this);
    m_Alice = signIn(QStringLiteral("alice@demo.tavo"));
    m_Bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(m_Alice && m_Bob);
}

// Undoes init in reverse: clients first, then the script, service and clock; the explicit deletes
// free these objects per test although `this` is also their parent.
void TestActiveCommsModel::cleanup()
{
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Script;
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestActiveCommsModel::signIn(const QString& user)
{
    // Made without a parent and appended before signing in, so m_Clients owns it in every outcome.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    run();
    SessionManagerBase* session = client->currentSession();
    // Null unless the session exists, is signed in and has a communications controller, the three
    // things the tests rely on.
    return session && session->isSignedIn() && session->commsSessionController() ? session : nullptr;
}

bool TestActiveCommsModel::step(const QString& what)
{
    const QString peer = what.section(QLatin1Char(' '), 1);
    if (what.startsWith(QLatin1String("ring ")))
        return script(QStringLiteral("@alice incoming-call ") + peer);
    // Alice places an outgoing call herself; this branch reports success without checking the
    // result.
    if (what.startsWith(QLatin1String("place "))) {
        m_Alice->commsSessionController()->createCall(peer);
        run();
        return true;
    }
    if (what.startsWith(QLatin1String("message ")))
        return script(QStringLiteral("@alice message ") + peer + QStringLiteral(" \"<b>hello</b>\""));
    // The remaining verbs act on an existing session, so a peer that never rang, called or chatted
    // makes the step fail.
    CommunicationSession* session = aliceSession(peer);
    if (!session)
        return false;
    if (what.startsWith(QLatin1String("answer ")))
        session->acceptCall();
    else if (what.startsWith(QLatin1String("decline ")) || what.startsWith(QLatin1String("hangup ")))
        session->endCall();
    else if (what.startsWith(QLatin1String("close ")))
        session->close();
    else
        return false;
    run();
    return true;
}

void TestActiveCommsModel::rowsFollowTheSessions_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("rows"); // the peers listed, in order
    QTest::addColumn<bool>("hasCall");
    QTest::addColumn<QStringList>("closed"); // the peers the closed list keeps
    const QString bob = QStringLiteral("sip:bob@demo.tavo");
    const QString frank = QStringLiteral("sip:frank@demo.tavo");
    const QString odd = QStringLiteral("sip:5550100@demo.tavo");
    // "declined" and "hung up" end with no row: an ended call drops its session. "a call placed"
    // is listed and has a call, but the closed list keeps it out, as it keeps out a chat alone.
    QTest::newRow("nothing") << QStringList() << QStringList() << false << QStringList();
    QTest::newRow("a call rings") << QStringList{"ring " + bob} << QStringList{bob} << true << QStringList{bob};
    QTest::newRow("answered") << QStringList{"ring " + bob, "answer " + bob} << QStringList{bob} << true
                              << QStringList{bob};
    QTest::newRow("declined") << QStringList{"ring " + bob, "decline " + bob} << QStringList() << false
                              << QStringList();
    QTest::newRow("hung up") << QStringList{"ring " + bob, "answer " + bob, "hangup " + bob} << QStringList() << false
                             << QStringList();
    QTest::newRow("two calls, in the order they came")
        << QStringList{"ring " + frank, "ring " + odd} << QStringList{frank, odd} << true << QStringList{frank, odd};
    QTest::newRow("the second answered, the first declined")
        << QStringList{"ring " + frank, "ring " + odd, "answer " + odd, "decline " + frank} << QStringList{odd} << true
        << QStringList{odd};
    QTest::newRow("a call placed, not answered yet")
        << QStringList{"place " + frank} << QStringList{frank} << true << QStringList();
    QTest::newRow("a chat alone") << QStringList{"message " + bob} << QStringList{bob} << false << QStringList();
    QTest::newRow("a chat closed") << QStringList{"message " + bob, "close " + bob} << QStringList() << false
                                   << QStringList();
}

void TestActiveCommsModel::rowsFollowTheSessions()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rows);
    QFETCH(bool, hasCall);
    QFETCH(QStringList, closed);
    // Both the model and the filter are wrapped in model testers, so a wrong row count or an
    // unbalanced insert/remove signal fails the test as it happens.
    Models::ActiveCommsModel model(m_Alice->commsSessionController(), nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    Models::ActiveCommsFilter filter(nullptr);
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy counts(&model, &Models::ActiveCommsModel::countChanged);
    for (const QString& what : steps)
        QVERIFY2(step(what), qPrintable(what));
    // A closed session leaves on a later pass.
    QTRY_COMPARE(model.rowCount(), rows.size());

    QStringList listed;
    // For each row, the session held in role 349 must be the same object that sessionAt returns
    // for that row.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row, 0);
        QCOMPARE(index.data(317).toInt(), 2);
        auto* session = qobject_cast<CommunicationSession*>(index.data(349).value<QObject*>());
        QVERIFY(session);
        QCOMPARE(model.sessionAt(row), session);
        listed << session->getPeerAddress();
    }
    QCOMPARE(listed, rows);
    QCOMPARE(model.hasCall(), hasCall);
    QCOMPARE(model.property("count").toInt(), rows.size());
    QCOMPARE(model.roleNames().value(349), QByteArray("activecomm"));
    // Any step list changes the count at least once; in "declined" it goes from 0 to 1 and back to
    // 0, so the net count is the same but the spy still saw two signals.
    if (!steps.isEmpty())
        QVERIFY(!counts.isEmpty());

    // A new filter starts closed, so it shows only the kept calls, in the model's order.
    QVERIFY(!filter.isOpen());
    QStringList kept;
    for (int row = 0; row < filter.rowCount(); ++row)
        kept << qobject_cast<CommunicationSession*>(filter.index(row, 0).data(349).value<QObject*>())->getPeerAddress();
    QCOMPARE(kept, closed);
    QCOMPARE(filter.property("count").toInt(), closed.size());
}

// With no controller the model has no rows: sessionAt returns null for 0 and for the negative row
// -1, and data on the invalid index from index(0, 0) gives an invalid variant.
void TestActiveCommsModel::noControllerIsAnEmptyList()
{
    Models::ActiveCommsModel model(nullptr, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.hasCall());
    QCOMPARE(model.sessionAt(0), nullptr);
    QCOMPARE(model.sessionAt(-1), nullptr);
    QVERIFY(!model.data(model.index(0, 0), 349).isValid());
}

void TestActiveCommsModel::openShowsEveryRow()
{
    // One chat and one ringing call: the model lists both, while the closed filter keeps only the
    // call.
    Models::ActiveCommsModel model(m_Alice->commsSessionController(), nullptr);
    Models::ActiveCommsFilter filter(nullptr);
    filter.setSourceModel(&model);
    QAbstractItemModelTester filterTester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy opened(&filter, &Models::ActiveCommsFilter::openChanged);
    QVERIFY(step(QStringLiteral("message sip:bob@demo.tavo")));
    QVERIFY(step(QStringLiteral("ring sip:frank@demo.tavo")));
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(filter.rowCount(), 1);
    filter.setOpen(true);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(filter.rowCount(), 2);
    // Opening it again changes nothing, so openChanged stays at one emission.
    filter.setOpen(true);
    QCOMPARE(opened.size(), 1);
    filter.setOpen(false);
    QCOMPARE(filter.rowCount(), 1);
}

QTEST_MAIN(TestActiveCommsModel)
#include "tst_active_comms_model.moc"
