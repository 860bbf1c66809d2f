// Which one-to-one messages the XMPP back end tells, and how whole: a copy of
// a message told before (the same sender, id and body) is told once; another
// message under a reused id is told too, under an id of its own; a body over
// the limit is cut, and the event and the log say how many characters were
// cut. The rule on its own, then against a real server (prosody on
// loopback) with a plain client of the test's own choosing the ids.

#include "log_capture.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Xmpp/XmppToldMessages.h>

#include <QtTest>

#include <QXmppClient.h>
#include <QXmppMessage.h>

#include <memory>

using Vyx::Backend::Event;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;

namespace {

// One message as a row gives it: id and body.
struct Sent
{
    QString id;
    QString body;
};
using Sents = QList<Sent>;

// The characters of the body limit, as the chats area states it.
constexpr int BodyLimit = 64 * 1024;

} // namespace

Q_DECLARE_METATYPE(Sents)

class TestXmppMessages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void toldOnce_data();
    void toldOnce();
    void sameIdAcrossChatsAndSenders();
    void forgetsWhenFull();

    void messagesUnderIds_data();
    void messagesUnderIds();
    void longBodiesCut_data();
    void longBodiesCut();

private:
    // Anna signed in with our back end, emil with a plain client of the
    // test's own (no back end of ours): false when either did not.
    bool signInBoth(TestSupport::XmppPeer& anna, std::unique_ptr<QXmppClient>& emil)
    {
        if (!anna.signIn(m_Server, QStringLiteral("anna"), QStringLiteral("anna-pw")))
            return false;
        emil = TestSupport::bareXmppClient(m_Server, QStringLiteral("emil"), QStringLiteral("emil-pw"), "desk");
        return emil != nullptr;
    }
    // Sends a chat message from `client` to anna with `id` and `body`.
    bool sendToAnna(QXmppClient& client, const QString& id, const QString& body) const
    {
        QXmppMessage message(QString(), QStringLiteral("anna@") + m_Server.domain(), body);
        message.setType(QXmppMessage::Chat);
        message.setId(id);
        return client.sendPacket(message);
    }
    QString emilJid() const { return QStringLiteral("emil@") + m_Server.domain(); }

    // The message events anna's channel told from `from`, oldest first.
    static QList<Event> messagesFrom(const TestSupport::XmppUser& user, const QString& from)
    {
        QList<Event> out;
        for (const Event& event : user.events)
            if (event.area == ChatsWords::Area && event.kind == ChatsWords::Event::Message
                && event.data.value(Keys::From).toString() == from)
                out << event;
        return out;
    }

    TestSupport::ProsodyFixture m_Server;
    bool m_Running = false;
};

void TestXmppMessages::initTestCase()
{
    QString why;
    m_Running = m_Server.start(
        {{QStringLiteral("anna"), QStringLiteral("anna-pw")}, {QStringLiteral("emil"), QStringLiteral("emil-pw")}},
        &why);
    if (!m_Running)
        qWarning() << "prosody cannot be started:" << why;
}

void TestXmppMessages::cleanupTestCase()
{
    m_Server.stop();
}

void TestXmppMessages::toldOnce_data()
{
    QTest::addColumn<Sents>("messages");
    // For each message: "" when it is told under its own id, "new" when
    // under an id of its own, "copy" when it is not told again.
    QTest::addColumn<QStringList>("told");

    const QString huge = QStringLiteral("b").repeated(4 * 1024 * 1024);
    const QString longId = QStringLiteral("i").repeated(100000);
    QTest::newRow("one message") << Sents{{"m1", "hello"}} << QStringList{""};
    QTest::newRow("a copy") << Sents{{"m1", "hello"}, {"m1", "hello"}} << QStringList{"", "copy"};
    QTest::newRow("another body under the same id")
        << Sents{{"m1", "hello"}, {"m1", "goodbye"}} << QStringList{"", "new"};
    QTest::newRow("copies of both") << Sents{{"m1", "a"}, {"m1", "b"}, {"m1", "b"}, {"m1", "a"}}
                                    << QStringList{"", "new", "copy", "copy"};
    QTest::newRow("three bodies under one id")
        << Sents{{"x", "1"}, {"x", "2"}, {"x", "3"}} << QStringList{"", "new", "new"};
    QTest::newRow("the same body under other ids") << Sents{{"m1", "hi"}, {"m2", "hi"}} << QStringList{"", ""};
    QTest::newRow("bodies differing in case") << Sents{{"m1", "Hi"}, {"m1", "hi"}} << QStringList{"", "new"};
    QTest::newRow("bodies differing in a trailing space")
        << Sents{{"m1", "hi"}, {"m1", "hi "}} << QStringList{"", "new"};
    QTest::newRow("empty ids") << Sents{{"", "a"}, {"", "b"}, {"", "a"}} << QStringList{"", "new", "copy"};
    QTest::newRow("bodies of megabytes") << Sents{{"m1", huge}, {"m1", huge + "c"}, {"m1", huge}}
                                         << QStringList{"", "new", "copy"};
    QTest::newRow("ids of 100,000 characters")
        << Sents{{longId, "a"}, {longId, "b"}, {longId + "j", "a"}} << QStringList{"", "new", ""};
    QTest::newRow("markup and controls in ids")
        << Sents{{"<b>&amp;\n\x01", "a"}, {"<b>&amp;\n\x01", "a"}, {"<b>&amp;\n", "a"}} << QStringList{"", "copy", ""};
}

