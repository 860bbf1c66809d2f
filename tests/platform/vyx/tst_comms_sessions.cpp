// Communication sessions over the calls and chats areas: the service joins
// calls and chats with one party into a session with an id, the client's
// communication-session controller turns them into sessions whose media
// bits follow what the service sends (ringing, answered, held, ended,
// declined, busy, not reachable, a chat joined to a call), and the demo
// contacts' profiles answer, decline and reply on the driven clock.
#include "demo_credentials.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Areas/PresenceArea.h>
#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Service/Areas/TimelineArea.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {

using TestSupport::credentialsFor;

} // namespace

// Every test function gets a fresh clock, service and script from init and signs in its own
// clients through signIn, so nothing carries over between functions.
class TestCommsSessions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void placedCallMeetsTheProfile_data();
    void placedCallMeetsTheProfile();
    void incomingCallAnsweredHeldAndEnded();
    void partyShowsInACallWhileItGoesOn_data();
    void partyShowsInACallWhileItGoesOn();
    void missedCallRemovesItsSession();
    void missedCallsCountOnTheTimeline_data();
    void missedCallsCountOnTheTimeline();
    void userDeclinesARingingCall();
    void ringTimeOutEndsAnUnansweredCall();
    void chatJoinsTheCallsSession();
    void twoClientsCallAndWriteEachOther();
    void scenarioCallIsPlacedByTheClient();
    void participantsUnderTheTester();
    void watcherReportsTooManySessions();
    void hostileEventsAndRequests_data();
    void hostileEventsAndRequests();

private:
    // Returns null unless sign-in finished with a signed-in session that has a
    // communication-session controller.
    SessionManagerBase* signIn(const QString& user);
    // Shortcut to the session's controller; signIn returns only sessions that have one.
    CommsSessionController* comms(SessionManagerBase* session) const { return session->commsSessionController(); }

    // Handed to the service so the delays in the rows are reached in exact steps with the
    // scheduler's advance instead of by waiting.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Clients made by signIn. They are owned here and deleted in cleanup.
    QList<Vyx::Client*> m_Clients;
};

void TestCommsSessions::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    // The built-in demo data supplies the contacts and the answering profiles the rows rely on.
    m_Service = new Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this, m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, this);
}

void TestCommsSessions::cleanup()
{
    // Teardown runs in reverse of creation: first the clients, each built over the service, then
    // the script, the service and the clock.
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Script;
    delete m_Service;
    delete m_Clock;
}

SessionManagerBase* TestCommsSessions::signIn(const QString& user)
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    // A refused sign-in leaves its client in m_Clients, so cleanup still deletes it.
    if (!client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Sign-in finishes through scheduled work, so that work runs out before the session is read.
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() && session->commsSessionController() ? session : nullptr;
}

void TestCommsSessions::placedCallMeetsTheProfile_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("after");
    QTest::addColumn<int>("callState");
    QTest::addColumn<uint>("bits");
    QTest::addColumn<QString>("reason");

    // 2u is the call bit alone; chatJoinsTheCallsSession sees it become 3 when a chat joins. The
    // reason stays empty while the call goes on.
    QTest::newRow("bob answers after 3 s") << "sip:bob@demo.tavo" << 3000 << int(CallBasePtr::InACall) << 2u << "";
    QTest::newRow("help desk answers after 0.5 s")
        << "sip:helpdesk@demo.tavo" << 500 << int(CallBasePtr::InACall) << 2u << "";
    // An ended call leaves no media bits and gives the reason the service reports.
    QTest::newRow("carol is busy") << "sip:carol@demo.tavo" << 500 << int(CallBasePtr::NotInACall) << 0u << "busy";
    QTest::newRow("dave declines") << "sip:dave@demo.tavo" << 1500 << int(CallBasePtr::NotInACall) << 0u << "declined";
    QTest::newRow("erin's voice mail takes it")
        << "sip:erin@demo.tavo" << 2000 << int(CallBasePtr::InACall) << 2u << "";
    // An address that no contact has ends as unreachable.
    QTest::newRow("nobody knows the address")
        << "sip:nobody@nowhere.example" << 1000 << int(CallBasePtr::NotInACall) << 0u << "unreachable";
}

