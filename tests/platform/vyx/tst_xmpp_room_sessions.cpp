// The sessions of chat rooms and of private chats through them: a room's
// local session until the service names it, found by the room's address
// with any resource; a one-to-one chat with an occupant becomes a private
// chat under the nickname; the service's answer to a private chat opens
// and shows its session, hostile answers left out.
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppRoomSessions.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include "log_capture.h"

#include <QSignalSpy>
#include <QtTest>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;
using Hyl::Core::Logging::ApacheLogger;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::Controllers::XmppChat;
using Vyx::Controllers::XmppRoomSessions;

namespace {
const QString Lobby = QStringLiteral("lobby@conference.example.org");
const QString Hall = QStringLiteral("hall@conference.example.org");
} // namespace

class TestXmppRoomSessions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void roomSessionFound();
    void named_data();
    void named();
    void privateChatNoted_data();
    void privateChatNoted();
    void privateChatOpened_data();
    void privateChatOpened();

private:
    // The room's session with its room chat, as entering it makes them.
    CommunicationSession* enter(const QString& room)
    {
        CommunicationSession* session = m_Rooms->sessionFor(room);
        if (session)
            session->ensureRoomChat(room);
        return session;
    }

    Vyx::Sessions::SessionManagerBase* m_Manager = nullptr;
    CommsSessionController* m_Sessions = nullptr;
    XmppRoomSessions* m_Rooms = nullptr;
};

void TestXmppRoomSessions::init()
{
    m_Manager = new Vyx::Sessions::SessionManagerBase(nullptr, this);
    m_Sessions = new CommsSessionController(m_Manager, {}, this);
    CommsSessionController* sessions = m_Sessions;
    m_Rooms = new XmppRoomSessions(
        sessions, [sessions](const QString& id, const QString& peer) { return sessions->shareSessionFor(id, peer); });
}

void TestXmppRoomSessions::cleanup()
{
    delete m_Rooms;
    m_Rooms = nullptr;
    delete m_Sessions;
    m_Sessions = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
}

// A room's session is local until named, and found again by the room's
// address, whatever resource it carries; another room is another session.
void TestXmppRoomSessions::roomSessionFound()
{
    QVERIFY(!m_Rooms->sessionOf(Lobby));
    QVERIFY(!m_Rooms->chatOf(Lobby));
    CommunicationSession* lobby = enter(Lobby);
    QVERIFY(lobby);
    QCOMPARE(lobby->getId(), QStringLiteral("local-room:") + Lobby);
    QCOMPARE(lobby->getPeerAddress(), Lobby);
    QCOMPARE(m_Rooms->sessionFor(Lobby), lobby);
    QCOMPARE(m_Rooms->sessionOf(Lobby + QStringLiteral("/bob")), lobby);
    QVERIFY(m_Rooms->chatOf(Lobby));
    QCOMPARE(m_Rooms->chatOf(Lobby)->roomJid(), Lobby);
    CommunicationSession* hall = enter(Hall);
    QVERIFY(hall && hall != lobby);
    QCOMPARE(m_Sessions->getSessions().size(), 2);
    QCOMPARE(XmppRoomSessions::roomKey(Lobby + QStringLiteral("/x/y")), Lobby);
    // A one-to-one session is no room's.
    m_Sessions->shareSessionFor(QStringLiteral("s-1"), QStringLiteral("bob@example.org"))
        ->ensureChat(QStringLiteral("chat:bob"));
    QVERIFY(!m_Rooms->sessionOf(QStringLiteral("bob@example.org")));
    QVERIFY(!m_Rooms->sessionOf(QString()));
}

void TestXmppRoomSessions::named_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("the service's id") << "room-7" << true;
    QTest::newRow("no id") << "" << false;
    QTest::newRow("another session's id") << "s-1" << false;
    QTest::newRow("markup kept as text") << "<b>room</b>" << true;
}

// A local room session takes the service's name once; a named one keeps its
// own.
void TestXmppRoomSessions::named()
{
    QFETCH(QString, id);
    QFETCH(bool, renamed);
    m_Sessions->shareSessionFor(QStringLiteral("s-1"), QStringLiteral("bob@example.org"));
    CommunicationSession* lobby = enter(Lobby);
    m_Rooms->name(lobby, id);
    const QString local = QStringLiteral("local-room:") + Lobby;
    QCOMPARE(lobby->getId(), renamed ? id : local);
    m_Rooms->name(lobby, QStringLiteral("room-8"));
    QCOMPARE(lobby->getId(), renamed ? id : QStringLiteral("room-8"));
    m_Rooms->name(nullptr, QStringLiteral("room-9"));
}

