// The one-to-one chats of the XMPP back end, without a server (a client
// that is not connected, no rooms entered): which messages and typing
// notices are told and how (ids, times, cut texts, each once), hostile
// messages in every field, and the requests refused with their reasons.
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Xmpp/XmppChats.h>
#include <Vyx/Xmpp/XmppRooms.h>

#include "log_capture.h"

#include <QtTest>

#include <QXmppClient.h>
#include <QXmppMessage.h>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;
using Hyl::Core::Logging::ApacheLogger;
using Vyx::Backend::Event;
using Vyx::Backend::Reply;
using Vyx::Backend::Request;
using Vyx::Xmpp::XmppChats;
using Vyx::Xmpp::XmppRooms;

namespace {

// Own account of every test: init builds the rooms and chats for it, and chatMessage addresses
// each message to it, so a message from another resource of it is the user's own and is not told.
const QString Anna = QStringLiteral("anna@example.org");
const QString Bob = QStringLiteral("bob@example.org");

// Builds an incoming message of the Chat type from `from` to the own account; rows that need
// another type or a chat state change it afterwards. Messages built without an id all share "m-1".
QXmppMessage chatMessage(const QString& from, const QString& body, const QString& id = QStringLiteral("m-1"))
{
    QXmppMessage message(from, Anna, body);
    message.setType(QXmppMessage::Chat);
    message.setId(id);
    return message;
}

} // namespace

// Each slot runs on a client, rooms and chats made afresh in init and removed in cleanup, so every
// data row starts with nothing told.
class TestXmppChats : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void told_data();
    void told();
    void bodies_data();
    void bodies();
    void typing_data();
    void typing();
    void idsAndTimes();
    void eachOnce();
    void requests_data();
    void requests();

private:
    // Never connected to a server in these tests, which is why a complete send is refused in
    // requests.
    QXmppClient* m_Client = nullptr;
    XmppRooms* m_Rooms = nullptr;
    XmppChats* m_Chats = nullptr;
    // Every event told by the rooms or the chats through the one callback, in the order told;
    // tests read it after receive or handle.
    QList<Event> m_Told;
};

void TestXmppChats::init()
{
    m_Client = new QXmppClient(this);
    // Rooms and chats get the same callback, so events from either land in the one list.
    const auto tell = [this](const Event& event) { m_Told << event; };
    m_Rooms = new XmppRooms(m_Client, Anna, tell, m_Client);
    // Built after the rooms because the chats are given the rooms object.
    m_Chats = new XmppChats(m_Client, Anna, m_Rooms, tell, m_Client);
}

void TestXmppChats::cleanup()
{
    delete m_Client;
    m_Client = nullptr;
    // Emptied so the next row's checks see only its own events.
    m_Told.clear();
}

void TestXmppChats::told_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("peer"); // empty: nothing told
    QTest::newRow("a chat") << Bob + "/phone" << int(QXmppMessage::Chat) << Bob;
    QTest::newRow("normal") << Bob << int(QXmppMessage::Normal) << Bob;
    QTest::newRow("another case") << "BOB@Example.org/x" << int(QXmppMessage::Chat) << Bob;
    QTest::newRow("an error") << Bob << int(QXmppMessage::Error) << "";
    QTest::newRow("a room's") << Bob << int(QXmppMessage::GroupChat) << "";
    QTest::newRow("a headline") << Bob << int(QXmppMessage::Headline) << "";
    // Another resource of the own account is not a chat peer.
    QTest::newRow("the user's own account") << Anna + "/laptop" << int(QXmppMessage::Chat) << "";
    // A bare domain with no local part is not told either.
    QTest::newRow("the server") << "example.org" << int(QXmppMessage::Chat) << "";
    QTest::newRow("nobody") << "" << int(QXmppMessage::Chat) << "";
    // An address holding markup is told unchanged, as plain text.
    QTest::newRow("markup address") << "<script>@x.org" << int(QXmppMessage::Chat) << "<script>@x.org";
}

