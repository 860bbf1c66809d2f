// Message carbons and the archive of chats over the XMPP back end, against
// two real servers (prosody on loopback): one that offers both and one that
// offers neither. A message the user writes in another program of theirs,
// or one that reaches another of their programs, shows here only where the
// server copies it; opening a chat brings its recent history (at most 50
// messages, oldest first, the server's times) only where the server keeps
// an archive, each message once beside the ones already here; forwarded
// messages from anyone but the user's own account are dropped.

#include "prosody_fixture.h"
#include "xmpp_test_user.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Xmpp/XmppArchive.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QDomDocument>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QtTest>

#include <QXmppCarbonManager.h>
#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppElement.h>
#include <QXmppIq.h>
#include <QXmppMessage.h>
#include <QXmppPresence.h>

#include <memory>

using Vyx::Backend::Event;
using Vyx::Backend::Reply;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace Keys = Vyx::Backend::Keys;

namespace {

struct User : TestSupport::XmppUser
{
    // The chat messages told with that text.
    QList<Event> messages(const QString& text) const
    {
        QList<Event> found;
        for (const Event& event : events)
            if (event.area == ChatsWords::Area && event.kind == ChatsWords::Event::Message
                && event.data.value(Keys::Text).toString() == text)
                found.append(event);
        return found;
    }
    int count(const QString& text) const { return messages(text).size(); }
};

// A client that is not the program: another device of a user, or a peer.
std::unique_ptr<QXmppClient> bareClient(const TestSupport::ProsodyFixture& server, const QString& user,
                                        const QString& resource, bool available = true)
{
    auto client = std::make_unique<QXmppClient>();
    QXmppConfiguration config;
    config.setJid(user + QLatin1Char('@') + server.domain());
    config.setPassword(user + QStringLiteral("-pw"));
    config.setResource(resource);
    config.setHost(server.host());
    config.setPort(server.clientPort());
    config.setCaCertificates(QSslCertificate::fromPath(server.caFile()));
    QSignalSpy connected(client.get(), &QXmppClient::connected);
    // Unavailable, the client gets nothing sent to the user's address: that
    // waits on the server for the user's next sign-in.
    client->connectToServer(config, QXmppPresence(available ? QXmppPresence::Available : QXmppPresence::Unavailable));
    if (!connected.wait(15000))
        return nullptr;
    return client;
}

bool sendText(QXmppClient& client, const QString& to, const QString& text, const QString& id = QString())
{
    QXmppMessage message(QString(), to, text);
    message.setType(QXmppMessage::Chat);
    if (!id.isEmpty())
        message.setId(id);
    return client.sendPacket(message);
}

// A message carrying `payload` (XML) as its only child.
bool sendRaw(QXmppClient& client, const QString& to, const QString& payload)
{
    QDomDocument document;
    if (!document.setContent(payload, true))
        return false;
    QXmppMessage message(QString(), to);
    message.setType(QXmppMessage::Chat);
    message.setExtensions({QXmppElement(document.documentElement())});
    return client.sendPacket(message);
}

} // namespace

class TestXmppArchive : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void copiesOfOwnMessages_data();
    void copiesOfOwnMessages();
    void historyOnOpening_data();
    void historyOnOpening();
    void historyIsBounded();
    void forgedForwards_data();
    void forgedForwards();

private:
    TestSupport::ProsodyFixture* server(bool offered) { return offered ? &m_Offering : &m_Plain; }
    bool running(bool offered) const { return offered ? m_OfferingRunning : m_PlainRunning; }
    QString jid(const TestSupport::ProsodyFixture& server, const QString& user) const
    {
        return user + QLatin1Char('@') + server.domain();
    }
    // Signs `name` in through the back end, its roster told.
    bool signIn(User& user, TestSupport::ProsodyFixture& server, const QString& name)
    {
        return TestSupport::openXmppSession(user, TestSupport::xmppSignIn(server, name, name + QStringLiteral("-pw")))
               && TestSupport::waitForXmppRoster(user);
    }

    TestSupport::ProsodyFixture m_Offering{QStringLiteral("kept.test")};
    TestSupport::ProsodyFixture m_Plain{QStringLiteral("plain.test")};
    bool m_OfferingRunning = false;
    bool m_PlainRunning = false;
    QString m_Why;
};

