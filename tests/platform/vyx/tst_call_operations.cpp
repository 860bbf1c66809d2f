// The operations on a call in progress, end to end between two clients of
// one embedded service: mute, park, recording, blind transfer, joining two
// calls into a conference; the far side's scenario commands (mute, recording,
// transfer-result, executive) and the conditions "call <id> muted|parked|recording";
// the answers the menus read (canTransferBySelf, canTransferWith,
// getConferencingOptions, isConferenceCall) from what the world holds; a
// session leaves on a later pass of the event loop, never inside its caller.
#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

// Each test function, and each data row of one, gets a fresh world from init() and loses it in
// cleanup(), so no call, scenario command or signed-in user carries over between them; alice and
// bob are signed in every time, frank only by the tests that sign him in themselves.
class TestCallOperations : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void muteReachesBothSides_data();
    void muteReachesBothSides();
    void parkEndsTheCallAndHoldsTheParty();
    void recordingModeComesFromTheService_data();
    void recordingModeComesFromTheService();
    void hostileRecordingModes_data();
    void hostileRecordingModes();
    void hostileRecordingStates_data();
    void hostileRecordingStates();
    void recordingFollowsTheMode_data();
    void recordingFollowsTheMode();
    void blindTransferRingsTheTarget();
    void transferResultFromTheNetwork_data();
    void transferResultFromTheNetwork();
    void transferAndConferenceAnswersFromTheWorld();
    void menuActionJoinsTwoCalls();
    void executiveOperations_data();
    void executiveOperations();
    void executiveTransferRingsTheExecutive();
    void pushGoesBackToTheCallsExecutive();
    void executivesModelFollowsTheService_data();
    void executivesModelFollowsTheService();
    void sessionLeavesOnALaterPass();
    void hostileRequestsAreRefused_data();
    void hostileRequestsAreRefused();
    void hostileScenarioLinesAreRefused_data();
    void hostileScenarioLinesAreRefused();
    void backgroundActivationReachesOnlyTheCallsSession();

private:
    // Shortcut to the communications controller of a signed-in user; the tests reach a user's
    // sessions, their signals and createCall() through it.
    static Vyx::Controllers::CommsSessionController* comms(SessionManagerBase* session)
    {
        return TestSupport::DemoWorld::comms(session);
    }
    // Alice calls bob, bob answers: the two sessions.
    bool connect(CommunicationSession** atAlice, CommunicationSession** atBob)
    {
        // The member name hides QObject::connect inside this class, which is why every signal
        // connection below is written QObject::connect in full. Tests check the result with
        // QVERIFY before touching either session pointer.
        return m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, atAlice, atBob);
    }
    // Lets the world process everything pending. The tests check an action's effect only after
    // this, and the mute test shows a confirmed change is not visible before it.
    void run() { m_World->run(); }
    // Asks the world whether a condition line holds; the tests rely on both the true and the false
    // answer.
    bool expect(const QString& line) { return m_World->expect(line); }

    // Owns the whole demo setup of one test; the raw pointers below are taken from it in init()
    // and are not used after cleanup() resets it.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The world's service, clock and script.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Signed in by init() for every test; a null result fails init() and with it the test.
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
};

void TestCallOperations::init()
{
    // A new world per test function and per data row keeps clock, scheduler and scenario state
    // from leaking from one row into the next.
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Clock = m_World->clock();
    m_Service = m_World->service();
    m_Script = m_World->script();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    m_Bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
    // A failing QVERIFY in init() skips the test it prepares, so no test body runs with a missing
    // user.
    QVERIFY(m_Alice && m_Bob);
}

void TestCallOperations::cleanup()
{
    // Qt runs cleanup() after every test and data row, passed or failed, so the world of a failed
    // test is discarded as well.
    m_World.reset();
}

void TestCallOperations::muteReachesBothSides_data()
{
    // Both rows start from the same connected call; only the side that mutes differs.
    QTest::addColumn<bool>("fromFarSide");
    QTest::newRow("the user mutes") << false;
    QTest::newRow("the far side mutes (scenario)") << true;
}

void TestCallOperations::muteReachesBothSides()
{
    QFETCH(bool, fromFarSide);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    const QString aliceCall = atAlice->getCall()->objectId();
    // Checked first so that the later true answer shows the mute changed the condition, rather
    // than the condition holding from the start.
    QVERIFY(!expect(QStringLiteral("call %1 muted").arg(aliceCall)));
    if (fromFarSide) {
        // The scenario mute acts from the far side of alice's call: her call reports the peer
        // muted while her own microphone stays on, the opposite flags from the user row.
        QVERIFY(m_Script->run(QStringLiteral("mute %1").arg(aliceCall)));
        run();
        QVERIFY(atAlice->getCall()->isPeerMuted());
        QVERIFY(!atAlice->getCall()->isMicrophoneMuted());
        QVERIFY(m_Script->run(QStringLiteral("unmute %1").arg(aliceCall)));
        run();
        QVERIFY(!atAlice->getCall()->isPeerMuted());
        // The far-side row ends here; the user path below does not apply to it.
        return;
    }
    // The spy sits on alice's call object, since the microphone flag and its change signal belong
    // to the call, not the session.
    QSignalSpy muted(atAlice->getCall().get(), &CallBasePtr::microphoneMutedChanged);
    atAlice->getCall()->muteMicrophone();
    // Shown once the service confirmed it.
    QCOMPARE(muted.size(), 0);
    // After run() exactly one change signal arrives and both ends agree: alice's microphone is
    // muted and bob sees his peer muted.
    run();
    QCOMPARE(muted.size(), 1);
    QVERIFY(atAlice->getCall()->isMicrophoneMuted());
    QVERIFY(atBob->getCall()->isPeerMuted());
    // The muted condition is keyed by alice's call id, the side that muted.
    QVERIFY(expect(QStringLiteral("call %1 muted").arg(aliceCall)));
    // Unmuting goes the same way round and clears the flags at both ends.
    atAlice->getCall()->unmuteMicrophone();
    run();
    QVERIFY(!atAlice->getCall()->isMicrophoneMuted());
    QVERIFY(!atBob->getCall()->isPeerMuted());
}

