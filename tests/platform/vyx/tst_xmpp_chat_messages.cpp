// What the chats area tells about messages and rooms, read into the chat's
// own terms: the times, the counts of cut characters, the senders and the
// nicknames in rooms, the rooms list and the join errors, with hostile
// values in every column.
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/XmppChatMessages.h>

#include "log_capture.h"

#include <QtTest>

#include <limits>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;
using Hyl::Core::Logging::ApacheLogger;
using Vyx::Controllers::XmppChatMessages;
namespace ChatError = Vyx::Controllers::ChatError;
namespace Message = Vyx::Data::Message;

namespace {
// The room every room-message row is read against; roomMessage takes it as the room, and the
// nickname rows count an address as this room's only when its bare part matches it.
const QString Lobby = QStringLiteral("lobby@conference.example.org");
} // namespace

// Each data slot fills a table and QtTest runs the matching test once per row, calling the static
// readers of XmppChatMessages directly with no session or service behind them.
class TestXmppChatMessages : public QObject
{
    Q_OBJECT

private slots:
    void timeOf_data();
    void timeOf();
    void cutOf_data();
    void cutOf();
    void message_data();
    void message();
    void roomMessage_data();
    void roomMessage();
    void rooms_data();
    void rooms();
    void joinErrorOf_data();
    void joinErrorOf();
};

void TestXmppChatMessages::timeOf_data()
{
    QTest::addColumn<QVariant>("time");
    // Expected -1 marks rows that must fall back to the current time; the test then checks the
    // read time lies between two clock readings instead of comparing it exactly.
    QTest::addColumn<qint64>("expected"); // -1: now
    QTest::newRow("a time") << QVariant(qint64(1700000000123)) << qint64(1700000000123);
    QTest::newRow("the epoch") << QVariant(0) << qint64(0);
    // 253402300799999 is the largest value accepted, and the row after, one millisecond later,
    // falls back to now, so the pair pins the upper bound exactly.
    QTest::newRow("last of 9999") << QVariant(qint64(253402300799999LL)) << qint64(253402300799999LL);
    QTest::newRow("a number as text") << QVariant(QStringLiteral("1700000000000")) << qint64(1700000000000);
    QTest::newRow("none") << QVariant() << qint64(-1);
    // Negative and over-range values are not clamped: like a missing key or unreadable text, they
    // are replaced by the current time.
    QTest::newRow("negative") << QVariant(-1) << qint64(-1);
    QTest::newRow("after 9999") << QVariant(qint64(253402300800000LL)) << qint64(-1);
    QTest::newRow("largest") << QVariant(std::numeric_limits<qint64>::max()) << qint64(-1);
    QTest::newRow("text") << QVariant(QStringLiteral("yesterday")) << qint64(-1);
    QTest::newRow("markup") << QVariant(QStringLiteral("<b>1</b>")) << qint64(-1);
    QTest::newRow("a list") << QVariant(QVariantList{1, 2}) << qint64(-1);
}

void TestXmppChatMessages::timeOf()
{
    QFETCH(QVariant, time);
    QFETCH(qint64, expected);
    QVariantMap data;
    // An invalid QVariant stands for an absent key, so nothing is inserted rather than a null
    // value under Time.
    if (time.isValid())
        data.insert(Keys::Time, time);
    // before and after bracket the call so the fallback to now can be checked without controlling
    // the clock: a fallback read must lie in [before, after].
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QDateTime read = XmppChatMessages::timeOf(data);
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    // Every row, rejected input included, must still yield a valid QDateTime.
    QVERIFY(read.isValid());
    if (expected >= 0) {
        QCOMPARE(read.toMSecsSinceEpoch(), expected);
    } else {
        QVERIFY(read.toMSecsSinceEpoch() >= before);
        QVERIFY(read.toMSecsSinceEpoch() <= after);
    }
}