void TestXmppArchive::initTestCase()
{
    qRegisterMetaType<QXmppMessage>();
    const TestSupport::ProsodyFixture::Users users{{QStringLiteral("anna"), QStringLiteral("anna-pw")},
                                                   {QStringLiteral("ben"), QStringLiteral("ben-pw")},
                                                   {QStringLiteral("cleo"), QStringLiteral("cleo-pw")},
                                                   {QStringLiteral("dino"), QStringLiteral("dino-pw")},
                                                   {QStringLiteral("eve"), QStringLiteral("eve-pw")}};
    m_Offering.setCarbons(true);
    m_Offering.setArchive(true);
    m_Plain.setCarbons(false);
    m_Plain.setArchive(false);
    m_OfferingRunning = m_Offering.start(users, &m_Why);
    if (m_OfferingRunning)
        m_PlainRunning = m_Plain.start(users, &m_Why);
}

void TestXmppArchive::cleanupTestCase()
{
    m_Offering.stop();
    m_Plain.stop();
}

void TestXmppArchive::copiesOfOwnMessages_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("server copies messages") << true;
    QTest::newRow("server copies nothing") << false;
}

// Anna's phone writes to ben, and ben writes to her phone only: the program
// shows both where the server copies messages, as hers and as ben's.
void TestXmppArchive::copiesOfOwnMessages()
{
    QFETCH(bool, offered);
    if (!running(offered))
        QSKIP(qPrintable(m_Why));
    TestSupport::ProsodyFixture& srv = *server(offered);
    User anna;
    QVERIFY(signIn(anna, srv, QStringLiteral("anna")));
    auto phone = bareClient(srv, QStringLiteral("anna"), QStringLiteral("phone"));
    auto ben = bareClient(srv, QStringLiteral("ben"), QStringLiteral("desk"));
    QVERIFY(phone && ben);
    QSignalSpy benRead(ben.get(), &QXmppClient::messageReceived);
    if (offered) {
        auto* carbons = anna.session->client()->findExtension<QXmppCarbonManager>();
        QVERIFY(carbons);
        QTRY_VERIFY_WITH_TIMEOUT(carbons->carbonsEnabled(), 10000);
    }
    // A message of anna's through the server after the program asked for
    // copies: the server has read the asking.
    QVERIFY(sendText(*anna.session->client(), jid(srv, QStringLiteral("ben")), QStringLiteral("sync")));
    QVERIFY(benRead.wait(10000));
    benRead.clear();

    QVERIFY(sendText(*phone, jid(srv, QStringLiteral("ben")), QStringLiteral("written on the phone"), "phone-1"));
    QVERIFY(benRead.wait(10000));
    QVERIFY(sendText(*ben, jid(srv, QStringLiteral("anna")) + QStringLiteral("/phone"),
                     QStringLiteral("only to the phone"), "ben-1"));
    QVERIFY(sendText(*ben, jid(srv, QStringLiteral("anna")), QStringLiteral("marker")));
    QTRY_COMPARE_WITH_TIMEOUT(anna.count(QStringLiteral("marker")), 1, 10000);

    const QList<Event> mine = anna.messages(QStringLiteral("written on the phone"));
    const QList<Event> theirs = anna.messages(QStringLiteral("only to the phone"));
    if (!offered) {
        QVERIFY(mine.isEmpty());
        QVERIFY(theirs.isEmpty());
        return;
    }
    QCOMPARE(mine.size(), 1);
    QVERIFY(mine.first().data.value(ChatsWords::Field::Sent).toBool());
    QCOMPARE(mine.first().data.value(Keys::From).toString(), jid(srv, QStringLiteral("anna")));
    QCOMPARE(mine.first().data.value(Keys::Peer).toString(), jid(srv, QStringLiteral("ben")));
    QCOMPARE(mine.first().data.value(Keys::Id).toString(), QStringLiteral("phone-1"));
    QCOMPARE(theirs.size(), 1);
    QVERIFY(!theirs.first().data.value(ChatsWords::Field::Sent).toBool());
    QCOMPARE(theirs.first().data.value(Keys::From).toString(), jid(srv, QStringLiteral("ben")));
    QCOMPARE(theirs.first().objectId, anna.messages(QStringLiteral("marker")).first().objectId);
}

void TestXmppArchive::historyOnOpening_data()
{
    QTest::addColumn<bool>("offered");
    QTest::newRow("server keeps an archive") << true;
    QTest::newRow("server keeps none") << false;
}

