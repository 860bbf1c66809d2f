// Chats over the area "chats": two clients signed in to one service write
// to each other; every message carries the service's id and time, both
// sides hold it in their chat model, typing notices reach the party's chat,
// failures mark the message as not sent, and hostile events change
// nothing. Rooms: joining with and without password and each refusal,
// messages in a room, a new room configured first, configuration, members
// and deletion for the owner only. Also vCards, forms and the XMPP address
// helpers.
#include "demo_world.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/ChatRoomsFilter.h>
#include <Vyx/Models/ChatRoomsModel.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Services/Xmpp/XmppJidValidator.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Jid.h>

#include <QAbstractItemModelTester>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <memory>

using Vyx::Controllers::ChatInterface;
using Vyx::Controllers::XmppChat;
namespace ChatError = Vyx::Controllers::ChatError;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::Controllers::DataForm;
using Vyx::Controllers::XmppChatController;
using Vyx::Models::ChatModel;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;
namespace Msg = Vyx::Data::Message;

// init() gives each row a fresh world with nobody signed in, and every test signs in the accounts
// it needs. Model testers made in a test body go into m_Testers, so they keep watching their
// models until cleanup().
class TestChats : public QObject
{
    Q_OBJECT

private slots:
    void messageLinesShowTheStartOfLongOnes_data();
    void messageLinesShowTheStartOfLongOnes();
    void init();
    void cleanup();
    void controllerComesWithTheSession();
    void messagesBothWaysWithIdsAndTimes();
    void runsOfOneSender();
    void deleteHistoryForgetsOneSide_data();
    void deleteHistoryForgetsOneSide();
    void typingNotices();
    void typingOpensNoChat();
    void chatOpenedBeforeWritingKeepsItsSession();
    void foldedChatStaysFoldedWhenWrittenTo();
    void refusedMessageIsMarkedNotSent_data();
    void refusedMessageIsMarkedNotSent();
    void hostileMessageEvents_data();
    void hostileMessageEvents();
    void historyAges();
    void messageIdsAreKnownAcrossAges();
    void onlyTheSameMessageIsACopy_data();
    void onlyTheSameMessageIsACopy();
    void jidHelpers_data();
    void jidHelpers();
    void roomTypes_data();
    void roomTypes();
    void roomJoinErrors_data();
    void roomJoinErrors();
    void aRoomLinkEntersOnlyAKnownRoom_data();
    void aRoomLinkEntersOnlyAKnownRoom();
    void passwordRetriedAndCanceled();
    void roomMessagesBothWays();
    void newRoomIsConfiguredFirst();
    void ownerOnlyRoomOperations();
    void vCards();
    void formsTravelUnchanged();
    void roomFormHasEveryFieldType();
    void unknownFieldTypesGoBackUnchanged();
    void destroyedRoomSeenByEveryMember();
    void removedMemberLosesThePrivateRoom();
    void newChatWithNobodyStartsARoom();
    void unknownFieldTypeOfANewRoomArrivesHidden();
    void lateFormOfAClosedNewRoomIsDropped();
    void hostileForms_data();
    void hostileForms();
    void hostileRoomAddresses_data();
    void hostileRoomAddresses();
    void scenarioEntersARoom_data();
    void scenarioEntersARoom();
    void roomListPerAccount_data();
    void roomListPerAccount();
    void roomsChangedWhenMadeAndDestroyed();
    void scenarioCreatesARoom_data();
    void scenarioCreatesARoom();
    void roomsModelGroupsRows_data();
    void roomsModelGroupsRows();
    void roomsFilterTakesTheTextLiterally_data();
    void roomsFilterTakesTheTextLiterally();
    void roomsFilterFollowsTheService();

private:
    // Asks the service for the session's room list and returns it. A missing or doubled reply
    // comes back as a one-item list holding a string, which fails any comparison a caller makes.
    QVariantList roomsOf(SessionManagerBase* session);
    // Signs an account in through the shared world and returns its session, or null.
    SessionManagerBase* signIn(const QString& user) { return m_World->signIn(user); }
    // Reads the chat controller from the session. After a bare client sign-in it is null until the
    // world runs, as controllerComesWithTheSession shows.
    static XmppChatController* chats(SessionManagerBase* session) { return session->xmppChatController(); }
    static CommsSessionController* comms(SessionManagerBase* session) { return session->commsSessionController(); }
    // Runs the world so pending requests, replies and events are delivered before the next check.
    void settle() { m_World->run(); }

    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The world's service.
    Service* m_Service = nullptr;
    // Owned here and deleted in cleanup() before the world goes, so no tester outlives the model
    // it watches.
    QList<QAbstractItemModelTester*> m_Testers;
};

void TestChats::messageLinesShowTheStartOfLongOnes_data()
{
    // text is the message; line is the entry messages() shows for it, with sender x and a colon in
    // front.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("line");
    QTest::newRow("short") << QStringLiteral("hello") << QStringLiteral("x: hello");
    QTest::newRow("4,000 characters: whole")
        << QString(4000, QLatin1Char('a')) << QStringLiteral("x: ") + QString(4000, QLatin1Char('a'));
    // Above 4,000 characters the line keeps the first 3,999 and adds an ellipsis, so its text part
    // is again 4,000 long.
    QTest::newRow("4,001 characters: 3,999 and the mark")
        << QString(4001, QLatin1Char('a')) << QStringLiteral("x: ") + QString(3999, QLatin1Char('a')) + QChar(0x2026);
    // 4 MiB is cut the same way, while getLastMessage() still returns all of it.
    QTest::newRow("4 MiB on one line") << QString(4 * 1024 * 1024, QLatin1Char('m'))
                                       << QStringLiteral("x: ") + QString(3999, QLatin1Char('m')) + QChar(0x2026);
    // A character of two halves at the cut stays whole.
    QTest::newRow("pair at the cut") << QString(3998, QLatin1Char('a')) + QStringLiteral("\U0001F600")
                                            + QStringLiteral("bc")
                                     << QStringLiteral("x: ") + QString(3998, QLatin1Char('a')) + QChar(0x2026);
}

// The plain lines of a chat's messages (what its window lists before its
// page comes) hold the start of a long message, the chat all of it.
void TestChats::messageLinesShowTheStartOfLongOnes()
{
    QFETCH(QString, text);
    QFETCH(QString, line);
    // A chat made on its own, without a session. Its second argument is a callback that does
    // nothing here.
    Vyx::Controllers::ChatInterface chat(QStringLiteral("chat-x"), [](const QString&) {});
    chat.appendMessage(QStringLiteral("x"), text);
    // messages() holds the shortened line, getLastMessage() the full text.
    QCOMPARE(chat.messages(), QStringList{line});
    QCOMPARE(chat.getLastMessage(), text);
}

void TestChats::init()
{
    // Nobody is signed in yet; each test signs in its own accounts.
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Service = m_World->service();
}

void TestChats::cleanup()
{
    // Testers go first, while their models still exist. Resetting the world then removes the
    // sessions and the chats behind those models.
    qDeleteAll(m_Testers);
    m_Testers.clear();
    m_World.reset();
}

void TestChats::controllerComesWithTheSession()
{
    // A bare client rather than the world's sign-in, so the test can see the session before the
    // world has run.
    Vyx::Client* client = m_World->newClient();
    QVERIFY(client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                           QStringLiteral("demo.tavo"), nullptr));
    SessionManagerBase* session = client->currentSession();
    QVERIFY(session);
    // Right after sign-in the chat controller does not exist. It appears once the world has run,
    // bound to the chats area.
    QVERIFY(!session->xmppChatController());
    settle();
    QVERIFY(session->xmppChatController());
    QCOMPARE(session->xmppChatController()->area(), QStringLiteral("chats"));
}

// Alice opens a chat with text, and bob replies 90 s of service time later. Both sides must then
// hold both messages under the service's ids and times, with direction, sender, status and unread
// counts set per side.
void TestChats::messagesBothWaysWithIdsAndTimes()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    // The spy is in place before the chat opens, so the opening message counts.
    QSignalSpy received(chats(bob), &XmppChatController::messageReceived);

    // Opening with text sends that text as the chat's first message.
    comms(alice)->createChat(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Hello Bob"));
    settle();
    QCOMPARE(received.size(), 1);
    CommunicationSession* atAlice = comms(alice)->getSessions().value(0);
    CommunicationSession* atBob = comms(bob)->getSessions().value(0);
    QVERIFY(atAlice && atBob);
    ChatModel* aliceModel = atAlice->getChat()->getChatModel();
    ChatModel* bobModel = atBob->getChat()->getChatModel();
    // Kept until cleanup(), the testers check every change the two models make during the test.
    m_Testers << new QAbstractItemModelTester(aliceModel, QAbstractItemModelTester::FailureReportingMode::QtTest)
              << new QAbstractItemModelTester(bobModel, QAbstractItemModelTester::FailureReportingMode::QtTest);

    QCOMPARE(aliceModel->rowCount(), 1);
    QCOMPARE(bobModel->rowCount(), 1);
    const Msg::Data sent = aliceModel->getMessages().first();
    const Msg::Data got = bobModel->getMessages().first();
    // The id comes from the service with its message- prefix. The id and the time are the same on
    // both sides, while the direction is Sent at alice's and Received at bob's.
    QVERIFY(sent.getId().startsWith(QLatin1String("message-")));
    QCOMPARE(got.getId(), sent.getId());
    QCOMPARE(got.getTimestamp(), sent.getTimestamp());
    QCOMPARE(sent.getDirection(), int(Msg::Sent));
    QCOMPARE(got.getDirection(), int(Msg::Received));
    QCOMPARE(got.getSender(), QStringLiteral("sip:alice@demo.tavo"));
    QCOMPARE(got.getContentStr(), QStringLiteral("Hello Bob"));
    // The sender's copy counts as delivered. Only the receiver has it unread.
    QCOMPARE(sent.getStatus(), int(Vyx::Data::Comms::Status::Delivered));
    QCOMPARE(bobModel->unreadCount(), 1);
    QCOMPARE(aliceModel->unreadCount(), 0);

    // Bob answers 90 s later: the time is the service's, 90 s on.
    m_Service->scheduler()->advance(90000);
    QSignalSpy aliceAdded(aliceModel, &ChatModel::messageAdded);
    // Markup and an ampersand go through as plain text, and both sides compare the exact string.
    atBob->getChat()->sendMessage(QStringLiteral("Hi <b>Alice</b> & co"));
    // Shown at once at Bob's, without an id until the service confirms it.
    QCOMPARE(bobModel->rowCount(), 2);
    QVERIFY(bobModel->getMessages().last().getId().isEmpty());
    settle();
    QCOMPARE(aliceAdded.size(), 1);
    // messageAdded reports the new row's index, 1, behind the first message.
    QCOMPARE(aliceAdded.first().at(0).toInt(), 1);
    const Msg::Data answer = aliceModel->getMessages().last();
    QCOMPARE(answer.getContentStr(), QStringLiteral("Hi <b>Alice</b> & co"));
    QCOMPARE(answer.getSender(), QStringLiteral("sip:bob@demo.tavo"));
    QCOMPARE(sent.getTimestamp().msecsTo(answer.getTimestamp()), qint64(90000));
    // Bob's provisional row now carries the service's id and time, matching alice's copy.
    QCOMPARE(bobModel->getMessages().last().getId(), answer.getId());
    QVERIFY(answer.getId() != sent.getId());
    QCOMPARE(bobModel->getMessages().last().getTimestamp(), answer.getTimestamp());
    // In messages() the user's own lines show as me and the other party's by its full address.
    QCOMPARE(atAlice->getChat()->messages(),
             (QStringList{QStringLiteral("me: Hello Bob"), QStringLiteral("sip:bob@demo.tavo: Hi <b>Alice</b> & co")}));
    // The model's roles give the same id and time as the message data.
    QCOMPARE(aliceModel->data(aliceModel->index(1), ChatModel::IdRole).toString(), answer.getId());
    QCOMPARE(aliceModel->data(aliceModel->index(1), ChatModel::TimestampRole).toDateTime(), answer.getTimestamp());

    aliceModel->setMessagesRead();
    QCOMPARE(aliceModel->unreadCount(), 0);
}