void TestCallOperations::parkEndsTheCallAndHoldsTheParty()
{
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    const QString bobCall = atBob->getCall()->objectId();
    bool answered = false;
    bool succeeded = false;
    // The first argument is the park destination; the callback's flag is captured by reference and
    // looked at only after run() has let the service answer.
    atAlice->getCall()->park(QStringLiteral("701"), [&](bool ok, const QString&) {
        answered = true;
        succeeded = ok;
    });
    run();
    QVERIFY(answered);
    QVERIFY(succeeded);
    // Parking ends alice's own call with end reason parked instead of leaving it on hold.
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::NotInACall);
    QCOMPARE(atAlice->getCall()->getEndReason(), QStringLiteral("parked"));
    // Bob waits in the park, held; his call goes on.
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
    // The parked condition is tested on bob's call id, because his side is the one left waiting.
    QVERIFY(expect(QStringLiteral("call %1 parked").arg(bobCall)));
}

// Each side's session knows how the service records its call (the demo
// accounts: alice 5, bob 4) from the call's first event, before anything
// is built on the session; a press then records.
void TestCallOperations::recordingModeComesFromTheService_data()
{
    // Both directions are tried, since each account's mode must come from the service whoever
    // places the call.
    QTest::addColumn<bool>("aliceCalls");
    QTest::newRow("alice calls bob") << true;
    QTest::newRow("bob calls alice") << false;
}

void TestCallOperations::recordingModeComesFromTheService()
{
    QFETCH(bool, aliceCalls);
    QHash<QString, int> modeAtCreation;
    for (SessionManagerBase* side : {m_Alice, m_Bob}) {
        const QString user = side == m_Alice ? QStringLiteral("alice") : QStringLiteral("bob");
        // Records the mode at the moment each session is announced, before any other code has
        // touched it; this is what shows the mode arrives with the call's first event.
        QObject::connect(comms(side), &CommsSessionController::sessionCreated, this,
                         [&modeAtCreation, user](CommunicationSession* session, bool) {
                             modeAtCreation.insert(user, session->getCallRecordingMode());
                         });
    }
    SessionManagerBase* caller = aliceCalls ? m_Alice : m_Bob;
    SessionManagerBase* callee = aliceCalls ? m_Bob : m_Alice;
    comms(caller)->createCall(aliceCalls ? QStringLiteral("sip:bob@demo.tavo") : QStringLiteral("sip:alice@demo.tavo"));
    run();
    // The -1 default tells a session that was never created apart from any real mode.
    QCOMPARE(modeAtCreation.value(QStringLiteral("alice"), -1), 5);
    QCOMPARE(modeAtCreation.value(QStringLiteral("bob"), -1), 4);
    // last() takes the newest session of each user, the one this call has just made.
    CommunicationSession* atAlice = comms(m_Alice)->getSessions().last();
    CommunicationSession* atBob = comms(m_Bob)->getSessions().last();
    QCOMPARE(atAlice->getCallRecordingMode(), 5);
    QCOMPARE(atBob->getCallRecordingMode(), 4);
    // Accepts on the callee's side, whichever user that is in this row.
    comms(callee)->getSessions().last()->acceptCall();
    run();
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
    // A press on alice's side starts recording, state 1 at both ends; bob's press then moves both
    // ends to 2, so either party's button acts on one shared recording state.
    atAlice->callRecordClicked();
    run();
    QCOMPARE(atAlice->getCall()->getCallRecordingState(), 1);
    QCOMPARE(atBob->getCall()->getCallRecordingState(), 1);
    atBob->callRecordClicked();
    run();
    QCOMPARE(atBob->getCall()->getCallRecordingState(), 2);
    QCOMPARE(atAlice->getCall()->getCallRecordingState(), 2);
}

