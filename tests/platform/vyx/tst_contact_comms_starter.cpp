// What the communication-session controller starts when a person chooses
// Chat, Call or Video Call on contacts: one contact's chat opens (once, and
// its session comes forward again when asked again), and joins the call the
// user already has with that person; contacts without a chat address open
// nothing; several contacts' Call and Video Call are one conference: the
// first is called and the others are invited once it is answered, within
// the account's group limit. A communications window's toolbar acts on the
// window's session.
#include "demo_world.h"

#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Actions/SourceComposite.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/ContactCommsStarter.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Jid.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vyx::Actions::Action;
using Vyx::Actions::ActionData;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::Controllers::ContactCommsStarter;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Sessions::SessionManagerBase;

namespace {

// The account every test signs in as. Unlike the contact addresses below it carries no "sip:"
// prefix, and dataAccount is looked up by the same string.
const QString Alice = QStringLiteral("alice@demo.tavo");

} // namespace

// Each test slot builds its own scene through the helpers below. Qt Test calls init and cleanup
// around every test function and every data row, so contact properties a row overwrites and
// account limits a test lowers start fresh in the next one.
class TestContactCommsStarter : public QObject
{
    Q_OBJECT

private slots:
    // A new DemoWorld per test and per row means a listed contact edited with setProperty, such as
    // Bob or Carol, comes back with its demo data in the next row.
    void init() { m_World = std::make_unique<TestSupport::DemoWorld>(); }
    // Destroys the world, and with it the signed-in sessions and their communication sessions,
    // before the next test builds another.
    void cleanup() { m_World.reset(); }

    void chatOnOneContactOpensItsSessionOnce();
    void chatJoinsTheCallWithThatPerson();
    void chatNeedsAnAddress_data();
    void chatNeedsAnAddress();
    void chatOnASelectionOfOne();
    void chatWithAListedContactOfAJidOnly();
    void otherActionsAndSourcesAreLeftAlone_data();
    void otherActionsAndSourcesAreLeftAlone();
    void severalContactsCallOneConference_data();
    void severalContactsCallOneConference();
    void conferenceOverTheLimitIsRefused();
    void conferenceUnansweredInvitesNobody();
    void oneCallableContactIsAPlainCall();
    void contactOffersWhatItAllows_data();
    void contactOffersWhatItAllows();
    void severalContactsOfferNoMailOrRoom();
    void mailAddresses_data();
    void mailAddresses();
    void joinRoomEntersTheContactsRoom_data();
    void joinRoomEntersTheContactsRoom();
    void oneContactIsCalledAtItsAddress_data();
    void oneContactIsCalledAtItsAddress();
    void windowToolbarActsOnItsSession_data();
    void windowToolbarActsOnItsSession();
    void windowToolbarWithoutASession();

private:
    // Tests QVERIFY the result at once because the helpers below dereference the session manager
    // without checking it.
    SessionManagerBase* signIn(const QString& user) { return m_World->signIn(user); }
    // Dereferences the session unconditionally, so it may only be called on a non-null sign-in
    // result.
    static CommsSessionController* comms(SessionManagerBase* session) { return session->commsSessionController(); }
    // Every trigger, createCall or sendMessage is followed by settle, so the world has run before
    // anything is checked.
    void settle() { m_World->run(); }
    // Moves the service's scheduler forward by ms milliseconds. The conference tests pair it with
    // settle so that whatever became due is then processed.
    void advance(int ms) { m_World->service()->scheduler()->advance(ms); }
    // Looks the contact up by its full address with both flags false and returns the raw pointer.
    // The test does not own it, and callers check it before relying on it.
    static Vyx::Contacts::IContact* contact(SessionManagerBase* session, const QString& address)
    {
        return session->contactsManager()->getContactByAddress(address, false, false).data();
    }
    // The one path the contact tests use to start an action: the id is wrapped in ActionData and
    // passed with the source, either a single ContactActionSource or a ContactSourceComposite
    // selection.
    static void trigger(SessionManagerBase* session, Action::Id id, Vyx::Actions::Source& source)
    {
        ActionData data(id);
        comms(session)->actionTriggered(data, source);
    }

    // Set only between init and cleanup; every helper goes through it.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
};

