// Consultation calls and attended transfers, call waiting and parking at a
// typed extension, between clients of one embedded service: consult and
// transfer-to-this with their "transfer" events at every party, the
// scenario's transfer-fail and call-waiting, the conditions "call <id>
// transferred|consulting", and the hostile requests and lines.
#include "demo_world.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SessionManagerBase;

// Qt Test runs each private slot between init and cleanup, so every test starts in a new DemoWorld
// with alice, bob and frank signed in. A slot ending in _data supplies the rows for the slot of
// the same name.
class TestConsultation : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void attendedTransferConnectsTheFarParties();
    void failedAttendedTransferKeepsBothCalls_data();
    void failedAttendedTransferKeepsBothCalls();
    void forgottenPartnerTransfersNothing();
    void parkAtATypedExtension_data();
    void parkAtATypedExtension();
    void secondIncomingCallWaits_data();
    void secondIncomingCallWaits();
    void placingHoldsTheCallsInProgress_data();
    void placingHoldsTheCallsInProgress();
    void secondCallAsksFirst();
    void helpDeskCallsBackWhileTheCallGoesOn_data();
    void helpDeskCallsBackWhileTheCallGoesOn();
    void hostileRequestsAreRefused_data();
    void hostileRequestsAreRefused();
    void hostileScenarioLinesAreRefused_data();
    void hostileScenarioLinesAreRefused();

private:
    // Hands back the call-session controller that the world keeps for a signed-in session. The
    // tests read its session list and take the last entry as the newest session.
    static CommsSessionController* comms(SessionManagerBase* session) { return TestSupport::DemoWorld::comms(session); }
    // Delivers the world's pending replies and events. Every check after a request needs this
    // first, or it sees the state from before the request.
    void run() { m_World->run(); }
    // Evaluates a scenario condition such as "call <id> transferred" against the world and returns
    // whether it holds now.
    bool expect(const QString& line) { return m_World->expect(line); }
    // Alice calls bob and consults frank, who answers: alice's two sessions
    // and frank's.
    bool consult(CommunicationSession** first, CommunicationSession** second, CommunicationSession** atFrank);

    // Owns the service and every session. The raw pointers below point into it and stay valid only
    // until cleanup resets it.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
    SessionManagerBase* m_Frank = nullptr;
    // Bob's side of alice's first call, filled in by connectCall. It is shared with consult so the
    // transfer tests can watch bob's end.
    CommunicationSession* m_AtBob = nullptr;
};

void TestConsultation::init()
{
    // A new world for each test, so no call, scenario line or hold left by an earlier test can
    // reach this one.
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    m_Bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
    m_Frank = m_World->signIn(QStringLiteral("frank@demo.tavo"));
    QVERIFY(m_Alice && m_Bob && m_Frank);
}

void TestConsultation::cleanup()
{
    // Tearing down the world ends every call and session. The member pointers dangle until the
    // next init sets them again.
    m_World.reset();
}

bool TestConsultation::consult(CommunicationSession** first, CommunicationSession** second,
                               CommunicationSession** atFrank)
{
    // connectCall fills *first with alice's side and m_AtBob with bob's. If it fails, consult
    // returns false and leaves *second and *atFrank as the caller set them.
    if (!m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, first, &m_AtBob))
        return false;
    (*first)->createSecondCall(QStringLiteral("sip:frank@demo.tavo"), true);
    run();
    // Alice must have exactly two sessions, and frank must have been rung. Any other count means
    // the consultation was not placed, or something else was.
    if (comms(m_Alice)->getSessions().size() != 2 || comms(m_Frank)->getSessions().isEmpty())
        return false;
    *second = comms(m_Alice)->getSessions().last();
    *atFrank = comms(m_Frank)->getSessions().last();
    (*atFrank)->acceptCall();
    run();
    // Succeeds only once frank's answer has reached alice's side, so callers can transfer at once.
    return (*second)->getCall() && (*second)->getCall()->getCallState() == CallBasePtr::InACall;
}