// The mode in a call's first event comes from outside: only 3, 4 and 5
// are taken, anything else leaves the call unrecorded.
void TestCallOperations::hostileRecordingModes_data()
{
    // For the none row the value is an invalid QVariant, and the test then leaves the mode key out
    // of the event entirely.
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<int>("taken");
    QTest::newRow("5") << QVariant(5) << 5;
    QTest::newRow("3 as text") << QVariant(QStringLiteral("3")) << 3;
    QTest::newRow("none") << QVariant() << 0;
    QTest::newRow("2") << QVariant(2) << 0;
    QTest::newRow("6") << QVariant(6) << 0;
    QTest::newRow("negative") << QVariant(-4) << 0;
    QTest::newRow("huge") << QVariant(qint64(1) << 40) << 0;
    // Worked number: 2^32 + 5 is 4294967301, whose low 32 bits are 5; expecting 0 means the whole
    // value is range-checked rather than cut down to int. Likewise 2^40 would cut down to 0, and
    // 4.5 is refused rather than rounded to 4 or 5, while the text 3 is taken.
    QTest::newRow("5 beyond 32 bits") << QVariant((qint64(1) << 32) + 5) << 0;
    QTest::newRow("4.5") << QVariant(4.5) << 0;
    QTest::newRow("markup") << QVariant(QStringLiteral("<b>5</b>")) << 0;
    QTest::newRow("list") << QVariant(QVariantList{5}) << 0;
}

void TestCallOperations::hostileRecordingModes()
{
    QFETCH(QVariant, mode);
    QFETCH(int, taken);
    // A bare outgoing event from the service with no real far side, so the session is built only
    // from what this map carries.
    QVariantMap data{{QStringLiteral("session"), QStringLiteral("session-hostile")},
                     {QStringLiteral("peer"), QStringLiteral("sip:nobody@demo.tavo")},
                     {QStringLiteral("to"), QStringLiteral("sip:nobody@demo.tavo")}};
    if (mode.isValid())
        data.insert(QStringLiteral("mode"), mode);
    // Sent through the service rather than a scenario line, so the row's value goes into the event
    // map as given.
    m_Service->sendToAccount(
        QStringLiteral("alice@demo.tavo"),
        Vyx::Backend::Event{QStringLiteral("calls"), QStringLiteral("outgoing"), QStringLiteral("call-hostile"), data});
    run();
    // Every row expects the session to exist: a refused mode leaves the call unrecorded, not
    // dropped.
    CommunicationSession* session = comms(m_Alice)->findSession(QStringLiteral("session-hostile"));
    QVERIFY(session);
    QCOMPARE(session->getCallRecordingMode(), taken);
}

// The service's recording state of a call: -1 to 2 are taken, anything
// else leaves the state as it was.
void TestCallOperations::hostileRecordingStates_data()
{
    QTest::addColumn<QVariant>("state");
    QTest::addColumn<int>("taken");
    // Rows that expect 1 expect no change, because the test first sets the state to 1.
    QTest::newRow("2") << QVariant(2) << 2;
    QTest::newRow("-1") << QVariant(-1) << -1;
    QTest::newRow("0 as text") << QVariant(QStringLiteral("0")) << 0;
    QTest::newRow("none given") << QVariant() << 1;
    QTest::newRow("3") << QVariant(3) << 1;
    QTest::newRow("-2") << QVariant(-2) << 1;
    QTest::newRow("1.6") << QVariant(1.6) << 1;
    // 2^32 + 2 cut to 32 bits would read 2; expecting 1 shows the value is refused whole.
    QTest::newRow("2 beyond 32 bits") << QVariant((qint64(1) << 32) + 2) << 1;
    QTest::newRow("markup") << QVariant(QStringLiteral("<b>2</b>")) << 1;
    QTest::newRow("map") << QVariant(QVariantMap{{QStringLiteral("state"), 2}}) << 1;
}

void TestCallOperations::hostileRecordingStates()
{
    QFETCH(QVariant, state);
    QFETCH(int, taken);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    const QString callId = atAlice->getCall()->objectId();
    // Setting 1 first makes an ignored update visible; left at its starting -1, the -1 row could
    // not be told apart from a refused one.
    QVERIFY(m_Script->run(QStringLiteral("recording %1 1").arg(callId)));
    run();
    QCOMPARE(atAlice->getCall()->getCallRecordingState(), 1);
    // The event carries alice's session id and peer with the call id as its object, like a real
    // update for this call; only the state varies between rows.
    QVariantMap data{{QStringLiteral("session"), atAlice->getId()},
                     {QStringLiteral("peer"), atAlice->getPeerAddress()}};
    if (state.isValid())
        data.insert(QStringLiteral("state"), state);
    m_Service->sendToAccount(QStringLiteral("alice@demo.tavo"),
                             Vyx::Backend::Event{QStringLiteral("calls"), QStringLiteral("recording"), callId, data});
    run();
    QCOMPARE(atAlice->getCall()->getCallRecordingState(), taken);
}

void TestCallOperations::recordingFollowsTheMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("presses"); // 0 start/pause/resume, 1 stop
    QTest::addColumn<QList<int>>("states");
    // Each press is followed by one expected state at both ends: in mode 5 start gives 1, pause 2,
    // resume 1 and stop 0.
    QTest::newRow("mode 5: start, pause, resume, stop") << 5 << QList<int>{0, 0, 0, 1} << QList<int>{1, 2, 1, 0};
    QTest::newRow("mode 4: start, pause") << 4 << QList<int>{0, 0} << QList<int>{1, 2};
    // In mode 3 the call is already recorded, so the same button first pauses (2) and then resumes
    // (1).
    QTest::newRow("mode 3: always recorded, the first press pauses") << 3 << QList<int>{0, 0} << QList<int>{2, 1};
    // In mode 2 a press changes nothing and the state stays at -1.
    QTest::newRow("mode 2: no recording") << 2 << QList<int>{0} << QList<int>{-1};
}