void TestChats::deleteHistoryForgetsOneSide_data()
{
    QTest::addColumn<bool>("bobDeletes"); // else alice
    QTest::addColumn<QString>("chat");    // "" the deleter's own chat, else this id
    QTest::addColumn<bool>("forgotten");
    QTest::newRow("alice forgets hers") << false << QString() << true;
    QTest::newRow("bob forgets his") << true << QString() << true;
    // <theirs> is replaced in the test by the other side's chat id. The next three rows name no
    // chat of the deleter's.
    QTest::newRow("someone else's chat") << false << QStringLiteral("<theirs>") << false;
    QTest::newRow("unknown chat") << false << QStringLiteral("chat-999") << false;
    QTest::newRow("markup as chat") << false << QStringLiteral("<b>chat</b>") << false;
    QTest::newRow("10,000 characters") << false << QString(10000, QLatin1Char('c')) << false;
}

// Two chat ids, one per side, each with the same two messages in the service. One side asks to
// delete a chat's history; afterwards the test checks what each side kept and that the chat still
// carries messages.
void TestChats::deleteHistoryForgetsOneSide()
{
    QFETCH(bool, bobDeletes);
    QFETCH(QString, chat);
    QFETCH(bool, forgotten);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    comms(alice)->createChat(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Hello Bob"));
    settle();
    CommunicationSession* atAlice = comms(alice)->getSessions().value(0);
    CommunicationSession* atBob = comms(bob)->getSessions().value(0);
    QVERIFY(atAlice && atBob);
    atBob->getChat()->sendMessage(QStringLiteral("Hi Alice"));
    settle();
    const QString aliceChat = atAlice->getChat()->objectId();
    const QString bobChat = atBob->getChat()->objectId();
    // The world keeps each side's messages, oldest first.
    const QVariantList kept = Vyx::Service::ChatsArea::messagesOf(m_Service, aliceChat);
    QCOMPARE(kept.size(), 2);
    QCOMPARE(kept.at(0).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Hello Bob"));
    QCOMPARE(kept.at(1).toMap().value(QStringLiteral("text")).toString(), QStringLiteral("Hi Alice"));
    QCOMPARE(Vyx::Service::ChatsArea::messagesOf(m_Service, bobChat).size(), 2);

    SessionManagerBase* deleter = bobDeletes ? bob : alice;
    const QString own = bobDeletes ? bobChat : aliceChat;
    // An empty chat picks the deleter's own chat, <theirs> the other side's, and anything else is
    // used as given.
    const QString target = chat.isEmpty()                      ? own
                           : chat == QLatin1String("<theirs>") ? (bobDeletes ? aliceChat : bobChat)
                                                               : chat;
    chats(deleter)->deleteHistory(target);
    settle();
    // Only the deleter's own chat is emptied, and only in the first two rows. Naming the other
    // side's chat, an unknown id, markup or a 10,000-character id changes nothing.
    QCOMPARE(Vyx::Service::ChatsArea::messagesOf(m_Service, own).size(), forgotten ? 0 : 2);
    // The other side keeps its own.
    QCOMPARE(Vyx::Service::ChatsArea::messagesOf(m_Service, bobDeletes ? aliceChat : bobChat).size(), 2);
    // The chat goes on.
    atAlice->getChat()->sendMessage(QStringLiteral("Still there?"));
    settle();
    // Alice's new message lands in bob's chat: if bob emptied his, 0 + 1 = 1 message, otherwise 2
    // + 1 = 3.
    QCOMPARE(Vyx::Service::ChatsArea::messagesOf(m_Service, bobChat).size(), bobDeletes && forgotten ? 1 : 3);
}

// Four messages decide which ones start a run of one sender: a change of sender does, and so does
// a gap longer than ChatModel::RunGapMs.
void TestChats::runsOfOneSender()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    comms(alice)->createChat(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("one"));
    settle();
    ChatInterface* aliceChat = comms(alice)->getSessions().first()->getChat();
    aliceChat->sendMessage(QStringLiteral("two"));
    settle();
    // One millisecond past the gap, so the third message starts a new run although alice sent it
    // too.
    m_Service->scheduler()->advance(ChatModel::RunGapMs + 1);
    aliceChat->sendMessage(QStringLiteral("three, much later"));
    settle();
    comms(bob)->getSessions().first()->getChat()->sendMessage(QStringLiteral("four"));
    settle();

    // Read at bob's side: one (first), two (same sender within the gap, not first), three (after
    // the gap, first) and four (new sender, first).
    QList<bool> firsts;
    for (const Msg::Data& message : comms(bob)->getSessions().first()->getChat()->getChatModel()->getMessages())
        firsts << message.getIsFirstMessage();
    QCOMPARE(firsts, (QList<bool>{true, false, true, true}));
}

void TestChats::typingNotices()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    comms(alice)->createChat(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Are you there?"));
    settle();
    ChatInterface* aliceChat = comms(alice)->getSessions().first()->getChat();
    ChatInterface* bobChat = comms(bob)->getSessions().first()->getChat();
    // Spy at alice's chat, counting changes in who is typing there.
    QSignalSpy typers(aliceChat, &ChatInterface::typersChanged);

    bobChat->setComposing(true);
    bobChat->setComposing(true); // only changes are told
    settle();
    QCOMPARE(typers.size(), 1);
    // The typing party is named by its address.
    QCOMPARE(aliceChat->typers(), QStringList{QStringLiteral("sip:bob@demo.tavo")});

    bobChat->setComposing(false);
    settle();
    QCOMPARE(aliceChat->typers(), QStringList());

    // Sending ends the typing at the party: the message takes the line away.
    bobChat->setComposing(true);
    settle();
    QCOMPARE(aliceChat->typers().size(), 1);
    // The message alone takes bob off the typers; no setComposing(false) comes before it.
    bobChat->sendMessage(QStringLiteral("Yes"));
    settle();
    QCOMPARE(aliceChat->typers(), QStringList());
    QCOMPARE(aliceChat->getLastMessage(), QStringLiteral("Yes"));
}

// A chat opened at alice's side without text, followed by a typing notice, must not open anything
// at bob's side.
void TestChats::typingOpensNoChat()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    // With a contact and no text, the chat opens at alice's side only.
    comms(alice)->createChat(QList<Vyx::Contacts::ContactPtr>{
        alice->contactsManager()->getContactByAddress(QStringLiteral("sip:bob@demo.tavo"), true, true)});
    CommunicationSession* opened = comms(alice)->getSessions().value(0);
    QVERIFY(opened && opened->getChat());
    // A typing notice is not a message, and bob still has no session after the run.
    opened->getChat()->setComposing(true);
    settle();
    QVERIFY(comms(bob)->getSessions().isEmpty());
}

// A chat opened before any text is sent keeps that one session through sending and through the
// reply from an account that is not signed in.
void TestChats::chatOpenedBeforeWritingKeepsItsSession()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // Counts the sessions alice's controller makes. Opening, sending and the reply must together
    // make only the first one.
    QSignalSpy created(comms(alice), &CommsSessionController::sessionCreated);
    comms(alice)->createChat(QList<Vyx::Contacts::ContactPtr>{
        alice->contactsManager()->getContactByAddress(QStringLiteral("sip:bob@demo.tavo"), true, true)});
    QCOMPARE(created.size(), 1);
    CommunicationSession* session = comms(alice)->getSessions().first();
    session->getChat()->sendMessage(QStringLiteral("Lunch?"));
    // Bob is not signed in: his profile replies after its delay.
    m_Service->scheduler()->advance(10000);
    QCOMPARE(created.size(), 1);
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    // The same session now carries the service's id, with its session- prefix, and holds the sent
    // message and the reply.
    QVERIFY(session->getId().startsWith(QLatin1String("session-")));
    QCOMPARE(session->getChat()->getChatModel()->rowCount(), 2);
    QCOMPARE(session->getChat()->getChatModel()->getMessages().last().getDirection(), int(Msg::Received));
}

// The user folds a running chat away: it keeps its transcript, a message
// from the other party lands in it without showing it, and showing it again
// neither ends nor restarts the chat. Folding a chat that is not running
// starts nothing.
void TestChats::foldedChatStaysFoldedWhenWrittenTo()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    comms(alice)->createChat(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Hello Bob"));
    settle();
    CommunicationSession* atAlice = comms(alice)->getSessions().value(0);
    CommunicationSession* atBob = comms(bob)->getSessions().value(0);
    QVERIFY(atAlice && atBob);
    QVERIFY(atAlice->chatActive());
    QSignalSpy activeChanged(atAlice, &CommunicationSession::chatActiveChanged);
    QSignalSpy stateChanged(atAlice, &CommunicationSession::sessionStateChanged);

    // Folding only changes chatActive: the session keeps its chat media, and no session state
    // change is signalled.
    atAlice->setChatActive(false);
    QVERIFY(!atAlice->chatActive());
    QCOMPARE(activeChanged.size(), 1);
    QVERIFY(atAlice->getState() & CommunicationSession::ChatMedia);
    QVERIFY(stateChanged.isEmpty());

    atBob->getChat()->sendMessage(QStringLiteral("still there?"));
    settle();
    // The message lands in the folded chat. chatActive stays false, and no second session appears.
    QCOMPARE(atAlice->getChat()->getLastMessage(), QStringLiteral("still there?"));
    QVERIFY(!atAlice->chatActive());
    QCOMPARE(activeChanged.size(), 1);
    QCOMPARE(comms(alice)->getSessions().size(), 1);

    // Unfolding gives the second chatActiveChanged, and the transcript still holds both messages.
    atAlice->setChatActive(true);
    QVERIFY(atAlice->chatActive());
    QCOMPARE(activeChanged.size(), 2);
    QVERIFY(stateChanged.isEmpty());
    QCOMPARE(atAlice->getChat()->getChatModel()->rowCount(), 2);

    // A chat that ends and starts again is shown, whatever it was before.
    atAlice->setChatActive(false);
    // Folded and then closed, the chat is no longer active.
    atAlice->closeChat();
    QVERIFY(!atAlice->chatActive());
    CommunicationSession* fresh = nullptr;
    atBob->getChat()->sendMessage(QStringLiteral("again"));
    settle();
    fresh = comms(alice)->getSessions().value(0);
    QVERIFY(fresh);
    QVERIFY(fresh->chatActive());
}