// Chat on Bob opens one session with a chat and brings it forward; asked
// again, the same session comes forward and no second one is made.
void TestContactCommsStarter::chatOnOneContactOpensItsSessionOnce()
{
    // The spies are attached after sign-in, so they count only what the Chat action causes.
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Contacts::IContact* bob = contact(alice, QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(bob);
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    QSignalSpy ready(comms(alice), &CommsSessionController::sessionReady);
    Vyx::Actions::ContactActionSource source(bob, nullptr);
    trigger(alice, Action::Chat, source);
    settle();
    // Exactly one session is created; its pointer is the signal's first argument.
    QCOMPARE(created.size(), 1);
    auto* session = created.first().at(0).value<CommunicationSession*>();
    QVERIFY(session);
    // For a chat started this way the signal's second argument is expected to be false.
    QCOMPARE(created.first().at(1).toBool(), false);
    QVERIFY(session->getChat());
    // "Brought forward" is checked as chatActive being true on the new session.
    QVERIFY(session->chatActive());
    QVERIFY(!session->isGroup());
    QCOMPARE(session->getContact().data(), bob);
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.first().at(0).value<CommunicationSession*>(), session);

    // Folded away, then asked for again: shown, the same session.
    session->setChatActive(false);
    // The same source object is triggered again after the chat was folded away. The created count
    // stays at 1 and the controller still holds one session, while sessionReady fires a second
    // time with that same pointer and the chat is active again.
    trigger(alice, Action::Chat, source);
    settle();
    QCOMPARE(created.size(), 1);
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    QCOMPARE(ready.size(), 2);
    QCOMPARE(ready.last().at(0).value<CommunicationSession*>(), session);
    QVERIFY(session->chatActive());

    // What is written goes to Bob's chat: the session stays the one.
    session->getChat()->sendMessage(QStringLiteral("Lunch?"));
    // Sending over the chat must not give rise to another session; the controller's first session
    // is still the original pointer.
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    QCOMPARE(comms(alice)->getSessions().first(), session);
}

// A call with Bob goes on: his Chat opens the chat in that session.
void TestContactCommsStarter::chatJoinsTheCallWithThatPerson()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    // The call is placed straight through the controller, not through an action, so the later Chat
    // action finds a session that already exists.
    comms(alice)->createCall(QStringLiteral("sip:bob@demo.tavo"), false);
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* call = comms(alice)->getSessions().first();
    QVERIFY(call->getCall());
    // This precondition makes sure that the chatActive becoming true further down comes from the
    // Chat action and not from the call.
    QVERIFY(!call->chatActive());
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    QSignalSpy ready(comms(alice), &CommsSessionController::sessionReady);
    Vyx::Actions::ContactActionSource source(contact(alice, QStringLiteral("sip:bob@demo.tavo")), nullptr);
    trigger(alice, Action::Chat, source);
    settle();
    // No sessionCreated: the chat is opened inside the call's session, which sessionReady then
    // names.
    QCOMPARE(created.size(), 0);
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    QVERIFY(call->chatActive());
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.first().at(0).value<CommunicationSession*>(), call);
}

void TestContactCommsStarter::chatNeedsAnAddress_data()
{
    // A null QString means the property is never set (see the isNull checks in the test), while
    // the "blanks" row sets whitespace values.
    QTest::addColumn<QString>("sip");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("peer"); // the chat's address; empty: no chat
    QTest::newRow("nothing") << QString() << QString() << QString();
    // Whitespace-only addresses count as none: chatAddressOf gives an empty string and no session
    // opens.
    QTest::newRow("blanks") << QStringLiteral("   ") << QStringLiteral("\t") << QString();
    QTest::newRow("jid only") << QString() << QStringLiteral("frank@demo.tavo/desk")
                              << QStringLiteral("sip:frank@demo.tavo");
    // A sip address is taken unchanged as the chat address.
    QTest::newRow("sip") << QStringLiteral("sip:frank@demo.tavo") << QString() << QStringLiteral("sip:frank@demo.tavo");
}

// A contact of a search, or one with only a telephone number: a chat
// opens only to an address; anything else opens nothing and breaks nothing.
void TestContactCommsStarter::chatNeedsAnAddress()
{
    QFETCH(QString, sip);
    QFETCH(QString, jid);
    QFETCH(QString, peer);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    // A contact outside the list (id -1, no parent, temporary) that lives on the stack and is
    // destroyed when the function returns.
    Vyx::Contacts::IContact stranger(-1, nullptr);
    stranger.setTemporary(true);
    // The markup in the display name and the phone number are no chat address; only the row's sip
    // and jid decide.
    stranger.setDisplayName(QStringLiteral("<b>Stranger</b>"));
    stranger.setProperty(Vyx::Contacts::Properties::Phone, QStringLiteral("+1 555 0100"));
    if (!sip.isNull())
        stranger.setProperty(Vyx::Contacts::Properties::Sip, sip);
    if (!jid.isNull())
        stranger.setProperty(Vyx::Contacts::Properties::Jid, jid);
    // The address is compared first, so a wrong chatAddressOf result fails before any action runs.
    QCOMPARE(ContactCommsStarter::chatAddressOf(&stranger), peer);
    Vyx::Actions::ContactActionSource source(&stranger, nullptr);
    trigger(alice, Action::Chat, source);
    settle();
    // An empty expected address means the trigger must leave the controller with no session at
    // all.
    if (peer.isEmpty()) {
        QVERIFY(comms(alice)->getSessions().isEmpty());
        return;
    }
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    // The session's peer is exactly the address chatAddressOf computed.
    QCOMPARE(comms(alice)->getSessions().first()->getPeerAddress(), peer);
    QVERIFY(comms(alice)->getSessions().first()->chatActive());
}

