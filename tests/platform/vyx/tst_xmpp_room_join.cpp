// The service's answer to entering a room, applied to the room's chat:
// refusals with every join error (the chat closes unless a password can
// change the answer), hostile error words, a chat deleted by whoever hears
// of the refusal, and the rooms entered or made by entering them.
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppRoomJoin.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
using Vyx::Backend::Reply;
using Vyx::Controllers::XmppChat;
using Vyx::Controllers::XmppRoomJoin;
namespace ChatError = Vyx::Controllers::ChatError;

namespace {
// The same address serves as the chat's address and as the room passed to apply.
const QString Lobby = QStringLiteral("lobby@conference.example.org");
} // namespace

class TestXmppRoomJoin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void chatDeletedWhileTold();
    void entered_data();
    void entered();
};

void TestXmppRoomJoin::initTestCase()
{
    // Registered so that QSignalSpy can store the ChatRoomJoinError argument and value<>() can
    // read it back.
    qRegisterMetaType<ChatError::ChatRoomJoinError>();
}

void TestXmppRoomJoin::refused_data()
{
    // word is the error put into the reply, or invalid to leave the key out; error is the expected
    // ChatError; closed says whether the chat must close.
    QTest::addColumn<QVariant>("word");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("closed");
    // Only the two password errors keep the chat open, because a password could still change the
    // answer.
    QTest::newRow("password required") << QVariant("password-required") << int(ChatError::PasswordRequired) << false;
    QTest::newRow("wrong password") << QVariant("wrong-password") << int(ChatError::WrongPassword) << false;
    QTest::newRow("members only") << QVariant("members-only") << int(ChatError::MembersOnly) << true;
    QTest::newRow("banned") << QVariant("banned") << int(ChatError::Banned) << true;
    QTest::newRow("not found") << QVariant("not-found") << int(ChatError::RoomNotFound) << true;
    // A missing error and an unknown one both count as ServiceUnavailable.
    QTest::newRow("no word") << QVariant() << int(ChatError::ServiceUnavailable) << true;
    QTest::newRow("unknown word") << QVariant("x-busy") << int(ChatError::ServiceUnavailable) << true;
    // A known word wrapped in markup is not that word: only an exact match counts.
    QTest::newRow("markup") << QVariant("<script>password-required</script>") << int(ChatError::ServiceUnavailable)
                            << true;
    QTest::newRow("huge") << QVariant(QString(100000, QLatin1Char('w'))) << int(ChatError::ServiceUnavailable) << true;
    // A list holding "banned" is not read as banned.
    QTest::newRow("a list") << QVariant(QVariantList{"banned"}) << int(ChatError::ServiceUnavailable) << true;
}

// A refusal: the chat is idle and says why; only a password can change the
// answer, so without one to ask for the chat closes.
void TestXmppRoomJoin::refused()
{
    QFETCH(QVariant, word);
    QFETCH(int, error);
    QFETCH(bool, closed);
    // The lambda accepts a string and does nothing.
    XmppChat chat(Lobby, Lobby, [](const QString&) {});
    // Joining, so the reply answers a pending entry.
    chat.setState(XmppChat::Joining);
    QSignalSpy failed(&chat, &XmppChat::authorizationFailed);
    QSignalSpy closeRequested(&chat, &XmppChat::closeRequested);
    QVariantMap data;
    if (word.isValid())
        data.insert(ChatsWords::Field::Error, word);
    // The false here stands against the true used for replies in entered().
    const Reply reply{1, false, QStringLiteral("refused"), data};
    QCOMPARE(XmppRoomJoin::apply(reply, Lobby, &chat), XmppRoomJoin::Refused);
    QCOMPARE(failed.size(), 1);
    // The signal carries the room address first and the error second.
    QCOMPARE(failed.first().at(0).toString(), Lobby);
    QCOMPARE(int(failed.first().at(1).value<ChatError::ChatRoomJoinError>()), error);
    QCOMPARE(closeRequested.size(), closed ? 1 : 0);
    // A closing error leaves the chat Left; a password error leaves it Idle.
    QCOMPARE(chat.getState(), int(closed ? XmppChat::Left : XmppChat::Idle));
}