void TestCallOperations::recordingFollowsTheMode()
{
    QFETCH(int, mode);
    QFETCH(QList<int>, presses);
    QFETCH(QList<int>, states);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // The mode is set on the session after the call is up, and the check below shows setting it
    // does not by itself start recording.
    atAlice->setCallRecordingMode(mode);
    QCOMPARE(atAlice->getCall()->getCallRecordingState(), -1);
    for (int i = 0; i < presses.size(); ++i) {
        if (presses.at(i) == 1)
            atAlice->callRecordStopClicked();
        else
            atAlice->callRecordClicked();
        run();
        QCOMPARE(atAlice->getCall()->getCallRecordingState(), states.at(i));
        // The far side learns it is recorded.
        QCOMPARE(atBob->getCall()->getCallRecordingState(), states.at(i));
    }
    // The recording condition must hold exactly when the last state is 1: only the mode 3 row,
    // which ends resumed; mode 5 ends stopped at 0, mode 4 paused at 2 and mode 2 at -1.
    QCOMPARE(expect(QStringLiteral("call %1 recording").arg(atAlice->getCall()->objectId())), states.last() == 1);
}

void TestCallOperations::blindTransferRingsTheTarget()
{
    // The transfer target's account is signed in before the call so that its client can ring.
    SessionManagerBase* carol = m_World->signIn(QStringLiteral("frank@demo.tavo"));
    QVERIFY(carol);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // Both spies exist before the transfer: one on alice's controller for completion, one on the
    // target's controller for the new ringing session.
    QSignalSpy transferred(comms(m_Alice), &CommsSessionController::callTransferred);
    QSignalSpy ringing(comms(carol), &CommsSessionController::sessionCreated);
    atAlice->getCall()->transfer(QStringLiteral("sip:frank@demo.tavo"));
    run();
    // The network completes it 300 ms later, unless told otherwise.
    QCOMPARE(transferred.size(), 0);
    // Advances the service's scheduler by exactly the 300 ms the network waits; run() afterwards
    // delivers what fired.
    m_Service->scheduler()->advance(300);
    run();
    QCOMPARE(transferred.size(), 1);
    QCOMPARE(atAlice->getCall()->getEndReason(), QStringLiteral("transferred"));
    // Bob stays in his call, now with the target, whose client rings.
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
    // Bob's call object is kept and reports where it went, so his side needs no new session.
    QCOMPARE(atBob->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
    QCOMPARE(ringing.size(), 1);
    CommunicationSession* atTarget = comms(carol)->getSessions().last();
    // The target's session shows bob as its peer, not alice, who has left the call.
    QCOMPARE(atTarget->getPeerAddress(), QStringLiteral("sip:bob@demo.tavo"));
    atTarget->acceptCall();
    run();
    QCOMPARE(atTarget->getCall()->getCallState(), CallBasePtr::InACall);
    // Bob hanging up ends the target's call with reason remote, which shows the two ends are
    // joined in one call.
    atBob->endCall();
    run();
    QCOMPARE(atTarget->getCall()->getEndReason(), QStringLiteral("remote"));
}

void TestCallOperations::transferResultFromTheNetwork_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("failureCode");
    // ok settles the transfer at once; the numeric results fail it, and the row's code must reach
    // the failure signal unchanged.
    QTest::newRow("ok at once") << QStringLiteral("ok") << 0;
    QTest::newRow("busy") << QStringLiteral("486") << 486;
    QTest::newRow("not found") << QStringLiteral("404") << 404;
}

void TestCallOperations::transferResultFromTheNetwork()
{
    QFETCH(QString, result);
    QFETCH(int, failureCode);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    QSignalSpy failed(atAlice, &CommunicationSession::transferFailed);
    const QString call = atAlice->getCall()->objectId();
    atAlice->getCall()->transfer(QStringLiteral("sip:nobody@demo.tavo"));
    run();
    // The scenario result is given after the transfer request but before any time passes, so it
    // decides the outcome in place of the 300 ms default.
    QVERIFY(m_Script->run(QStringLiteral("transfer-result %1 %2").arg(call, result)));
    run();
    // 1000 ms is past that default, so a completion still pending would have fired by now; a
    // failure seen afterwards comes from the scenario line.
    m_Service->scheduler()->advance(1000);
    run();
    if (failureCode == 0) {
        QCOMPARE(failed.size(), 0);
        QCOMPARE(atAlice->getCall()->getEndReason(), QStringLiteral("transferred"));
    } else {
        QCOMPARE(failed.size(), 1);
        // The signal's second argument carries the code, for example 486 for the busy row.
        QCOMPARE(failed.first().at(1).toInt(), failureCode);
        // The call goes on, and may be transferred again.
        QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
        QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
    }
}