void TestConsultation::attendedTransferConnectsTheFarParties()
{
    CommunicationSession* first = nullptr;
    CommunicationSession* second = nullptr;
    CommunicationSession* atFrank = nullptr;
    QVERIFY(consult(&first, &second, &atFrank));
    // The ids are read while the calls still exist, so the scenario conditions can still be
    // written out after the transfer ends them.
    const QString firstCall = first->getCall()->objectId();
    const QString bobCall = m_AtBob->getCall()->objectId();
    // The first call waits on hold; the two sessions know each other.
    QCOMPARE(first->getCall()->getCallState(), CallBasePtr::OnHold);
    QCOMPARE(m_AtBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
    QVERIFY(expect(QStringLiteral("call %1 consulting").arg(firstCall)));
    QVERIFY(second->getHasAssociatedFirstCall());
    QVERIFY(!second->hasAssociatedSecondCall());
    QVERIFY(first->hasAssociatedSecondCall());
    QVERIFY(!first->getHasAssociatedFirstCall());
    QCOMPARE(first->getCallTransferAssociatedSession(), second);
    QCOMPARE(second->getCallTransferAssociatedSession(), first);
    // Before transferCallToThis, bob's call must not count as transferred yet. The later check
    // then proves that the transfer set it.
    QVERIFY(!expect(QStringLiteral("call %1 transferred").arg(bobCall)));

    // There is one spy per party, because a completed transfer signals transferDone exactly once
    // at each of the four sessions.
    QSignalSpy doneFirst(first, &CommunicationSession::transferDone);
    QSignalSpy doneSecond(second, &CommunicationSession::transferDone);
    QSignalSpy doneBob(m_AtBob, &CommunicationSession::transferDone);
    QSignalSpy doneFrank(atFrank, &CommunicationSession::transferDone);
    // The transfer is asked of the consultation session, and its associated first call supplies
    // the other party.
    second->transferCallToThis();
    run();
    QCOMPARE(doneFirst.size(), 1);
    QCOMPARE(doneSecond.size(), 1);
    QCOMPARE(doneBob.size(), 1);
    QCOMPARE(doneFrank.size(), 1);
    // The user is out of both calls; bob and frank talk to each other.
    QCOMPARE(first->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(second->getCall()->getEndReason(), QStringLiteral("transferred"));
    QCOMPARE(m_AtBob->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(atFrank->getCall()->getCallState(), CallBasePtr::InACall);
    // Each far end records the other as its transfer target: bob's call names frank, and frank's
    // call names bob.
    QCOMPARE(m_AtBob->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
    QCOMPARE(atFrank->getCall()->transferredTo(), QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(expect(QStringLiteral("call %1 transferred").arg(bobCall)));
    // They are linked: bob hangs up, frank's call ends.
    m_AtBob->endCall();
    run();
    // Frank's end reason is "remote" because bob ended the joined call, not frank.
    QCOMPARE(atFrank->getCall()->getEndReason(), QStringLiteral("remote"));
}

void TestConsultation::failedAttendedTransferKeepsBothCalls_data()
{
    // The columns say which of alice's calls the scenario fails ("first" or "second") and which
    // status code the failure carries. The code must come back unchanged as the second argument of
    // transferFailed.
    QTest::addColumn<QString>("failed");
    QTest::addColumn<int>("code");
    QTest::newRow("the first call, busy") << QStringLiteral("first") << 486;
    QTest::newRow("the consultation, not found") << QStringLiteral("second") << 404;
}

void TestConsultation::failedAttendedTransferKeepsBothCalls()
{
    QFETCH(QString, failed);
    QFETCH(int, code);
    CommunicationSession* first = nullptr;
    CommunicationSession* second = nullptr;
    CommunicationSession* atFrank = nullptr;
    QVERIFY(consult(&first, &second, &atFrank));
    // The failure is set on the call the row names. Either way, the transfer is still asked of the
    // consultation.
    const QString callId = (failed == QLatin1String("first") ? first : second)->getCall()->objectId();
    // The "transfer-fail <id> <code>" line arms the failure before the transfer is asked. The
    // spies are attached after it, so only the transfer's signals count.
    QVERIFY(m_World->play(QStringLiteral("transfer-fail %1 %2").arg(callId).arg(code)));
    QSignalSpy failedAtAlice(second, &CommunicationSession::transferFailed);
    QSignalSpy failedAtBob(m_AtBob, &CommunicationSession::transferFailed);
    QSignalSpy done(second, &CommunicationSession::transferDone);
    second->transferCallToThis();
    run();
    QCOMPARE(done.size(), 0);
    QCOMPARE(failedAtAlice.size(), 1);
    QCOMPARE(failedAtAlice.first().at(1).toInt(), code);
    // Bob's session also hears of the failure, not only the session that asked.
    QCOMPARE(failedAtBob.size(), 1);
    // A failed transfer leaves both calls as they were, one held and one connected, so the user
    // can try again.
    QCOMPARE(first->getCall()->getCallState(), CallBasePtr::OnHold);
    QCOMPARE(second->getCall()->getCallState(), CallBasePtr::InACall);
    // Only once: the next try completes.
    second->transferCallToThis();
    run();
    // The done spy has counted since before the first try, so a count of 1 means the second try
    // alone completed.
    QCOMPARE(done.size(), 1);
    QCOMPARE(m_AtBob->getCall()->transferredTo(), QStringLiteral("sip:frank@demo.tavo"));
}

void TestConsultation::forgottenPartnerTransfersNothing()
{
    CommunicationSession* first = nullptr;
    CommunicationSession* second = nullptr;
    CommunicationSession* atFrank = nullptr;
    QVERIFY(consult(&first, &second, &atFrank));
    // The transfer panel's cancel: both forget each other.
    first->setCallTransferAssociatedSession(nullptr, false);
    second->setCallTransferAssociatedSession(nullptr, true);
    QVERIFY(!second->getHasAssociatedFirstCall());
    QVERIFY(!first->hasAssociatedSecondCall());
    QSignalSpy done(second, &CommunicationSession::transferDone);
    second->transferCallToThis();
    run();
    // With no associated first call, transferCallToThis does nothing: no transferDone, the
    // consultation goes on and bob stays held.
    QCOMPARE(done.size(), 0);
    QCOMPARE(second->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(m_AtBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
}

void TestConsultation::parkAtATypedExtension_data()
{
    // extension is what the user types, parked says whether the park must succeed, and where is
    // the place the world must record. An empty where skips that check.
    QTest::addColumn<QString>("extension");
    QTest::addColumn<bool>("parked");
    QTest::addColumn<QString>("where");
    // The rows mark the accepted range. An empty entry (the user's own extension) and 1 to 20
    // digits pass; 21 digits and any letter, sign, tag or control character are refused.
    QTest::newRow("the own extension") << QString() << true << QString();
    QTest::newRow("one digit") << QStringLiteral("5") << true << QStringLiteral("5");
    QTest::newRow("20 digits") << QString(20, QLatin1Char('9')) << true << QString(20, QLatin1Char('9'));
    QTest::newRow("21 digits") << QString(21, QLatin1Char('9')) << false << QString();
    QTest::newRow("letters") << QStringLiteral("12a") << false << QString();
    QTest::newRow("a sign") << QStringLiteral("-1") << false << QString();
    QTest::newRow("markup") << QStringLiteral("<b>1</b>") << false << QString();
    QTest::newRow("a control character") << QStringLiteral("1\n2") << false << QString();
}

void TestConsultation::parkAtATypedExtension()
{
    QFETCH(QString, extension);
    QFETCH(bool, parked);
    QFETCH(QString, where);
    CommunicationSession* atAlice = nullptr;
    QVERIFY(m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, &atAlice, &m_AtBob));
    // The "parked" condition is checked on bob's call, so its id is read before alice parks hers.
    const QString bobCall = m_AtBob->getCall()->objectId();
    atAlice->parkCall(extension);
    run();
    QCOMPARE(expect(QStringLiteral("call %1 parked").arg(bobCall)), parked);
    // A parked call leaves alice's side NotInACall, while a refused park leaves her call going on
    // as before.
    QCOMPARE(atAlice->getCall()->getCallState(), parked ? CallBasePtr::NotInACall : CallBasePtr::InACall);
    if (parked && !where.isEmpty()) {
        // The place is read from bob's world object under the "parked" key and must equal the
        // typed extension.
        const Vyx::Service::WorldObject* theirs = m_World->service()->world().object(bobCall);
        QVERIFY(theirs);
        QCOMPARE(theirs->data.value(QStringLiteral("parked")).toString(), where);
    }
}

void TestConsultation::secondIncomingCallWaits_data()
{
    QTest::addColumn<bool>("inACall");
    QTest::addColumn<int>("state");
    QTest::newRow("while a call goes on") << true << int(CallBasePtr::WaitingForUs);
    QTest::newRow("with no other call") << false << int(CallBasePtr::Incoming);
}

void TestConsultation::secondIncomingCallWaits()
{
    QFETCH(bool, inACall);
    QFETCH(int, state);
    CommunicationSession* atAlice = nullptr;
    if (inACall)
        QVERIFY(m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, &atAlice, &m_AtBob));
    // The count is taken after the first call is set up, so the +1 below is the waiting call
    // alone.
    const int before = comms(m_Alice)->getSessions().size();
    // "call-waiting carol" has carol ring alice. Beside a call in progress the new session must be
    // WaitingForUs; with no other call it is an ordinary Incoming call.
    QVERIFY(m_World->play(QStringLiteral("call-waiting carol")));
    run();
    QCOMPARE(comms(m_Alice)->getSessions().size(), before + 1);
    CommunicationSession* waiting = comms(m_Alice)->getSessions().last();
    QVERIFY(waiting->getCall());
    QCOMPARE(int(waiting->getCall()->getCallState()), state);
    QSignalSpy opened(waiting, &CommunicationSession::opened);
    // Answering beside a call in progress first asks the call controller to confirm, signalled by
    // confirmIncomingCall. Answering with no other call does not ask.
    QSignalSpy confirm(comms(m_Alice)->callController(), &Vyx::MediaEngine::CallControllerBase::confirmIncomingCall);
    waiting->acceptCall();
    run();
    // Beside a call, the user confirms first; the call going on is held.
    QCOMPARE(confirm.size(), inACall ? 1 : 0);
    if (inACall) {
        // The test gives the confirmation itself. Only then is the call going on put on hold and
        // the waiting call connected.
        waiting->getCall()->cbCallConfirmed();
        run();
        QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::OnHold);
    }
    QCOMPARE(waiting->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(opened.size(), 1);
}

void TestConsultation::placingHoldsTheCallsInProgress_data()
{
    QTest::addColumn<QString>("first"); // the call going on: in progress, held, none
    QTest::addColumn<bool>("holdFails");
    // The "held" row puts alice's call on hold before the new call, and "none" places the new call
    // with no other call at all.
    QTest::newRow("a call in progress is held") << "in progress" << false;
    QTest::newRow("a held call stays held") << "held" << false;
    QTest::newRow("no call: placed at once") << "none" << false;
    // holdFails changes the world's state of the call so that the service refuses to hold it. It
    // is only used in a row that has a call.
    QTest::newRow("the hold refused: placed all the same") << "in progress" << true;
}

// A call placed while another goes on: the one going on is held first,
// as for answering a waiting call; one the service will not hold (it is
// no longer going on there) does not keep the new call from going out.
void TestConsultation::placingHoldsTheCallsInProgress()
{
    QFETCH(QString, first);
    QFETCH(bool, holdFails);
    CommunicationSession* atAlice = nullptr;
    if (first != QLatin1String("none"))
        QVERIFY(m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, &atAlice, &m_AtBob));
    if (first == QLatin1String("held")) {
        atAlice->getCall()->hold();
        run();
        QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::OnHold);
    }
    if (holdFails) {
        // The service no longer has the call in progress: it refuses the hold.
        Vyx::Service::WorldObject* going = m_World->service()->world().object(atAlice->getCall()->objectId());
        QVERIFY(going);
        // The service now sees the call as held by its peer, so a hold request for it is refused.
        going->state = QStringLiteral("held-by-peer");
    }
    const int before = comms(m_Alice)->getSessions().size();
    // In every row the new call must go out: callFailed stays empty and exactly one session is
    // added.
    QSignalSpy failed(comms(m_Alice), &CommsSessionController::callFailed);
    comms(m_Alice)->createCall(QStringLiteral("sip:frank@demo.tavo"));
    run();
    QCOMPARE(failed.size(), 0);
    QCOMPARE(comms(m_Alice)->getSessions().size(), before + 1);
    // A call in progress ends up held and a held call stays held. After a refused hold, the call's
    // state is not checked.
    if (atAlice && !holdFails)
        QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::OnHold);
    CommunicationSession* placed = comms(m_Alice)->getSessions().last();
    QVERIFY(placed->getCall());
    QCOMPARE(placed->getPeerAddress(), QStringLiteral("sip:frank@demo.tavo"));
}

// A call or video call started while a call is in progress asks first;
// a session's own entry on its call (End Call, video) does not, nor does
// anything with no call in progress.
void TestConsultation::secondCallAsksFirst()
{
    using Vyx::Actions::Action;
    using Vyx::Actions::ActionsProviderFactory;
    // A contact built here rather than taken from the roster, wrapped as the source of a Call or
    // VideoCall entry.
    Vyx::Contacts::IContact dialled(-1, nullptr);
    Vyx::Actions::ContactActionSource number(&dialled, nullptr);
    QVERIFY(!ActionsProviderFactory::startsSecondCall(m_Alice, Action::Call, &number));
    CommunicationSession* atAlice = nullptr;
    QVERIFY(m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, &atAlice, &m_AtBob));
    QVERIFY(ActionsProviderFactory::startsSecondCall(m_Alice, Action::Call, &number));
    QVERIFY(ActionsProviderFactory::startsSecondCall(m_Alice, Action::VideoCall, &number));
    // Chat and DapiCall do not ask first, and a null session asks nothing.
    QVERIFY(!ActionsProviderFactory::startsSecondCall(m_Alice, Action::Chat, &number));
    QVERIFY(!ActionsProviderFactory::startsSecondCall(m_Alice, Action::DapiCall, &number));
    QVERIFY(!ActionsProviderFactory::startsSecondCall(nullptr, Action::Call, &number));
    // Entries on the session's own call act on that call, so they never ask.
    Vyx::Actions::SessionActionSource own(atAlice, nullptr);
    QVERIFY(!ActionsProviderFactory::startsSecondCall(m_Alice, Action::Call, &own));
    QVERIFY(!ActionsProviderFactory::startsSecondCall(m_Alice, Action::VideoCall, &own));
    // Held, the call goes on no more with sound: nothing to put on hold.
    atAlice->getCall()->hold();
    run();
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::OnHold);
    QVERIFY(!ActionsProviderFactory::startsSecondCall(m_Alice, Action::Call, &number));
}