void TestXmppChatMessages::cutOf_data()
{
    QTest::addColumn<QVariant>("cut");
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << QVariant() << 0;
    QTest::newRow("a count") << QVariant(12) << 12;
    QTest::newRow("a count as text") << QVariant(QStringLiteral("7")) << 7;
    QTest::newRow("zero") << QVariant(0) << 0;
    // A negative count reads as 0, the same as no count at all.
    QTest::newRow("negative") << QVariant(-5) << 0;
    // 1 shifted left by 40 does not fit in an int; the reader clamps it to 2147483647, the largest
    // int, rather than wrapping or zeroing it.
    QTest::newRow("over an int") << QVariant(qint64(1) << 40) << std::numeric_limits<int>::max();
    QTest::newRow("text") << QVariant(QStringLiteral("many")) << 0;
    QTest::newRow("markup") << QVariant(QStringLiteral("<i>3</i>")) << 0;
    QTest::newRow("a map") << QVariant(QVariantMap{{QStringLiteral("n"), 3}}) << 0;
}

void TestXmppChatMessages::cutOf()
{
    QFETCH(QVariant, cut);
    QFETCH(int, expected);
    QVariantMap data;
    if (cut.isValid())
        data.insert(ChatsWords::Field::Cut, cut);
    // cutOf is checked first on a map holding only the Cut key; then the same count must come out
    // of both full readers, message and roomMessage.
    QCOMPARE(XmppChatMessages::cutOf(data), expected);
    // A text is added so that message and roomMessage build a complete message whose cut length
    // can be read back.
    data.insert(Keys::Text, QStringLiteral("hi"));
    QCOMPARE(XmppChatMessages::message(data).getCutLength(), expected);
    QCOMPARE(XmppChatMessages::roomMessage(Lobby, data).getCutLength(), expected);
}

void TestXmppChatMessages::message_data()
{
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("sender");
    QTest::newRow("received") << QVariantMap{{Keys::From, "bob@example.org"}} << int(Message::Received)
                              << "bob@example.org";
    // With Sent true the message is the user's own: its direction is Sent and its sender empty,
    // even though From names an address.
    QTest::newRow("the user's own") << QVariantMap{{Keys::From, "anna@example.org"}, {ChatsWords::Field::Sent, true}}
                                    << int(Message::Sent) << "";
    // The string "true" counts as sent as well, so the Sent field goes through a bool conversion
    // rather than a type check.
    QTest::newRow("sent as text") << QVariantMap{{Keys::From, "x@example.org"}, {ChatsWords::Field::Sent, "true"}}
                                  << int(Message::Sent) << "";
    QTest::newRow("no sender") << QVariantMap() << int(Message::Received) << "";
    // The sender is kept exactly as given, markup included, with no escaping or rejection.
    QTest::newRow("markup sender") << QVariantMap{{Keys::From, "<script>x</script>"}} << int(Message::Received)
                                   << "<script>x</script>";
}

// The message keeps the id, time and text it came with, whatever they hold.
void TestXmppChatMessages::message()
{
    QFETCH(QVariantMap, data);
    QFETCH(int, direction);
    QFETCH(QString, sender);
    // Markup, a control character, a newline and 5000 further characters together show that
    // message neither escapes, strips nor cuts the body.
    const QString text = QStringLiteral("<b>hi</b>\x01\n") + QString(5000, QLatin1Char('x'));
    data.insert(Keys::Id, QStringLiteral("m-1"));
    data.insert(Keys::Text, text);
    data.insert(Keys::Time, qint64(1700000000000));
    const Message::Data read = XmppChatMessages::message(data);
    QCOMPARE(read.getDirection(), direction);
    QCOMPARE(read.getSender(), sender);
    QCOMPARE(read.getId(), QStringLiteral("m-1"));
    QCOMPARE(read.getContentStr(), text);
    QCOMPARE(read.getTimestamp().toMSecsSinceEpoch(), qint64(1700000000000));
    // In every row the sender name stays empty; only roomMessage fills it.
    QVERIFY(read.getSenderName().isEmpty());
}