void TestCommsSessions::placedCallMeetsTheProfile()
{
    QFETCH(QString, to);
    QFETCH(int, after);
    QFETCH(int, callState);
    QFETCH(uint, bits);
    QFETCH(QString, reason);

    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    comms(alice)->createCall(to);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(created.size(), 1);
    auto* session = created.first().at(0).value<CommunicationSession*>();
    QVERIFY(session);
    // The second argument is false for a call the user placed and true for an incoming one.
    QCOMPARE(created.first().at(1).toBool(), false);
    // The id is the one the service gave the session.
    QVERIFY(session->getId().startsWith(QLatin1String("session-")));
    QCOMPARE(session->getState(), uint(CommunicationSession::CallMedia));
    // A placed call starts in Calling, with the call bit alone.
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::Calling);
    QSignalSpy states(session, &CommunicationSession::sessionStateChanged);

    // Stops one millisecond short. For bob, the call is still Calling at 2999 ms, and the next
    // millisecond answers it.
    m_Service->scheduler()->advance(after - 1);
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::Calling);
    m_Service->scheduler()->advance(1);
    QCOMPARE(int(session->getCall()->getCallState()), callState);
    QCOMPARE(session->getState(), bits);
    QCOMPARE(session->getCall()->getEndReason(), reason);
    // Answering keeps the call bit, so it sends no state signal. An ending drops the bits to 0 and
    // signals once.
    QCOMPARE(states.size(), bits == 0 ? 1 : 0);
    // An outgoing session stays (its window shows how it ended) until closed.
    QVERIFY(comms(alice)->getSessions().contains(session));
    QPointer<CommunicationSession> guard(session);
    // close takes the session out of the list at once. Its deletion comes later, hence the QTRY.
    session->close();
    QVERIFY(!comms(alice)->getSessions().contains(session));
    QTRY_VERIFY(guard.isNull());
}

void TestCommsSessions::partyShowsInACallWhileItGoesOn_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("ending");
    QTest::newRow("the user hangs up") << false << "hang-up";
    QTest::newRow("the party hangs up") << false << "remote";
    QTest::newRow("the user signs out") << false << "signout";
    // The same hang-up, but with a presence bob set by hand.
    QTest::newRow("a presence set by hand stays") << true << "hang-up";
}

void TestCommsSessions::partyShowsInACallWhileItGoesOn()
{
    QFETCH(bool, manual);
    QFETCH(QString, ending);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    const Vyx::Service::Contact* bob = m_Service->data().findContactByAddress(QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(bob);
    if (manual)
        Vyx::Service::PresenceArea::change(m_Service, bob->id, 5, QStringLiteral("Lunch"), true);
    // Kept to compare with bob's presence once the call is over.
    const Vyx::Service::PresenceState before = m_Service->world().presence(bob->id);
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    const QString callId = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(created.size(), 1);
    auto* session = created.first().at(0).value<CommunicationSession*>();
    // Ringing is not yet a call.
    QCOMPARE(m_Service->world().presence(bob->id).state, before.state);

    session->acceptCall();
    m_Service->scheduler()->runUntilIdle();
    // Answering makes bob show as in a call, unless his presence was set by hand.
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    // "Call" is presence 14 (14 and 15 read "Call").
    QCOMPARE(m_Service->world().presence(bob->id).state, manual ? 5 : 14);
    // Held is still in a call.
    session->getCall()->hold();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(m_Service->world().presence(bob->id).state, manual ? 5 : 14);

    // Three ways for the call to end, and each must give bob his earlier presence back.
    if (ending == QLatin1String("hang-up"))
        session->getCall()->close();
    else if (ending == QLatin1String("remote"))
        QVERIFY(m_Script->hangUp(callId));
    else
        m_Clients.first()->signout();
    m_Service->scheduler()->runUntilIdle();
    // The call object is gone from the service's world, whichever way the call ended.
    QVERIFY(!m_Service->world().object(callId));
    const Vyx::Service::PresenceState after = m_Service->world().presence(bob->id);
    QCOMPARE(after.state, before.state);
    QCOMPARE(after.statusText, before.statusText);
    // A manual presence stays manual, and an automatic one is not turned into a manual one.
    QCOMPARE(after.manual, manual);
}

void TestCommsSessions::incomingCallAnsweredHeldAndEnded()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    // With true the call arrives as video, as isVideo checks below.
    const QString callId = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"), true);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(created.size(), 1);
    QCOMPARE(created.first().at(1).toBool(), true);
    auto* session = created.first().at(0).value<CommunicationSession*>();
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:bob@demo.tavo"));
    // The peer's name comes from the demo contact for that address.
    QCOMPARE(session->getPeerName(), QStringLiteral("Bob Baker"));
    QCOMPARE(session->getCall()->objectId(), callId);
    QVERIFY(session->getCall()->isVideo());
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::Incoming);
    // A video call is not an audio-only call.
    QVERIFY(!session->isOnlyAudioCall());

    QSignalSpy opened(session, &CommunicationSession::opened);
    QSignalSpy closed(session, &CommunicationSession::closed);
    session->acceptCall();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    // opened fires once, when the call is answered.
    QCOMPARE(opened.size(), 1);

    // A hold by the far side gives OnHoldByPeer, while the user's own hold below gives OnHold.
    QVERIFY(m_Script->hold(callId, true));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
    QVERIFY(m_Script->hold(callId, false));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);

    session->getCall()->hold();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::OnHold);
    session->getCall()->resume();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);

    QVERIFY(m_Script->hangUp(callId));
    m_Service->scheduler()->runUntilIdle();
    // The far side's hang-up leaves no media on the session.
    QCOMPARE(session->getState(), 0u);
    QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("remote"));
    // closed fires once, for the end of the call.
    QCOMPARE(closed.size(), 1);
    // An answered call's session stays for its window.
    QVERIFY(comms(alice)->getSessions().contains(session));
}