// Cleo wrote to dino from her phone, and dino wrote to her while she was
// away; she signs in (dino's messages come as kept while offline) and opens
// the chat: the archive adds her own message, with the server's time, and
// nothing twice, also when the chat is opened again.
void TestXmppArchive::historyOnOpening()
{
    QFETCH(bool, offered);
    if (!running(offered))
        QSKIP(qPrintable(m_Why));
    TestSupport::ProsodyFixture& srv = *server(offered);
    const QString cleoJid = jid(srv, QStringLiteral("cleo"));
    const QString dinoJid = jid(srv, QStringLiteral("dino"));
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    {
        auto phone = bareClient(srv, QStringLiteral("cleo"), QStringLiteral("phone"), false);
        auto dino = bareClient(srv, QStringLiteral("dino"), QStringLiteral("desk"));
        QVERIFY(phone && dino);
        QSignalSpy dinoRead(dino.get(), &QXmppClient::messageReceived);
        QVERIFY(sendText(*phone, dinoJid, QStringLiteral("cleo's old message"), "cleo-old"));
        QVERIFY(dinoRead.wait(10000));
        for (const QString& text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
            QVERIFY(sendText(*dino, cleoJid, text, QStringLiteral("dino-") + text));
        // Kept for cleo once the server read them: dino asks it something.
        QSignalSpy pong(dino.get(), &QXmppClient::iqReceived);
        QXmppIq ping(QXmppIq::Get);
        ping.setTo(srv.domain());
        QVERIFY(dino->sendPacket(ping));
        QVERIFY(pong.wait(10000));
    }
    User cleo;
    QVERIFY(signIn(cleo, srv, QStringLiteral("cleo")));
    QTRY_COMPARE_WITH_TIMEOUT(cleo.count(QStringLiteral("three")), 1, 10000);
    QVERIFY(cleo.ask(ChatsWords::Area, ChatsWords::Verb::Open, QString(), {{ChatsWords::Field::To, dinoJid}}).success);
    if (offered) {
        QTRY_COMPARE_WITH_TIMEOUT(cleo.count(QStringLiteral("cleo's old message")), 1, 10000);
        const Event old = cleo.messages(QStringLiteral("cleo's old message")).first();
        QVERIFY(old.data.value(ChatsWords::Field::Sent).toBool());
        QCOMPARE(old.objectId, cleo.messages(QStringLiteral("one")).first().objectId);
        // The archive's time, not the time it was brought.
        const qint64 time = old.data.value(Keys::Time).toLongLong();
        const qint64 firstOffline = cleo.messages(QStringLiteral("one")).first().data.value(Keys::Time).toLongLong();
        QVERIFY2(time >= before - 2000 && time <= firstOffline + 1000, qPrintable(QString::number(time)));
    }
    // Asked again: nothing new. A message of dino's after it says when the
    // program has read everything before.
    QVERIFY(cleo.ask(ChatsWords::Area, ChatsWords::Verb::Open, QString(), {{ChatsWords::Field::To, dinoJid}}).success);
    auto dino = bareClient(srv, QStringLiteral("dino"), QStringLiteral("desk"));
    QVERIFY(dino);
    QVERIFY(sendText(*dino, cleoJid, QStringLiteral("marker")));
    QTRY_COMPARE_WITH_TIMEOUT(cleo.count(QStringLiteral("marker")), 1, 10000);
    QCOMPARE(cleo.count(QStringLiteral("cleo's old message")), offered ? 1 : 0);
    for (const QString& text : {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")})
        QCOMPARE(cleo.count(text), 1);
}

// Sixty messages in the archive: the chat brings the last fifty, oldest first.
void TestXmppArchive::historyIsBounded()
{
    if (!running(true))
        QSKIP(qPrintable(m_Why));
    TestSupport::ProsodyFixture& srv = m_Offering;
    const QString eveJid = jid(srv, QStringLiteral("eve"));
    {
        auto phone = bareClient(srv, QStringLiteral("eve"), QStringLiteral("phone"));
        auto ben = bareClient(srv, QStringLiteral("ben"), QStringLiteral("desk"));
        QVERIFY(phone && ben);
        QSignalSpy phoneRead(phone.get(), &QXmppClient::messageReceived);
        for (int i = 0; i < 60; ++i)
            QVERIFY(sendText(*ben, eveJid, QStringLiteral("n-%1").arg(i), QStringLiteral("n-%1").arg(i)));
        QTRY_COMPARE_WITH_TIMEOUT(phoneRead.count(), 60, 15000);
    }
    User eve;
    QVERIFY(signIn(eve, srv, QStringLiteral("eve")));
    QVERIFY(eve.ask(ChatsWords::Area, ChatsWords::Verb::Open, QString(),
                    {{ChatsWords::Field::To, jid(srv, QStringLiteral("ben"))}})
                .success);
    QTRY_COMPARE_WITH_TIMEOUT(eve.count(QStringLiteral("n-59")), 1, 10000);
    QStringList told;
    for (const Event& event : qAsConst(eve.events))
        if (event.kind == ChatsWords::Event::Message)
            told.append(event.data.value(Keys::Text).toString());
    QCOMPARE(told.size(), Vyx::Xmpp::XmppArchive::HistoryLimit);
    QCOMPARE(told.first(), QStringLiteral("n-10"));
    QCOMPARE(told.last(), QStringLiteral("n-59"));
}

void TestXmppArchive::forgedForwards_data()
{
    QTest::addColumn<QString>("sender");  // user/resource that forges
    QTest::addColumn<QString>("payload"); // %1: the victim, %2: the forger's peer
    const QString forwarded = QStringLiteral(
        "<forwarded xmlns='urn:xmpp:forward:0'><message xmlns='jabber:client' type='chat' from='%1' to='%2'>"
        "<body>forged</body></message></forwarded>");
    QTest::newRow("copy of a sent message from a peer")
        << "ben/desk" << QStringLiteral("<sent xmlns='urn:xmpp:carbons:2'>") + forwarded + QStringLiteral("</sent>");
    QTest::newRow("copy of a received message from a peer")
        << "ben/desk"
        << QStringLiteral("<received xmlns='urn:xmpp:carbons:2'>") + forwarded + QStringLiteral("</received>");
    QTest::newRow("copy from another resource of the user")
        << "anna/phone" << QStringLiteral("<sent xmlns='urn:xmpp:carbons:2'>") + forwarded + QStringLiteral("</sent>");
    QTest::newRow("archive result from a peer") << "ben/desk"
                                                << QStringLiteral("<result xmlns='urn:xmpp:mam:2' queryid='q1' id='x'>")
                                                       + forwarded + QStringLiteral("</result>");
    QTest::newRow("archive result from another resource of the user")
        << "anna/phone"
        << QStringLiteral("<result xmlns='urn:xmpp:mam:2' queryid='q1' id='x'>") + forwarded
               + QStringLiteral("</result>");
}

// Forwarded messages that the user's account did not forward show nothing.
void TestXmppArchive::forgedForwards()
{
    QFETCH(QString, sender);
    QFETCH(QString, payload);
    if (!running(true))
        QSKIP(qPrintable(m_Why));
    TestSupport::ProsodyFixture& srv = m_Offering;
    User anna;
    QVERIFY(signIn(anna, srv, QStringLiteral("anna")));
    const QString annaFull = anna.session->client()->configuration().jid();
    auto forger = bareClient(srv, sender.section(QLatin1Char('/'), 0, 0), sender.section(QLatin1Char('/'), 1));
    QVERIFY(forger);
    const QString filled = payload.arg(jid(srv, QStringLiteral("anna")), jid(srv, QStringLiteral("ben")));
    QVERIFY(sendRaw(*forger, annaFull, filled));
    QVERIFY(sendText(*forger, annaFull, QStringLiteral("marker")));
    if (sender.startsWith(QLatin1String("anna"))) {
        // Her own messages to herself show nowhere: the forged one has
        // passed once a real one from ben came after it.
        auto ben = bareClient(srv, QStringLiteral("ben"), QStringLiteral("desk"));
        QVERIFY(ben);
        QVERIFY(sendText(*ben, annaFull, QStringLiteral("ben's marker")));
        QTRY_COMPARE_WITH_TIMEOUT(anna.count(QStringLiteral("ben's marker")), 1, 10000);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(anna.count(QStringLiteral("marker")), 1, 10000);
    }
    QCOMPARE(anna.count(QStringLiteral("forged")), 0);
}

QTEST_GUILESS_MAIN(TestXmppArchive)
#include "tst_xmpp_archive.moc"