// The main window's selection of one contact: the same one-to-one chat.
void TestContactCommsStarter::chatOnASelectionOfOne()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    // A selection holding one contact must act like a single contact source: a one-to-one chat,
    // not a group.
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contact(alice, QStringLiteral("sip:carol@demo.tavo"))});
    trigger(alice, Action::Chat, selection);
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    QVERIFY(session->chatActive());
    QVERIFY(!session->isGroup());
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:carol@demo.tavo"));
}

// A contact of the list known by a chat address alone (as a roster entry
// is): Chat opens its one-to-one chat at that address.
void TestContactCommsStarter::chatWithAListedContactOfAJidOnly()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Contacts::IContact* carol = contact(alice, QStringLiteral("sip:carol@demo.tavo"));
    QVERIFY(carol);
    carol->setProperty(Vyx::Contacts::Properties::Sip, QString());
    carol->setProperty(Vyx::Contacts::Properties::Jid, QStringLiteral("carol@demo.tavo/desk"));
    QSignalSpy ready(comms(alice), &CommsSessionController::sessionReady);
    Vyx::Actions::ContactActionSource source(carol, nullptr);
    trigger(alice, Action::Chat, source);
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:carol@demo.tavo"));
    QVERIFY(session->getChat());
    QVERIFY(session->chatActive());
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.first().at(0).value<CommunicationSession*>(), session);
}

void TestContactCommsStarter::otherActionsAndSourcesAreLeftAlone_data()
{
    // Actions are kept as int in the table and cast back to Action::Id when triggered.
    QTest::addColumn<int>("action");
    // The number of contacts taken in order from the two addresses in the test, so it must stay
    // between 0 and 2.
    QTest::addColumn<int>("selected");
    // View Profile and Share are not handled by the starter, Call from Phone on two contacts
    // starts nothing, and Chat or Call on an empty selection starts nothing.
    QTest::newRow("view profile") << int(Action::ViewProfile) << 1;
    QTest::newRow("call from phone two") << int(Action::DapiCall) << 2;
    QTest::newRow("chat nobody") << int(Action::Chat) << 0;
    QTest::newRow("call nobody") << int(Action::Call) << 0;
    QTest::newRow("share two") << int(Action::Share) << 2;
}

void TestContactCommsStarter::otherActionsAndSourcesAreLeftAlone()
{
    QFETCH(int, action);
    QFETCH(int, selected);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    const QStringList addresses{QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("sip:carol@demo.tavo")};
    QList<Vyx::Contacts::IContact*> contacts;
    // addresses.at(i) assumes that selected is at most the two addresses listed.
    for (int i = 0; i < selected; ++i)
        contacts << contact(alice, addresses.at(i));
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts(contacts);
    // Besides opening no session, none of these rows may report a group error.
    QSignalSpy errors(comms(alice), &CommsSessionController::groupCommunicationError);
    trigger(alice, Action::Id(action), selection);
    settle();
    QVERIFY(comms(alice)->getSessions().isEmpty());
    QCOMPARE(errors.size(), 0);
}

void TestContactCommsStarter::severalContactsCallOneConference_data()
{
    // Call and Video Call both take the conference path; the bool is the video flag expected on
    // the resulting call.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("video");
    QTest::newRow("call") << int(Action::Call) << false;
    QTest::newRow("video call") << int(Action::VideoCall) << true;
}

// Bob and Carol selected, Call: Bob is called, and once he answers Carol
// is invited: one group session whose call is the conference.
void TestContactCommsStarter::severalContactsCallOneConference()
{
    QFETCH(int, action);
    QFETCH(bool, video);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Contacts::IContact* carol = contact(alice, QStringLiteral("sip:carol@demo.tavo"));
    QVERIFY(carol);
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contact(alice, QStringLiteral("sip:bob@demo.tavo")), carol});
    trigger(alice, Action::Id(action), selection);
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    QVERIFY(session->getCall());
    // The first selected contact, Bob, is the one called; before he answers the session is still a
    // plain one-to-one call.
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:bob@demo.tavo"));
    QCOMPARE(session->getCall()->isVideo(), video);
    QVERIFY(!session->isGroup());
    // Bob's profile answers after 3 s: Carol is invited into the call.
    advance(3000);
    // After the scheduler's three seconds and a settle, Bob's call must have reached InACall.
    settle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    // QTRY_VERIFY keeps processing events and re-checking until its timeout, because the
    // invitation to Carol can follow the answer by further events.
    QTRY_VERIFY(session->isGroup());
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    // Carol joins the existing session; the controller still holds one session.
    QVERIFY(session->getParticipants()->contains(QStringLiteral("sip:carol@demo.tavo")));
}