void TestConsultation::helpDeskCallsBackWhileTheCallGoesOn_data()
{
    QTest::addColumn<bool>("hangUpFirst");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("callsBack");
    QTest::newRow("the call goes on: a waiting call") << false << "sip:helpdesk@demo.tavo" << true;
    QTest::newRow("the call ended before: nobody calls") << true << "sip:helpdesk@demo.tavo" << false;
    // A call to the help desk's own phone (the test call's number): that
    // phone is in the call, it calls nobody.
    QTest::newRow("its own number called: nobody calls") << false << "+1 555 0100" << false;
    QTest::newRow("its own number, as digits: nobody calls") << false << "+1-555-0100" << false;
}

// The demo profile's callsBackAfterMs: Help Desk answers after 500 ms and
// calls back from its phone 4000 ms after the call was placed.
void TestConsultation::helpDeskCallsBackWhileTheCallGoesOn()
{
    QFETCH(bool, hangUpFirst);
    QFETCH(QString, to);
    QFETCH(bool, callsBack);
    // The called address decides whether the desk calls back. The session just placed is the last
    // one.
    comms(m_Alice)->createCall(to);
    run();
    CommunicationSession* desk = comms(m_Alice)->getSessions().last();
    // At 500 ms the desk answers, so the call is in progress before any callback is due.
    m_World->service()->scheduler()->advance(500);
    run();
    QCOMPARE(desk->getCall()->getCallState(), CallBasePtr::InACall);
    if (hangUpFirst) {
        desk->endCall();
        run();
    }
    // 500 + 3499 = 3999 ms after placing, alice still has one session. The next 1 ms reaches the
    // 4000 ms callback time.
    m_World->service()->scheduler()->advance(3499);
    run();
    QCOMPARE(comms(m_Alice)->getSessions().size(), 1);
    m_World->service()->scheduler()->advance(1);
    run();
    if (!callsBack) {
        QVERIFY(comms(m_Alice)->getSessions().size() <= 1);
        return;
    }
    QCOMPARE(comms(m_Alice)->getSessions().size(), 2);
    CommunicationSession* back = comms(m_Alice)->getSessions().last();
    // The callback comes from the desk's phone, +1 555 0100, as a sip address with the blanks
    // removed, and it waits beside the call going on.
    QCOMPARE(back->getPeerAddress(), QStringLiteral("sip:+15550100@demo.tavo"));
    QCOMPARE(back->getCall()->getCallState(), CallBasePtr::WaitingForUs);
}