void TestCallOperations::transferAndConferenceAnswersFromTheWorld()
{
    SessionManagerBase* frank = m_World->signIn(QStringLiteral("frank@demo.tavo"));
    QVERIFY(frank);
    const QString own = QStringLiteral("sip:alice@demo.tavo");
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // With a single call alice may transfer it herself, but never with her own session or with
    // none.
    QVERIFY(atAlice->canTransferBySelf(own));
    QVERIFY(!atAlice->canTransferWith(atAlice, own));
    QVERIFY(!atAlice->canTransferWith(nullptr, own));
    // A second call: each may go to the other's party, or join it.
    comms(m_Alice)->createCall(QStringLiteral("sip:frank@demo.tavo"));
    run();
    CommunicationSession* second = comms(m_Alice)->getSessions().last();
    QVERIFY(second != atAlice);
    // The second call still rings at frank, so it offers neither a conference nor a transfer.
    QCOMPARE(atAlice->getConferencingOptions(second, own), 0); // still ringing
    QVERIFY(!atAlice->canTransferWith(second, own));
    comms(frank)->getSessions().last()->acceptCall();
    run();
    // Once frank answers, each call can go to the other's party and one conferencing option
    // appears, while alice's call is not yet a conference.
    QVERIFY(atAlice->canTransferWith(second, own));
    QCOMPARE(atAlice->getConferencingOptions(second, own), 1);
    QVERIFY(!atAlice->isConferenceCall());
    // Held calls still count; an ended one does not.
    atAlice->getCall()->hold();
    run();
    QVERIFY(second->canTransferWith(atAlice, own));
    // Once the second call ends, both answers drop back to none.
    second->endCall();
    run();
    QVERIFY(!atAlice->canTransferWith(second, own));
    QCOMPARE(atAlice->getConferencingOptions(second, own), 0);
}

void TestCallOperations::menuActionJoinsTwoCalls()
{
    SessionManagerBase* frank = m_World->signIn(QStringLiteral("frank@demo.tavo"));
    QVERIFY(frank);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    comms(m_Alice)->createCall(QStringLiteral("sip:frank@demo.tavo"));
    run();
    CommunicationSession* second = comms(m_Alice)->getSessions().last();
    CommunicationSession* atFrank = comms(frank)->getSessions().last();
    atFrank->acceptCall();
    run();
    // As the conference menu's entry carries it: data 28, the two addresses.
    QAction action;
    action.setData(28);
    action.setProperty(CommsSessionController::getOriginatorKey(), atAlice->getPeerAddress());
    action.setProperty(CommsSessionController::getDestinationKey(), second->getPeerAddress());
    // trigger() emits at once into the controller, which is handed the action with its data and
    // both addresses; the join's result shows only after run().
    QObject::connect(&action, &QAction::triggered, comms(m_Alice), &CommsSessionController::handleCommsCustomActions);
    action.trigger();
    run();
    // The first session becomes the conference and the second ends with reason joined, its party
    // carried over.
    QVERIFY(atAlice->isConferenceCall());
    QCOMPARE(second->getCall()->getEndReason(), QStringLiteral("joined"));
    // Both parties stay connected through the conference.
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(atFrank->getCall()->getCallState(), CallBasePtr::InACall);
    // One conference is enough: the other session offers none.
    QCOMPARE(second->getConferencingOptions(atAlice, QStringLiteral("sip:alice@demo.tavo")), 0);
}

void TestCallOperations::executiveOperations_data()
{
    QTest::addColumn<QStringList>("executives"); // made by the scenario for bob
    QTest::addColumn<QString>("callFor");        // the executive the incoming call is for
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("transferred");
    const QString carol = QStringLiteral("sip:carol@demo.tavo");
    const QString push = QStringLiteral("executive-push");
    const QString transfer = QStringLiteral("executive-transfer");
    QTest::newRow("push to the call's executive") << QStringList{carol} << carol << push << QString() << true;
    // Without executive= on the incoming call there is nobody to push to, so the push is refused.
    QTest::newRow("push a call for nobody") << QStringList{carol} << QString() << push << QString() << false;
    QTest::newRow("transfer to an executive") << QStringList{carol, QStringLiteral("frank")} << carol << transfer
                                              << QStringLiteral("sip:frank@demo.tavo") << true;
    // Only frank is made an executive here and the call names none; the test expects the padded,
    // capitalised address to match him, so the target is compared after trimming and without
    // regard to case.
    QTest::newRow("transfer to an executive in capitals")
        << QStringList{QStringLiteral("frank")} << QString() << transfer << QStringLiteral(" SIP:Frank@Demo.Tavo ")
        << true;
    QTest::newRow("transfer to no executive")
        << QStringList{carol} << carol << transfer << QStringLiteral("sip:dave@demo.tavo") << false;
    // With no executives at all, even the call's own executive is not a transfer target.
    QTest::newRow("transfer without executives") << QStringList() << carol << transfer << carol << false;
    QTest::newRow("transfer to nobody") << QStringList{carol} << carol << transfer << QString() << false;
    QTest::newRow("transfer to markup") << QStringList{carol} << carol << transfer
                                        << QStringLiteral("<b>sip:carol@demo.tavo</b>") << false;
    QTest::newRow("transfer to 10,000 characters")
        << QStringList{carol} << carol << transfer << QString(10000, QLatin1Char('c')) << false;
    QTest::newRow("transfer to a control character")
        << QStringList{carol} << carol << transfer
        << QStringLiteral("sip:carol") + QChar(1) + QStringLiteral("@demo.tavo") << false;
}