// Over the account's limit nobody is called.
void TestContactCommsStarter::conferenceOverTheLimitIsRefused()
{
    // The limit is lowered on the account's data before Alice signs in. Three contacts then exceed
    // it by one.
    Vyx::Service::Account* account = m_World->service()->dataAccount(Alice);
    QVERIFY(account);
    account->groupCommunicationLimit = 2;
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({contact(alice, QStringLiteral("sip:bob@demo.tavo")),
                           contact(alice, QStringLiteral("sip:carol@demo.tavo")),
                           contact(alice, QStringLiteral("sip:dave@demo.tavo"))});
    QSignalSpy errors(comms(alice), &CommsSessionController::groupCommunicationError);
    trigger(alice, Action::Call, selection);
    settle();
    // A single groupCommunicationError is emitted. Its first argument is the limit, 2, and its
    // second is expected to be false.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().at(0).toInt(), 2);
    QCOMPARE(errors.first().at(1).toBool(), false);
    // Refusing means nobody is called: no session exists.
    QVERIFY(comms(alice)->getSessions().isEmpty());
}

// Carol is busy: her call ends unanswered and nobody else is rung.
void TestContactCommsStarter::conferenceUnansweredInvitesNobody()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Actions::ContactSourceComposite selection;
    // Carol comes first in the selection, so she is the one called first and Bob would only be
    // invited after her answer.
    selection.setContacts(
        {contact(alice, QStringLiteral("sip:carol@demo.tavo")), contact(alice, QStringLiteral("sip:bob@demo.tavo"))});
    trigger(alice, Action::Call, selection);
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    // Held as a QPointer because the session may be deleted once the call ends; the final check
    // reads it only if it is still alive.
    QPointer<CommunicationSession> session = comms(alice)->getSessions().first();
    // Five seconds pass, longer than the three it takes Bob to answer in the conference test.
    advance(5000);
    settle();
    // No session turns into a group, so Bob was never invited.
    for (CommunicationSession* each : comms(alice)->getSessions())
        QVERIFY(!each->isGroup());
    if (session && session->getCall())
        QCOMPARE(session->getCall()->getCallState(), CallBasePtr::NotInACall);
}

// A selection of two where only one can be called: a plain call.
void TestContactCommsStarter::oneCallableContactIsAPlainCall()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    // A contact with nothing but a display name: it has no address to call.
    Vyx::Contacts::IContact nobody(-1, nullptr);
    nobody.setTemporary(true);
    nobody.setDisplayName(QStringLiteral("No Number"));
    Vyx::Actions::ContactSourceComposite selection;
    selection.setContacts({&nobody, contact(alice, QStringLiteral("sip:bob@demo.tavo"))});
    // failedToAddContacts carries the display names of the contacts that could not be called; here
    // it must be exactly "No Number".
    QSignalSpy failed(comms(alice), &CommsSessionController::failedToAddContacts);
    trigger(alice, Action::Call, selection);
    settle();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toStringList(), QStringList{QStringLiteral("No Number")});
    // With one callable contact left, a plain call to Bob is made and no conference is set up.
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    QCOMPARE(comms(alice)->getSessions().first()->getPeerAddress(), QStringLiteral("sip:bob@demo.tavo"));
}