void TestCommsSessions::missedCallRemovesItsSession()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy removed(comms(alice), &CommsSessionController::sessionRemoved);
    // Left ringing and never answered, so the hang-up below makes it a missed call.
    const QString callId = m_Script->incomingCall(QStringLiteral("sip:carol@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    // A QPointer, because the session is deleted after it leaves the list.
    QPointer<CommunicationSession> session = comms(alice)->getSessions().first();
    QVERIFY(m_Script->hangUp(callId));
    m_Service->scheduler()->runUntilIdle();
    // The missed call removes its session with a single signal.
    QCOMPARE(removed.size(), 1);
    QVERIFY(comms(alice)->getSessions().isEmpty());
    // Deletion is deferred, so the check waits for it.
    QTRY_VERIFY(session.isNull());
    // The service forgot the session too.
    for (const Vyx::Service::WorldObject& object : m_Service->world().objects())
        QVERIFY2(object.kind != QLatin1String("session"), qPrintable(object.id));
}

// Which endings of a call count as missed on the account's timeline (the
// history's badge): an incoming call that stops ringing without the user.
void TestCommsSessions::missedCallsCountOnTheTimeline_data()
{
    // The ending keyword chooses how the call ends, and missed is the count expected on the
    // timeline.
    QTest::addColumn<QString>("ending");
    QTest::addColumn<int>("missed");
    QTest::newRow("caller gives up") << "caller hangs up" << 1;
    QTest::newRow("ring time-out") << "time-out" << 1;
    QTest::newRow("far side busy while ringing") << "busy" << 1;
    QTest::newRow("user declines") << "user declines" << 0;
    QTest::newRow("answered, then ended") << "answered" << 0;
    // Calls the user places never count, even when declined.
    QTest::newRow("user's own call unanswered") << "outgoing" << 0;
}

void TestCommsSessions::missedCallsCountOnTheTimeline()
{
    QFETCH(QString, ending);
    QFETCH(int, missed);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice && alice->timeline());
    // The badge starts at zero for a fresh sign-in.
    QCOMPARE(alice->timeline()->newCommsCount(), 0);
    QSignalSpy changed(alice->timeline(), &Vyx::Models::Timeline::newCommsCountChanged);
    if (ending == QLatin1String("outgoing")) {
        // Dave's profile declines after 1.5 s.
        comms(alice)->createCall(QStringLiteral("sip:dave@demo.tavo"));
        // 2000 ms is past dave's 1.5 s, so the call has ended by the final check.
        m_Service->scheduler()->advance(2000);
    } else {
        const QString callId = m_Script->incomingCall(QStringLiteral("sip:carol@demo.tavo"));
        m_Service->scheduler()->runUntilIdle();
        // The only session is carol's ringing call.
        CommunicationSession* session = comms(alice)->getSessions().first();
        if (ending == QLatin1String("caller hangs up")) {
            QVERIFY(m_Script->hangUp(callId));
        } else if (ending == QLatin1String("busy")) {
            // The caller hangs up with reason busy while the call still rings.
            QVERIFY(m_Script->hangUp(callId, QStringLiteral("busy")));
        } else if (ending == QLatin1String("time-out")) {
            // A second past the ring time-out, so the service ends the call itself.
            m_Service->scheduler()->advance(Vyx::Service::CallsArea::RingTimeoutMs + 1000);
        } else if (ending == QLatin1String("user declines")) {
            // endCall on a ringing call declines it, as userDeclinesARingingCall shows.
            session->endCall();
        } else {
            // Answered on the call object itself, then hung up by the caller.
            session->getCall()->accept();
            m_Service->scheduler()->runUntilIdle();
            QVERIFY(m_Script->hangUp(callId));
        }
    }
    m_Service->scheduler()->runUntilIdle();
    // The service's count and the client's timeline must agree.
    QCOMPARE(Vyx::Service::TimelineArea::newCommsCount(m_Service, QStringLiteral("alice@demo.tavo")), missed);
    QCOMPARE(alice->timeline()->newCommsCount(), missed);
    // One change signal per missed call, and none when nothing is missed.
    QCOMPARE(changed.count(), missed);
}