void TestChats::refusedMessageIsMarkedNotSent_data()
{
    QTest::addColumn<QString>("text");
    // One character over the service's limit.
    QTest::newRow("longer than the service takes")
        << QString(Vyx::Service::ChatsArea::MaxTextLength + 1, QLatin1Char('x'));
}

// A message the service turns down stays in the chat with its text, marked as not sent, and the
// chat signals the failure once.
void TestChats::refusedMessageIsMarkedNotSent()
{
    QFETCH(QString, text);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // frank is not signed in; the first message opens the chat.
    comms(alice)->createChat(QStringLiteral("sip:frank@demo.tavo"), QStringLiteral("first"));
    settle();
    ChatInterface* chat = comms(alice)->getSessions().first()->getChat();
    QSignalSpy failed(chat, &ChatInterface::messageSendingFailed);
    QSignalSpy updated(chat->getChatModel(), &ChatModel::messageUpdated);
    chat->sendMessage(text);
    settle();
    // One failure signal and one row update: the message keeps its text, gains the TimedOut status
    // bit and sits beside the first message.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(updated.size(), 1);
    const Msg::Data marked = chat->getChatModel()->getMessages().last();
    QCOMPARE(marked.getContentStr(), text);
    QVERIFY(marked.getStatus() & Vyx::Data::Comms::Status::TimedOut);
    QCOMPARE(chat->getChatModel()->rowCount(), 2);
}

void TestChats::hostileMessageEvents_data()
{
    // data is the event's payload. rowsAdded is the number of rows alice's chat should hold, where
    // 0 means no session at all.
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<int>("rowsAdded");

    // A sound payload from a stranger: session, party, sender, id and a time in milliseconds. Each
    // row changes one key.
    const QVariantMap base{{QStringLiteral("session"), QStringLiteral("session-77")},
                           {QStringLiteral("peer"), QStringLiteral("sip:mallory@evil.example")},
                           {QStringLiteral("from"), QStringLiteral("sip:mallory@evil.example")},
                           {QStringLiteral("id"), QStringLiteral("message-900")},
                           {QStringLiteral("time"), qint64(1700000000000)}};
    // Copies the base and replaces one key.
    auto with = [&](const QString& key, const QVariant& value) {
        QVariantMap data = base;
        data.insert(key, value);
        return data;
    };
    QTest::newRow("script and markup") << with(QStringLiteral("text"), QStringLiteral("<script>alert(1)</script>"))
                                       << 1;
    QTest::newRow("control characters") << with(QStringLiteral("text"), QStringLiteral("a\x01\x1b[31mb\r\n\0c")) << 1;
    QTest::newRow("huge text") << with(QStringLiteral("text"), QString(1 << 20, QLatin1Char('y'))) << 1;
    // Bad times (a text, a number far ahead, a negative one) still give one row, and that row has
    // a valid timestamp.
    QTest::newRow("time not a number") << with(QStringLiteral("time"), QStringLiteral("yesterday")) << 1;
    QTest::newRow("time far beyond") << with(QStringLiteral("time"), qint64(9e18)) << 1;
    QTest::newRow("negative time") << with(QStringLiteral("time"), qint64(-5)) << 1;
    // An empty id: the message is taken, but a repeat cannot be recognized as one.
    QTest::newRow("no id") << with(QStringLiteral("id"), QString()) << 1;
    QVariantMap noSession = base;
    noSession.remove(QStringLiteral("session"));
    // Without a session or a party the event is dropped, and no chat opens.
    QTest::newRow("no session") << noSession << 0;
    QVariantMap noPeer = base;
    noPeer.remove(QStringLiteral("peer"));
    QTest::newRow("no party") << noPeer << 0;
}

// Feeds forged chat events straight to alice's controller, bypassing the service. The test checks
// how many rows the chat takes, what text they hold, and that their times stay valid.
void TestChats::hostileMessageEvents()
{
    QFETCH(QVariantMap, data);
    QFETCH(int, rowsAdded);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // A message event of the chats area.
    const Vyx::Backend::Event event{QStringLiteral("chats"), QStringLiteral("message"), QStringLiteral("chat-77"),
                                    data};
    chats(alice)->handleEvent(event);
    // The same message twice is kept once (unless it has no id to tell).
    chats(alice)->handleEvent(event);
    // The same payload under the typing kind and under an unknown kind must add no rows.
    chats(alice)->handleEvent({QStringLiteral("chats"), QStringLiteral("typing"), QString(), data});
    chats(alice)->handleEvent({QStringLiteral("chats"), QStringLiteral("no-such-kind"), QString(), data});
    if (rowsAdded == 0) {
        QVERIFY(comms(alice)->getSessions().isEmpty());
        return;
    }
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    ChatModel* model = comms(alice)->getSessions().first()->getChat()->getChatModel();
    const bool hasId = !data.value(QStringLiteral("id")).toString().isEmpty();
    // With an id the repeat is dropped, leaving one row. With an empty id both copies stay, making
    // two.
    QCOMPARE(model->rowCount(), hasId ? 1 : 2);
    const Msg::Data message = model->getMessages().first();
    QCOMPARE(message.getContentStr(), data.value(QStringLiteral("text")).toString());
    QVERIFY(message.getTimestamp().isValid());
}

void TestChats::historyAges()
{
    // The chat model on its own, with its age filter and its removal and history calls.
    ChatModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // A fixed instant. The four messages lie 40 days, 5 days and an hour before it, and at it.
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    model.addMessage(
        Msg::Data(QStringLiteral("m1"), Msg::Received, now.addDays(-40), QStringLiteral("a"), QStringLiteral("old")));
    model.addMessage(
        Msg::Data(QStringLiteral("m2"), Msg::Received, now.addDays(-5), QStringLiteral("a"), QStringLiteral("week")));
    model.addMessage(Msg::Data(QStringLiteral("m3"), Msg::Received, now.addSecs(-3600), QStringLiteral("a"),
                               QStringLiteral("today")));
    model.addMessage(Msg::Data(QStringLiteral("m4"), Msg::Sent, now, QString(), QStringLiteral("now")));
    // Each change of the age shown resets the model.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);

    // Yesterday shows the last hour's message and the current one, and the first row shown is
    // marked as the start of a run.
    model.getMessagesFrom(ChatModel::Yesterday);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(model.getMessages().first().getId(), QStringLiteral("m3"));
    QVERIFY(model.getMessages().first().getIsFirstMessage());
    model.getMessagesFrom(ChatModel::LastWeek);
    QCOMPARE(model.rowCount(), 3);
    model.getMessagesFrom(ChatModel::All);
    QCOMPARE(model.rowCount(), 4);
    // An age outside the enum falls back to Conversation and still resets the model, making four
    // resets in all.
    model.getMessagesFrom(static_cast<ChatModel::MessageAge>(99));
    QCOMPARE(model.messageAge(), ChatModel::Conversation);
    QCOMPARE(reset.size(), 4);

    // Removing by id works once; the second try finds nothing.
    QVERIFY(model.removeMessage(QStringLiteral("m2")));
    QVERIFY(!model.removeMessage(QStringLiteral("m2")));
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.unreadCount(), 3);
    // deleteHistory() empties the rows and the unread count.
    model.deleteHistory();
    QCOMPARE(model.rowCount(), 0);
    QCOMPARE(model.unreadCount(), 0);
}

// The ids the chat keeps: what a second delivery of a message is checked
// against, hidden ones (older than the age shown) included.
void TestChats::messageIdsAreKnownAcrossAges()
{
    // A chat without a session. Its model is what the checks below read.
    Vyx::Controllers::ChatInterface chat(QStringLiteral("chat-ids"), [](const QString&) {});
    ChatModel* model = chat.getChatModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    const Msg::Data old(QStringLiteral("m1"), Msg::Received, now.addDays(-40), QStringLiteral("a"),
                        QStringLiteral("old"));
    QVERIFY(chat.addMessage(old));
    QVERIFY(chat.addMessage(
        Msg::Data(QStringLiteral("m2"), Msg::Received, now, QStringLiteral("a"), QStringLiteral("new"))));
    // An empty id is never known.
    QVERIFY(!model->hasMessage(QString()));
    QVERIFY(model->hasMessage(QStringLiteral("m1")));
    // Yesterday hides m1.
    model->getMessagesFrom(ChatModel::Yesterday);
    QCOMPARE(model->rowCount(), 1);
    // m1 is not shown, yet it is still the chat's: it is not taken twice.
    QVERIFY(!chat.addMessage(old));
    model->getMessagesFrom(ChatModel::All);
    QCOMPARE(model->rowCount(), 2);

    // The service's id replaces the one a sent message had.
    QVERIFY(model->updateMessage(QStringLiteral("m2"), Msg::Data(QStringLiteral("m2b"), Msg::Received, now,
                                                                 QStringLiteral("a"), QStringLiteral("new"))));
    // updateMessage() swapped the entry under m2 for the new data, so m2b replaced m2 among the
    // known ids.
    QVERIFY(!model->hasMessage(QStringLiteral("m2")));
    QVERIFY(model->hasMessage(QStringLiteral("m2b")));
    QVERIFY(model->removeMessage(QStringLiteral("m1")));
    QVERIFY(!model->hasMessage(QStringLiteral("m1")));
    // Once removed, m1 can be added again.
    QVERIFY(chat.addMessage(old));
    QCOMPARE(model->rowCount(), 2);
    // deleteHistory() forgets every id, shown or hidden.
    model->deleteHistory();
    QVERIFY(!model->hasMessage(QStringLiteral("m2b")));
    QVERIFY(!model->hasMessage(QStringLiteral("m1")));
}

void TestChats::onlyTheSameMessageIsACopy_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("kept"); // beside the first: m1, received from a, "hello"

    // Each row differs from the first message in at most one field. Only the first row is the same
    // message.
    QTest::newRow("the same message") << "m1" << int(Msg::Received) << "a"
                                      << "hello" << false;
    QTest::newRow("another text under the id") << "m1" << int(Msg::Received) << "a"
                                               << "goodbye" << true;
    QTest::newRow("another sender under the id") << "m1" << int(Msg::Received) << "b"
                                                 << "hello" << true;
    QTest::newRow("the user's own under the id") << "m1" << int(Msg::Sent) << ""
                                                 << "hello" << true;
    QTest::newRow("another id") << "m2" << int(Msg::Received) << "a"
                                << "hello" << true;
    // The same start, but megabytes longer, so a different text, which is kept.
    QTest::newRow("a text of megabytes under the id")
        << "m1" << int(Msg::Received) << "a" << QString(4 * 1024 * 1024, QLatin1Char('h')) << true;
    QTest::newRow("the text with a trailing space") << "m1" << int(Msg::Received) << "a"
                                                    << "hello " << true;
}

