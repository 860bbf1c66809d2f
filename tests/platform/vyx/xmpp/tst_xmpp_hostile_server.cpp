// The XMPP back end against a hostile server (a small loopback server the
// test drives): garbage, silence, a stream without end, entities that
// expand without end, elements nested 200,000 deep and a 10 MB element,
// before and after the sign-in, a roster of 50,000 contacts and 20,000
// messages from as many senders. Every sign-in ends with a clear message,
// a stream refused after the sign-in is signed in again as a lost
// connection, what is taken is told whole, and the event loop answers
// throughout.

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Xmpp/XmppSession.h>
#include <Vyx/Xmpp/XmppStreamGuard.h>

#include <QDomDocument>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppMessage.h>

#include "hostile_xmpp_server.h"
#include "log_capture.h"
#include "loop_watch.h"

using TestSupport::HostileXmppServer;
using Vyx::Backend::SignIn;
using Vyx::Xmpp::XmlStreamMeter;
namespace Protocol = Vyx::Backend::Protocol;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace {

using TestSupport::LoopWatch;

// Builds the sign-in for the test user against the loopback server, taking its port from the
// server so that each test reaches its own instance. The TLS policy comes in as an int
// (SignIn::TlsDisabled or SignIn::TlsRequired in these tests) so that it can travel through a
// QTest data column.
SignIn signInAt(const HostileXmppServer& server, int tls)
{
    SignIn signIn;
    signIn.user = QStringLiteral("anna@hostile.test");
    signIn.password = QStringLiteral("anna-pw");
    signIn.serverHost = QStringLiteral("127.0.0.1");
    signIn.serverPort = server.port();
    signIn.tlsPolicy = tls;
    return signIn;
}

} // namespace