void TestXmppChatMessages::roomMessage_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QVariant>("nick");
    QTest::addColumn<QString>("expected");
    // A non-empty Nick field wins over the resource part of the occupant address.
    QTest::newRow("the room's nickname") << Lobby + "/bob" << QVariant("Bobby") << "Bobby";
    QTest::newRow("from the occupant's address") << Lobby + "/bob" << QVariant() << "bob";
    // The bare part is matched to Lobby ignoring case, while the name keeps the case it has in the
    // address, so "Bob" stays "Bob".
    QTest::newRow("the room's address in another case") << "LOBBY@Conference.example.org/Bob" << QVariant() << "Bob";
    // A name comes from the address only when its bare part is this room and it has a resource;
    // another room, a person's full address and the bare room address all give an empty name.
    QTest::newRow("another room: no name") << "hall@conference.example.org/bob" << QVariant() << "";
    QTest::newRow("a person's address: no name") << "bob@example.org/phone" << QVariant() << "";
    QTest::newRow("the room itself") << Lobby << QVariant() << "";
    // An empty Nick counts as absent, so the name falls back to the address's resource, here
    // "carol".
    QTest::newRow("empty nickname: from the address") << Lobby + "/carol" << QVariant("") << "carol";
    // Names longer than 1024 characters are cut to their first 1024 whether they come from Nick or
    // from the address: 3000 n's become 1024.
    QTest::newRow("huge nickname cut") << Lobby + "/bob" << QVariant(QString(3000, QLatin1Char('n')))
                                       << QString(1024, QLatin1Char('n'));
    QTest::newRow("huge occupant cut") << Lobby + "/" + QString(3000, QLatin1Char('o')) << QVariant()
                                       << QString(1024, QLatin1Char('o'));
    QTest::newRow("markup nickname kept as text") << Lobby + "/bob" << QVariant("<img src=x>") << "<img src=x>";
}

// Room messages are received, from the occupant's address, under the
// nickname the room gives.
void TestXmppChatMessages::roomMessage()
{
    QFETCH(QString, from);
    QFETCH(QVariant, nick);
    QFETCH(QString, expected);
    QVariantMap data{{Keys::From, from}, {Keys::Text, QStringLiteral("hello")}, {Keys::Id, QStringLiteral("r-1")}};
    if (nick.isValid())
        data.insert(ChatsWords::Field::Nick, nick);
    // A room message never counts as the user's own.
    data.insert(ChatsWords::Field::Sent, true);
    // Sent is true in every row, so a Received direction shows roomMessage ignores that field.
    const Message::Data read = XmppChatMessages::roomMessage(Lobby, data);
    QCOMPARE(read.getSenderName(), expected);
    // The sender stays the full occupant address with its resource, not the bare room and not the
    // nickname.
    QCOMPARE(read.getSender(), from);
    QCOMPARE(read.getDirection(), int(Message::Received));
    QCOMPARE(read.getContentStr(), QStringLiteral("hello"));
}