// Senders reuse ids: a message is dropped as a copy only when it is the same
// message (id, direction, sender and text), never for its id alone.
void TestChats::onlyTheSameMessageIsACopy()
{
    QFETCH(QString, id);
    QFETCH(int, direction);
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(bool, kept);
    Vyx::Controllers::ChatInterface chat(QStringLiteral("chat-copies"), [](const QString&) {});
    ChatModel* model = chat.getChatModel();
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QDateTime now(QDate(2026, 6, 15), QTime(12, 0));
    // The first message: m1, received, from a, hello.
    QVERIFY(chat.addMessage(
        Msg::Data(QStringLiteral("m1"), Msg::Received, now, QStringLiteral("a"), QStringLiteral("hello"))));
    // Five seconds later. The time is not part of what makes a copy, so the first row is dropped
    // though its time differs.
    QCOMPARE(chat.addMessage(Msg::Data(id, direction, now.addSecs(5), sender, text)), kept);
    QCOMPARE(model->rowCount(), kept ? 2 : 1);
    // A copy that comes later still finds the second message.
    QVERIFY(!chat.addMessage(Msg::Data(id, direction, now.addSecs(9), sender, text)) || !kept);
    // The attempt above sends the same data again at nine seconds. When the second message was
    // kept, it is found as a copy and refused. When the second was dropped, the || !kept lets the
    // check pass, and the row count here does the checking.
    QCOMPARE(model->rowCount(), kept ? 2 : 1);
}

void TestChats::jidHelpers_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("bare");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("fromAddress");

    // Mixed case with a resource: the bare form, the user part and the address come out
    // lower-cased, and the resource is what follows the slash.
    QTest::newRow("full") << "Bob@Demo.Tavo/desk" << true << "bob@demo.tavo"
                          << "bob"
                          << "desk"
                          << "bob@demo.tavo";
    // A sip scheme makes the input invalid as it stands, but fromAddress drops the scheme.
    QTest::newRow("sip address") << "sip:bob@demo.tavo" << false << "sip:bob@demo.tavo"
                                 << "sip:bob"
                                 << ""
                                 << "bob@demo.tavo";
    QTest::newRow("room with nickname") << "lobby@conference.demo.tavo/Alice Archer" << true
                                        << "lobby@conference.demo.tavo"
                                        << "lobby"
                                        << "Alice Archer"
                                        << "lobby@conference.demo.tavo";
    // For the remaining invalid rows, toBare returns the input unchanged, user is the text before
    // the first @, and fromAddress is empty.
    QTest::newRow("empty") << "" << false << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("no user") << "@demo.tavo" << false << "@demo.tavo"
                             << ""
                             << ""
                             << "";
    QTest::newRow("two at signs") << "a@b@c" << false << "a@b@c"
                                  << "a"
                                  << ""
                                  << "";
    QTest::newRow("markup") << "<script>@demo.tavo" << false << "<script>@demo.tavo"
                            << "<script>"
                            << ""
                            << "";
    QTest::newRow("control character") << QStringLiteral("bo\x01@demo.tavo") << false
                                       << QStringLiteral("bo\x01@demo.tavo") << QStringLiteral("bo\x01") << ""
                                       << "";
    QTest::newRow("blank in domain") << "bob@demo tavo" << false << "bob@demo tavo"
                                     << "bob"
                                     << ""
                                     << "";
    QTest::newRow("huge") << QString(5000, QLatin1Char('a')) + QStringLiteral("@demo.tavo") << false
                          << QString(5000, QLatin1Char('a')) + QStringLiteral("@demo.tavo")
                          << QString(5000, QLatin1Char('a')) << ""
                          << "";
}

// Runs every address helper on one input and compares each result with the row.
void TestChats::jidHelpers()
{
    QFETCH(QString, input);
    QFETCH(bool, valid);
    QFETCH(QString, bare);
    QFETCH(QString, user);
    QFETCH(QString, resource);
    QFETCH(QString, fromAddress);
    using namespace Vyx::Utils;
    QCOMPARE(Jid::isValid(input), valid);
    QCOMPARE(Jid::toBare(input), bare);
    QCOMPARE(Jid::user(input), user);
    QCOMPARE(Jid::resource(input), resource);
    QCOMPARE(Jid::fromAddress(input), fromAddress);
    // toSipAddress is fromAddress with the sip: scheme in front, or empty when fromAddress is
    // empty.
    QCOMPARE(Jid::toSipAddress(input), fromAddress.isEmpty() ? QString() : QStringLiteral("sip:") + fromAddress);
    // sameBare compares the input with its own fromAddress, and is true exactly when one was
    // found.
    QCOMPARE(Jid::sameBare(input, fromAddress), !fromAddress.isEmpty());
}

void TestChats::roomTypes_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("valid");
    using Vyx::Services::Xmpp::XmppJidValidator;
    // The user part's prefix picks the type: groupchat- for an ad hoc group chat, myroom- for a
    // personal room, anything else a persistent room, even without a domain.
    QTest::newRow("room") << "lobby@conference.demo.tavo" << int(XmppJidValidator::PersistentRoom) << true;
    QTest::newRow("user part only") << "lobby" << int(XmppJidValidator::PersistentRoom) << true;
    QTest::newRow("group chat") << "groupchat-1a2b@conference.demo.tavo" << int(XmppJidValidator::AdHocGroupChat)
                                << true;
    QTest::newRow("personal room") << "myroom-alice@conference.demo.tavo" << int(XmppJidValidator::MyRoomChat) << true;
    QTest::newRow("empty") << "" << int(XmppJidValidator::NotARoom) << false;
    QTest::newRow("broken address") << "a@@b" << int(XmppJidValidator::NotARoom) << false;
}

void TestChats::roomTypes()
{
    QFETCH(QString, room);
    QFETCH(int, type);
    QFETCH(bool, valid);
    Vyx::Services::Xmpp::XmppJidValidator validator;
    // ok starts as the opposite of the expected result, so the comparison proves getRoomType()
    // wrote it.
    bool ok = !valid;
    QCOMPARE(validator.getRoomType(room, &ok), type);
    QCOMPARE(ok, valid);
    // A null ok pointer is accepted and gives the same type.
    QCOMPARE(validator.getRoomType(room, nullptr), type);
}

// --- rooms ---------------------------------------------------------------------------------------

void TestChats::roomJoinErrors_data()
{
    // error 0 means the join succeeds; otherwise it is the ChatRoomJoinError that must arrive.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("password");
    QTest::addColumn<int>("error");

    QTest::newRow("open room") << "bob@demo.tavo"
                               << "lobby"
                               << "" << 0;
    QTest::newRow("password missing") << "alice@demo.tavo"
                                      << "secret"
                                      << "" << int(ChatError::PasswordRequired);
    QTest::newRow("password wrong") << "alice@demo.tavo"
                                    << "secret"
                                    << "open up" << int(ChatError::WrongPassword);
    QTest::newRow("password right") << "alice@demo.tavo"
                                    << "secret"
                                    << "sesame" << 0;
    // The room's owner enters without its password, and a member enters the members-only room.
    QTest::newRow("owner needs none") << "bob@demo.tavo"
                                      << "secret"
                                      << "" << 0;
    QTest::newRow("members only") << "alice@demo.tavo"
                                  << "board"
                                  << "" << int(ChatError::MembersOnly);
    QTest::newRow("member") << "bob@demo.tavo"
                            << "board"
                            << "" << 0;
    QTest::newRow("banned") << "alice@demo.tavo"
                            << "quiet"
                            << "" << int(ChatError::Banned);
}

// Joins a room as the row's user and waits for the service. It then checks for an active chat in a
// session with the service's id, or for the single refusal with the row's error.
void TestChats::roomJoinErrors()
{
    QFETCH(QString, user);
    QFETCH(QString, room);
    QFETCH(QString, password);
    QFETCH(int, error);
    SessionManagerBase* session = signIn(user);
    QVERIFY(session);
    const QString jid = room + QStringLiteral("@conference.demo.tavo");
    // The chat exists at once, in Joining, before the service has answered.
    XmppChat* chat = chats(session)->joinRoom(jid, password);
    QVERIFY(chat);
    QCOMPARE(chat->getState(), int(XmppChat::Joining));
    QVERIFY(chat->isRoom() && chat->isGroupChat());
    QSignalSpy failed(chat, &ChatInterface::authorizationFailed);
    settle();
    if (error == 0) {
        QCOMPARE(failed.size(), 0);
        QCOMPARE(chat->getState(), int(XmppChat::Active));
        QVERIFY(comms(session)->getSessions().first()->getId().startsWith(QLatin1String("session-")));
        // After a successful join, the first session carries the service's id and the state value
        // the test compares against.
        QCOMPARE(comms(session)->getSessions().first()->getState(), 9u);
    } else {
        QCOMPARE(failed.size(), 1);
        // The failure names the room and carries the error as its second argument.
        QCOMPARE(failed.first().at(0).toString(), jid);
        QCOMPARE(int(failed.first().at(1).value<ChatError::ChatRoomJoinError>()), error);
    }
}

// A room link's room (createMyRoomSession with a chat address) is entered
// when the service knows it; one it does not know is refused and never
// made, and an address that is no room's joins nothing.
void TestChats::aRoomLinkEntersOnlyAKnownRoom_data()
{
    // entered: a session opens and becomes active. refused: a session opens and fails with
    // RoomNotFound. Neither: no session at all.
    QTest::addColumn<QString>("chat");
    QTest::addColumn<bool>("entered");
    QTest::addColumn<bool>("refused");
    QTest::newRow("the lobby") << "lobby@conference.demo.tavo" << true << false;
    QTest::newRow("upper case") << "LOBBY@conference.demo.tavo" << true << false;
    QTest::newRow("unknown room") << "nosuch@conference.demo.tavo" << false << true;
    QTest::newRow("no chat") << "" << false << false;
    QTest::newRow("markup") << "<b>x</b>@conference.demo.tavo" << false << false;
    QTest::newRow("control characters") << QStringLiteral("a\x01\n@conference.demo.tavo") << false << false;
    QTest::newRow("1 KB") << QString(1024, QLatin1Char('r')) + "@conference.demo.tavo" << false << false;
}

void TestChats::aRoomLinkEntersOnlyAKnownRoom()
{
    QFETCH(QString, chat);
    QFETCH(bool, entered);
    QFETCH(bool, refused);
    SessionManagerBase* session = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(session);
    // Counts the room objects in the service's world, to show that no row makes a room.
    auto rooms = [this] {
        const QList<Vyx::Service::WorldObject> objects = m_Service->world().objects();
        return std::count_if(objects.cbegin(), objects.cend(),
                             [](const Vyx::Service::WorldObject& o) { return o.kind == QLatin1String("room"); });
    };
    const auto roomsBefore = rooms();
    QSignalSpy created(comms(session), &CommsSessionController::sessionCreated);
    // Only the chat address changes between rows; a session is made at once for an address that is
    // a room's.
    comms(session)->createMyRoomSession(QStringLiteral("+15550199;4711#"), chat, QString());
    QCOMPARE(created.size(), entered || refused ? 1 : 0);
    // A QPointer, and a spy made only when a session exists; the spy keeps the signals it caught.
    QPointer<XmppChat> room;
    std::unique_ptr<QSignalSpy> failed;
    if (created.size() == 1) {
        room = qobject_cast<XmppChat*>(comms(session)->getSessions().first()->getChat());
        QVERIFY(room);
        QVERIFY(room->isRoom());
        failed = std::make_unique<QSignalSpy>(room.data(), &ChatInterface::authorizationFailed);
    }
    settle();
    // No row adds a room, the refused one included.
    QCOMPARE(rooms(), roomsBefore);
    if (entered) {
        QVERIFY(room);
        QCOMPARE(failed->size(), 0);
        QCOMPARE(room->getState(), int(XmppChat::Active));
        // Bob is among the room's occupants in the service, found under the row's letter case.
        QVERIFY(Vyx::Service::ChatsArea::findRoom(m_Service, chat)
                    ->data.value(QStringLiteral("occupants"))
                    .toStringList()
                    .contains(QStringLiteral("bob@demo.tavo")));
    } else if (refused) {
        QCOMPARE(failed->size(), 1);
        QCOMPARE(int(failed->first().at(1).value<ChatError::ChatRoomJoinError>()), int(ChatError::RoomNotFound));
        QVERIFY(!Vyx::Service::ChatsArea::findRoom(m_Service, chat));
    } else {
        QVERIFY(comms(session)->getSessions().isEmpty());
    }
}