// Each test slot makes its own HostileXmppServer and a local QObject owner that parents the
// session. The session is deleted when the owner goes out of scope at the end of the slot, so no
// session outlives its test.
class TestXmppHostileServer : public QObject
{
    Q_OBJECT

private slots:
    // The meter alone, on pieces of a stream of any size.
    void meterMeasuresTheStream_data()
    {
        // The columns are the whole stream, how many bytes go to each feed, the per-stanza limit
        // in KiB, and the problem text expected from the meter, where an empty string means no
        // problem.
        QTest::addColumn<QByteArray>("stream");
        QTest::addColumn<int>("pieceBytes");
        QTest::addColumn<qint64>("limitKiB");
        QTest::addColumn<QString>("problem");
        // This header carries an XML declaration and a version attribute, while header() used
        // after reset has neither, so the meter is tried on both forms.
        const QByteArray header = "<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
                                  "xmlns:stream='http://etherx.jabber.org/streams' version='1.0'>";
        // Markup-like text sits in an attribute value, a CDATA section and a comment, and every
        // row using this message expects no problem. The meter must therefore pass these without
        // miscounting depth or size.
        const QByteArray message = "<message to='a@b' type='chat'><body a='&gt;/>'>hi <![CDATA[</body><x>]]>"
                                   "</body><!-- <x> --><thread/></message>";
        // The message is about 110 bytes, so 50,000 copies make a stream of about 5.5 MB, far
        // above 1024 KiB, and still no problem is expected. The limit therefore holds per stanza,
        // not per stream. Pieces of 7 bytes split tags and the CDATA across feeds.
        QTest::newRow("stanzas one after another")
            << header + message.repeated(50000) + "</stream:stream>" << 7 << qint64(1024) << QString();
        // The stream header comes three times, after <proceed/> and after <success/>, fed one byte
        // at a time, and must raise no problem.
        QTest::newRow("restarts of the stream")
            << header + "<proceed/>" + header + "<success/>" + header + message << 1 << qint64(1024) << QString();
        // The stream element counts as level 1, so 255 nested <a> reach level 256, the largest
        // allowed; they close again before the message follows.
        QTest::newRow("256 levels") << header + QByteArray("<a>").repeated(255) + QByteArray("</a>").repeated(255)
                                           + message
                                    << 1000 << qint64(1024) << QString();
        // One more <a> than the row above: 1 + 256 = 257 levels, one past the limit.
        QTest::newRow("257 levels") << header + QByteArray("<a>").repeated(256) << 1000 << qint64(1024)
                                    << "elements nested more than 256 levels deep";
        // The loop stops at the first problem, so the meter must report level 257 within the first
        // 4096-byte piece without the rest of the 600,000 bytes being fed.
        QTest::newRow("200,000 levels in the features")
            << header + "<stream:features>" + QByteArray("<a>").repeated(200000) << 4096 << qint64(1024)
            << "elements nested more than 256 levels deep";
        // "<message><body>" (15 bytes) plus "</body></message>" (17 bytes) plus 1,048,536 x's make
        // 1,048,568 bytes, 8 under 1024 × 1024 = 1,048,576, so the stanza passes.
        QTest::newRow("a stanza of 1 MiB")
            << header + "<message><body>" + QByteArray(1024 * 1024 - 40, 'x') + "</body></message>" + message << 65536
            << qint64(1024) << QString();
        // The stanza never closes, and the problem must come once the size passes 1,048,576 bytes,
        // long before the 10,000,000 bytes are all fed.
        QTest::newRow("a stanza of 10 MB") << header + "<message><body>" + QByteArray(10000000, 'x') << 65536
                                           << qint64(1024) << "a stanza larger than 1024 KiB";
        // 16384 KiB × 1024 = 16,777,216 bytes, above the 10,000,032-byte stanza, so the same
        // element passes once closed.
        QTest::newRow("a stanza of 10 MB, the limit raised to 16 MiB")
            << header + "<message><body>" + QByteArray(10000000, 'x') + "</body></message>" << 65536 << qint64(16384)
            << QString();
        // Two million bytes of text directly under the stream element count against the stanza
        // limit as well.
        QTest::newRow("text without end")
            << header + QByteArray(2000000, 'z') << 65536 << qint64(1024) << "a stanza larger than 1024 KiB";
        // The payload comes whole from the server helper and is fed in 3-byte pieces; the document
        // type declaration itself is the problem, before any entity expands.
        QTest::newRow("billion laughs") << HostileXmppServer::payload(HostileXmppServer::BillionLaughs) << 3
                                        << qint64(1024) << "a document type declaration (XMPP allows none)";
        // An entity declaration even inside a stanza is reported with the same document type text.
        QTest::newRow("entities inside a stanza") << header + "<message><!ENTITY a 'b'></message>" << 1 << qint64(1024)
                                                  << "a document type declaration (XMPP allows none)";
    }
    // Pieces are fed until the first non-empty answer; mid() at the tail returns fewer bytes than
    // pieceBytes. Afterwards a fresh header must pass after reset(), even after a row that ended
    // in a problem, so the state from earlier feeds must not carry over.
    void meterMeasuresTheStream()
    {
        QFETCH(QByteArray, stream);
        QFETCH(int, pieceBytes);
        QFETCH(qint64, limitKiB);
        QFETCH(QString, problem);
        XmlStreamMeter meter;
        // limitKiB is qint64, so 16384 × 1024 is computed without int overflow concerns.
        meter.maxStanzaBytes = limitKiB * 1024;
        QString found;
        for (int at = 0; at < stream.size() && found.isEmpty(); at += pieceBytes)
            found = meter.feed(stream.mid(at, pieceBytes));
        QCOMPARE(found, problem);
        meter.reset();
        QCOMPARE(meter.feed(header()), QString());
    }