// Who a message is told from, and which are no chat.
void TestXmppChats::told()
{
    QFETCH(QString, from);
    QFETCH(int, type);
    QFETCH(QString, peer);
    QXmppMessage message = chatMessage(from, QStringLiteral("hello"));
    message.setType(QXmppMessage::Type(type));
    // Created before receive so it collects the warnings that call writes.
    TestSupport::LogCapture log;
    m_Chats->receive(message);
    if (peer.isEmpty()) {
        QVERIFY(m_Told.isEmpty());
        // Only the Error row logs "came back as an error"; the other dropped rows log it zero
        // times.
        QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("came back as an error")),
                 type == QXmppMessage::Error ? 1 : 0);
        return;
    }
    QCOMPARE(m_Told.size(), 1);
    const Event& event = m_Told.first();
    QCOMPARE(event.area, ChatsWords::Area);
    QCOMPARE(event.kind, ChatsWords::Event::Message);
    // The chat and session ids are built by XmppChats' own functions from the peer, so this checks
    // that receive uses them, not their form.
    QCOMPARE(event.objectId, XmppChats::chatIdOf(peer));
    QCOMPARE(event.data.value(Keys::Session).toString(), XmppChats::sessionIdOf(peer));
    QCOMPARE(event.data.value(Keys::Peer).toString(), peer);
    QCOMPARE(event.data.value(Keys::From).toString(), peer);
    QCOMPARE(event.data.value(Keys::Text).toString(), QStringLiteral("hello"));
    // None of these messages carries a delay stamp, so no sent time is told.
    QVERIFY(!event.data.contains(ChatsWords::Field::Sent));
}

void TestXmppChats::bodies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cut");
    // Read from the class so the rows follow its value.
    const int limit = XmppChats::MaxTextLength;
    QTest::newRow("plain") << "hi"
                           << "hi" << 0;
    QTest::newRow("markup kept as text") << "<b>hi</b><script>x()</script>"
                                         << "<b>hi</b><script>x()</script>" << 0;
    // The two control characters go; the line break and tab stay: "a\x01\x1b\nb\tc" becomes
    // "a\nb\tc".
    QTest::newRow("controls dropped, breaks kept") << QStringLiteral("a\x01\x1b\nb\tc") << "a\nb\tc" << 0;
    QTest::newRow("at the limit") << QString(limit, QLatin1Char('x')) << QString(limit, QLatin1Char('x')) << 0;
    // Cut counts dropped characters: limit + 1000 in, limit kept, cut 1000.
    QTest::newRow("over the limit") << QString(limit + 1000, QLatin1Char('x')) << QString(limit, QLatin1Char('x'))
                                    << 1000;
    // A 4 MiB body keeps limit characters and reports 4 * 1024 * 1024 - limit as cut.
    QTest::newRow("huge") << QString(4 * 1024 * 1024, QLatin1Char('x')) << QString(limit, QLatin1Char('x'))
                          << 4 * 1024 * 1024 - limit;
    // The lone surrogate is dropped without being counted as cut, leaving "ok".
    QTest::newRow("lone surrogate dropped") << QString(QChar(0xD800)) + "ok"
                                            << "ok" << 0;
}

// What a message's text becomes, and the count of what was cut (said in
// the log with the sender).
void TestXmppChats::bodies()
{
    QFETCH(QString, body);
    QFETCH(QString, text);
    QFETCH(int, cut);
    TestSupport::LogCapture log;
    m_Chats->receive(chatMessage(Bob, body));
    QCOMPARE(m_Told.size(), 1);
    QCOMPARE(m_Told.first().data.value(Keys::Text).toString(), text);
    // A missing Cut field reads as 0 through the default, so uncut rows pass whether the field is
    // absent or zero.
    QCOMPARE(m_Told.first().data.value(ChatsWords::Field::Cut, 0).toInt(), cut);
    // The warning names the sender's bare address and appears once, only when something was cut.
    QCOMPARE(log.count(ApacheLogger::EWarning, QStringLiteral("a message from ") + Bob + " cut for length"),
             cut > 0 ? 1 : 0);
}