// A password room is joined three ways: the prompt is cancelled, the password is retried until it
// is right, and a room whose refusal no password can change is tried last.
void TestChats::passwordRetriedAndCanceled()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    const QString jid = QStringLiteral("secret@conference.demo.tavo");

    // Cancelling the prompt ends the room's session.
    XmppChat* first = chats(alice)->joinRoom(QStringLiteral("Secret@Conference.demo.tavo"));
    // A QPointer, so the check below can see the session being deleted.
    QPointer<CommunicationSession> firstSession = comms(alice)->getSessions().value(0);
    QSignalSpy firstFailed(first, &ChatInterface::authorizationFailed);
    settle();
    QCOMPARE(firstFailed.size(), 1);
    QSignalSpy closed(first, &ChatInterface::closed);
    // Cancelled under the lower-case address, while the join used mixed case; the room is still
    // found.
    chats(alice)->passwordEnterCanceled(jid);
    QCOMPARE(closed.size(), 1);
    QVERIFY(comms(alice)->getSessions().isEmpty());
    // QTRY_VERIFY processes events until the session is gone, so a deletion deferred to the event
    // loop still passes.
    QTRY_VERIFY(!firstSession);

    XmppChat* chat = chats(alice)->joinRoom(jid);
    QSignalSpy failed(chat, &ChatInterface::authorizationFailed);
    settle();
    QCOMPARE(failed.size(), 1);
    // A wrong password gives a second failure, WrongPassword, in the same session.
    chats(alice)->passwordEntered(jid, QStringLiteral("nope"));
    settle();
    QCOMPARE(failed.size(), 2);
    QCOMPARE(failed.last().at(1).value<ChatError::ChatRoomJoinError>(), ChatError::WrongPassword);
    // One session for the room, whatever the tries.
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    // The right password joins without another failure, and the room's subject arrives.
    chats(alice)->passwordEntered(jid, QStringLiteral("sesame"));
    settle();
    QCOMPARE(failed.size(), 2);
    QCOMPARE(chat->getState(), int(XmppChat::Active));
    QCOMPARE(chat->subject(), QStringLiteral("Secret"));
    // Cancelling for a room one is in changes nothing.
    chats(alice)->passwordEnterCanceled(jid);
    // The room is still active after the cancel.
    QCOMPARE(chat->getState(), int(XmppChat::Active));

    // A refusal no password can change ends the room's session by itself.
    QPointer<XmppChat> quiet = chats(alice)->joinRoom(QStringLiteral("quiet@conference.demo.tavo"));
    // The banned room's session appears at once. The refusal removes it during the run, and its
    // chat is deleted with it.
    QCOMPARE(comms(alice)->getSessions().size(), 2);
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    QTRY_VERIFY(!quiet);
}

// Alice and bob in the lobby: a message each way with a typing notice between. Both sides must
// hold the same ids and times, and senders named by room and nickname.
void TestChats::roomMessagesBothWays()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    // Both join before the run, so both are in the room when the first message goes.
    XmppChat* atAlice = chats(alice)->joinRoom(jid);
    XmppChat* atBob = chats(bob)->joinRoom(jid);
    settle();
    atAlice->sendMessage(QStringLiteral("Morning all"));
    settle();
    m_Service->scheduler()->advance(2000);
    atBob->setComposing(true);
    settle();
    // In a room, the typing party is the room's address with the user's nickname after a slash.
    QCOMPARE(atAlice->typers(), QStringList{jid + QStringLiteral("/bob")});
    atBob->sendMessage(QStringLiteral("Morning"));
    settle();
    QCOMPARE(atAlice->typers(), QStringList());

    const QList<Msg::Data>& aliceSide = atAlice->getChatModel()->getMessages();
    const QList<Msg::Data>& bobSide = atBob->getChatModel()->getMessages();
    QCOMPARE(aliceSide.size(), 2);
    QCOMPARE(bobSide.size(), 2);
    // Ids and times agree message by message across the two sides.
    for (int i = 0; i < 2; ++i) {
        QCOMPARE(aliceSide.at(i).getId(), bobSide.at(i).getId());
        QCOMPARE(aliceSide.at(i).getTimestamp(), bobSide.at(i).getTimestamp());
    }
    QCOMPARE(bobSide.first().getSender(), jid + QStringLiteral("/alice"));
    // Two seconds of scheduler time lie between the two messages.
    QCOMPARE(aliceSide.first().getTimestamp().msecsTo(aliceSide.last().getTimestamp()), qint64(2000));
}

// Joining an unknown room creates it, and the room waits for its configuration form. The test
// fills the form in, sends it, and checks the effect on the room, on another user's join, and on
// the form read back.
void TestChats::newRoomIsConfiguredFirst()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const QString jid = QStringLiteral("project-x@conference.demo.tavo");
    QSignalSpy config(chats(alice), &XmppChatController::xmppRoomConfigReceived);
    // Nobody has made this room yet: the chat waits in Creating, and the form arrives as room,
    // form and chat.
    XmppChat* chat = chats(alice)->joinRoom(jid);
    settle();
    QCOMPARE(config.size(), 1);
    QCOMPARE(config.first().at(2).value<XmppChat*>(), chat);
    QCOMPARE(chat->getState(), int(XmppChat::Creating));
    DataForm form = config.first().at(1).value<DataForm>();
    // The room form carries a field of every type and one of a type of its own.
    QCOMPARE(form.fields().size(), 16);

    // Sets a name, password protection and the password; the other fields go back as they came.
    QList<DataForm::Field> fields = form.fields();
    for (DataForm::Field& field : fields) {
        if (field.key() == QLatin1String("muc#roomconfig_roomname"))
            field.setValue(QStringLiteral("Project X"));
        else if (field.key() == QLatin1String("muc#roomconfig_passwordprotectedroom"))
            field.setValue(true);
        else if (field.key() == QLatin1String("muc#roomconfig_roomsecret"))
            field.setValue(QStringLiteral("x-files"));
    }
    form.setFields(fields);
    QSignalSpy applied(chats(alice), &XmppChatController::roomConfigurationApplied);
    chats(alice)->roomConfigured(jid, form);
    settle();
    QCOMPARE(applied.size(), 1);
    // Applying the form makes the room active, and its name becomes the chat's subject.
    QCOMPARE(chat->getState(), int(XmppChat::Active));
    QCOMPARE(chat->subject(), QStringLiteral("Project X"));

    // The new password holds for others.
    XmppChat* atBob = chats(bob)->joinRoom(jid);
    QSignalSpy failed(atBob, &ChatInterface::authorizationFailed);
    settle();
    // Bob joining without the password is refused with PasswordRequired.
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(1).value<ChatError::ChatRoomJoinError>(), ChatError::PasswordRequired);

    // The owner's configuration comes back as it was set.
    config.clear();
    chats(alice)->requestRoomConfiguration(jid);
    settle();
    QCOMPARE(config.size(), 1);
    const DataForm again = config.first().at(1).value<DataForm>();
    QStringList values;
    for (const DataForm::Field& field : again.fields())
        values << field.key() + QLatin1Char('=') + field.value().toString();
    QVERIFY(values.contains(QStringLiteral("muc#roomconfig_roomname=Project X")));
    QVERIFY(values.contains(QStringLiteral("muc#roomconfig_roomsecret=x-files")));
    // The configuration arrives for the same chat object as before.
    QCOMPARE(config.first().at(2).value<XmppChat*>(), chat);
}

// Bob, a plain member of the lobby, tries what only an owner may do and is refused each time.
// Alice then lists the members and destroys the room, after which its address can be made anew.
void TestChats::ownerOnlyRoomOperations()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    // Bob enters the lobby, which alice may manage and he may not.
    XmppChat* atBob = chats(bob)->joinRoom(jid);
    settle();

    QSignalSpy forbidden(chats(bob), &XmppChatController::roomConfigurationForbidden);
    QSignalSpy destructionFailed(chats(bob), &XmppChatController::roomDestructionFailed);
    QSignalSpy bobMembers(chats(bob), &XmppChatController::memberListReceived);
    chats(bob)->requestRoomConfiguration(jid);
    chats(bob)->roomConfigured(jid, DataForm());
    chats(bob)->requestRoomMembers(jid);
    chats(bob)->destroyRoom(jid);
    settle();
    // The configuration request and the submission are each refused, giving two forbidden signals.
    // The destroy attempt fails once, naming the room, and no member list comes.
    QCOMPARE(forbidden.size(), 2);
    QCOMPARE(destructionFailed.size(), 1);
    QCOMPARE(destructionFailed.first().at(0).toString(), jid);
    QCOMPARE(bobMembers.size(), 0);

    QSignalSpy members(chats(alice), &XmppChatController::memberListReceived);
    chats(alice)->requestRoomMembers(jid);
    settle();
    // The owner gets the list, alice then bob.
    QCOMPARE(members.size(), 1);
    // Bob entered the open room with a member's affiliation: he is listed.
    QCOMPARE(members.first().at(1).toStringList(),
             (QStringList{QStringLiteral("alice@demo.tavo"), QStringLiteral("bob@demo.tavo")}));

    // The owner deletes the room: Bob's chat ends, and the address is free.
    QSignalSpy bobClosed(atBob, &ChatInterface::closed);
    // Spies on bob's chat and on alice's controller before the destruction.
    QSignalSpy destroyed(chats(alice), &XmppChatController::roomDestroyed);
    chats(alice)->destroyRoom(jid);
    settle();
    QCOMPARE(bobClosed.size(), 1);
    // Bob's chat is closed and in the Left state.
    QCOMPARE(atBob->getState(), int(XmppChat::Left));
    // Every member's client hears it, the owner's too though she was not in it.
    QCOMPARE(destroyed.size(), 1);
    QVERIFY(!Vyx::Service::ChatsArea::findRoom(m_Service, jid));
    // Bob closes his ended chat, then tries the freed address. The room is made anew, owned by his
    // account and waiting for configuration.
    atBob->close();
    settle();
    QSignalSpy config(chats(bob), &XmppChatController::xmppRoomConfigReceived);
    XmppChat* again = chats(bob)->joinRoom(jid);
    settle();
    QCOMPARE(config.size(), 1);
    QCOMPARE(again->getState(), int(XmppChat::Creating));
    QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid)->account, QStringLiteral("bob@demo.tavo"));
}

// Asks for three vCards: a known account, an unknown one and a malformed address. Only the known
// one must answer.
void TestChats::vCards()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy received(chats(alice), &XmppChatController::vCardReceived);
    // requestVCard() refuses a malformed address at once and sends any well-formed one.
    QVERIFY(chats(alice)->requestVCard(QStringLiteral("bob@demo.tavo"), false));
    QVERIFY(chats(alice)->requestVCard(QStringLiteral("nobody@demo.tavo"), false));
    QVERIFY(!chats(alice)->requestVCard(QStringLiteral("<not an address>"), false));
    settle();
    // Only the known account answers: one vCard, for bob.
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().at(0).toString(), QStringLiteral("bob@demo.tavo"));
    // The second argument is Base64; decoded, it must equal bob's personal room address.
    QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(received.first().at(1).toString().toLatin1())),
             QStringLiteral("myroom-bob@conference.demo.tavo"));
}