void TestCallOperations::executiveOperations()
{
    QFETCH(QStringList, executives);
    QFETCH(QString, callFor);
    QFETCH(QString, verb);
    QFETCH(QString, to);
    QFETCH(bool, transferred);
    QString error;
    for (const QString& executive : executives)
        QVERIFY2(m_Script->run(QStringLiteral("@bob executive ") + executive, nullptr, &error), qPrintable(error));
    // An empty callFor appends nothing, so the incoming call has no executive and
    // isExecutiveCall() must be false.
    const QString details = callFor.isEmpty() ? QString() : QStringLiteral(" executive=") + callFor;
    QVERIFY2(m_Script->run(QStringLiteral("@bob incoming-call sip:5550100@demo.tavo") + details, nullptr, &error),
             qPrintable(error));
    run();
    QVERIFY(!comms(m_Bob)->getSessions().isEmpty());
    CommunicationSession* atBob = comms(m_Bob)->getSessions().last();
    QCOMPARE(atBob->getCall()->isExecutiveCall(), !callFor.isEmpty());
    atBob->acceptCall();
    run();
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
    bool answered = false;
    bool succeeded = false;
    QString replyError;
    QVariantMap arguments;
    // QString() is null, so rows with no target send no to key at all, whereas an empty non-null
    // string would send an empty one.
    if (!to.isNull())
        arguments.insert(QStringLiteral("to"), to);
    // The verb goes as a raw request on bob's channel rather than through the call object, so the
    // arguments are the row's own.
    m_Bob->channel()->request(QStringLiteral("calls"), verb, atBob->getCall()->objectId(), arguments, this,
                              [&](const Vyx::Backend::Reply& reply) {
                                  answered = true;
                                  succeeded = reply.success;
                                  replyError = reply.error;
                              });
    run();
    // Time is advanced past any transfer delay before the reply and the end reason are read.
    m_Service->scheduler()->advance(1000);
    run();
    QVERIFY(answered);
    QCOMPARE(succeeded, transferred);
    if (transferred) {
        QCOMPARE(atBob->getCall()->getEndReason(), QStringLiteral("transferred"));
    } else {
        QVERIFY(!replyError.isEmpty());
        // With 10,000-character targets among the rows, the under-200 bound shows the error text
        // does not carry the input back.
        QVERIFY(replyError.size() < 200);
        QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
    }
}

void TestCallOperations::executiveTransferRingsTheExecutive()
{
    SessionManagerBase* frank = m_World->signIn(QStringLiteral("frank@demo.tavo"));
    QVERIFY(frank);
    QString error;
    // frank is made bob's executive before the call so that bob may transfer straight to him.
    QVERIFY2(m_Script->run(QStringLiteral("@bob executive frank"), nullptr, &error), qPrintable(error));
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // No session at frank yet, so the one counted later can only come from the transfer.
    QVERIFY(comms(frank)->getSessions().isEmpty());
    // Bob, the callee, hands the call on; alice, the caller, keeps her call and only its far end
    // changes.
    atBob->getCall()->transferToExecutive(QStringLiteral("sip:frank@demo.tavo"));
    run();
    m_Service->scheduler()->advance(1000);
    run();
    QCOMPARE(atBob->getCall()->getEndReason(), QStringLiteral("transferred"));
    // The caller stays in its call, now ringing at the executive.
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(comms(frank)->getSessions().size(), 1);
    CommunicationSession* atFrank = comms(frank)->getSessions().first();
    // frank's session starts as Incoming and connects only when he accepts.
    QCOMPARE(atFrank->getCall()->getCallState(), CallBasePtr::Incoming);
    atFrank->acceptCall();
    run();
    QCOMPARE(atFrank->getCall()->getCallState(), CallBasePtr::InACall);
}