void TestXmppMessages::toldOnce()
{
    QFETCH(Sents, messages);
    QFETCH(QStringList, told);
    Vyx::Xmpp::ToldMessages ledger;
    QSet<QString> ids;
    for (int i = 0; i < messages.size(); ++i) {
        const QString id = ledger.take(QStringLiteral("emil@tavo.test"), QStringLiteral("emil@tavo.test"),
                                       messages.at(i).id, messages.at(i).body);
        if (told.at(i) == QLatin1String("copy")) {
            QVERIFY2(id.isNull(), qPrintable(QStringLiteral("message %1 told again").arg(i)));
            continue;
        }
        QVERIFY2(!id.isNull(), qPrintable(QStringLiteral("message %1 not told").arg(i)));
        if (told.at(i).isEmpty())
            QCOMPARE(id, messages.at(i).id);
        else
            QVERIFY(id != messages.at(i).id && id.startsWith(messages.at(i).id));
        QVERIFY2(!ids.contains(id), "two messages told under one id");
        ids.insert(id);
    }
    // Told again from the start, the ids are the same ones: the copies that
    // come later (the archive's) find them.
    Vyx::Xmpp::ToldMessages again;
    for (int i = 0; i < messages.size(); ++i) {
        const QString id = again.take(QStringLiteral("emil@tavo.test"), QStringLiteral("emil@tavo.test"),
                                      messages.at(i).id, messages.at(i).body);
        QVERIFY(id.isNull() || ids.contains(id));
    }
}

// A message is the same only in the same chat and from the same sender.
void TestXmppMessages::sameIdAcrossChatsAndSenders()
{
    Vyx::Xmpp::ToldMessages ledger;
    QCOMPARE(ledger.take("emil@t", "emil@t", "m1", "hi"), QStringLiteral("m1"));
    QCOMPARE(ledger.take("dora@t", "dora@t", "m1", "hi"), QStringLiteral("m1"));
    // The user's own message in the chat with emil, with emil's id and text.
    const QString own = ledger.take("emil@t", "anna@t", "m1", "hi");
    QVERIFY(!own.isNull());
    QVERIFY(own != QStringLiteral("m1"));
    // What the user sent from here is known: its copy is not told.
    ledger.remember("emil@t", "anna@t", "u-1", "sent text");
    QVERIFY(ledger.take("emil@t", "anna@t", "u-1", "sent text").isNull());
    QVERIFY(!ledger.take("emil@t", "emil@t", "u-1", "sent text").isNull());
}