void TestChats::formsTravelUnchanged()
{
    // A text field holding markup and a control character, a boolean, a single-choice list with
    // options, and a multi-address field.
    DataForm form(DataForm::Form);
    DataForm::Field name(DataForm::Field::TextSingleField, QStringLiteral("muc#roomconfig_roomname"),
                         QStringLiteral("<b>Room</b>\x01"), QStringLiteral("Name"));
    DataForm::Field flag(DataForm::Field::BooleanField, QStringLiteral("muc#roomconfig_membersonly"), true);
    DataForm::Field list(DataForm::Field::ListSingleField, QStringLiteral("muc#roomconfig_maxusers"),
                         QStringLiteral("20"));
    list.setOptions({{QStringLiteral("10"), QStringLiteral("10")}, {QStringLiteral("20"), QStringLiteral("20")}});
    DataForm::Field multi(DataForm::Field::JidMultiField, QStringLiteral("muc#roomconfig_roomadmins"),
                          QStringList{QStringLiteral("a@b.c"), QStringLiteral("d@e.f")});
    form.setFields({name, flag, list, multi});
    // Converted to the variant form and back. Every field must keep its key, type, value, label
    // and options, in order.
    const DataForm back = XmppChatController::formFromVariant(XmppChatController::formToVariant(form));
    QCOMPARE(back.fields().size(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(back.fields().at(i).key(), form.fields().at(i).key());
        QCOMPARE(back.fields().at(i).type(), form.fields().at(i).type());
        QCOMPARE(back.fields().at(i).value(), form.fields().at(i).value());
        QCOMPARE(back.fields().at(i).label(), form.fields().at(i).label());
        QCOMPARE(back.fields().at(i).options(), form.fields().at(i).options());
    }
}

void TestChats::roomFormHasEveryFieldType()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    QSignalSpy config(chats(alice), &XmppChatController::xmppRoomConfigReceived);
    chats(alice)->requestRoomConfiguration(jid);
    settle();
    QCOMPARE(config.size(), 1);
    const auto form = config.first().at(1).value<DataForm>();
    QSet<int> types;
    QStringList keys;
    // Collects the types and keys of the lobby's configuration form.
    for (const DataForm::Field& field : form.fields()) {
        types.insert(int(field.type()));
        keys.append(field.key());
    }
    using F = DataForm::Field;
    // The ten standard field types. On failure the message gives the missing type's number.
    for (F::Type type :
         {F::BooleanField, F::FixedField, F::HiddenField, F::JidMultiField, F::JidSingleField, F::ListMultiField,
          F::ListSingleField, F::TextMultiField, F::TextPrivateField, F::TextSingleField})
        QVERIFY2(types.contains(int(type)), qPrintable(QString::number(type)));
    // Standard keys plus one of the world's own, x-demo#roomtheme.
    for (const char* key :
         {"muc#roomconfig_roomname", "muc#roomconfig_membersonly", "muc#maxhistoryfetch", "muc#roomconfig_publicroom",
          "muc#roomconfig_persistentroom", "muc#roomconfig_passwordprotectedroom", "x-demo#roomtheme"})
        QVERIFY2(keys.contains(QLatin1String(key)), key);
}

void TestChats::unknownFieldTypesGoBackUnchanged()
{
    // Two fields: one of a type the controller does not know, with markup in its label, and a
    // plain text field.
    const QVariantList sent{QVariantMap{{QStringLiteral("var"), QStringLiteral("x-theme")},
                                        {QStringLiteral("type"), QStringLiteral("x-demo-theme")},
                                        {QStringLiteral("label"), QStringLiteral("<b>Theme</b>")},
                                        {QStringLiteral("value"), QStringLiteral("blue")}},
                            QVariantMap{{QStringLiteral("var"), QStringLiteral("muc#roomconfig_roomname")},
                                        {QStringLiteral("type"), QStringLiteral("text-single")},
                                        {QStringLiteral("value"), QStringLiteral("Lobby")}}};
    QHash<QString, QString> unknown;
    // Unknown types are recorded in the hash under the field's name.
    const DataForm form = XmppChatController::formFromVariant(sent, &unknown);
    QCOMPARE(form.fields().size(), 2);
    // Kept out of sight, and remembered.
    QCOMPARE(form.fields().at(0).type(), DataForm::Field::HiddenField);
    QCOMPARE(unknown.value(QStringLiteral("x-theme")), QStringLiteral("x-demo-theme"));
    // Given the hash back, formToVariant restores the original type. Name, type and value are
    // compared; the label is not.
    const QVariantList back = XmppChatController::formToVariant(form, unknown);
    QCOMPARE(back.size(), 2);
    for (int i = 0; i < 2; ++i)
        for (const char* word : {"var", "type", "value"})
            QCOMPARE(back.at(i).toMap().value(QLatin1String(word)).toString(),
                     sent.at(i).toMap().value(QLatin1String(word)).toString());
}

// The owner destroys a members-only room that neither she nor its member is in. Both hear of it,
// and an account outside the room does not.
void TestChats::destroyedRoomSeenByEveryMember()
{
    // Carol's board has bob as a member; neither is in it when carol deletes it.
    SessionManagerBase* carol = signIn(QStringLiteral("carol@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(carol && bob && alice);
    const QString jid = QStringLiteral("board@conference.demo.tavo");
    // Spies on three controllers: the member's, the owner's and an outsider's.
    QSignalSpy atBob(chats(bob), &XmppChatController::roomDestroyed);
    QSignalSpy atCarol(chats(carol), &XmppChatController::roomDestroyed);
    QSignalSpy atAlice(chats(alice), &XmppChatController::roomDestroyed);
    // Carol destroys her board without being in it.
    chats(carol)->destroyRoom(jid);
    settle();
    QCOMPARE(atBob.size(), 1);
    QCOMPARE(atBob.first().at(0).toString(), jid);
    QCOMPARE(atCarol.size(), 1);
    // Not a member: not told.
    QCOMPARE(atAlice.size(), 0);
    QVERIFY(!Vyx::Service::ChatsArea::findRoom(m_Service, jid));
}

// The owner removes a member and makes the room members-only. The member's room list then leaves
// the room out, and a fresh join is refused with MembersOnly.
void TestChats::removedMemberLosesThePrivateRoom()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const QString jid = QStringLiteral("lobby@conference.demo.tavo");
    XmppChat* atAlice = chats(alice)->joinRoom(jid);
    XmppChat* atBob = chats(bob)->joinRoom(jid);
    settle();
    QCOMPARE(atBob->getState(), int(XmppChat::Active));
    QSignalSpy members(chats(alice), &XmppChatController::memberListReceived);
    chats(alice)->requestRoomMembers(jid);
    settle();
    QCOMPARE(members.size(), 1);
    QVERIFY(members.first().at(1).toStringList().contains(QStringLiteral("bob@demo.tavo")));

    // Alice removes bob and makes the room private.
    QSignalSpy bobClosed(atBob, &ChatInterface::closed);
    // Removing bob takes him out of the room's occupants in the service.
    chats(alice)->removeParticipantsFromChat(jid, {QStringLiteral("bob@demo.tavo")});
    settle();
    QVERIFY(!Vyx::Service::ChatsArea::findRoom(m_Service, jid)
                 ->data.value(QStringLiteral("occupants"))
                 .toStringList()
                 .contains(QStringLiteral("bob@demo.tavo")));
    QVERIFY(atAlice);
    // A submit form with only the members-only flag set.
    DataForm form(DataForm::Submit);
    form.setFields(
        {DataForm::Field(DataForm::Field::BooleanField, QStringLiteral("muc#roomconfig_membersonly"), true)});
    chats(alice)->roomConfigured(jid, form);
    settle();
    // Bob's list no longer offers the room, and entering it is refused.
    QSignalSpy rooms(chats(bob), &XmppChatController::roomsReceived);
    chats(bob)->requestRooms();
    settle();
    QCOMPARE(rooms.size(), 1);
    // No entry of bob's list carries the room's address.
    for (const QVariant& room : rooms.first().at(0).toList())
        QVERIFY(room.toMap().value(QStringLiteral("jid")).toString() != jid);
    // Bob's old chat is closed before he tries again, so the join starts fresh.
    atBob->close();
    settle();
    XmppChat* again = chats(bob)->joinRoom(jid);
    QVERIFY(again);
    QSignalSpy failed(again, &ChatInterface::authorizationFailed);
    settle();
    QCOMPARE(failed.size(), 1);
    QCOMPARE(int(failed.first().at(1).value<ChatError::ChatRoomJoinError>()), int(ChatError::MembersOnly));
}

// A chat opened with nobody becomes a new room of alice's, waiting for its configuration, and each
// such chat is a different room.
void TestChats::newChatWithNobodyStartsARoom()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy config(chats(alice), &XmppChatController::xmppRoomConfigReceived);
    // With an empty contact list there is no party, so a room is made instead of a chat.
    comms(alice)->createChat(QList<Vyx::Contacts::ContactPtr>());
    settle();
    // A room of her own, waiting for its configuration.
    QCOMPARE(config.size(), 1);
    // Its address is generated: room- first, the conference domain last.
    const QString jid = config.first().at(0).toString();
    QVERIFY2(jid.startsWith(QLatin1String("room-")) && jid.endsWith(QLatin1String("@conference.demo.tavo")),
             qPrintable(jid));
    auto* chat = config.first().at(2).value<XmppChat*>();
    QVERIFY(chat);
    QCOMPARE(chat->getState(), int(XmppChat::Creating));
    // The service records alice's account for the new room.
    QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid)->account, QStringLiteral("alice@demo.tavo"));
    // A second one is another room.
    comms(alice)->createChat(QList<Vyx::Contacts::ContactPtr>());
    settle();
    QCOMPARE(config.size(), 2);
    QVERIFY(config.at(1).at(0).toString() != jid);
}

// A new room whose form holds a field of a non-standard type: the field arrives hidden, and
// sending the form back unchanged is accepted.
void TestChats::unknownFieldTypeOfANewRoomArrivesHidden()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    const QString jid = QStringLiteral("themed@conference.demo.tavo");
    QSignalSpy config(chats(alice), &XmppChatController::xmppRoomConfigReceived);
    chats(alice)->joinRoom(jid);
    settle();
    QCOMPARE(config.size(), 1);
    const auto form = config.first().at(1).value<DataForm>();
    // Finds the theme field and notes whether it arrived hidden.
    bool hidden = false;
    for (const DataForm::Field& field : form.fields())
        if (field.key() == QLatin1String("x-demo#roomtheme"))
            hidden = field.type() == DataForm::Field::HiddenField;
    QVERIFY(hidden);
    // Sent back, the field keeps its own type (the controller's copy of
    // the form's unknown types, as unknownFieldTypesGoBackUnchanged shows).
    chats(alice)->roomConfigured(jid, form);
    settle();
    // The service accepts the returned form, and the room turns active.
    QCOMPARE(Vyx::Service::ChatsArea::findRoom(m_Service, jid)->state, QStringLiteral("active"));
}

