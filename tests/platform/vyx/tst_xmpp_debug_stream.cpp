// The XMPP form of the chats and presence areas: the stanzas rendered from a
// session's requests and events, and the stanzas a developer types, read
// back into the areas' words over a real session of the embedded service.

#include "demo_session.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppDebugStream.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Controllers/XmppStanzas.h>
#include <Vyx/Service/World.h>

#include <QSignalSpy>
#include <QXmlStreamReader>
#include <QtTest>

namespace Stanzas = Vyx::Controllers::XmppStanzas;
namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;
using Vyx::Controllers::XmppDebugStream;

namespace {

// Well-formed XML, read to its end with nothing declared.
bool wellFormed(const QString& xml)
{
    // The fragment goes inside one root element so that several sibling stanzas still form a
    // single document; with nothing declared, any entity besides the predefined ones is an error.
    QXmlStreamReader reader(QStringLiteral("<x>") + xml + QStringLiteral("</x>"));
    while (!reader.atEnd())
        reader.readNext();
    return !reader.hasError();
}

// Puts depth nested empty <a> elements ahead of the body, so nested(2) gives
// <a><a></a></a><body>x</body>; the rows use it to probe the parser's nesting limit.
QString nested(int depth)
{
    return QStringLiteral("<message to='bob@demo.tavo'>") + QString(QStringLiteral("<a>")).repeated(depth)
           + QString(QStringLiteral("</a>")).repeated(depth) + QStringLiteral("<body>x</body></message>");
}

// A back end that tells its own stanzas (a real server's), as the XMPP
// back end does.
class TellingChannel : public Vyx::Backend::RoutedChannel
{
public:
    // setTellsTraffic(true) marks the channel as reporting its own raw traffic, and the debug
    // stream then shows those reports instead of rendering stanzas from requests and events.
    TellingChannel() { setTellsTraffic(true); }
    using Channel::receiveEvent;

protected:
    // Accepts every request without sending anything, so a request through this channel succeeds
    // with nothing else happening.
    bool transmit(const Vyx::Backend::Request&) override { return true; }
};

} // namespace

// The tests share one signed-in Alice and Bob for the whole run, so state such as presence and
// open sessions carries over from one test to the next; only Bob's event list is reset.
class TestXmppDebugStream : public QObject
{
    Q_OBJECT

private:
    // Alice's sign-in to the demo service; the service, its scheduler and its world are all
    // reached through it.
    TestSupport::DemoSignIn m_Alice;
    Vyx::Client* m_BobClient = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Bob = nullptr;
    // Every event Bob's channel receives; init empties it before each test, so bobMessages sees
    // only the current test's traffic.
    QList<Vyx::Backend::Event> m_BobEvents;

    // The demo service delivers through its scheduler, so after acting a test must run it until
    // idle or nothing arrives.
    void runService() { m_Alice.service->scheduler()->runUntilIdle(); }

    // Keeps only Bob's chat-message events and returns their texts in arrival order, so a test can
    // compare what reached Bob as a plain list.
    QStringList bobMessages() const
    {
        QStringList out;
        for (const Vyx::Backend::Event& event : m_BobEvents)
            if (event.area == ChatsWords::Area && event.kind == ChatsWords::Event::Message)
                out << event.data.value(Vyx::Backend::Keys::Text).toString();
        return out;
    }

private slots:
    void initTestCase()
    {
        m_Alice = TestSupport::signInToDemoService(this, QStringLiteral("alice@demo.tavo"));
        QVERIFY(m_Alice.session);
        // Bob's client is built on Alice's service instance, so both users talk through the same
        // embedded service.
        m_BobClient = new Vyx::Client(nullptr, nullptr, QString(), m_Alice.service);
        QVERIFY(m_BobClient->signin(TestSupport::credentialsFor(QStringLiteral("bob@demo.tavo")), nullptr,
                                    QStringLiteral("demo.tavo"), nullptr));
        // Bob's sign-in completes only when the scheduler runs, so his session is read after this.
        runService();
        m_Bob = m_BobClient->currentSession();
        QVERIFY(m_Bob && m_Bob->isSignedIn());
        // Connected once for the whole run; the list it fills is cleared by init.
        connect(m_Bob->channel(), &Vyx::Backend::Channel::eventReceived, this,
                [this](const Vyx::Backend::Event& event) { m_BobEvents << event; });
    }