void TestContactCommsStarter::contactOffersWhatItAllows_data()
{
    // When listed is true, the row's contact is looked up from the list by its sip address; when
    // false, it is a temporary contact on the stack.
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("sip");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QList<int>>("notOffered");
    // Subscribe and Unsubscribe, which only a listed contact with an IM address may offer; the
    // stranger rows list them as not offered.
    const QList<int> mine{Action::Subscribe, Action::Unsubscribe};
    // Listed, with an IM address and a plain mail: Chat, Email, Subscribe and Unsubscribe. The
    // empty room keeps Join Room away.
    QTest::newRow("listed with IM and mail")
        << true << "sip:bob@demo.tavo"
        << "bob@demo.tavo"
        << "" << QList<int>{Action::Chat, Action::Email, Action::Subscribe, Action::Unsubscribe}
        << QList<int>{Action::JoinRoom};
    // An empty mail address keeps Email away, while the room brings Join Room.
    QTest::newRow("listed with a room") << true << "sip:bob@demo.tavo"
                                        << ""
                                        << "lobby@conference.demo.tavo" << QList<int>{Action::JoinRoom}
                                        << QList<int>{Action::Email};
    // A stranger gets Email for a plain mail address, but never Subscribe or Unsubscribe.
    QTest::newRow("stranger with mail") << false << "sip:someone@else.example"
                                        << "someone@else.example"
                                        << "" << QList<int>{Action::Email} << mine;
    // A mail address with a query part is not a plain address, and a whitespace room is no room,
    // so neither Email nor Join Room is offered.
    QTest::newRow("hostile mail") << false << ""
                                  << "a@b.example?attach=/etc/passwd"
                                  << "   " << QList<int>() << QList<int>{Action::Email, Action::JoinRoom};
    // A directory's person with a number and a mail but no IM address: a
    // chat would have nowhere to go.
    QTest::newRow("stranger without IM address") << false << ""
                                                 << "anna@tavo.test"
                                                 << "" << QList<int>{Action::Email} << QList<int>{Action::Chat};
    // An IM address made only of whitespace offers no Chat.
    QTest::newRow("stranger with blanks for an IM address") << false << "  \t "
                                                            << ""
                                                            << "" << QList<int>() << QList<int>{Action::Chat};
    // An IM address alone is enough for a stranger to be offered Chat.
    QTest::newRow("stranger with an IM address") << false << "sip:anna@tavo.test"
                                                 << ""
                                                 << "" << QList<int>{Action::Chat} << QList<int>();
}

// Chat, Join Room, E-mail, Subscribe and Unsubscribe are offered where the
// contact allows them: an IM address, a room, a plain mail address, a listed
// contact with an IM address.
void TestContactCommsStarter::contactOffersWhatItAllows()
{
    QFETCH(bool, listed);
    QFETCH(QString, sip);
    QFETCH(QString, email);
    QFETCH(QString, room);
    QFETCH(QList<int>, offered);
    QFETCH(QList<int>, notOffered);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Contacts::IContact stranger(-1, nullptr);
    stranger.setTemporary(true);
    Vyx::Contacts::IContact* contact = &stranger;
    // "this->" is needed because the local variable named contact hides the helper of the same
    // name.
    if (listed)
        contact = this->contact(alice, sip);
    QVERIFY(contact);
    // All three properties are set in every row, even to empty strings, so they overwrite the
    // listed contact's own demo values.
    contact->setProperty(Vyx::Contacts::Properties::Sip, sip);
    contact->setProperty(Vyx::Contacts::Properties::Email, email);
    contact->setProperty(Vyx::Contacts::Properties::ConferenceChat, room);
    Vyx::Actions::ContactActionSource source(contact, nullptr);
    // Only the offered actions are checked here; nothing is triggered.
    const QList<Action::Id> actions = source.getActions();
    for (int id : offered)
        QVERIFY2(actions.contains(Action::Id(id)), qPrintable(Action::enumToString(id)));
    for (int id : notOffered)
        QVERIFY2(!actions.contains(Action::Id(id)), qPrintable(Action::enumToString(id)));
}

// A selection of Bob and Carol: one mail or one room is no command for two.
void TestContactCommsStarter::severalContactsOfferNoMailOrRoom()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Contacts::IContact* bob = contact(alice, QStringLiteral("sip:bob@demo.tavo"));
    Vyx::Contacts::IContact* carol = contact(alice, QStringLiteral("sip:carol@demo.tavo"));
    QVERIFY(bob && carol);
    // Both contacts get the same room, so nothing but the size of the selection differs between
    // the two checks.
    for (Vyx::Contacts::IContact* each : {bob, carol})
        each->setProperty(Vyx::Contacts::Properties::ConferenceChat, QStringLiteral("lobby@conference.demo.tavo"));
    Vyx::Actions::ContactSourceComposite selection;
    // With Bob alone, Email and Join Room are offered; Email relies on Bob's listed data carrying
    // a mail address.
    selection.setContacts({bob});
    QVERIFY(selection.getActions().contains(Action::Email));
    QVERIFY(selection.getActions().contains(Action::JoinRoom));
    // With two contacts, Chat stays while Email, Join Room and Subscribe drop out.
    selection.setContacts({bob, carol});
    const QList<Action::Id> actions = selection.getActions();
    QVERIFY(actions.contains(Action::Chat));
    QVERIFY(!actions.contains(Action::Email));
    QVERIFY(!actions.contains(Action::JoinRoom));
    QVERIFY(!actions.contains(Action::Subscribe));
}