void TestChats::lateFormOfAClosedNewRoomIsDropped()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QSignalSpy config(chats(alice), &XmppChatController::xmppRoomConfigReceived);
    XmppChat* chat = chats(alice)->joinRoom(QStringLiteral("gone@conference.demo.tavo"));
    QVERIFY(chat);
    // Closed before the service answered: its form has nobody to go to.
    chat->close();
    settle();
    // No form signal after the run.
    QCOMPARE(config.size(), 0);
}

void TestChats::hostileForms_data()
{
    // fields is what the service sends as a form; kept is how many fields formFromVariant keeps.
    QTest::addColumn<QVariant>("fields");
    QTest::addColumn<int>("kept");
    QTest::newRow("not a list") << QVariant(QStringLiteral("<form/>")) << 0;
    QTest::newRow("empty") << QVariant(QVariantList()) << 0;
    // A field without a name is dropped. One with an unknown type or broken options is kept.
    QTest::newRow("field without name") << QVariant(QVariantList{QVariantMap{{QStringLiteral("value"), 1}}}) << 0;
    QTest::newRow("unknown type") << QVariant(QVariantList{
        QVariantMap{{QStringLiteral("var"), QStringLiteral("x")}, {QStringLiteral("type"), QStringLiteral("\x01")}}})
                                  << 1;
    QTest::newRow("broken options") << QVariant(QVariantList{QVariantMap{
        {QStringLiteral("var"), QStringLiteral("x")}, {QStringLiteral("options"), QVariantList{1, QVariantList{1}}}}})
                                    << 1;
}

void TestChats::hostileForms()
{
    QFETCH(QVariant, fields);
    QFETCH(int, kept);
    QCOMPARE(XmppChatController::formFromVariant(fields).fields().size(), kept);
}

void TestChats::hostileRoomAddresses_data()
{
    QTest::addColumn<QString>("jid");
    QTest::newRow("empty") << "";
    QTest::newRow("no domain") << "lobby";
    QTest::newRow("markup") << "<script>@conference.demo.tavo";
    QTest::newRow("control") << QStringLiteral("lob\x01by@conference.demo.tavo");
    QTest::newRow("huge") << QString(3000, QLatin1Char('r')) + QStringLiteral("@conference.demo.tavo");
}

// Feeds one bad room address to joining, configuration, destruction, the member list and two
// forged room events. None of them may open a session.
void TestChats::hostileRoomAddresses()
{
    QFETCH(QString, jid);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // joinRoom() returns null for each of these addresses.
    QVERIFY(!chats(alice)->joinRoom(jid));
    // The requests and forged events below use the same address and must open no session either.
    chats(alice)->requestRoomConfiguration(jid);
    chats(alice)->destroyRoom(jid);
    chats(alice)->requestRoomMembers(jid);
    chats(alice)->handleEvent(
        {QStringLiteral("chats"), QStringLiteral("room-message"), jid, {{QStringLiteral("text"), jid}}});
    chats(alice)->handleEvent({QStringLiteral("chats"), QStringLiteral("room-destroyed"), jid, {}});
    settle();
    QVERIFY(comms(alice)->getSessions().isEmpty());
}

void TestChats::scenarioEntersARoom_data()
{
    // line is a scenario line. accepted says whether the script takes it, and state is the room
    // chat's state afterwards, with -1 when refused.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("state");

    QTest::newRow("open room") << "join-room lobby@conference.demo.tavo" << true << int(XmppChat::Active);
    QTest::newRow("with password") << "join-room secret@conference.demo.tavo sesame" << true << int(XmppChat::Active);
    // A password room without the password leaves the chat Idle.
    QTest::newRow("password missing") << "join-room secret@conference.demo.tavo" << true << int(XmppChat::Idle);
    QTest::newRow("new room") << "@alice join-room new@conference.demo.tavo" << true << int(XmppChat::Creating);
    // A bare name, no arguments and three arguments are refused with a message.
    QTest::newRow("no address") << "join-room lobby" << false << -1;
    QTest::newRow("nothing") << "join-room" << false << -1;
    QTest::newRow("too much") << "join-room a@b c d" << false << -1;
}

void TestChats::scenarioEntersARoom()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(int, state);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // A script of its own over the same service. Its error text is empty exactly when the line is
    // taken.
    Vyx::Service::Script script(m_Service);
    QString error;
    QCOMPARE(script.run(line, nullptr, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    settle();
    if (!accepted) {
        QVERIFY(comms(alice)->getSessions().isEmpty());
        return;
    }
    QCOMPARE(comms(alice)->getSessions().size(), 1);
    auto* chat = qobject_cast<XmppChat*>(comms(alice)->getSessions().first()->getChat());
    QVERIFY(chat && chat->isRoom());
    QCOMPARE(chat->getState(), state);
}

QVariantList TestChats::roomsOf(SessionManagerBase* session)
{
    QSignalSpy received(chats(session), &XmppChatController::roomsReceived);
    chats(session)->requestRooms();
    settle();
    return received.size() == 1 ? received.first().at(0).toList() : QVariantList{QStringLiteral("no reply")};
}

namespace {
QStringList jidsOf(const QVariantList& rooms)
{
    // The jid of each entry, in order. An entry without one gives an empty string.
    QStringList jids;
    for (const QVariant& room : rooms)
        jids.append(room.toMap().value(QStringLiteral("jid")).toString());
    return jids;
}
} // namespace

void TestChats::roomListPerAccount_data()
{
    // user signs in. myRoom and myRoomName describe the first entry, empty when the account has
    // none. others is the rest, sorted by address.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("myRoom");
    QTest::addColumn<QString>("myRoomName");
    QTest::addColumn<QStringList>("others");

    const QString lobby = QStringLiteral("lobby@conference.demo.tavo");
    const QString secret = QStringLiteral("secret@conference.demo.tavo");
    const QString board = QStringLiteral("board@conference.demo.tavo");
    const QString quiet = QStringLiteral("quiet@conference.demo.tavo");
    // alice's room data name its address; bob's do not (his vCard's then).
    QTest::newRow("alice: own room, open rooms, no members-only one")
        << "alice@demo.tavo"
        << "myroom-alice@rooms.demo.tavo"
        << "Alice Archer's Room" << QStringList{lobby, quiet, secret};
    // The members-only board is listed for its member and its owner, not for the others.
    QTest::newRow("bob: a member of board") << "bob@demo.tavo"
                                            << "myroom-bob@conference.demo.tavo"
                                            << "Bob Baker's Room" << QStringList{board, lobby, quiet, secret};
    QTest::newRow("carol: no own room, owner of board") << "carol@demo.tavo"
                                                        << ""
                                                        << "" << QStringList{board, lobby, quiet, secret};
    QTest::newRow("frank: only the open rooms") << "frank@demo.tavo"
                                                << ""
                                                << "" << QStringList{lobby, quiet, secret};
}

// Fetches the row's room list and checks its shape: the own room first when there is one, then the
// others, each not the user's, public unless it is board, and with an owner.
void TestChats::roomListPerAccount()
{
    QFETCH(QString, user);
    QFETCH(QString, myRoom);
    QFETCH(QString, myRoomName);
    QFETCH(QStringList, others);
    SessionManagerBase* session = signIn(user);
    QVERIFY(session);
    QVariantList rooms = roomsOf(session);
    QVERIFY(!rooms.isEmpty());
    if (!myRoom.isEmpty()) {
        // The own room comes first: named, owned by the user, marked mine and not public.
        const QVariantMap mine = rooms.takeFirst().toMap();
        QCOMPARE(mine.value(QStringLiteral("jid")).toString(), myRoom);
        QCOMPARE(mine.value(QStringLiteral("name")).toString(), myRoomName);
        QCOMPARE(mine.value(QStringLiteral("owner")).toString(), user);
        QCOMPARE(mine.value(QStringLiteral("mine")).toBool(), true);
        QCOMPARE(mine.value(QStringLiteral("public")).toBool(), false);
    }
    QStringList jids = jidsOf(rooms);
    jids.sort();
    QCOMPARE(jids, others);
    // Checks every remaining entry against those rules.
    for (const QVariant& room : qAsConst(rooms)) {
        const QVariantMap map = room.toMap();
        QCOMPARE(map.value(QStringLiteral("mine")).toBool(), false);
        const bool isBoard = map.value(QStringLiteral("jid")).toString().startsWith(QLatin1String("board@"));
        QCOMPARE(map.value(QStringLiteral("public")).toBool(), !isBoard);
        QVERIFY(!map.value(QStringLiteral("owner")).toString().isEmpty());
    }
}

// A room joins other users' lists only once it is configured, and leaves them when destroyed.
// roomsChanged fires for those two steps and not for the creation.
void TestChats::roomsChangedWhenMadeAndDestroyed()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const QString jid = QStringLiteral("fresh@conference.demo.tavo");
    QSignalSpy changed(chats(bob), &XmppChatController::roomsChanged);

    // Made but not configured yet: nobody lists it.
    QVERIFY(chats(alice)->joinRoom(jid));
    settle();
    QCOMPARE(changed.size(), 0);
    QVERIFY(!jidsOf(roomsOf(bob)).contains(jid));

    // An empty submit configures the room: it is listed for both, and bob hears one change.
    chats(alice)->roomConfigured(jid, DataForm(DataForm::Submit));
    settle();
    QCOMPARE(changed.size(), 1);
    QVERIFY(jidsOf(roomsOf(bob)).contains(jid));
    QVERIFY(jidsOf(roomsOf(alice)).contains(jid));

    // Destroying it is the second change and takes it off bob's list.
    chats(alice)->destroyRoom(jid);
    settle();
    QCOMPARE(changed.size(), 2);
    QVERIFY(!jidsOf(roomsOf(bob)).contains(jid));
}

void TestChats::scenarioCreatesARoom_data()
{
    // line is the scenario line. jid is the address the list then holds, and both it and name are
    // empty for refused lines.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("jid");
    QTest::addColumn<QString>("name"); // empty: no new room listed

    QTest::newRow("plain") << "room-created new@conference.demo.tavo \"New room\"" << true << "new@conference.demo.tavo"
                           << "New room";
    // Unquoted words after the address are taken together as the name.
    QTest::newRow("unquoted words") << "room-created new@conference.demo.tavo New room" << true
                                    << "new@conference.demo.tavo"
                                    << "New room";
    QTest::newRow("markup kept as text") << "room-created m@conference.demo.tavo \"<b>Bold</b> &amp;\"" << true
                                         << "m@conference.demo.tavo"
                                         << "<b>Bold</b> &amp;";
    // Bidirectional characters stay in the name as they are.
    QTest::newRow("bidi kept as text") << QStringLiteral("room-created b@conference.demo.tavo \"\u202Eabc\u05D0\"")
                                       << true << "b@conference.demo.tavo" << QStringLiteral("\u202Eabc\u05D0");
    // The address is lower-cased.
    QTest::newRow("upper-case address") << "room-created UP@Conference.Demo.Tavo \"Up\"" << true
                                        << "up@conference.demo.tavo"
                                        << "Up";
    // A room that exists keeps its name: the line is accepted but changes nothing.
    QTest::newRow("exists already: unchanged")
        << "room-created lobby@conference.demo.tavo \"Taken\"" << true << "lobby@conference.demo.tavo"
        << "Lobby";
    QTest::newRow("no name") << "room-created new@conference.demo.tavo" << false << ""
                             << "";
    QTest::newRow("empty name") << "room-created new@conference.demo.tavo \"\"" << false << ""
                                << "";
    // 201 characters is over the name limit.
    QTest::newRow("name too long") << "room-created new@conference.demo.tavo " + QString(201, QLatin1Char('n')) << false
                                   << ""
                                   << "";
    QTest::newRow("no address") << "room-created lobby \"Lobby\"" << false << ""
                                << "";
    QTest::newRow("markup address") << "room-created <b>@conference.demo.tavo \"x\"" << false << ""
                                    << "";
    QTest::newRow("two at signs") << "room-created a@b@c \"x\"" << false << ""
                                  << "";
    QTest::newRow("huge address") << "room-created " + QString(2000, QLatin1Char('r')) + "@c.d \"x\"" << false << ""
                                  << "";
    QTest::newRow("nothing") << "room-created" << false << ""
                             << "";
}