// Whoever hears of the refusal may delete the chat: nothing touches it after.
void TestXmppRoomJoin::chatDeletedWhileTold()
{
    // Made on the heap so that the slot can delete it.
    auto* chat = new XmppChat(Lobby, Lobby, [](const QString&) {});
    // The QPointer turns null when the chat is deleted, which proves the slot ran.
    QPointer<XmppChat> guarded(chat);
    // The chat is deleted while authorizationFailed is being emitted, in the middle of apply.
    connect(chat, &XmppChat::authorizationFailed, this, [chat] { delete chat; });
    // Banned is a closing error, so after telling the chat apply still has the close step ahead.
    // With the chat already deleted, apply must still return Refused.
    const Reply reply{1, false, QStringLiteral("refused"), {{ChatsWords::Field::Error, ChatsWords::Value::Banned}}};
    QCOMPARE(XmppRoomJoin::apply(reply, Lobby, chat), XmppRoomJoin::Refused);
    QVERIFY(guarded.isNull());
    // No chat at all: refused, nothing told.
    QCOMPARE(XmppRoomJoin::apply(reply, Lobby, nullptr), XmppRoomJoin::Refused);
}

// data is the reply's data; outcome, state and subject are what apply and the chat should show
// afterwards.
void TestXmppRoomJoin::entered_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("subject");
    // The owner field does not change the outcome.
    QTest::newRow("entered") << QVariantMap{{ChatsWords::Field::Name, "Lobby"}, {ChatsWords::Field::Owner, "anna"}}
                             << int(XmppRoomJoin::Entered) << int(XmppChat::Active) << "Lobby";
    QTest::newRow("made by entering") << QVariantMap{{ChatsWords::Field::Name, "New"},
                                                     {ChatsWords::Field::Created, true}}
                                      << int(XmppRoomJoin::Created) << int(XmppChat::Creating) << "New";
    // The text "true" counts as created.
    QTest::newRow("created as text") << QVariantMap{{ChatsWords::Field::Created, "true"}} << int(XmppRoomJoin::Created)
                                     << int(XmppChat::Creating) << "";
    // A list where created belongs is not read as true, so the outcome stays Entered.
    QTest::newRow("created from garbage: entered") << QVariantMap{{ChatsWords::Field::Created, QVariantList{1}}}
                                                   << int(XmppRoomJoin::Entered) << int(XmppChat::Active) << "";
    // Empty data means plainly entered, with an empty subject.
    QTest::newRow("nothing said") << QVariantMap() << int(XmppRoomJoin::Entered) << int(XmppChat::Active) << "";
    QTest::newRow("markup name kept as text") << QVariantMap{{ChatsWords::Field::Name, "<b>Lobby</b>"}}
                                              << int(XmppRoomJoin::Entered) << int(XmppChat::Active) << "<b>Lobby</b>";
}

void TestXmppRoomJoin::entered()
{
    QFETCH(QVariantMap, data);
    QFETCH(int, outcome);
    QFETCH(int, state);
    QFETCH(QString, subject);
    XmppChat chat(Lobby, Lobby, [](const QString&) {});
    chat.setState(XmppChat::Joining);
    QSignalSpy failed(&chat, &XmppChat::authorizationFailed);
    // A successful reply with empty text; no refusal may be signalled for it.
    QCOMPARE(int(XmppRoomJoin::apply(Reply{1, true, QString(), data}, Lobby, &chat)), outcome);
    QCOMPARE(chat.getState(), state);
    QCOMPARE(chat.subject(), subject);
    QCOMPARE(failed.size(), 0);
}

QTEST_MAIN(TestXmppRoomJoin)
#include "tst_xmpp_room_join.moc"