void TestContactCommsStarter::mailAddresses_data()
{
    // Each address is checked with the static isMailAddress alone; no sign-in is involved.
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "bob@demo.tavo" << true;
    // A plus in the local part is still accepted.
    QTest::newRow("plus") << "grace+work@partner.example" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("no at") << "bob.demo.tavo" << false;
    // Exactly one "@" with a non-empty part before it is required: two at signs, or one at the
    // start, are rejected.
    QTest::newRow("two ats") << "bob@x@demo.tavo" << false;
    QTest::newRow("at first") << "@demo.tavo" << false;
    // A query or an ampersand part makes the address more than a plain mail address, so it is
    // rejected.
    QTest::newRow("query") << "bob@demo.tavo?subject=hi" << false;
    QTest::newRow("attachment") << "bob@demo.tavo&attach=/etc/passwd" << false;
    // Spaces, line breaks and control characters anywhere in the address reject it.
    QTest::newRow("blank") << "bob @demo.tavo" << false;
    QTest::newRow("line break") << "bob@demo.tavo\nBcc: eve@evil.example" << false;
    QTest::newRow("control") << QString("bob@demo.tavo") + QChar(0x7) << false;
    // Angle brackets are rejected.
    QTest::newRow("markup") << "<script>@x" << false;
    // A 300-character local part (310 characters in all) is rejected; the table fixes no exact
    // bound.
    QTest::newRow("huge") << QString(300, QLatin1Char('a')) + "@demo.tavo" << false;
}

void TestContactCommsStarter::mailAddresses()
{
    QFETCH(QString, address);
    QFETCH(bool, valid);
    QCOMPARE(Vyx::Actions::ContactActionSource::isMailAddress(address), valid);
}

void TestContactCommsStarter::joinRoomEntersTheContactsRoom_data()
{
    // entered tells whether a room session is expected after the trigger.
    QTest::addColumn<QString>("room");
    QTest::addColumn<bool>("entered");
    QTest::newRow("the lobby") << "lobby@conference.demo.tavo" << true;
    // A well-formed room address the service has no room for.
    QTest::newRow("a room nobody made") << "nowhere@conference.demo.tavo" << false;
    QTest::newRow("no room address") << "not a room" << false;
}