void TestXmppChatMessages::rooms_data()
{
    QTest::addColumn<QVariant>("list");
    QTest::addColumn<QStringList>("expected"); // the rooms' addresses
    // The number of warning-level log lines containing "Chat rooms:" that the input must cause.
    QTest::addColumn<int>("warnings");
    const QVariantMap good{{ChatsWords::Field::Jid, Lobby}, {ChatsWords::Field::Name, "Lobby"}};
    QTest::newRow("none") << QVariant() << QStringList() << 0;
    // A value that is not a list gives no rooms and logs nothing, the same as a missing value.
    QTest::newRow("no list") << QVariant(QStringLiteral("rooms")) << QStringList() << 0;
    QTest::newRow("one") << QVariant(QVariantList{good}) << QStringList{Lobby} << 0;
    QTest::newRow("blanks trimmed") << QVariant(
        QVariantList{QVariantMap{{ChatsWords::Field::Jid, "  " + Lobby + "\t"}}})
                                    << QStringList{Lobby} << 0;
    // Three entries that are not maps are each dropped with one warning, and the good map after
    // them is still read, so a bad entry does not end the list.
    QTest::newRow("entries that are no map")
        << QVariant(QVariantList{QStringLiteral("x"), 5, QVariantList{Lobby}, good}) << QStringList{Lobby} << 3;
    QTest::newRow("no address") << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Name, "x"}}, good})
                                << QStringList{Lobby} << 1;
    // A map without a Jid, or with one lacking @, is dropped and warned about once.
    QTest::newRow("no @") << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Jid, "lobby"}}}) << QStringList()
                          << 1;
    // 1100 r's plus "@x.org" make 1106 characters and are refused; the next row's 1018 plus the 6
    // of "@x.org" make exactly 1024 and are kept, so 1024 is the largest accepted length.
    QTest::newRow("huge address") << QVariant(
        QVariantList{QVariantMap{{ChatsWords::Field::Jid, QString(1100, QLatin1Char('r')) + "@x.org"}}})
                                  << QStringList() << 1;
    QTest::newRow("address of 1024 kept")
        << QVariant(QVariantList{QVariantMap{{ChatsWords::Field::Jid, QString(1018, QLatin1Char('r')) + "@x.org"}}})
        << QStringList{QString(1018, QLatin1Char('r')) + "@x.org"} << 0;
}

void TestXmppChatMessages::rooms()
{
    QFETCH(QVariant, list);
    QFETCH(QStringList, expected);
    QFETCH(int, warnings);
    // Collects the log output made while it lives, so the warnings of this one call can be
    // counted.
    TestSupport::LogCapture log;
    const QVariantList rooms = XmppChatMessages::rooms(list);
    QStringList jids;
    for (const QVariant& room : rooms) {
        const QVariantMap map = room.toMap();
        jids << map.value(ChatsWords::Field::Jid).toString();
        // Each entry has every key, of its own type.
        QCOMPARE(map.size(), 5);
        // Public and Mine must be real bools, not strings or missing values that would only
        // convert to bool.
        QCOMPARE(map.value(ChatsWords::Field::Public).userType(), int(QMetaType::Bool));
        QCOMPARE(map.value(ChatsWords::Field::Mine).userType(), int(QMetaType::Bool));
    }
    QCOMPARE(jids, expected);
    QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("Chat rooms:")), warnings);
}

void TestXmppChatMessages::joinErrorOf_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("error");
    QTest::newRow("password required") << "password-required" << int(ChatError::PasswordRequired);
    QTest::newRow("wrong password") << "wrong-password" << int(ChatError::WrongPassword);
    QTest::newRow("members only") << "members-only" << int(ChatError::MembersOnly);
    QTest::newRow("banned") << "banned" << int(ChatError::Banned);
    QTest::newRow("not found") << "not-found" << int(ChatError::RoomNotFound);
    // An empty word, an unknown word and a known word in capitals all give ServiceUnavailable, so
    // the words are matched exactly and case-sensitively.
    QTest::newRow("empty") << "" << int(ChatError::ServiceUnavailable);
    QTest::newRow("unknown") << "gone-fishing" << int(ChatError::ServiceUnavailable);
    QTest::newRow("another case") << "BANNED" << int(ChatError::ServiceUnavailable);
    QTest::newRow("markup") << "<script>banned</script>" << int(ChatError::ServiceUnavailable);
}

void TestXmppChatMessages::joinErrorOf()
{
    QFETCH(QString, word);
    QFETCH(int, error);
    QCOMPARE(int(XmppChatMessages::joinErrorOf(word)), error);
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestXmppChatMessages)
#include "tst_xmpp_chat_messages.moc"