    // A roster result cut into roster results of about the slice's size:
    // every contact once, in order, each slice a whole stanza, only the
    // last answering the query (its id); anything else stays whole.
    void rosterSlicesKeepEveryContact_data()
    {
        QTest::addColumn<QByteArray>("stanza");
        QTest::addColumn<int>("sliceBytes");
        // For rows with one slice, contacts is never checked, because the test returns as soon as
        // the output equals the input.
        QTest::addColumn<int>("slices");
        QTest::addColumn<int>("contacts");
        // A thousand roster items from the server helper, reused by every row below.
        const QByteArray items = HostileXmppServer::payload(HostileXmppServer::HugeRoster, 1000);
        // 1,000 items split at 16 KiB must give exactly 6 slices.
        QTest::newRow("1,000 contacts in slices of 16 KiB")
            << "<iq type='result' id='r1' to='anna@hostile.test/tavo'><query xmlns='jabber:iq:roster' ver='7'>" + items
                   + "</query></iq>"
            << 16384 << 6 << 1000;
        // 500 repetitions of two items make 1,000 contacts. The rows use double-quoted attributes,
        // raw UTF-8 names with escaped &amp; and &lt;, an empty item, an item with a group child,
        // and whitespace text between items.
        QTest::newRow("empty items, names in four scripts, text between")
            << QByteArray("<iq id=\"r1\" type=\"result\"><query xmlns=\"jabber:iq:roster\">\n")
                   + QByteArray("<item jid='a@b' name='\xd0\x90\xd0\xbd\xd0\xbd\xd0\xb0 \xe6\x9d\x8e \xd8\xb9"
                                " &amp; &lt;x&gt;'/>\n<item jid='c@d'><group>G</group></item> ")
                         .repeated(500)
                   + "</query></iq>"
            << 8192 << 6 << 1000;
        // Not an iq, so the single output must equal the input byte for byte.
        QTest::newRow("a message stays whole")
            << "<message type='chat' id='r1'><body>" + items + "</body></message>" << 16384 << 1 << 0;
        // A get, not a result, is left as it is.
        QTest::newRow("a roster query (a get) stays whole")
            << "<iq type='get' id='r1'><query xmlns='jabber:iq:roster'>" + items + "</query></iq>" << 16384 << 1
            << 1000;
        // The closing tag does not match, so the stanza cannot be parsed and is passed through
        // unsliced.
        QTest::newRow("a roster that does not parse stays whole")
            << "<iq type='result' id='r1'><query xmlns='jabber:iq:roster'>" + items + "</query></iqx>" << 16384 << 1
            << -1;
        // A second child beside the query also keeps the stanza whole.
        QTest::newRow("another element beside the query stays whole")
            << "<iq type='result' id='r1'><query xmlns='jabber:iq:roster'>" + items + "</query><x/></iq>" << 16384 << 1
            << 1000;
    }
    void rosterSlicesKeepEveryContact()
    {
        QFETCH(QByteArray, stanza);
        QFETCH(int, sliceBytes);
        QFETCH(int, slices);
        QFETCH(int, contacts);
        const QList<QByteArray> out = Vyx::Xmpp::XmppStreamGuard::sliceRoster(stanza, sliceBytes);
        QCOMPARE(out.size(), slices);
        // One slice means the stanza was left alone, so it must be identical and nothing else is
        // checked.
        if (slices == 1) {
            QCOMPARE(out.first(), stanza);
            return;
        }
        QStringList jids;
        QStringList names;
        for (int i = 0; i < out.size(); ++i) {
            QDomDocument document;
            QString error;
            // Each slice must be a whole namespace-aware document on its own, or the parser's
            // error is shown.
            QVERIFY2(document.setContent(out.at(i), true, &error), qPrintable(error));
            const QDomElement iq = document.documentElement();
            QCOMPARE(iq.tagName(), QStringLiteral("iq"));
            QCOMPARE(iq.attribute(QStringLiteral("type")), QStringLiteral("result"));
            // Only the last slice carries the id r1, so the query is answered once, after all
            // contacts are in.
            QCOMPARE(iq.attribute(QStringLiteral("id")) == QLatin1String("r1"), i == out.size() - 1);
            const QDomElement query = iq.firstChildElement();
            QCOMPARE(query.namespaceURI(), QStringLiteral("jabber:iq:roster"));
            for (QDomElement item = query.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
                jids << item.attribute(QStringLiteral("jid"));
                names << item.attribute(QStringLiteral("name"));
            }
            // Slices other than the last must stay under twice the slice size, which is the loose
            // check behind "about the slice's size"; the last slice may be smaller.
            if (i < out.size() - 1)
                QVERIFY2(out.at(i).size() < 2 * sliceBytes, qPrintable(QString::number(out.at(i).size())));
        }
        QCOMPARE(jids.size(), contacts);
        // The expected list comes from parsing the original stanza, so the comparison covers
        // order, duplicates and the unescaped names together.
        QDomDocument whole;
        QVERIFY(whole.setContent(stanza, true));
        QStringList expected;
        QStringList expectedNames;
        for (QDomElement item = whole.documentElement().firstChildElement().firstChildElement(); !item.isNull();
             item = item.nextSiblingElement()) {
            expected << item.attribute(QStringLiteral("jid"));
            expectedNames << item.attribute(QStringLiteral("name"));
        }
        QCOMPARE(jids, expected);
        QCOMPARE(names, expectedNames);
    }