void TestConsultation::hostileRequestsAreRefused_data()
{
    // The requests go straight over alice's channel to the "calls" area, bypassing the session
    // methods, with her first call's id as the target.
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QVariantMap>("arguments");
    QTest::newRow("consult nobody") << QStringLiteral("consult") << QVariantMap{{QStringLiteral("to"), QString()}};
    QTest::newRow("consult 10,000 characters")
        << QStringLiteral("consult") << QVariantMap{{QStringLiteral("to"), QString(10000, QLatin1Char('a'))}};
    QTest::newRow("transfer to an unknown consultation")
        << QStringLiteral("transfer-to-this")
        << QVariantMap{{QStringLiteral("consultation"), QStringLiteral("call-99")}};
    QTest::newRow("transfer to markup") << QStringLiteral(
        "transfer-to-this") << QVariantMap{{QStringLiteral("consultation"), QStringLiteral("<b>call-1</b>")}};
    QTest::newRow("transfer without consultation") << QStringLiteral("transfer-to-this") << QVariantMap();
}

void TestConsultation::hostileRequestsAreRefused()
{
    QFETCH(QString, verb);
    QFETCH(QVariantMap, arguments);
    CommunicationSession* atAlice = nullptr;
    QVERIFY(m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, &atAlice, &m_AtBob));
    bool answered = false;
    // succeeded starts true and answered starts false, so the test passes only if a reply arrives
    // and says it failed.
    bool succeeded = true;
    QString error;
    m_Alice->channel()->request(QStringLiteral("calls"), verb, atAlice->getCall()->objectId(), arguments, this,
                                [&](const Vyx::Backend::Reply& reply) {
                                    answered = true;
                                    succeeded = reply.success;
                                    error = reply.error;
                                });
    run();
    QVERIFY(answered);
    QVERIFY(!succeeded);
    QVERIFY(!error.isEmpty());
    // The error must stay under 200 characters, so a 10,000-character argument cannot be echoed
    // back in it.
    QVERIFY(error.size() < 200);
    // A refused request leaves one session and both ends of the call in progress.
    QCOMPARE(comms(m_Alice)->getSessions().size(), 1);
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(m_AtBob->getCall()->getCallState(), CallBasePtr::InACall);
}