void TestXmppChats::typing_data()
{
    QTest::addColumn<int>("state");
    // 1 expects typing true, 0 expects false.
    QTest::addColumn<int>("typing"); // -1: nothing told
    QTest::newRow("composing") << int(QXmppMessage::Composing) << 1;
    QTest::newRow("paused") << int(QXmppMessage::Paused) << 0;
    QTest::newRow("active") << int(QXmppMessage::Active) << 0;
    QTest::newRow("gone") << int(QXmppMessage::Gone) << 0;
    // A bodiless message without a chat state tells nothing.
    QTest::newRow("no state") << int(QXmppMessage::None) << -1;
}

// A notice without a body says whether the peer types.
void TestXmppChats::typing()
{
    QFETCH(int, state);
    QFETCH(int, typing);
    // The empty body makes the message only a notice.
    QXmppMessage message = chatMessage(Bob, QString());
    message.setState(QXmppMessage::State(state));
    m_Chats->receive(message);
    if (typing < 0) {
        QVERIFY(m_Told.isEmpty());
        return;
    }
    QCOMPARE(m_Told.size(), 1);
    QCOMPARE(m_Told.first().kind, ChatsWords::Event::Typing);
    QCOMPARE(m_Told.first().data.value(ChatsWords::Field::Typing).toBool(), typing == 1);
    QCOMPARE(m_Told.first().data.value(Keys::From).toString(), Bob);
}

// The sender's id (at most 256 characters) or one made here; the server's
// time of a delayed message, else now.
void TestXmppChats::idsAndTimes()
{
    // A 1000-character id; the told id keeps its first 256 characters.
    QXmppMessage delayed = chatMessage(Bob, QStringLiteral("old"), QString(1000, QLatin1Char('i')));
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(1600000000000, Qt::UTC);
    // The stamp marks the message as delayed, so its time is told instead of now.
    delayed.setStamp(stamp);
    m_Chats->receive(delayed);
    // Taken after the delayed message and before the undated ones, so their told times must be at
    // least this.
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    // With no id given, the chats make one starting with "xmpp-"; two made ids differ.
    m_Chats->receive(chatMessage(Bob, QStringLiteral("new"), QString()));
    m_Chats->receive(chatMessage(Bob, QStringLiteral("newer"), QString()));
    QCOMPARE(m_Told.size(), 3);
    QCOMPARE(m_Told.at(0).data.value(Keys::Id).toString(), QString(256, QLatin1Char('i')));
    QCOMPARE(m_Told.at(0).data.value(Keys::Time).toLongLong(), stamp.toMSecsSinceEpoch());
    QVERIFY(m_Told.at(1).data.value(Keys::Time).toLongLong() >= before);
    const QString made = m_Told.at(1).data.value(Keys::Id).toString();
    QVERIFY2(made.startsWith(QLatin1String("xmpp-")), qPrintable(made));
    QVERIFY(made != m_Told.at(2).data.value(Keys::Id).toString());
}

// A copy (same sender, id and body) is told once; another body under a
// reused id is a message of its own.
void TestXmppChats::eachOnce()
{
    m_Chats->receive(chatMessage(Bob, QStringLiteral("one"), QStringLiteral("m-1")));
    // Same bare sender from another resource, same id and body: a copy, so nothing more is told.
    m_Chats->receive(chatMessage(Bob + "/other", QStringLiteral("one"), QStringLiteral("m-1")));
    QCOMPARE(m_Told.size(), 1);
    // Same id with a new body is told as a new message, under a made id instead of "m-1".
    m_Chats->receive(chatMessage(Bob, QStringLiteral("two"), QStringLiteral("m-1")));
    QCOMPARE(m_Told.size(), 2);
    QVERIFY(m_Told.at(1).data.value(Keys::Id).toString() != QStringLiteral("m-1"));
    QCOMPARE(m_Told.at(1).data.value(Keys::Text).toString(), QStringLiteral("two"));
    // The same from another peer is another chat's.
    m_Chats->receive(chatMessage(QStringLiteral("carol@example.org"), QStringLiteral("one"), QStringLiteral("m-1")));
    QCOMPARE(m_Told.size(), 3);
}