    void init() { m_BobEvents.clear(); }

    void rendersRequests_data()
    {
        QTest::addColumn<QString>("area");
        QTest::addColumn<QString>("verb");
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("stanza");
        QTest::newRow("chat message") << ChatsWords::Area << ChatsWords::Verb::Send
                                      << QVariantMap{{ChatsWords::Field::To, "bob@demo.tavo"},
                                                     {Vyx::Backend::Keys::Text, "hi"}}
                                      << "<message from=\"alice@demo.tavo\" to=\"bob@demo.tavo\" type=\"chat\" "
                                         "id=\"7\"><body>hi</body></message>";
        QTest::newRow("markup stays text")
            << ChatsWords::Area << ChatsWords::Verb::Send
            << QVariantMap{{ChatsWords::Field::To, "bob@demo.tavo"}, {Vyx::Backend::Keys::Text, "<b>&</b>"}}
            << "<message from=\"alice@demo.tavo\" to=\"bob@demo.tavo\" type=\"chat\" "
               "id=\"7\"><body>&lt;b&gt;&amp;&lt;/b&gt;</body></message>";
        // U+0001 is not allowed in XML, so it is rendered as U+FFFD, the bytes EF BF BD here, and
        // the stanza stays well-formed.
        QTest::newRow("control characters")
            << ChatsWords::Area << ChatsWords::Verb::Send
            << QVariantMap{{ChatsWords::Field::To, "bob@demo.tavo"}, {Vyx::Backend::Keys::Text, QString("a\x01z")}}
            << QString::fromUtf8("<message from=\"alice@demo.tavo\" to=\"bob@demo.tavo\" type=\"chat\" "
                                 "id=\"7\"><body>a\xef\xbf\xbdz</body></message>");
        // Typing true renders as a composing chat-state element with no body.
        QTest::newRow("typing") << ChatsWords::Area << ChatsWords::Verb::Typing
                                << QVariantMap{{ChatsWords::Field::To, "bob@demo.tavo"},
                                               {ChatsWords::Field::Typing, true}}
                                << "<message from=\"alice@demo.tavo\" to=\"bob@demo.tavo\" type=\"chat\" "
                                   "id=\"7\"><composing xmlns=\"http://jabber.org/protocol/chatstates\"/></message>";
        QTest::newRow("vcard") << ChatsWords::Area << ChatsWords::Verb::Vcard
                               << QVariantMap{{ChatsWords::Field::To, "bob@demo.tavo"}}
                               << "<iq from=\"alice@demo.tavo\" to=\"bob@demo.tavo\" type=\"get\" id=\"7\"><vCard "
                                  "xmlns=\"vcard-temp\"/></iq>";
        // The state numbers are the presence area's: 17 renders as show dnd and 2, in the next
        // row, as an unavailable presence with no show.
        QTest::newRow("presence busy") << PresenceWords::Area << PresenceWords::Verb::Publish
                                       << QVariantMap{{PresenceWords::Field::State, 17}}
                                       << "<presence from=\"alice@demo.tavo\"><show>dnd</show></presence>";
        QTest::newRow("presence offline")
            << PresenceWords::Area << PresenceWords::Verb::Publish << QVariantMap{{PresenceWords::Field::State, 2}}
            << "<presence from=\"alice@demo.tavo\" type=\"unavailable\"/>";
        QTest::newRow("status text") << PresenceWords::Area << PresenceWords::Verb::SetStatusText
                                     << QVariantMap{{Vyx::Backend::Keys::Text, "out"}}
                                     << "<presence from=\"alice@demo.tavo\"><status>out</status></presence>";
        // An area the renderer does not handle gives an empty string rather than an error.
        QTest::newRow("another area") << QStringLiteral("calls") << QStringLiteral("dial") << QVariantMap()
                                      << QString();
    }