void TestConsultation::hostileScenarioLinesAreRefused_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("transfer-fail a word") << QStringLiteral("transfer-fail %1 busy");
    // A transfer-fail line needs a numeric code that is given, is not 0 and is not too large.
    // call-waiting takes exactly one caller name.
    QTest::newRow("transfer-fail code 0") << QStringLiteral("transfer-fail %1 0");
    QTest::newRow("transfer-fail a huge code") << QStringLiteral("transfer-fail %1 99999999999");
    QTest::newRow("transfer-fail without code") << QStringLiteral("transfer-fail %1");
    QTest::newRow("call-waiting from nobody") << QStringLiteral("call-waiting");
    QTest::newRow("call-waiting from two") << QStringLiteral("call-waiting carol %1");
    QTest::newRow("call-waiting from 10,000 characters")
        << QStringLiteral("call-waiting ") + QString(10000, QLatin1Char('c'));
    // "consulted" is no known call condition, so the expect line itself is refused.
    QTest::newRow("expect a made-up transfer") << QStringLiteral("expect call %1 consulted");
}

void TestConsultation::hostileScenarioLinesAreRefused()
{
    QFETCH(QString, line);
    CommunicationSession* atAlice = nullptr;
    QVERIFY(m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, &atAlice, &m_AtBob));
    QString error;
    // Rows containing %1 get alice's call id at run time. The script runs directly, so the refusal
    // and its message come back before run().
    QVERIFY(!m_World->script()->run(
        line.contains(QLatin1String("%1")) ? line.arg(atAlice->getCall()->objectId()) : line, nullptr, &error));
    QVERIFY(!error.isEmpty());
    // run() still follows the refusal, so any work the line might have queued would show up in the
    // checks.
    run();
    QCOMPARE(comms(m_Alice)->getSessions().size(), 1);
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);
}

QTEST_MAIN(TestConsultation)
#include "tst_consultation.moc"