// Runs one room-created line. A refused line must leave the list and its signal untouched; an
// accepted one must list the room under its name as public.
void TestChats::scenarioCreatesARoom()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QString, jid);
    QFETCH(QString, name);
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // The list before the line, for counting.
    const int before = roomsOf(alice).size();
    QSignalSpy changed(chats(alice), &XmppChatController::roomsChanged);
    Vyx::Service::Script script(m_Service);
    QString error;
    QCOMPARE(script.run(line, nullptr, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    settle();
    const QVariantList rooms = roomsOf(alice);
    if (!accepted) {
        QCOMPARE(changed.size(), 0);
        QCOMPARE(rooms.size(), before);
        return;
    }
    // Only the existing-room row expects the name Lobby, so it is the one accepted row that adds
    // nothing and signals nothing.
    const bool made = name != QLatin1String("Lobby");
    QCOMPARE(changed.size(), made ? 1 : 0);
    QCOMPARE(rooms.size(), before + (made ? 1 : 0));
    const int at = jidsOf(rooms).indexOf(jid);
    QVERIFY(at >= 0);
    QCOMPARE(rooms.at(at).toMap().value(QStringLiteral("name")).toString(), name);
    // Rooms the scenario makes are public.
    QCOMPARE(rooms.at(at).toMap().value(QStringLiteral("public")).toBool(), true);
}

namespace {
// A list entry owned by alice, with public the opposite of mine.
QVariantMap roomEntry(const QVariant& jid, const QVariant& name, bool mine = false)
{
    return {{QStringLiteral("jid"), jid},
            {QStringLiteral("name"), name},
            {QStringLiteral("owner"), QStringLiteral("alice@demo.tavo")},
            {QStringLiteral("public"), !mine},
            {QStringLiteral("mine"), mine}};
}

// The rows of a rooms list as "#group" or "name <jid>".
QStringList rowsOf(const QAbstractItemModel& model)
{
    QStringList rows;
    // Column 0 of each row: a group header is written as # and its group, a room as name and
    // address.
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex at = model.index(row, 0);
        if (at.data(Vyx::Models::ChatRoomsModel::IsGroupRole).toBool())
            rows.append(QStringLiteral("#") + at.data(Vyx::Models::ChatRoomsModel::GroupRole).toString());
        else
            rows.append(at.data(Vyx::Models::ChatRoomsModel::NameRole).toString() + QStringLiteral(" <")
                        + at.data(Vyx::Models::ChatRoomsModel::JidRole).toString() + QLatin1Char('>'));
    }
    return rows;
}
} // namespace

void TestChats::roomsModelGroupsRows_data()
{
    QTest::addColumn<QVariantList>("rooms");
    QTest::addColumn<QStringList>("rows");

    // Group 0 holds the own room and group 1 the rest; a group without rooms gets no header.
    QTest::newRow("nothing") << QVariantList() << QStringList();
    QTest::newRow("my room and two others")
        << QVariantList{roomEntry("mine@c.d", "Mine", true), roomEntry("a@c.d", "A"), roomEntry("b@c.d", "B")}
        << QStringList{"#0", "Mine <mine@c.d>", "#1", "A <a@c.d>", "B <b@c.d>"};
    QTest::newRow("no my room") << QVariantList{roomEntry("a@c.d", "A")} << QStringList{"#1", "A <a@c.d>"};
    QTest::newRow("only my room") << QVariantList{roomEntry("mine@c.d", "Mine", true)}
                                  << QStringList{"#0", "Mine <mine@c.d>"};
    QTest::newRow("markup, control and bidi names kept as they are")
        << QVariantList{roomEntry("a@c.d", "<b>A</b>&amp;"), roomEntry("b@c.d", QStringLiteral("x\x01\u202Ey"))}
        << QStringList{"#1", "<b>A</b>&amp; <a@c.d>", QStringLiteral("x\x01\u202Ey <b@c.d>")};
    QTest::newRow("hostile entries left out")
        << QVariantList{QStringLiteral("not a map"),
                        roomEntry("", "No address"),
                        roomEntry("noat", "No at sign"),
                        roomEntry(QVariantList{1}, "List address"),
                        roomEntry(QString(2000, QLatin1Char('r')) + "@c.d", "Huge"),
                        roomEntry("a@c.d", "A"),
                        roomEntry("A@C.D", "A again"),
                        roomEntry("b@c.d", QVariant())}
        << QStringList{"#1", "A <a@c.d>", "b <b@c.d>"};
    // Only the first room marked mine goes into group 0.
    QTest::newRow("a second my room is an ordinary room")
        << QVariantList{roomEntry("m1@c.d", "M1", true), roomEntry("m2@c.d", "M2", true)}
        << QStringList{"#0", "M1 <m1@c.d>", "#1", "M2 <m2@c.d>"};
}

// Fills the model twice and compares the rows of the second list, so the test also shows that
// setRooms() replaces rather than adds.
void TestChats::roomsModelGroupsRows()
{
    QFETCH(QVariantList, rooms);
    QFETCH(QStringList, rows);
    Vyx::Models::ChatRoomsModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The second setRooms() must leave nothing of the first.
    model.setRooms({roomEntry("old@c.d", "Old")});
    model.setRooms(rooms);
    QCOMPARE(rowsOf(model), rows);
    // clear() leaves no rows.
    model.clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestChats::roomsFilterTakesTheTextLiterally_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows");

    // Names are matched case-insensitively as literal text. A header shows only when its group has
    // a match.
    QTest::newRow("empty: everything") << "" << QStringList{"#0",
                                                            "My (Team) <mine@c.d>",
                                                            "#1",
                                                            "Lobby <lobby@c.d>",
                                                            "a.b* <dots@c.d>",
                                                            "<i>x</i> <markup@c.d>"};
    QTest::newRow("letter case does not count") << "LOB" << QStringList{"#1", "Lobby <lobby@c.d>"};
    QTest::newRow("bracket") << "(" << QStringList{"#0", "My (Team) <mine@c.d>"};
    QTest::newRow("dot is a dot") << "." << QStringList{"#1", "a.b* <dots@c.d>"};
    QTest::newRow("star is a star") << "b*" << QStringList{"#1", "a.b* <dots@c.d>"};
    QTest::newRow("markup is text") << "<i>" << QStringList{"#1", "<i>x</i> <markup@c.d>"};
    QTest::newRow("no match: no groups") << "zzz" << QStringList();
    // c.d occurs only in addresses, which are not searched.
    QTest::newRow("the address is not searched") << "c.d" << QStringList();
}

// Fills a filter's list, applies the row's text as the filter, and compares the rows, including
// which of them are group headers.
void TestChats::roomsFilterTakesTheTextLiterally()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    // Made without a controller; rooms() is its own list model.
    Vyx::Models::ChatRoomsFilter filter(nullptr);
    QAbstractItemModelTester tester(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
    filter.rooms()->setRooms({roomEntry("mine@c.d", "My (Team)", true), roomEntry("lobby@c.d", "Lobby"),
                              roomEntry("dots@c.d", "a.b*"), roomEntry("markup@c.d", "<i>x</i>")});
    // As the main window sets it.
    filter.setFilterRegExp(QRegExp(QRegExp::escape(text), Qt::CaseInsensitive));
    QCOMPARE(rowsOf(filter), rows);
    // isGroupRow() agrees with the headers and is false outside the rows.
    for (int row = 0; row < filter.rowCount(); ++row)
        QCOMPARE(filter.isGroupRow(row), rows.at(row).startsWith(QLatin1Char('#')));
    QVERIFY(!filter.isGroupRow(-1));
    QVERIFY(!filter.isGroupRow(rows.size()));
}

// The controller's filter against the live service. It stays empty until its first fetch, follows
// later room events, and joins only rooms it lists.
void TestChats::roomsFilterFollowsTheService()
{
    SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // The controller hands out one filter, the same on every call.
    Vyx::Models::ChatRoomsFilter* filter = chats(alice)->getChatRoomsFilter();
    QVERIFY(filter);
    QCOMPARE(chats(alice)->getChatRoomsFilter(), filter);
    QAbstractItemModelTester tester(filter, QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Events before the first fetch ask nothing.
    QSignalSpy received(chats(alice), &XmppChatController::roomsReceived);
    Vyx::Service::Script script(m_Service);
    // A room made before any fetch: the filter neither asks for the list nor shows it.
    QVERIFY(script.run(QStringLiteral("room-created early@conference.demo.tavo \"Early\""), nullptr, nullptr));
    settle();
    QCOMPARE(received.size(), 0);
    QCOMPARE(filter->rowCount(), 0);

    // clearAndFetchRooms() sets fetchingRooms until the reply arrives during the run.
    filter->clearAndFetchRooms();
    QCOMPARE(filter->fetchingRooms(), true);
    settle();
    QCOMPARE(filter->fetchingRooms(), false);
    QStringList rows = rowsOf(*filter);
    // The own room under group 0 comes first, then group 1 with the rest, the early room included.
    QCOMPARE(rows.mid(0, 3), (QStringList{"#0", "Alice Archer's Room <myroom-alice@rooms.demo.tavo>", "#1"}));
    QVERIFY(rows.contains("Lobby <lobby@conference.demo.tavo>"));
    QVERIFY(rows.contains("Early <early@conference.demo.tavo>"));

    // After the first fetch, a new room shows up in the filter without the test asking again.
    QVERIFY(script.run(QStringLiteral("room-created late@conference.demo.tavo \"Late <b>\""), nullptr, nullptr));
    settle();
    QVERIFY(rowsOf(*filter).contains("Late <b> <late@conference.demo.tavo>"));

    // Joining: only a room of the list.
    filter->joinRoom(QStringLiteral("board@conference.demo.tavo"));
    filter->joinRoom(QStringLiteral("<b>@x"));
    settle();
    // board is not on alice's list and <b>@x is no address, so no session opens.
    QVERIFY(comms(alice)->getSessions().isEmpty());
    // Upper case still finds the listed lobby, and one session opens.
    filter->joinRoom(QStringLiteral("LOBBY@conference.demo.tavo"));
    settle();
    QCOMPARE(comms(alice)->getSessions().size(), 1);
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(TestChats)
#include "tst_chats.moc"