void TestCommsSessions::userDeclinesARingingCall()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    const QString callId = m_Script->incomingCall(QStringLiteral("sip:dave@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    CommunicationSession* session = comms(alice)->getSessions().first();
    // Taken before endCall so the checks below read the call directly rather than through the
    // session.
    Vyx::MediaEngine::Call call = session->getCall();
    session->endCall();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(call->getCallState(), CallBasePtr::NotInACall);
    QCOMPARE(call->getEndReason(), QStringLiteral("declined"));
    // A declined call leaves no object behind in the service.
    QVERIFY(!m_Service->world().object(callId));
}

void TestCommsSessions::ringTimeOutEndsAnUnansweredCall()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    // Two clients on the one service, so alice's call reaches bob's client.
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    comms(alice)->createCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    // bob's client gets its own session for the incoming call.
    QCOMPARE(comms(bob)->getSessions().size(), 1);
    CommunicationSession* theirs = comms(bob)->getSessions().first();
    CommunicationSession* mine = comms(alice)->getSessions().first();
    Vyx::MediaEngine::Call myCall = mine->getCall();
    // One millisecond before the time-out both sides still ring, and the next millisecond ends the
    // call.
    m_Service->scheduler()->advance(Vyx::Service::CallsArea::RingTimeoutMs - 1);
    QCOMPARE(myCall->getCallState(), CallBasePtr::Calling);
    QCOMPARE(theirs->getCall()->getCallState(), CallBasePtr::Incoming);
    m_Service->scheduler()->advance(1);
    QCOMPARE(myCall->getCallState(), CallBasePtr::NotInACall);
    // The caller's side reads no-answer.
    QCOMPARE(myCall->getEndReason(), QStringLiteral("no-answer"));
    // Bob's missed call takes its session with it.
    QVERIFY(comms(bob)->getSessions().isEmpty());
}