void TestCallOperations::pushGoesBackToTheCallsExecutive()
{
    QString error;
    QVERIFY2(m_Script->run(QStringLiteral("@bob executive carol"), nullptr, &error), qPrintable(error));
    // The incoming call names carol as its executive; pushToExecutive() takes no target and uses
    // that one, as transferredTo() confirms below.
    QVERIFY2(m_Script->run(QStringLiteral("@bob incoming-call sip:5550100@demo.tavo executive=sip:carol@demo.tavo"),
                           nullptr, &error),
             qPrintable(error));
    run();
    QVERIFY(!comms(m_Bob)->getSessions().isEmpty());
    CommunicationSession* atBob = comms(m_Bob)->getSessions().last();
    atBob->acceptCall();
    run();
    atBob->getCall()->pushToExecutive();
    run();
    m_Service->scheduler()->advance(1000);
    run();
    QCOMPARE(atBob->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(atBob->getCall()->transferredTo(), QStringLiteral("sip:carol@demo.tavo"));
}

void TestCallOperations::executivesModelFollowsTheService_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("made"); // by the scenario's executive command
    QTest::addColumn<QStringList>("names");
    // frank's executive comes with the demo data; only contacts of the
    // user's roster are listed.
    QTest::newRow("frank, from the demo data")
        << QStringLiteral("frank@demo.tavo") << QStringList() << QStringList{QStringLiteral("Alice Archer")};
    QTest::newRow("frank, one off the roster")
        << QStringLiteral("frank@demo.tavo") << QStringList{QStringLiteral("bob")}
        << QStringList{QStringLiteral("Alice Archer")};
    // The two spellings name the same contact and differ only in case, and alice is already
    // frank's executive from the demo data, so neither adds a row.
    QTest::newRow("frank, one twice") << QStringLiteral("frank@demo.tavo")
                                      << QStringList{QStringLiteral("alice"), QStringLiteral("sip:ALICE@demo.tavo")}
                                      << QStringList{QStringLiteral("Alice Archer")};
    // The demo gives alice two executives, bob and frank; those a scenario
    // makes come after them.
    const QStringList demo{QStringLiteral("Bob Baker"), QStringLiteral("Frank Fischer")};
    QTest::newRow("alice, two in order") << QStringLiteral("alice@demo.tavo")
                                         << QStringList{QStringLiteral("erin"), QStringLiteral("carol")}
                                         << demo
                                                + QStringList{QStringLiteral("Erin Ellis"),
                                                              QStringLiteral("Carol Chen")};
    QTest::newRow("alice, the demo's two") << QStringLiteral("alice@demo.tavo") << QStringList() << demo;
    QTest::newRow("alice, one") << QStringLiteral("alice@demo.tavo") << QStringList{QStringLiteral("carol")}
                                << demo + QStringList{QStringLiteral("Carol Chen")};
    QTest::newRow("alice, one of the demo's again")
        << QStringLiteral("alice@demo.tavo") << QStringList{QStringLiteral("frank")} << demo;
    // An address wrapped in markup matches no contact and adds nothing.
    QTest::newRow("alice, someone unknown")
        << QStringLiteral("alice@demo.tavo") << QStringList{QStringLiteral("sip:<b>nobody</b>@demo.tavo")} << demo;
}

void TestCallOperations::executivesModelFollowsTheService()
{
    QFETCH(QString, user);
    QFETCH(QStringList, made);
    QFETCH(QStringList, names);
    // alice is already signed in by init(); any other user of the rows is signed in here.
    SessionManagerBase* session = user.startsWith(QLatin1String("alice")) ? m_Alice : m_World->signIn(user);
    QVERIFY(session);
    // The model is fetched before the scenario lines run, so it must update itself as executives
    // are added.
    QAbstractItemModel* model = session->contactsManager()->getModel(0x8000);
    QVERIFY(model);
    // QAbstractItemModelTester checks each change the model signals against its contents and fails
    // the test through QtTest when they disagree.
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The scenario prefix is the part of the user before @, led by @ and followed by a space, e.g.
    // "@frank " for frank's account.
    const QString at = QStringLiteral("@") + user.section(QLatin1Char('@'), 0, 0) + QLatin1Char(' ');
    for (const QString& executive : made) {
        QString error;
        QVERIFY2(m_Script->run(at + QStringLiteral("executive ") + executive, nullptr, &error), qPrintable(error));
    }
    run();
    QStringList shown;
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Every row must hold a non-null QObject under role 327 besides its display name.
        QVERIFY(index.data(327).value<QObject*>());
        shown << index.data(Qt::DisplayRole).toString();
    }
    // Comparing whole lists checks order as well as content.
    QCOMPARE(shown, names);
}

void TestCallOperations::sessionLeavesOnALaterPass()
{
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // QPointer turns null once the session is deleted, so it tells when deletion happened without
    // touching the object.
    QPointer<CommunicationSession> guard(atAlice);
    bool aliveInTheSignal = false;
    // Records whether the very same session object is still alive while sessionRemoved is being
    // emitted.
    QObject::connect(comms(m_Alice), &CommsSessionController::sessionRemoved, this,
                     [&](CommunicationSession* session) { aliveInTheSignal = guard && guard == session; });
    atAlice->close();
    // Still there for whoever called close() and for the signal's receivers.
    QVERIFY(aliveInTheSignal);
    QVERIFY(!guard.isNull());
    // close() drops the session from the list at once, though the object itself lives on.
    QVERIFY(!comms(m_Alice)->getSessions().contains(atAlice));
    // QTRY_VERIFY spins the event loop until the pointer clears, so deletion happens on a later
    // pass; the test fails if that takes longer than the macro's timeout.
    QTRY_VERIFY(guard.isNull());
    run();
    // Closing alice's session also ends the call, which bob's side sees with reason remote.
    QCOMPARE(atBob->getCall()->getEndReason(), QStringLiteral("remote"));
}

void TestCallOperations::hostileRequestsAreRefused_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::newRow("park at markup") << QStringLiteral("park")
                                    << QVariantMap{{QStringLiteral("to"), QStringLiteral("<b>7</b>")}};
    QTest::newRow("park at 10,000 digits")
        << QStringLiteral("park") << QVariantMap{{QStringLiteral("to"), QString(10000, QLatin1Char('7'))}};
    QTest::newRow("record mode 9") << QStringLiteral("record") << QVariantMap{{QStringLiteral("mode"), 9}};
    QTest::newRow("record without mode") << QStringLiteral("record") << QVariantMap();
    QTest::newRow("transfer to nobody") << QStringLiteral("transfer") << QVariantMap{{QStringLiteral("to"), QString()}};
    QTest::newRow("transfer to 10,000 characters")
        << QStringLiteral("transfer") << QVariantMap{{QStringLiteral("to"), QString(10000, QLatin1Char('a'))}};
    // The destination id contains a newline and matches no session.
    QTest::newRow("join an unknown session")
        << QStringLiteral("join") << QVariantMap{{QStringLiteral("destination"), QStringLiteral("session-\n99")}};
    QTest::newRow("unknown verb") << QStringLiteral("teleport") << QVariantMap();
}