    void rendersRequests()
    {
        QFETCH(QString, area);
        QFETCH(QString, verb);
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, stanza);
        // The request is built by hand, outside any session, so only the renderer is under test;
        // its id of 7 shows up in the rendered stanza.
        Vyx::Backend::Request request{7, area, verb, QString(), arguments};
        const QString rendered = Stanzas::renderRequest(request, QStringLiteral("alice@demo.tavo"));
        QCOMPARE(rendered, stanza);
        // Each rendering, the empty one included, must also read as XML; the empty one leaves only
        // the wrapper.
        QVERIFY(wellFormed(rendered));
    }

    void parsesOrRefuses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("stanzas");
        QTest::addColumn<QString>("error");
        QTest::newRow("message") << "<message to='bob@demo.tavo'><body>hi &amp; bye</body></message>" << 1 << QString();
        QTest::newRow("two in a row")
            << "<message to='a@x'><body>1</body></message>\n<presence><show>away</show></presence>" << 2 << QString();
        // parse accepts only message and presence, and any other stanza fails the whole text with
        // no stanzas returned.
        QTest::newRow("iq refused") << "<iq type='get'/>" << 0 << "only <message> and <presence>";
        QTest::newRow("malformed") << "<message><body>x</message>" << 0 << "malformed XML";
        // Document types and entity declarations are refused outright, even written in lower case,
        // which is not valid XML to begin with.
        QTest::newRow("document type")
            << "<!DOCTYPE message [<!ENTITY a 'aaaa'>]><message to='a@x'><body>&a;</body></message>" << 0
            << "document types";
        QTest::newRow("entity declaration lower case") << "<!entity a 'x'><message/>" << 0 << "document types";
        // An entity that is neither predefined nor declared is an XML error, not left as text.
        QTest::newRow("undeclared entity") << "<message to='a@x'><body>&lol;</body></message>" << 0 << "XML";
        // A body of 10 MiB is over the size limit, and the error says "more than".
        QTest::newRow("10 MB") << "<message to='a@x'><body>" + QString(10 * 1024 * 1024, QLatin1Char('x'))
                                      + "</body></message>"
                               << 0 << "more than";
        // Depth 10000 is refused and depth 10 accepted; where the limit lies between them is not
        // pinned here.
        QTest::newRow("10000 deep") << nested(10000) << 0 << "nested deeper";
        QTest::newRow("deep within the limit") << nested(10) << 1 << QString();
        // The length of 14 keeps all four leading bytes, the NUL included, ahead of the 10
        // characters of <message/>.
        QTest::newRow("binary") << QString::fromLatin1("\x00\x01\x02\xff<message/>", 14) << 0 << "XML";
        // Empty and whitespace-only input both fail with "no stanza" rather than succeeding with
        // an empty list.
        QTest::newRow("empty") << QString() << 0 << "no stanza";
        QTest::newRow("blank") << QStringLiteral(" \n ") << 0 << "no stanza";
        QTest::newRow("text outside") << QStringLiteral("hello") << 0 << "text outside";
        // Closing a wrapper element, here </stanzas>, is an XML error rather than a way to end the
        // input early.
        QTest::newRow("breaking out of the wrapper") << "</stanzas><message/>" << 0 << "XML";
        QTest::newRow("processing instruction") << "<?xml-stylesheet href='x'?><message/>" << 0 << "processing";
    }

    void parsesOrRefuses()
    {
        QFETCH(QString, text);
        QFETCH(int, stanzas);
        QFETCH(QString, error);
        // In every row an error means zero stanzas, never a partial list of the stanzas read
        // before the fault.
        const Stanzas::Parsed parsed = Stanzas::parse(text);
        QCOMPARE(parsed.stanzas.size(), stanzas);
        if (error.isEmpty())
            QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        else
            QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    }

    // parse trims the to attribute, unescapes the body, takes the chat state from an element in
    // the chatstates namespace, and stateOf turns an unavailable presence into 2, the number the
    // renderer turns back into type unavailable.
    void parsedFields()
    {
        const Stanzas::Parsed parsed
            = Stanzas::parse(QStringLiteral("<message to=' bob@demo.tavo ' type='chat' id='m1'><body>a &lt;b&gt;</body>"
                                            "<paused xmlns='http://jabber.org/protocol/chatstates'/></message>"
                                            "<presence type='unavailable'><status>gone</status></presence>"));
        QVERIFY2(parsed.error.isEmpty(), qPrintable(parsed.error));
        QCOMPARE(parsed.stanzas.size(), 2);
        QCOMPARE(parsed.stanzas[0].to, QStringLiteral("bob@demo.tavo"));
        QCOMPARE(parsed.stanzas[0].body, QStringLiteral("a <b>"));
        QCOMPARE(parsed.stanzas[0].chatState, QStringLiteral("paused"));
        QCOMPARE(parsed.stanzas[0].id, QStringLiteral("m1"));
        QCOMPARE(parsed.stanzas[1].kind, Stanzas::Stanza::Presence);
        QCOMPARE(Stanzas::stateOf(parsed.stanzas[1]), 2);
        QCOMPARE(parsed.stanzas[1].status, QStringLiteral("gone"));
    }

    void trafficOfAChatIsLoggedOnce()
    {
        // xmppDebugStream returns the same object on every call, so a spy on it sees all of the
        // session's traffic.
        XmppDebugStream* stream = m_Alice.session->xmppDebugStream();
        QVERIFY(stream);
        // One stream for the session's life.
        QCOMPARE(m_Alice.session->xmppDebugStream(), stream);
        QSignalSpy rows(stream, &XmppDebugStream::logMessage);
        // Starting a chat with a first message sends it through the service, and the stream logs
        // it as a SentMessage row rendered from the request.
        m_Alice.session->commsSessionController()->chatsController()->createChat(QStringLiteral("bob@demo.tavo"),
                                                                                 QStringLiteral("hello bob"));
        runService();
        QCOMPARE(bobMessages(), QStringList{QStringLiteral("hello bob")});
        // Exactly one row for the send: the stanza is not logged a second time as the service
        // delivers it.
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.at(0).at(0).toInt(), int(XmppDebugStream::SentMessage));
        QVERIFY(rows.at(0).at(1).toString().contains(QLatin1String("<body>hello bob</body>")));
        QVERIFY(rows.at(0).at(1).toString().startsWith(QLatin1String("<message from=\"alice@demo.tavo\"")));

        // Bob answers: alice's stream shows it received.
        rows.clear();
        // Bob's reply reaches Alice as an event, which her stream renders as a ReceivedMessage
        // row.
        m_Bob->commsSessionController()->chatsController()->createChat(QStringLiteral("alice@demo.tavo"),
                                                                       QStringLiteral("hi alice"));
        runService();
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.at(0).at(0).toInt(), int(XmppDebugStream::ReceivedMessage));
        QVERIFY(rows.at(0).at(1).toString().contains(QLatin1String("<body>hi alice</body>")));
    }

    void sentStanzasReachTheService_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QStringList>("atBob");
        QTest::addColumn<QString>("warning");
        QTest::newRow("message") << "<message to='bob@demo.tavo' type='chat'><body>from the console</body></message>"
                                 << QStringList{"from the console"} << QString();
        QTest::newRow("two messages") << "<message to='bob@demo.tavo'><body>one</body></message>"
                                         "<message to='bob@demo.tavo'><body>two</body></message>"
                                      << QStringList{"one", "two"} << QString();
        // The typed text is checked as a whole before anything is sent: the second message lacks a
        // to, so the first is not sent either and a single warning is logged.
        QTest::newRow("one bad refuses both") << "<message to='bob@demo.tavo'><body>one</body></message>"
                                                 "<message><body>two</body></message>"
                                              << QStringList() << "needs a \"to\"";
        QTest::newRow("markup stays text") << "<message to='bob@demo.tavo'><body>&lt;script&gt;</body></message>"
                                           << QStringList{"<script>"} << QString();
        QTest::newRow("iq") << "<iq type='set'/>" << QStringList() << "only <message>";
        QTest::newRow("entities") << "<!DOCTYPE x [<!ENTITY a 'b'>]><message to='bob@demo.tavo'><body>&a;</body>"
                                     "</message>"
                                  << QStringList() << "document types";
        // A show value outside the supported set is refused with a warning rather than turned into
        // some other state.
        QTest::newRow("presence of a strange show")
            << "<presence><show>sleeping</show></presence>" << QStringList() << "not supported";
    }

    void sentStanzasReachTheService()
    {
        QFETCH(QString, xml);
        QFETCH(QStringList, atBob);
        QFETCH(QString, warning);
        XmppDebugStream* stream = m_Alice.session->xmppDebugStream();
        QSignalSpy rows(stream, &XmppDebugStream::logMessage);
        // Acts as if Alice had typed the stanzas: they are parsed into the areas' requests and
        // reach Bob only once the scheduler runs.
        stream->emulateSentData(xml);
        runService();
        QCOMPARE(bobMessages(), atBob);
        QStringList warnings;
        int sent = 0;
        // Rows are sorted by kind: warnings are kept for their text, and SentMessage rows are
        // counted, one per stanza actually sent.
        for (const QList<QVariant>& row : qAsConst(rows)) {
            if (row.at(0).toInt() == XmppDebugStream::WarningMessage)
                warnings << row.at(1).toString();
            if (row.at(0).toInt() == XmppDebugStream::SentMessage)
                ++sent;
        }
        // Success means no warnings and one SentMessage row for each message Bob got; refusal
        // means one warning and nothing sent.
        if (warning.isEmpty()) {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
            QCOMPARE(sent, atBob.size());
        } else {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains(warning), qPrintable(warnings.first()));
            QCOMPARE(sent, 0);
        }
    }

    void sentPresenceChangesTheService()
    {
        XmppDebugStream* stream = m_Alice.session->xmppDebugStream();
        QSignalSpy rows(stream, &XmppDebugStream::logMessage);
        // The dnd show must reach the service's world as presence state 17; the status text goes
        // along but is not checked here.
        stream->emulateSentData(QStringLiteral("<presence><show>dnd</show><status>busy here</status></presence>"));
        runService();
        QCOMPARE(
            m_Alice.service->world()
                .presence(m_Alice.service->world().data().findContactByAddress(QStringLiteral("alice@demo.tavo"))->id)
                .state,
            17);
        // At least two rows are logged; their exact number and kinds are left open.
        QVERIFY(rows.count() >= 2);
    }

    void receivedStanzasReachTheClient()
    {
        XmppDebugStream* stream = m_Alice.session->xmppDebugStream();
        QSignalSpy rows(stream, &XmppDebugStream::logMessage);
        Vyx::Controllers::CommsSessionController* comms = m_Alice.session->commsSessionController();
        // Acts as if the server had sent the stanza; the session and row are checked without
        // running the scheduler, so they appear at once, and the session is found under sessionOf
        // of the sender's address.
        stream->emulateReceivedData(
            QStringLiteral("<message from='carol@demo.tavo' type='chat'><body>as if from carol</body></message>"));
        Vyx::Controllers::CommunicationSession* session
            = comms->findSession(XmppDebugStream::sessionOf(QStringLiteral("carol@demo.tavo")));
        QVERIFY(session);
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.at(0).at(0).toInt(), int(XmppDebugStream::ReceivedMessage));

        rows.clear();
        // A received message with no from cannot be given a session, so it only logs a warning.
        stream->emulateReceivedData(QStringLiteral("<message type='chat'><body>nobody</body></message>"));
        QCOMPARE(rows.count(), 1);
        QCOMPARE(rows.at(0).at(0).toInt(), int(XmppDebugStream::WarningMessage));
    }

    void scripts_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<QStringList>("atBob");
        QTest::newRow("two messages") << "<message to='bob@demo.tavo'><body>first</body></message>\n"
                                         "<message to='bob@demo.tavo'><body>second</body></message>\n"
                                      << QStringList{"first", "second"};
        // An empty script sends nothing, and a malformed one is refused whole, so Bob gets nothing
        // from it either.
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("malformed") << "<message to='bob@demo.tavo'><body>first</body>" << QStringList();
    }

    // Over a back end that tells its stanzas, the stream shows exactly those,
    // in order and as they are (secrets were hidden by the back end), and
    // renders nothing of the areas' words beside them.
    void aTellingBackEndShowsItsOwnStanzas()
    {
        // The channel is used directly, outside any session, so the stream sees only what this
        // test emits.
        TellingChannel channel;
        XmppDebugStream stream(&channel, QStringLiteral("anna@example.org"));
        QSignalSpy rows(&stream, &XmppDebugStream::logMessage);
        // traffic(true, …) is outgoing and becomes a SentMessage row, traffic(false, …) incoming
        // and a ReceivedMessage row, each holding the text exactly as given, single quotes
        // included.
        emit channel.traffic(true, QStringLiteral("<message to='ben@example.org' id='m1'><body>hi</body></message>"));
        emit channel.traffic(false, QStringLiteral("<presence from='ben@example.org/x'/>"));
        QCOMPARE(rows.count(), 2);
        QCOMPARE(rows.at(0).at(0).toInt(), int(XmppDebugStream::SentMessage));
        QCOMPARE(rows.at(0).at(1).toString(),
                 QStringLiteral("<message to='ben@example.org' id='m1'><body>hi</body></message>"));
        QCOMPARE(rows.at(1).at(0).toInt(), int(XmppDebugStream::ReceivedMessage));
        QCOMPARE(rows.at(1).at(1).toString(), QStringLiteral("<presence from='ben@example.org/x'/>"));
        // The areas' words are not rendered as well.
        rows.clear();
        // transmit returns true, so the request itself succeeds; the row count of zero then shows
        // that only the rendering is skipped.
        QVERIFY(channel.request(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                                {{ChatsWords::Field::To, QStringLiteral("ben@example.org")},
                                 {Vyx::Backend::Keys::Text, QStringLiteral("hello")}}));
        channel.receiveEvent(Vyx::Backend::Event{ChatsWords::Area,
                                                 ChatsWords::Event::Message,
                                                 QStringLiteral("c"),
                                                 {{Vyx::Backend::Keys::Text, QStringLiteral("hello back")}}});
        QCOMPARE(rows.count(), 0);
    }

    void scripts()
    {
        QFETCH(QString, content);
        QFETCH(QStringList, atBob);
        XmppDebugStream* stream = m_Alice.session->xmppDebugStream();
        QSignalSpy rows(stream, &XmppDebugStream::logMessage);
        // The file name is only a label, since the content is passed in directly; the content is
        // then handled like typed stanzas.
        stream->emulateScriptedData(QStringLiteral("script.xml"), content);
        runService();
        QCOMPARE(bobMessages(), atBob);
        // Even the empty and malformed scripts log at least the first row, which names the file.
        QVERIFY(rows.count() >= 1);
        QVERIFY(rows.at(0).at(1).toString().contains(QLatin1String("script.xml")));
    }
};

QTEST_MAIN(TestXmppDebugStream)
#include "tst_xmpp_debug_stream.moc"