void TestXmppChats::requests_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QVariantMap>("arguments");
    // Empty means the request succeeds.
    QTest::addColumn<QString>("error"); // empty: done
    const QString to = ChatsWords::Field::To;
    // Address and text are both present; the refusal here comes from the client not being
    // connected.
    QTest::newRow("send, not connected") << ChatsWords::Verb::Send << "" << QVariantMap{{to, Bob}, {Keys::Text, "hi"}}
                                         << "the message could not be sent";
    QTest::newRow("send without address") << ChatsWords::Verb::Send << "" << QVariantMap{{Keys::Text, "hi"}}
                                          << "a chat message needs an address and a text";
    QTest::newRow("send without text") << ChatsWords::Verb::Send << "" << QVariantMap{{to, Bob}}
                                       << "a chat message needs an address and a text";
    QTest::newRow("send too long") << ChatsWords::Verb::Send << ""
                                   << QVariantMap{{to, Bob}, {Keys::Text, QString(XmppChats::MaxTextLength + 1, 'x')}}
                                   << "a chat message may have at most 65536 characters";
    // An address of only blanks counts as no address.
    QTest::newRow("send to blanks") << ChatsWords::Verb::Send << "" << QVariantMap{{to, " \t "}, {Keys::Text, "hi"}}
                                    << "a chat message needs an address and a text";
    QTest::newRow("typing without address")
        << ChatsWords::Verb::Typing << "" << QVariantMap() << "a typing notice needs an address";
    // A typing notice with an address succeeds even without a connection.
    QTest::newRow("typing") << ChatsWords::Verb::Typing << "" << QVariantMap{{to, Bob}} << "";
    QTest::newRow("open without address") << ChatsWords::Verb::Open << "" << QVariantMap() << "a chat needs an address";
    // An address with a resource is accepted for open.
    QTest::newRow("open") << ChatsWords::Verb::Open << "" << QVariantMap{{to, Bob + "/phone"}} << "";
    // Close and delete history succeed for a target naming no known chat.
    QTest::newRow("close") << ChatsWords::Verb::Close << "chat:x" << QVariantMap() << "";
    QTest::newRow("delete history") << ChatsWords::Verb::DeleteHistory << "chat:x" << QVariantMap() << "";
    // With a room address as target, typing is refused as not offered, unlike the target-less
    // typing row.
    QTest::newRow("typing with a target")
        << ChatsWords::Verb::Typing << "lobby@conference.x" << QVariantMap() << "chats/typing is not offered over XMPP";
    QTest::newRow("unknown verb") << "fly"
                                  << "" << QVariantMap() << "chats/fly is not offered over XMPP";
    // The verb in the error text is cut to 64 characters.
    QTest::newRow("huge verb cut") << QString(1000, QLatin1Char('v')) << "" << QVariantMap()
                                   << "chats/" + QString(64, QLatin1Char('v')) + " is not offered over XMPP";
}

void TestXmppChats::requests()
{
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QVariantMap, arguments);
    QFETCH(QString, error);
    // All requests go to the chats area under request id 1.
    const Reply reply = m_Chats->handle(Request{1, ChatsWords::Area, verb, target, arguments});
    QCOMPARE(reply.success, error.isEmpty());
    QCOMPARE(reply.error, error);
    // No request tells an event, not even the ones that succeed.
    QVERIFY(m_Told.isEmpty());
}

QTEST_GUILESS_MAIN(TestXmppChats)
#include "tst_xmpp_chats.moc"