void TestCallOperations::hostileRequestsAreRefused()
{
    QFETCH(QString, verb);
    QFETCH(QVariantMap, arguments);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    bool answered = false;
    // Starts at true, so the check below passes only when a reply sets it false.
    bool succeeded = true;
    QString error;
    // Sent as raw requests on alice's channel, so the arguments are the row's, not ones built by
    // the call object.
    m_Alice->channel()->request(QStringLiteral("calls"), verb, atAlice->getCall()->objectId(), arguments, this,
                                [&](const Vyx::Backend::Reply& reply) {
                                    answered = true;
                                    succeeded = reply.success;
                                    error = reply.error;
                                });
    run();
    m_Service->scheduler()->advance(1000);
    run();
    QVERIFY(answered);
    QVERIFY(!succeeded);
    // A refusal must carry a short, non-empty error; the 200 bound matters for the
    // 10,000-character rows.
    QVERIFY(!error.isEmpty());
    QVERIFY(error.size() < 200);
    // Nothing changed: the call goes on at both ends.
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
}

void TestCallOperations::hostileScenarioLinesAreRefused_data()
{
    QTest::addColumn<QString>("line");
    // Each line holds %1 where the call id goes; the lines carry values outside the ranges other
    // tests accept, extra words and an unknown state.
    QTest::newRow("recording 3") << QStringLiteral("recording %1 3");
    QTest::newRow("recording words") << QStringLiteral("recording %1 <b>");
    QTest::newRow("transfer-result maybe") << QStringLiteral("transfer-result %1 maybe");
    QTest::newRow("transfer-result huge code") << QStringLiteral("transfer-result %1 99999999999");
    QTest::newRow("mute two calls") << QStringLiteral("mute %1 %1");
    // Here the call id fills the place of a second contact, one word too many.
    QTest::newRow("executive of two contacts") << QStringLiteral("executive carol %1");
    QTest::newRow("executive of 10,000 characters")
        << QStringLiteral("executive %1") + QString(10000, QLatin1Char('c'));
    QTest::newRow("expect a made-up state") << QStringLiteral("expect call %1 teleported");
    QTest::newRow("background-activate two calls") << QStringLiteral("background-activate %1 %1");
    QTest::newRow("background-activate with a word more") << QStringLiteral("background-activate %1 <b>now</b>");
}

void TestCallOperations::hostileScenarioLinesAreRefused()
{
    QFETCH(QString, line);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    QString error;
    // Each line must be refused with an error; the checks after run() show the call's state and
    // recording are left as they were.
    QVERIFY(!m_Script->run(line.arg(atAlice->getCall()->objectId()), nullptr, &error));
    QVERIFY(!error.isEmpty());
    run();
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
    // -1 is the state before any recording, so none of the recording lines took effect.
    QCOMPARE(atAlice->getCall()->getCallRecordingState(), -1);
}

// The network says the user's session of a call became active elsewhere:
// that session (alice's) says so, the far side's does not, and the call
// goes on untouched. The controller tells the main window first, so that
// the call's own window, told next, ends above it.
void TestCallOperations::backgroundActivationReachesOnlyTheCallsSession()
{
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // Spies on both sessions and on bob's controller show the activation reaches alice's session
    // only.
    QSignalSpy alice(atAlice, &CommunicationSession::backgroundActiveChanged);
    QSignalSpy bob(atBob, &CommunicationSession::backgroundActiveChanged);
    QSignalSpy bobsController(comms(m_Bob), &Vyx::Controllers::CommsSessionController::handleBackgroundActivationChange);
    QStringList told;
    // Both handlers live on alice's session and run in emission order, so the list records which
    // was told first.
    QObject::connect(comms(m_Alice), &Vyx::Controllers::CommsSessionController::handleBackgroundActivationChange,
                     atAlice, [&told] { told << QStringLiteral("controller"); });
    QObject::connect(atAlice, &CommunicationSession::backgroundActiveChanged, atAlice,
                     [&told] { told << QStringLiteral("session"); });
    QString error;
    QVERIFY2(m_Script->run(QStringLiteral("background-activate ") + atAlice->getCall()->objectId(), nullptr, &error),
             qPrintable(error));
    run();
    QCOMPARE(alice.size(), 1);
    QCOMPARE(bob.size(), 0);
    QCOMPARE(bobsController.size(), 0);
    // The controller must be told before the session, the order the comment above relies on.
    QCOMPARE(told, (QStringList{QStringLiteral("controller"), QStringLiteral("session")}));
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
}

// QTEST_MAIN supplies main(), creating the application object and then running the private slots
// as tests with init() and cleanup() around each.
QTEST_MAIN(TestCallOperations)
#include "tst_call_operations.moc"