void TestXmppMessages::forgetsWhenFull()
{
    Vyx::Xmpp::ToldMessages ledger(3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(ledger.take("c", "s", QString::number(i), "t"), QString::number(i));
    QVERIFY(ledger.take("c", "s", "0", "t").isNull());
    QCOMPARE(ledger.take("c", "s", "3", "t"), QStringLiteral("3")); // room made: the first three forgotten
    QCOMPARE(ledger.size(), 1);
    QCOMPARE(ledger.take("c", "s", "0", "t"), QStringLiteral("0"));
}

void TestXmppMessages::messagesUnderIds_data()
{
    QTest::addColumn<Sents>("messages");
    QTest::addColumn<QStringList>("shown"); // the bodies told, in order

    QTest::newRow("two messages under one id")
        << Sents{{"same-id", "first words"}, {"same-id", "second words"}} << QStringList{"first words", "second words"};
    QTest::newRow("a copy of one") << Sents{{"dup", "only once"}, {"dup", "only once"}, {"end", "end"}}
                                   << QStringList{"only once", "end"};
    QTest::newRow("a reused id among others")
        << Sents{{"a", "one"}, {"b", "two"}, {"a", "three"}, {"a", "one"}, {"end", "end"}}
        << QStringList{"one", "two", "three", "end"};
    QTest::newRow("no ids") << Sents{{"", "same"}, {"", "same"}} << QStringList{"same", "same"};
    const QString longId = QStringLiteral("q").repeated(5000);
    QTest::newRow("a long id reused") << Sents{{longId, "x"}, {longId, "y"}} << QStringList{"x", "y"};
}

// Emil's client (not our back end) chooses the ids; anna's channel tells
// every message once, each under an id no other has.
void TestXmppMessages::messagesUnderIds()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(Sents, messages);
    QFETCH(QStringList, shown);
    TestSupport::XmppPeer anna;
    std::unique_ptr<QXmppClient> emil;
    QVERIFY(signInBoth(anna, emil));
    for (const Sent& sent : messages)
        QVERIFY(sendToAnna(*emil, sent.id, sent.body));
    QTRY_COMPARE_WITH_TIMEOUT(messagesFrom(anna, emilJid()).size(), shown.size(), 10000);
    // The last is told last: nothing further is on its way.
    QStringList bodies;
    QSet<QString> ids;
    for (const Event& event : messagesFrom(anna, emilJid())) {
        bodies << event.data.value(Keys::Text).toString();
        const QString id = event.data.value(Keys::Id).toString();
        QVERIFY(!id.isEmpty());
        QVERIFY(id.size() <= 256 + 17);
        QVERIFY2(!ids.contains(id), qPrintable(id.left(64)));
        ids.insert(id);
        QVERIFY(!event.data.contains(ChatsWords::Field::Cut));
    }
    QCOMPARE(bodies, shown);
}

void TestXmppMessages::longBodiesCut_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<int>("kept");
    QTest::addColumn<int>("cut");

    const QString face = QString(QChar(0xD83D)) + QChar(0xDE00);
    QTest::newRow("at the limit") << QStringLiteral("a").repeated(BodyLimit) << BodyLimit << 0;
    QTest::newRow("one over") << QStringLiteral("a").repeated(BodyLimit + 1) << BodyLimit << 1;
    QTest::newRow("100,018 characters") << QStringLiteral("x").repeated(100018) << BodyLimit << 34482;
    QTest::newRow("200,000 characters") << QStringLiteral("y").repeated(200000) << BodyLimit << 200000 - BodyLimit;
    QTest::newRow("a pair across the limit")
        << (QStringLiteral("p").repeated(BodyLimit - 1) + face + "tail") << BodyLimit - 1 << 6;
    QTest::newRow("pairs only") << face.repeated(40000) << BodyLimit << 80000 - BodyLimit;
    QTest::newRow("markup past the limit")
        << (QStringLiteral("m").repeated(BodyLimit) + "<script>alert(1)</script>") << BodyLimit << 25;
}

// A body over the limit is cut: the event carries what was kept and how many
// characters were cut, and the log says so, naming the sender.
void TestXmppMessages::longBodiesCut()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, body);
    QFETCH(int, kept);
    QFETCH(int, cut);
    TestSupport::XmppPeer anna;
    std::unique_ptr<QXmppClient> emil;
    QVERIFY(signInBoth(anna, emil));
    TestSupport::LogCapture log;
    QVERIFY(sendToAnna(*emil, QStringLiteral("long-1"), body));
    QTRY_COMPARE_WITH_TIMEOUT(messagesFrom(anna, emilJid()).size(), 1, 20000);
    const Event told = messagesFrom(anna, emilJid()).first();
    const QString text = told.data.value(Keys::Text).toString();
    QCOMPARE(text.size(), kept);
    QVERIFY(body.startsWith(text));
    QCOMPARE(told.data.value(ChatsWords::Field::Cut, 0).toInt(), cut);
    const QStringList said
        = log.messagesOf(log.findAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, "cut for length"));
    if (cut == 0) {
        QVERIFY2(said.isEmpty(), qPrintable(said.join(QLatin1Char('|'))));
        return;
    }
    QCOMPARE(said, QStringList{QStringLiteral("XMPP: a message from %1 cut for length: %2 characters past the first "
                                              "%3 left out")
                                   .arg(emilJid())
                                   .arg(cut)
                                   .arg(BodyLimit)});
}

QTEST_GUILESS_MAIN(TestXmppMessages)
#include "tst_xmpp_messages.moc"