    // A hostile server while signing in: the sign-in fails with a message.
    void signInEndsWithAMessage_data()
    {
        // The columns are the hostile behaviour, when the server starts it, the TLS policy and the
        // leading text of the failure message.
        QTest::addColumn<int>("attack");
        QTest::addColumn<int>("when");
        QTest::addColumn<int>("tls");
        QTest::addColumn<QString>("text");
        const int off = SignIn::TlsDisabled;
        const int required = SignIn::TlsRequired;
        // Only the prefix "the server " is fixed for garbage, since startsWith is used for the
        // check below.
        QTest::newRow("garbage") << int(HostileXmppServer::Garbage) << int(HostileXmppServer::AtConnect) << off
                                 << "the server ";
        // A stall ends through the 3000 ms answer timeout set in the test.
        QTest::newRow("a stall") << int(HostileXmppServer::Stall) << int(HostileXmppServer::AtConnect) << off
                                 << "the server did not answer in time";
        QTest::newRow("an endless stream") << int(HostileXmppServer::Endless) << int(HostileXmppServer::AtConnect)
                                           << off << "the server sent a stanza larger than 1024 KiB";
        QTest::newRow("billion laughs") << int(HostileXmppServer::BillionLaughs) << int(HostileXmppServer::AtConnect)
                                        << off << "the server sent a document type declaration (XMPP allows none)";
        // With TLS required, the deep nesting arrives before STARTTLS, and the message must add
        // that the connection was closed.
        QTest::newRow("200,000 levels before STARTTLS")
            << int(HostileXmppServer::DeepNesting) << int(HostileXmppServer::BeforeSignIn) << required
            << "the server sent elements nested more than 256 levels deep; the connection was closed";
        QTest::newRow("a 10 MB element in the features")
            << int(HostileXmppServer::HugeElement) << int(HostileXmppServer::BeforeSignIn) << off
            << "the server sent a stanza larger than 1024 KiB; the connection was closed";
    }
    // The spies and LoopWatch are set up before the event loop runs; QTRY_COMPARE_WITH_TIMEOUT
    // then spins the loop until failed fires once, or for up to 20 s.
    void signInEndsWithAMessage()
    {
        QFETCH(int, attack);
        QFETCH(int, when);
        QFETCH(int, tls);
        QFETCH(QString, text);
        HostileXmppServer server;
        server.setAttack(HostileXmppServer::Attack(attack), HostileXmppServer::When(when));
        QObject owner;
        auto* session = new Vyx::Xmpp::XmppSession(signInAt(server, tls), &owner);
        session->setAnswerTimeoutMs(3000);
        QSignalSpy failed(session, &Vyx::Backend::Session::failed);
        QSignalSpy opened(session, &Vyx::Backend::Session::opened);
        LoopWatch watch;
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
        // The second argument of failed is a Protocol code, which must be ServerError for every
        // row.
        QCOMPARE(failed.at(0).at(1).toInt(), int(Protocol::ServerError));
        QVERIFY2(session->failureText().startsWith(text), qPrintable(session->failureText()));
        // Each says why in its own words to the user.
        QVERIFY2(session->failureCause() == Protocol::NoAnswer
                     || session->failureCause() == Protocol::ProtocolViolation,
                 qPrintable(QString::number(session->failureCause())));
        // NoAnswer goes together with exactly the timeout text, so only the stall row gives
        // NoAnswer and the rest give ProtocolViolation.
        QCOMPARE(session->failureCause() == Protocol::NoAnswer,
                 session->failureText() == QLatin1String("the server did not answer in time"));
        // A failed sign-in never opens the session.
        QCOMPARE(opened.count(), 0);
        qInfo("longest pass of the event loop: %lld ms", watch.longestMs());
        // The longest single pass of the event loop must stay under the allowance LoopWatch gives
        // for 1000 ms.
        QVERIFY2(watch.longestMs() < LoopWatch::allowedMs(1000), qPrintable(QString::number(watch.longestMs())));
    }