void TestCommsSessions::chatJoinsTheCallsSession()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    m_Script->incomingCall(QStringLiteral("sip:frank@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    CommunicationSession* session = comms(alice)->getSessions().first();
    session->acceptCall();
    m_Service->scheduler()->runUntilIdle();
    // The spy is made after the answer, so only the chat's join is counted.
    QSignalSpy states(session, &CommunicationSession::sessionStateChanged);
    m_Script->sendMessage(QStringLiteral("sip:frank@demo.tavo"), QStringLiteral("Slides are in the share"));
    m_Service->scheduler()->runUntilIdle();
    // The message joins the call's session instead of opening another.
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    QCOMPARE(session->getState(), uint(CommunicationSession::CallMedia | CommunicationSession::ChatMedia));
    QCOMPARE(states.size(), 1);
    // Signal arguments 1 and 2 are the old and new bits: call only, then call and chat.
    QCOMPARE(states.first().at(1).toUInt(), 2u);
    QCOMPARE(states.first().at(2).toUInt(), 3u);
    // Each message reads as the sender's address, a colon and the text.
    QCOMPARE(session->getChat()->messages(),
             QStringList{QStringLiteral("sip:frank@demo.tavo: Slides are in the share")});

    // The user answers; frank's profile replies after 1.5 s into the same chat.
    session->getChat()->sendMessage(QStringLiteral("Thanks"));
    m_Service->scheduler()->advance(1500);
    // The three are frank's message, the user's reply and the profile's answer.
    QCOMPARE(session->getChat()->messages().size(), 3);
    QCOMPARE(session->getChat()->messages().last(),
             QStringLiteral("sip:frank@demo.tavo: Thanks, I will look at it today."));
}

void TestCommsSessions::twoClientsCallAndWriteEachOther()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    QSignalSpy bobCreated(comms(bob), &CommsSessionController::sessionCreated);
    comms(alice)->createCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(bobCreated.size(), 1);
    // For bob the session is incoming.
    QCOMPARE(bobCreated.first().at(1).toBool(), true);
    CommunicationSession* atBob = comms(bob)->getSessions().first();
    CommunicationSession* atAlice = comms(alice)->getSessions().first();
    QCOMPARE(atBob->getPeerAddress(), QStringLiteral("sip:alice@demo.tavo"));
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::Incoming);

    // Bob's own profile does not answer for him while he is signed in: he does.
    m_Service->scheduler()->advance(5000);
    // 5000 ms is well past the 3 s bob's profile takes in placedCallMeetsTheProfile, yet alice is
    // still waiting.
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::Calling);
    atBob->acceptCall();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::InACall);

    atAlice->getCall()->hold();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(atAlice->getCall()->getCallState(), CallBasePtr::OnHold);
    // A hold on one side shows as OnHoldByPeer on the other.
    QCOMPARE(atBob->getCall()->getCallState(), CallBasePtr::OnHoldByPeer);
    atAlice->getCall()->resume();
    m_Service->scheduler()->runUntilIdle();

    // A chat during the call joins both sessions.
    comms(alice)->createChat(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Can you see my screen?"));
    m_Service->scheduler()->runUntilIdle();
    // 3 is call and chat, on both sides.
    QCOMPARE(atAlice->getState(), 3u);
    QCOMPARE(atBob->getState(), 3u);
    QCOMPARE(atBob->getChat()->messages(), QStringList{QStringLiteral("sip:alice@demo.tavo: Can you see my screen?")});

    atAlice->endCall();
    m_Service->scheduler()->runUntilIdle();
    // Ending the call drops only the call bit; the chat stays, which leaves 1.
    QCOMPARE(atAlice->getState(), 1u);
    QCOMPARE(atBob->getState(), 1u);
    QCOMPARE(atAlice->getCall()->getEndReason(), QStringLiteral("hung-up"));
    // The side that hangs up reads hung-up, and the other side reads remote.
    QCOMPARE(atBob->getCall()->getEndReason(), QStringLiteral("remote"));
}

void TestCommsSessions::scenarioCallIsPlacedByTheClient()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QString error;
    // Runs one script line; on failure, error holds the reason that QVERIFY2 prints.
    QVERIFY2(m_Script->run(QStringLiteral("@alice call bob"), nullptr, &error), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:bob@demo.tavo"));
    // The script made alice's client place the call, so the session is outgoing.
    QVERIFY(!session->isIncoming());
    QSignalSpy ready(comms(alice), &CommsSessionController::sessionReady);
    // 3000 ms is bob's answer delay from placedCallMeetsTheProfile.
    m_Service->scheduler()->advance(3000);
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    // sessionReady fires once, when the call is answered.
    QCOMPARE(ready.size(), 1);
}

void TestCommsSessions::participantsUnderTheTester()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    CommunicationSession* session = comms(alice)->getSessions().first();
    Vyx::Data::CommsSessionParticipants* participants = session->getParticipants();
    // The tester checks the model's rules on every change below.
    QAbstractItemModelTester tester(participants, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(participants->rowCount(), 1);
    QCOMPARE(participants->index(0).data(Vyx::Data::CommsSessionParticipants::AddressRole).toString(),
             QStringLiteral("sip:bob@demo.tavo"));
    session->addParticipants(QStringLiteral("6"), QStringLiteral("sip:frank@demo.tavo"));
    // The same address in other letter case adds no row.
    session->addParticipants(QStringLiteral("6"), QStringLiteral("SIP:FRANK@demo.tavo"));
    // An empty address adds no row either.
    session->addParticipants(QStringLiteral("x"), QString());
    QCOMPARE(participants->rowCount(), 2);
    // The contact id given as the text "6" is read as the number 6.
    QCOMPARE(participants->participant(1)->contactId(), 6);
}