void TestXmppRoomSessions::privateChatNoted_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("nick");
    QTest::newRow("an occupant") << Lobby + "/bob"
                                 << "bob";
    QTest::newRow("markup nick kept as text") << Lobby + "/<b>x</b>"
                                              << "<b>x</b>";
    QTest::newRow("no resource") << Lobby << "";
    QTest::newRow("a room not entered") << Hall + "/bob"
                                        << "";
    QTest::newRow("a person's device") << "bob@example.org/phone"
                                       << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestXmppRoomSessions::privateChatNoted()
{
    QFETCH(QString, peer);
    QFETCH(QString, nick);
    CommunicationSession* lobby = enter(Lobby);
    CommunicationSession* chat = m_Sessions->shareSessionFor(QStringLiteral("s-2"), peer);
    m_Rooms->notePrivateChat(chat, peer);
    QCOMPARE(chat->privateChatNick(), nick);
    // Told again with another occupant: the first nickname stays.
    m_Rooms->notePrivateChat(chat, Lobby + QStringLiteral("/other"));
    QCOMPARE(chat->privateChatNick(), nick.isEmpty() ? QStringLiteral("other") : nick);
    // The room's own session is never a private chat.
    m_Rooms->notePrivateChat(lobby, Lobby + QStringLiteral("/bob"));
    QVERIFY(lobby->privateChatNick().isEmpty());
    m_Rooms->notePrivateChat(nullptr, Lobby + QStringLiteral("/bob"));
}

void TestXmppRoomSessions::privateChatOpened_data()
{
    QTest::addColumn<QVariantMap>("answer");
    QTest::addColumn<bool>("opened");
    const QVariantMap good{{ChatsWords::Field::To, Lobby + "/bob"},
                           {Keys::Session, "xmpp-session:" + Lobby + "/bob"},
                           {ChatsWords::Field::Chat, "chat:" + Lobby + "/bob"}};
    QTest::newRow("an answer") << good << true;
    for (const QString& key : {ChatsWords::Field::To, Keys::Session, ChatsWords::Field::Chat}) {
        QVariantMap without = good;
        without.remove(key);
        QTest::newRow(qPrintable("without " + key)) << without << false;
        QVariantMap empty = good;
        empty.insert(key, QString());
        QTest::newRow(qPrintable("empty " + key)) << empty << false;
    }
    QTest::newRow("nothing") << QVariantMap() << false;
    QTest::newRow("lists in place of texts") << QVariantMap{{ChatsWords::Field::To, QVariantList{1}},
                                                            {Keys::Session, QVariantList{2}},
                                                            {ChatsWords::Field::Chat, QVariantList{3}}}
                                             << false;
}

// The private chat's session opens with its chat, goes by the occupant's
// nickname and is shown; an answer without party, session or chat opens
// nothing and says so.
void TestXmppRoomSessions::privateChatOpened()
{
    QFETCH(QVariantMap, answer);
    QFETCH(bool, opened);
    TestSupport::LogCapture log;
    QSignalSpy ready(m_Sessions, &CommsSessionController::sessionReady);
    CommunicationSession* session = m_Rooms->openPrivateChat(answer);
    QCOMPARE(session != nullptr, opened);
    QCOMPARE(m_Sessions->getSessions().size(), opened ? 1 : 0);
    QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("private chat's answer")), opened ? 0 : 1);
    if (!opened)
        return;
    QCOMPARE(session->getId(), answer.value(Keys::Session).toString());
    QCOMPARE(session->privateChatNick(), QStringLiteral("bob"));
    QVERIFY(session->getChat());
    QCOMPARE(session->getChat()->objectId(), answer.value(ChatsWords::Field::Chat).toString());
    QVERIFY(session->getState() & CommunicationSession::ChatMedia);
    QVERIFY(!ready.isEmpty());
    QCOMPARE(qvariant_cast<CommunicationSession*>(ready.last().at(0)), session);
}

QTEST_MAIN(TestXmppRoomSessions)
#include "tst_xmpp_room_sessions.moc"