    // A hostile stanza once signed in: the connection is closed and the
    // client signs in again (the server is a plain one the second time).
    void aHostileStanzaIsALostConnection_data()
    {
        QTest::addColumn<int>("attack");
        QTest::addColumn<QString>("text");
        QTest::newRow("a message 200,000 levels deep")
            << int(HostileXmppServer::DeepNesting) << "elements nested more than 256 levels deep";
        QTest::newRow("a 10 MB message") << int(HostileXmppServer::HugeElement) << "a stanza larger than 1024 KiB";
        QTest::newRow("an endless message") << int(HostileXmppServer::Endless) << "a stanza larger than 1024 KiB";
        QTest::newRow("billion laughs") << int(HostileXmppServer::BillionLaughs)
                                        << "a document type declaration (XMPP allows none)";
        // The default roster size has to be larger than 1024 KiB in one stanza, so with the
        // default limit it is refused like the other rows.
        QTest::newRow("a roster of 50,000 contacts")
            << int(HostileXmppServer::HugeRoster) << "a stanza larger than 1024 KiB";
    }
    void aHostileStanzaIsALostConnection()
    {
        QFETCH(int, attack);
        QFETCH(QString, text);
        HostileXmppServer server;
        // The hostile stanza arrives only after the sign-in, so the first sign-in must open.
        server.setAttack(HostileXmppServer::Attack(attack), HostileXmppServer::AfterSignIn);
        TestSupport::LogCapture log;
        QObject owner;
        auto* session = new Vyx::Xmpp::XmppSession(signInAt(server, SignIn::TlsDisabled), &owner);
        session->setAnswerTimeoutMs(5000);
        session->setReconnectPolicy({100, 400, 20000});
        QSignalSpy opened(session, &Vyx::Backend::Session::opened);
        QSignalSpy reconnecting(session, &Vyx::Backend::Session::reconnecting);
        QSignalSpy reconnected(session, &Vyx::Backend::Session::reconnected);
        QSignalSpy failed(session, &Vyx::Backend::Session::failed);
        LoopWatch watch;
        // The expected sequence is one opened, then one reconnected, with two reconnecting signals
        // on the way and no failed. The server must count two connections and two bound clients,
        // and the session must still be live.
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(reconnected.count(), 1, 20000);
        QCOMPARE(reconnecting.count(), 2);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(server.connections(), 2);
        QCOMPARE(server.boundClients(), 2);
        QVERIFY(!session->isFinished());
        // The warning log must hold the lost-connection line with the row's own text.
        QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning,
                                  QStringLiteral("the connection is lost (the server sent ") + text),
                 1);
        qInfo("longest pass of the event loop: %lld ms", watch.longestMs());
        QVERIFY2(watch.longestMs() < LoopWatch::allowedMs(1000), qPrintable(QString::number(watch.longestMs())));
    }

    // With the limit raised, the 10 MB message is taken, parsed once, and
    // the session goes on.
    void aLargerStanzaIsTakenWhenTheLimitIsRaised()
    {
        HostileXmppServer server;
        server.setAttack(HostileXmppServer::HugeElement, HostileXmppServer::AfterSignIn);
        QObject owner;
        auto* session = new Vyx::Xmpp::XmppSession(signInAt(server, SignIn::TlsDisabled), &owner);
        // 16 × 1024 KiB is 16,777,216 bytes, enough for the 10 MB message that otherwise ends the
        // connection.
        session->setStanzaLimitKiB(16 * 1024);
        QSignalSpy opened(session, &Vyx::Backend::Session::opened);
        QSignalSpy reconnecting(session, &Vyx::Backend::Session::reconnecting);
        int bodySize = 0;
        // The owner is the connection's context object, so the lambda is disconnected together
        // with the owner.
        connect(session->client(), &QXmppClient::messageReceived, &owner,
                [&bodySize](const QXmppMessage& message) { bodySize = message.body().size(); });
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
        // The watch starts only after the sign-in, so it measures the large stanza alone; here its
        // value is logged, not asserted.
        LoopWatch watch;
        // The body must arrive whole, 10,000,000 characters, within 60 s and with no reconnect.
        QTRY_COMPARE_WITH_TIMEOUT(bodySize, 10 * 1000 * 1000, 60000);
        QCOMPARE(reconnecting.count(), 0);
        QVERIFY(!session->isFinished());
        qInfo("longest pass of the event loop with a 10 MB stanza taken: %lld ms", watch.longestMs());
    }

    // With the limit raised to 8 MiB, a roster of 50,000 contacts (5 MB) is
    // taken and told whole, in slices, and the event loop answers
    // throughout.
    void aHugeRosterIsTakenWhenTheLimitIsRaised()
    {
        HostileXmppServer server;
        server.setAttack(HostileXmppServer::HugeRoster, HostileXmppServer::AfterSignIn);
        // 50,000 contacts, which the test's own comment puts at 5 MB, too large for the default
        // limit.
        server.setCount(50000);
        QObject owner;
        // The watch and clock start before the session, so sign-in, slicing and delivery are all
        // measured.
        LoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        auto* session = new Vyx::Xmpp::XmppSession(signInAt(server, SignIn::TlsDisabled), &owner);
        // 8 × 1024 KiB is 8,388,608 bytes, enough for the whole roster stanza.
        session->setStanzaLimitKiB(8 * 1024);
        QSignalSpy opened(session, &Vyx::Backend::Session::opened);
        QSignalSpy reconnecting(session, &Vyx::Backend::Session::reconnecting);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
        Vyx::Backend::Channel* channel = session->createChannel(&owner);
        QSet<QString> jids;
        int complete = -1;
        // Batch events add their contacts' jids to a set, which collapses duplicates; the Complete
        // event gives the total count.
        connect(channel, &Vyx::Backend::Channel::eventReceived, &owner,
                [&jids, &complete](const Vyx::Backend::Event& event) {
                    if (event.area != ContactsWords::Area)
                        return;
                    if (event.kind == ContactsWords::Event::Batch)
                        for (const QVariant& contact : event.data.value(ContactsWords::Field::Contacts).toList())
                            jids.insert(contact.toMap().value(ContactsWords::Field::Jid).toString());
                    if (event.kind == ContactsWords::Event::Complete)
                        complete = event.data.value(ContactsWords::Field::Count).toInt();
                });
        // A count of 50,000 from Complete together with 50,000 distinct jids means no contact was
        // lost or repeated across slices.
        QTRY_COMPARE_WITH_TIMEOUT(complete, 50000, 60000);
        QCOMPARE(jids.size(), 50000);
        // The first and the last member bound the range, so neither end was cut off.
        QVERIFY(jids.contains(QStringLiteral("member1@hostile.test")));
        QVERIFY(jids.contains(QStringLiteral("member50000@hostile.test")));
        QCOMPARE(reconnecting.count(), 0);
        QVERIFY(!session->isFinished());
        qInfo("a roster of 50,000 contacts: %lld ms to the last slice, longest pass of the event loop %lld ms",
              clock.elapsed(), watch.longestMs());
        QVERIFY2(watch.longestMs() < LoopWatch::allowedMs(1000), qPrintable(QString::number(watch.longestMs())));
    }

    // 20,000 messages from 20,000 senders, sent as fast as the server can:
    // every one told, each from its sender, and the event loop answers
    // throughout.
    void messagesFromManySendersAreToldWhole()
    {
        HostileXmppServer server;
        // OnDemand: the server sends nothing until attackNow() is called.
        server.setAttack(HostileXmppServer::ManySenders, HostileXmppServer::OnDemand);
        server.setCount(20000);
        QObject owner;
        auto* session = new Vyx::Xmpp::XmppSession(signInAt(server, SignIn::TlsDisabled), &owner);
        QSignalSpy opened(session, &Vyx::Backend::Session::opened);
        QSignalSpy reconnecting(session, &Vyx::Backend::Session::reconnecting);
        QTRY_COMPARE_WITH_TIMEOUT(opened.count(), 1, 15000);
        Vyx::Backend::Channel* channel = session->createChannel(&owner);
        QHash<QString, QString> textBySender;
        int messages = 0;
        connect(channel, &Vyx::Backend::Channel::eventReceived, &owner,
                [&textBySender, &messages](const Vyx::Backend::Event& event) {
                    if (event.area != ChatsWords::Area || event.kind != ChatsWords::Event::Message)
                        return;
                    ++messages;
                    textBySender.insert(event.data.value(Vyx::Backend::Keys::From).toString(),
                                        event.data.value(Vyx::Backend::Keys::Text).toString());
                });
        // The burst waits until the client is bound, so every message reaches a session that is
        // already signed in, and the watch and clock then measure only the burst.
        QTRY_COMPARE_WITH_TIMEOUT(server.boundClients(), 1, 15000);
        LoopWatch watch;
        QElapsedTimer clock;
        clock.start();
        server.attackNow();
        QTRY_COMPARE_WITH_TIMEOUT(messages, 20000, 60000);
        // insert() overwrites an earlier text from the same sender, so 20,000 messages with 20,000
        // keys means exactly one message from each sender.
        QCOMPARE(textBySender.size(), 20000);
        // The first and last senders must carry their own text, so messages were not mixed up
        // between senders.
        QCOMPARE(textBySender.value(QStringLiteral("sender1@hostile.test")), QStringLiteral("Hello from sender 1"));
        QCOMPARE(textBySender.value(QStringLiteral("sender20000@hostile.test")),
                 QStringLiteral("Hello from sender 20000"));
        QCOMPARE(reconnecting.count(), 0);
        qInfo("20,000 messages from 20,000 senders: %lld ms to the last, longest pass of the event loop %lld ms",
              clock.elapsed(), watch.longestMs());
        QVERIFY2(watch.longestMs() < LoopWatch::allowedMs(1000), qPrintable(QString::number(watch.longestMs())));
    }

private:
    // A bare stream header without declaration or version, fed after reset() to show that the
    // meter starts clean.
    static QByteArray header()
    {
        return "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
    }
};

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication without a GUI. The moc include is
// needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestXmppHostileServer)
#include "tst_xmpp_hostile_server.moc"