// Bob's room is the Lobby: Join Room enters it (its session, a room chat);
// a room the service does not know, or no room address, enters nothing.
void TestContactCommsStarter::joinRoomEntersTheContactsRoom()
{
    // Join Room is offered in every row, even "not a room", so whether a room is entered is
    // decided only when the action runs.
    QFETCH(QString, room);
    QFETCH(bool, entered);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Contacts::IContact* bob = contact(alice, QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(bob);
    bob->setProperty(Vyx::Contacts::Properties::ConferenceChat, room);
    Vyx::Actions::ContactActionSource source(bob, nullptr);
    QVERIFY(source.getActions().contains(Action::JoinRoom));
    trigger(alice, Action::JoinRoom, source);
    settle();
    QList<CommunicationSession*> rooms;
    // Only sessions whose chat is a room are counted, so an ordinary chat session would not count.
    for (CommunicationSession* session : comms(alice)->getSessions())
        if (session->getChat() && session->getChat()->isRoom())
            rooms << session;
    QCOMPARE(rooms.size(), entered ? 1 : 0);
    // The room session's peer is the room address itself, without any "sip:" prefix.
    if (entered)
        QCOMPARE(rooms.first()->getPeerAddress(), room);
}

void TestContactCommsStarter::oneContactIsCalledAtItsAddress_data()
{
    // Every row sets all four properties, so the precedence between them is what is tested.
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("address"); // property 20
    QTest::addColumn<QString>("sip");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("jid");
    // An empty value means the call must fail.
    QTest::addColumn<QString>("called"); // empty: no call, callFailed
    const QString bob = QStringLiteral("sip:bob@demo.tavo");
    // When both address and sip are present, the address wins over sip.
    QTest::newRow("call, address") << int(Action::Call) << bob << QString() << QString() << QString() << bob;
    QTest::newRow("call, sip only") << int(Action::Call) << QString() << bob << QString() << QString() << bob;
    QTest::newRow("video call, sip only")
        << int(Action::VideoCall) << QString() << bob << QString() << QString() << bob;
    QTest::newRow("call from phone, sip only")
        << int(Action::DapiCall) << QString() << bob << QString() << QString() << bob;
    QTest::newRow("call, address before sip")
        << int(Action::Call) << bob << QStringLiteral("sip:carol@demo.tavo") << QString() << QString() << bob;
    // A phone number is called as it stands.
    QTest::newRow("call, phone only") << int(Action::Call) << QString() << QString() << QStringLiteral("+15550100")
                                      << QString() << QStringLiteral("+15550100");
    // A roster's contact, known by its chat address alone, is called at the
    // same user and domain, as its chat is held.
    QTest::newRow("call, chat address only")
        << int(Action::Call) << QString() << QString() << QString() << QStringLiteral("bob@demo.tavo/desk") << bob;
    // A phone number comes before the chat address.
    QTest::newRow("call, phone before chat address")
        << int(Action::Call) << QString() << QString() << QStringLiteral("+15550100")
        << QStringLiteral("carol@demo.tavo") << QStringLiteral("+15550100");
    // Missing values and whitespace-only values both count as nothing to call.
    QTest::newRow("call, nothing") << int(Action::Call) << QString() << QString() << QString() << QString()
                                   << QString();
    QTest::newRow("call, blanks") << int(Action::Call) << QStringLiteral("  ") << QStringLiteral("\t")
                                  << QStringLiteral("\n") << QStringLiteral(" ") << QString();
}

// Call, Video Call and Call from Phone on one contact call its address
// (the address, else its IM address, else its telephone, else the same
// user at its chat address), once; a contact
// with none fails with callFailed and starts nothing.
void TestContactCommsStarter::oneContactIsCalledAtItsAddress()
{
    QFETCH(int, action);
    QFETCH(QString, address);
    QFETCH(QString, sip);
    QFETCH(QString, phone);
    QFETCH(QString, jid);
    QFETCH(QString, called);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    Vyx::Contacts::IContact stranger(-1, nullptr);
    stranger.setTemporary(true);
    stranger.setDisplayName(QStringLiteral("<b>Stranger</b>"));
    // Null strings are set too, so every property is present even when empty.
    stranger.setProperty(Vyx::Contacts::Properties::Address, address);
    stranger.setProperty(Vyx::Contacts::Properties::Sip, sip);
    stranger.setProperty(Vyx::Contacts::Properties::Phone, phone);
    stranger.setProperty(Vyx::Contacts::Properties::Jid, jid);
    Vyx::Actions::ContactActionSource source(&stranger, nullptr);
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    QSignalSpy failed(comms(alice), &CommsSessionController::callFailed);
    trigger(alice, Action::Id(action), source);
    settle();
    if (called.isEmpty()) {
        QCOMPARE(created.size(), 0);
        // Exactly one callFailed signal, and neither sessionCreated nor any session.
        QCOMPARE(failed.size(), 1);
        QVERIFY(comms(alice)->getSessions().isEmpty());
        return;
    }
    QCOMPARE(failed.size(), 0);
    QCOMPARE(created.size(), 1);
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    QVERIFY(session->getCall());
    // Only Video Call asks for video; Call and Call from Phone do not.
    QCOMPARE(session->getCall()->isVideo(), action == int(Action::VideoCall));
    // Both sides pass through the same Jid::fromAddress and toBare conversion and are compared
    // case-insensitively, so a "sip:" prefix or a resource on either side does not matter.
    QVERIFY(Vyx::Utils::Jid::toBare(Vyx::Utils::Jid::fromAddress(session->getPeerAddress()))
                .compare(Vyx::Utils::Jid::toBare(Vyx::Utils::Jid::fromAddress(called)), Qt::CaseInsensitive)
            == 0);
}

void TestContactCommsStarter::windowToolbarActsOnItsSession_data()
{
    // callRuns chooses the starting point: an answered call with Bob, or Bob's chat alone.
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("callRuns");     // else the session holds Bob's chat only
    QTest::addColumn<bool>("called");       // a call to Bob goes out
    QTest::addColumn<bool>("videoToggled"); // the running call's video
    QTest::addColumn<bool>("chatShown");
    QTest::newRow("call, no call") << int(Action::Call) << false << true << false << false;
    QTest::newRow("call from phone, no call") << int(Action::DapiCall) << false << true << false << false;
    QTest::newRow("video call, no call") << int(Action::VideoCall) << false << true << false << false;
    QTest::newRow("chat, no call") << int(Action::Chat) << false << false << false << true;
    // While a call runs, Call and Call from Phone place no second call.
    QTest::newRow("call, a call runs") << int(Action::Call) << true << false << false << false;
    QTest::newRow("call from phone, a call runs") << int(Action::DapiCall) << true << false << false << false;
    // Video Call on a running call toggles the video instead of calling.
    QTest::newRow("video call, a call runs") << int(Action::VideoCall) << true << false << true << false;
    QTest::newRow("chat, a call runs") << int(Action::Chat) << true << false << false << true;
    // Share, File Transfer, Copy Property, None and an unnamed id in range change nothing.
    QTest::newRow("share") << int(Action::Share) << true << false << false << false;
    QTest::newRow("file transfer, no call") << int(Action::Filetransfer) << false << false << false << false;
    // Ids stay inside the enumeration's range: a value outside it is not an
    // Action::Id at all (the conversion itself is undefined).
    QTest::newRow("an id between the named ones") << 21 << true << false << false << false;
    QTest::newRow("a contact's own action") << int(Action::CopyProperty) << true << false << false << false;
    QTest::newRow("no action") << int(Action::None) << false << false << false << false;
}

// A communications window's toolbar acts on the window's session through
// the controller: Call and Call from Phone call the party while no call
// runs and never place a second call; Video Call turns the running call's
// video on or off, else calls the party with video; Chat shows the chat.
void TestContactCommsStarter::windowToolbarActsOnItsSession()
{
    QFETCH(int, action);
    QFETCH(bool, callRuns);
    QFETCH(bool, called);
    QFETCH(bool, videoToggled);
    QFETCH(bool, chatShown);
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    const QString bobAddress = QStringLiteral("sip:bob@demo.tavo");
    // Bob signs in to the same world, so Alice's call reaches his controller and he can answer it.
    if (callRuns) {
        // Bob answers: the call is in progress.
        SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
        QVERIFY(bob);
        comms(alice)->createCall(bobAddress, false);
        settle();
        // On Bob's side the incoming call is his only session, and accepting it puts the call in
        // progress.
        QCOMPARE(comms(bob)->getSessions().size(), 1);
        comms(bob)->getSessions().first()->acceptCall();
    } else {
        // Without a call, Alice's only session holds Bob's chat.
        Vyx::Actions::ContactActionSource bob(contact(alice, bobAddress), nullptr);
        trigger(alice, Action::Chat, bob);
    }
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    // A QPointer, so the later check can tell whether the action destroyed the window's session.
    QPointer<CommunicationSession> session = comms(alice)->getSessions().first();
    // The chat is folded first, so chatShown shows only what the action did.
    session->setChatActive(false);
    // Counts Alice's sessions whose call is in any state other than NotInACall; a session with a
    // chat only never counts.
    const auto liveCalls = [&] {
        QList<CommunicationSession*> live;
        for (CommunicationSession* each : comms(alice)->getSessions())
            if (each->getCall() && each->getCall()->getCallState() != CallBasePtr::NotInACall)
                live << each;
        return live;
    };
    // Precondition: one live call only when a call was set up.
    QCOMPARE(liveCalls().size(), callRuns ? 1 : 0);
    // The video state is read before the action, since Video Call flips it.
    const bool video = callRuns && session->getCall()->isVideo();
    QSignalSpy failed(comms(alice), &CommsSessionController::callFailed);

    ActionData data{Action::Id(action)};
    // The action goes to the session directly, as from the window's toolbar, not through a contact
    // source.
    comms(alice)->sessionActionTriggered(session, data);
    settle();

    QVERIFY(session);
    QCOMPARE(failed.size(), 0);
    const QList<CommunicationSession*> live = liveCalls();
    // Counts live calls: 1 if a call already ran, since no second call is placed, 1 if the action
    // called, otherwise 0.
    QCOMPARE(live.size(), callRuns || called ? 1 : 0);
    if (called) {
        // The new call must go to Bob's bare address, whatever form the session's peer takes.
        QVERIFY(Vyx::Utils::Jid::toBare(Vyx::Utils::Jid::fromAddress(live.first()->getPeerAddress()))
                    .compare(QStringLiteral("bob@demo.tavo"), Qt::CaseInsensitive)
                == 0);
        QCOMPARE(live.first()->getCall()->isVideo(), action == int(Action::VideoCall));
    }
    if (callRuns)
        QCOMPARE(session->getCall()->isVideo(), videoToggled ? !video : video);
    // Only Chat shows the folded chat again.
    QCOMPARE(session->chatActive(), chatShown);
}

// A window whose session went: its toolbar's actions start nothing.
void TestContactCommsStarter::windowToolbarWithoutASession()
{
    SessionManagerBase* alice = signIn(Alice);
    QVERIFY(alice);
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    // Each action is sent with a null session, as from a window whose session is gone.
    for (Action::Id id : {Action::Call, Action::DapiCall, Action::VideoCall, Action::Chat}) {
        ActionData data(id);
        comms(alice)->sessionActionTriggered(nullptr, data);
    }
    settle();
    // None of the four actions may create a session.
    QCOMPARE(created.size(), 0);
    QVERIFY(comms(alice)->getSessions().isEmpty());
}

// Builds main on a non-GUI application object. The .moc include is needed because the Q_OBJECT
// class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestContactCommsStarter)
#include "tst_contact_comms_starter.moc"