void TestCommsSessions::watcherReportsTooManySessions()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Actions::ActionsProviderFactory factory(alice, alice->contactsManager());
    Vyx::Actions::CommsSessionWatcherEnabler* watcher = factory.getCommsSessionWatcherEnabler();
    // With a limit of 2, bob's call and frank's chat fill it without a signal. carol's call is the
    // third session and signals once.
    watcher->setLimit(2);
    QSignalSpy exceeded(watcher, &Vyx::Actions::CommsSessionWatcherEnabler::commsSessionsLimitExceeded);
    m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Script->sendMessage(QStringLiteral("sip:frank@demo.tavo"), QStringLiteral("Hi"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(exceeded.size(), 0);
    // At the limit the watcher is already disabled.
    QVERIFY(!watcher->isEnabled());
    m_Script->incomingCall(QStringLiteral("sip:carol@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(exceeded.size(), 1);
    // One closed: room again.
    comms(alice)->getSessions().first()->close();
    // Two closes leave one of the three sessions, which is under the limit, so the watcher is
    // enabled again.
    comms(alice)->getSessions().first()->close();
    QVERIFY(watcher->isEnabled());
}

void TestCommsSessions::hostileEventsAndRequests_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("   ");
    // Control characters inside an address.
    QTest::newRow("control characters") << QStringLiteral("sip:\x01\x02\x1b[31m@demo.tavo");
    QTest::newRow("markup") << QStringLiteral("<script>alert(1)</script>");
    // An address of more than 100000 characters.
    QTest::newRow("huge") << QStringLiteral("sip:") + QString(100000, QLatin1Char('a'));
}

void TestCommsSessions::hostileEventsAndRequests()
{
    QFETCH(QString, address);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy failed(comms(alice), &CommsSessionController::callFailed);
    comms(alice)->createCall(address);
    // Advancing a full ring time-out lets any attempt end before the checks.
    m_Service->scheduler()->advance(Vyx::Service::CallsArea::RingTimeoutMs);
    // If the address is blank after trimming, the call fails at once and no session is made.
    if (address.trimmed().isEmpty()) {
        QCOMPARE(failed.size(), 1);
        QVERIFY(comms(alice)->getSessions().isEmpty());
    } else {
        // Nobody has such an address: the call ends as not reachable.
        QCOMPARE(comms(alice)->getSessions().size(), 1);
        QCOMPARE(comms(alice)->getSessions().first()->getCall()->getEndReason(), QStringLiteral("unreachable"));
    }

    // Events of the areas without a session or a party are dropped.
    const int before = comms(alice)->getSessions().size();
    // An incoming call with no data names no party.
    comms(alice)->handleEvent({QStringLiteral("calls"), QStringLiteral("incoming"), QStringLiteral("call-99"), {}});
    // A state update for a session the client does not have.
    comms(alice)->handleEvent({QStringLiteral("calls"),
                               QStringLiteral("state"),
                               QStringLiteral("call-99"),
                               {{QStringLiteral("session"), QStringLiteral("session-404")}}});
    // An end event whose call id is the hostile address itself.
    comms(alice)->handleEvent(
        {QStringLiteral("calls"), QStringLiteral("ended"), address, {{QStringLiteral("peer"), address}}});
    // A chat message for a chat id the client has no session for.
    comms(alice)->chatsController()->handleEvent({QStringLiteral("chats"),
                                                  QStringLiteral("message"),
                                                  QStringLiteral("chat-9"),
                                                  {{QStringLiteral("text"), address}}});
    // None of these events made or removed a session.
    QCOMPARE(comms(alice)->getSessions().size(), before);
}

// Runs under a QCoreApplication, since no widgets are needed.
QTEST_GUILESS_MAIN(TestCommsSessions)
#include "tst_comms_sessions.moc"
