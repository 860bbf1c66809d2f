// The room-link handler: the payload decoder against well-formed and
// hostile payloads, the vCard's conference-chat value, and the wait for the
// session's parts over a session of the embedded service: the sub-session
// states drive readiness, every state report restarts the 20 s wait (a timer
// the test fires), and a wait that runs out tells the user once.
#include "Dialogs/message_window.h"
#include "Utils/Windows/tavo_url_handler.h"

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QApplication>
#include <QSignalSpy>
#include <QtTest>

#include "../libqml/window/test_support.h"

using Utils::TavoLink;
using Utils::TavoUrlHandler;
using Vyx::Sessions::SubSession;

namespace {

using TestSupport::credentialsFor;

// Encodes with the standard base64 alphabet and returns it as a QString, the form in which the
// tests build link payloads and vCard values.
QString base64(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// Collects the message windows that are on screen; the timeout test polls it to see the single
// failure box the handler opens.
QList<Dialogs::MessageWindow*> visibleBoxes()
{
    QList<Dialogs::MessageWindow*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
            if (box->isVisible())
                boxes << box;
    return boxes;
}

} // namespace

// Each test that needs a session builds its own demo service through signIn, and cleanup tears it
// down, so no session state carries over between tests.
class TestTavoUrlHandler : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void decode_data();
    void decode();
    void decodeNeverThrowsOnHostileBytes_data();
    void decodeNeverThrowsOnHostileBytes();
    void attributeReading_data();
    void attributeReading();
    void vCardConferenceChat_data();
    void vCardConferenceChat();

    void chatOnlyStartsAtOnceWhenReady();
    void waitsForTheXmppSubSessionAndRestartsOnEveryReport();
    void reconnectionOnTheDrivenClockStartsTheRoom();
    void timeoutTellsTheUserOnce_data();
    void timeoutTellsTheUserOnce();
    void disabledOrAbsentPartsDoNotHoldTheStart();
    void jidTakesTheChatFromTheContactOrWaitsForTheVCard();
    void linkBeforeSigninStartsAfterTheSessionOpens();
    void onlyAPersonalRoomWaitsForTheRoomData_data();
    void onlyAPersonalRoomWaitsForTheRoomData();

private:
    // Returns the signed-in session, or null when sign-in fails or has not completed.
    Vyx::Sessions::SessionManagerBase* signIn(const QString& user);

    // Replaced by each signIn and deleted in cleanup; a test that never signs in leaves them null.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    Vyx::Client* m_Client = nullptr;
};

// Builds a fresh stack on a manual clock: the demo service with built-in data and immediate
// timing, a script that pushes events into it, and a client bound to it. Sign-in runs as scheduled
// work, so the scheduler has to run until idle before the session can report itself signed in.
Vyx::Sessions::SessionManagerBase* TestTavoUrlHandler::signIn(const QString& user)
{
    m_Clock = new Vyx::Service::ManualClock(this);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr,
                                          m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, nullptr);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    if (!m_Client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = m_Client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

// Runs after every test function. Message windows are deleted first, and then the client goes
// before the script, service and clock it was built on, the reverse of creation. Resetting the
// pointers keeps a later test that does not sign in from deleting them twice.
void TestTavoUrlHandler::cleanup()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
            delete box;
    delete m_Client;
    m_Client = nullptr;
    delete m_Script;
    m_Script = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

// Each row gives a payload, the expected error code and the four fields, which are all empty
// whenever decoding fails. A link needs a chat or a jid, so a call alone is NoRoomAddress.
// Attribute names are case-sensitive and may appear in any order, separated by blanks or
// semicolons. Whitespace around the payload is ignored, and the URL-safe base64 alphabet is
// accepted as well.
void TestTavoUrlHandler::decode_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("call");
    QTest::addColumn<QString>("chat");
    QTest::addColumn<QString>("webcollab");
    QTest::addColumn<QString>("jid");
    const int ok = TavoUrlHandler::NoDecodeError;
    QTest::newRow("chat only") << base64("chat=\"room@rooms.demo.tavo\"") << ok << ""
                               << "room@rooms.demo.tavo"
                               << ""
                               << "";
    QTest::newRow("all, call first") << base64("call=\"sip:r@demo.tavo\" chat=\"c@r\" webcollab=\"w\" jid=\"j@d\"")
                                     << ok << "sip:r@demo.tavo"
                                     << "c@r"
                                     << "w"
                                     << "j@d";
    QTest::newRow("chat first, semicolons")
        << base64("chat=\"c@r\";call=\"sip:r@demo.tavo\"") << ok << "sip:r@demo.tavo"
        << "c@r"
        << ""
        << "";
    QTest::newRow("jid only") << base64("jid=\"bob@demo.tavo\"") << ok << ""
                              << ""
                              << ""
                              << "bob@demo.tavo";
    QTest::newRow("blanks around the payload") << "  " + base64("chat=\"c\"") + "\n"
                                               << ok << ""
                                               << "c"
                                               << ""
                                               << "";
    QTest::newRow("url alphabet") << QString::fromLatin1(
        QByteArray("chat=\"a?b>c\"").toBase64(QByteArray::Base64UrlEncoding))
                                  << ok << ""
                                  << "a?b>c"
                                  << ""
                                  << "";
    QTest::newRow("non-ascii value") << base64(QByteArray("chat=\"J\xc3\xbcrgen@r\"")) << ok << ""
                                     << QString::fromUtf8("J\xc3\xbcrgen@r") << ""
                                     << "";
    QTest::newRow("markup kept as text") << base64("chat=\"<script>alert(1)</script>\"") << ok << ""
                                         << "<script>alert(1)</script>"
                                         << ""
                                         << "";
    QTest::newRow("empty") << QString() << int(TavoUrlHandler::NotBase64) << ""
                           << ""
                           << ""
                           << "";
    QTest::newRow("blanks") << "   " << int(TavoUrlHandler::NotBase64) << ""
                            << ""
                            << ""
                            << "";
    QTest::newRow("not base64") << "%%%not base64%%%" << int(TavoUrlHandler::NotBase64) << ""
                                << ""
                                << ""
                                << "";
    const QString controls = QString::fromUtf8("Y2\nhh\001dD0", 10); // with the closing NUL
    QTest::newRow("control characters") << controls << int(TavoUrlHandler::NotBase64) << ""
                                        << ""
                                        << ""
                                        << "";
    QTest::newRow("beyond latin-1") << QString::fromUtf8("\xe2\x82\xac") << int(TavoUrlHandler::NotBase64) << ""
                                    << ""
                                    << ""
                                    << "";
    QTest::newRow("not utf-8") << base64("chat=\"\xff\xfe\"") << int(TavoUrlHandler::NotUtf8) << ""
                               << ""
                               << ""
                               << "";
    QTest::newRow("truncated utf-8") << base64("chat=\"a\"\xc3") << int(TavoUrlHandler::NotUtf8) << ""
                                     << ""
                                     << ""
                                     << "";
    QTest::newRow("call only") << base64("call=\"sip:r@demo.tavo\"") << int(TavoUrlHandler::NoRoomAddress) << ""
                               << ""
                               << ""
                               << "";
    QTest::newRow("unclosed chat") << base64("chat=\"c@r") << int(TavoUrlHandler::NoRoomAddress) << ""
                                   << ""
                                   << ""
                                   << "";
    QTest::newRow("names in capitals") << base64("CHAT=\"c\" JID=\"j\"") << int(TavoUrlHandler::NoRoomAddress) << ""
                                       << ""
                                       << ""
                                       << "";
    QTest::newRow("no attributes") << base64("just text") << int(TavoUrlHandler::NoRoomAddress) << ""
                                   << ""
                                   << ""
                                   << "";
}

// link.chat is preset, so every row also shows that decode overwrites fields left from earlier
// use, on success and on failure alike. decodeErrorText has to be empty exactly when decoding
// succeeded.
void TestTavoUrlHandler::decode()
{
    QFETCH(QString, payload);
    QFETCH(int, error);
    TavoLink link;
    link.chat = QStringLiteral("left over");
    QCOMPARE(int(TavoUrlHandler::decode(payload, &link)), error);
    QTEST(link.call, "call");
    QTEST(link.chat, "chat");
    QTEST(link.webCollab, "webcollab");
    QTEST(link.jid, "jid");
    QCOMPARE(TavoUrlHandler::decodeErrorText(TavoUrlHandler::DecodeError(error)).isEmpty(),
             error == TavoUrlHandler::NoDecodeError);
}

// Degenerate and oversized inputs: 1 << 20 is 1048576 bytes before encoding, and the quote storm
// is 4096 quote characters.
void TestTavoUrlHandler::decodeNeverThrowsOnHostileBytes_data()
{
    QTest::addColumn<QByteArray>("payload");
    QTest::newRow("nul bytes") << QByteArray(64, '\0');
    QTest::newRow("huge base64 of noise") << QByteArray(1 << 20, '\xfb').toBase64();
    QTest::newRow("huge text with a chat at the end") << (QByteArray(1 << 20, 'x') + "chat=\"end\"").toBase64();
    QTest::newRow("only padding") << QByteArray("====");
    QTest::newRow("quote storm") << QByteArray(4096, '"').toBase64();
}

// Only consistency is required: success implies a chat or a jid, and failure leaves chat, jid and
// call empty. This call uses the QByteArray overload with a text out-parameter.
void TestTavoUrlHandler::decodeNeverThrowsOnHostileBytes()
{
    QFETCH(QByteArray, payload);
    TavoLink link;
    QString text;
    const TavoUrlHandler::DecodeError error = TavoUrlHandler::decode(payload, &link, &text);
    if (error == TavoUrlHandler::NoDecodeError)
        QVERIFY(!link.chat.isEmpty() || !link.jid.isEmpty());
    else
        QVERIFY(link.chat.isEmpty() && link.jid.isEmpty() && link.call.isEmpty());
}

// The value is found as name="value" with the '=' directly after the name, and the first match is
// returned. A missing closing quote or a blank before the '=' gives an empty string. The name is
// matched as a substring, so xchat also yields the chat value.
void TestTavoUrlHandler::attributeReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("plain") << "chat=\"a\""
                           << "chat"
                           << "a";
    QTest::newRow("first occurrence wins") << "chat=\"a\" chat=\"b\""
                                           << "chat"
                                           << "a";
    QTest::newRow("empty value") << "chat=\"\""
                                 << "chat"
                                 << "";
    QTest::newRow("no closing quote") << "chat=\"abc"
                                      << "chat"
                                      << "";
    QTest::newRow("blank before equals") << "chat =\"a\""
                                         << "chat"
                                         << "";
    QTest::newRow("inside another name") << "xchat=\"a\""
                                         << "chat"
                                         << "a";
    QTest::newRow("absent") << "call=\"a\""
                            << "chat"
                            << "";
}

void TestTavoUrlHandler::attributeReading()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QTEST(TavoUrlHandler::attribute(text, name), "value");
}

// The vCard value is base64 of UTF-8 text and is trimmed before decoding; every decoding failure
// gives an empty chat.
void TestTavoUrlHandler::vCardConferenceChat_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("chat");
    QTest::newRow("base64 value") << base64("bob@rooms.demo.tavo") << "bob@rooms.demo.tavo";
    QTest::newRow("blanks around") << " " + base64("r@x") + "\n"
                                   << "r@x";
    QTest::newRow("empty") << QString() << "";
    QTest::newRow("not base64") << "%%%"
                                << "";
    QTest::newRow("beyond latin-1") << QString::fromUtf8("\xe2\x82\xac") << "";
    QTest::newRow("not utf-8") << base64("\xff") << "";
}

void TestTavoUrlHandler::vCardConferenceChat()
{
    QFETCH(QString, value);
    QTEST(TavoUrlHandler::vCardConferenceChat(value), "chat");
}

// The XMPP sub-session is already connected after signIn, so initialize emits at once with call,
// chat and webcollab in that order, here with only the chat set, and the controller's room request
// follows. The wait timer never starts.
void TestTavoUrlHandler::chatOnlyStartsAtOnceWhenReady()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QCOMPARE(alice->xmppSession()->getState(), SubSession::Connected);
    auto* timer = new ManualTimer;
    TavoUrlHandler handler(base64("chat=\"room@rooms.demo.tavo\""), Utils::WindowContext(), timer);
    QSignalSpy started(&handler, &TavoUrlHandler::createMyRoomSession);
    QSignalSpy requested(alice->commsSessionController(),
                         &Vyx::Controllers::CommsSessionController::roomSessionRequested);
    handler.initialize(alice);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(), (QVariantList{QString(), QStringLiteral("room@rooms.demo.tavo"), QString()}));
    QCOMPARE(requested.size(), 1);
    QVERIFY(!timer->isActive());
    QVERIFY(handler.isFinished());
    // A finished handler does nothing more.
    alice->xmppSession()->setState(SubSession::Reconnecting);
    alice->xmppSession()->setState(SubSession::Connected);
    QCOMPARE(started.size(), 1);
}

// A rise of one in the timer's start count shows that the state report restarted the wait.
// Connected then releases the start with both the call and the chat, and the timer stops.
void TestTavoUrlHandler::waitsForTheXmppSubSessionAndRestartsOnEveryReport()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    SubSession* xmpp = alice->xmppSession();
    xmpp->setState(SubSession::Reconnecting);
    auto* timer = new ManualTimer;
    TavoUrlHandler handler(base64("chat=\"room@r\" call=\"sip:room@demo.tavo\""), Utils::WindowContext(), timer);
    QSignalSpy started(&handler, &TavoUrlHandler::createMyRoomSession);
    handler.initialize(alice);
    QVERIFY(started.isEmpty());
    QVERIFY(timer->isActive());
    // A room waits at most 20 s after the last progress of its sub-sessions.
    QCOMPARE(timer->interval(), 20000);
    const int starts = timer->starts();
    xmpp->setState(SubSession::Connecting);
    QCOMPARE(timer->starts(), starts + 1);
    QVERIFY(started.isEmpty());
    xmpp->setState(SubSession::Connected);
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first(),
             (QVariantList{QStringLiteral("sip:room@demo.tavo"), QStringLiteral("room@r"), QString()}));
    QVERIFY(!timer->isActive());
}

// The reconnect delay is set to 3000 ms on the service clock. After the drop and 100 ms, the XMPP
// sub-session is not connected, so the handler waits. Another 1000 ms changes nothing, and only
// after the full 3000 ms has passed does the sub-session reconnect and the room start. The
// handler's own timer never fires, so no box appears.
void TestTavoUrlHandler::reconnectionOnTheDrivenClockStartsTheRoom()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Service::Timing timing = Vyx::Service::Timing::immediate();
    timing.reconnect = 3000;
    m_Script->setTiming(timing);
    QCOMPARE(m_Script->dropConnection(true), 1);
    m_Service->scheduler()->advance(100);
    QVERIFY(alice->xmppSession()->getState() != SubSession::Connected);
    auto* timer = new ManualTimer;
    TavoUrlHandler handler(base64("chat=\"room@r\""), Utils::WindowContext(), timer);
    QSignalSpy started(&handler, &TavoUrlHandler::createMyRoomSession);
    handler.initialize(alice);
    QVERIFY(timer->isActive());
    QVERIFY(started.isEmpty());
    // The service's reconnection delay passes on its clock.
    m_Service->scheduler()->advance(1000);
    QVERIFY(started.isEmpty());
    m_Service->scheduler()->advance(timing.reconnect);
    QCOMPARE(started.size(), 1);
    QCOMPARE(alice->xmppSession()->getState(), SubSession::Connected);
    QVERIFY(visibleBoxes().isEmpty());
}

// The name shown in the failure is the contact's display name when the room owner is among the
// contacts, otherwise the owner part before '@', and the whole chat value when that part is empty.
void TestTavoUrlHandler::timeoutTellsTheUserOnce_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("name");
    QTest::newRow("owner in the contacts") << base64("chat=\"bob@rooms.demo.tavo\"") << "Bob Baker";
    QTest::newRow("owner unknown") << base64("chat=\"zed@rooms.demo.tavo\"") << "zed";
    QTest::newRow("chat without owner part") << base64("chat=\"@rooms\"") << "@rooms";
}

// fire() runs the timeout by hand, and failed carries the display name. QTRY_COMPARE lets the
// event loop run until the box is shown. After the failure the handler is idle, so readiness
// arriving late neither starts the room nor restarts the timer.
void TestTavoUrlHandler::timeoutTellsTheUserOnce()
{
    QFETCH(QString, payload);
    QFETCH(QString, name);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    alice->xmppSession()->setState(SubSession::Reconnecting);
    auto* timer = new ManualTimer;
    TavoUrlHandler handler(payload, Utils::WindowContext(), timer);
    QSignalSpy started(&handler, &TavoUrlHandler::createMyRoomSession);
    QSignalSpy failed(&handler, &TavoUrlHandler::failed);
    handler.initialize(alice);
    QVERIFY(timer->fire());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().first().toString(), name);
    QTRY_COMPARE(visibleBoxes().size(), 1);
    const QList<Dialogs::MessageWindow*> boxes = visibleBoxes();
    QCOMPARE(boxes.first()->windowTitle(), QStringLiteral("Failed to Join Room"));
    QCOMPARE(boxes.first()->text(), QStringLiteral("Failed to join %1's room due to network connection issues. "
                                                   "Please try again after the connection is restored")
                                        .arg(name));
    // Idle afterwards: readiness coming late starts nothing.
    alice->xmppSession()->setState(SubSession::Connected);
    QVERIFY(started.isEmpty());
    QVERIFY(!timer->isActive());
}

// Only the sub-sessions the link's parts depend on gate the start: XMPP for the chat and SIP for
// the call.
void TestTavoUrlHandler::disabledOrAbsentPartsDoNotHoldTheStart()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // The call part waits on SIP; with SIP down, nothing starts until it is back.
    alice->sipSession()->setState(SubSession::Reconnecting);
    auto* timer = new ManualTimer;
    TavoUrlHandler handler(base64("call=\"sip:r@demo.tavo\" chat=\"r@rooms\""), Utils::WindowContext(), timer);
    QSignalSpy started(&handler, &TavoUrlHandler::createMyRoomSession);
    handler.initialize(alice);
    QVERIFY(started.isEmpty());
    // The Dapi sub-session is no part of a room: its reports change nothing.
    alice->dapiSession()->setState(SubSession::Reconnecting);
    QVERIFY(started.isEmpty());
    alice->sipSession()->setState(SubSession::Connected);
    QCOMPARE(started.size(), 1);
}

// A jid in the link takes precedence over its chat attribute. The chat comes from the contact's
// conference-chat property when it is set. Otherwise the handler waits, with no timer, for a vCard
// from that exact address and decodes its base64 value.
void TestTavoUrlHandler::jidTakesTheChatFromTheContactOrWaitsForTheVCard()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    Vyx::Contacts::ContactPtr bob
        = alice->contactsManager()->getContactByAddress(QStringLiteral("bob@demo.tavo"), false, false);
    QVERIFY(bob);

    // Without the contact's field: the handler waits for the vCard.
    auto* timer = new ManualTimer;
    TavoUrlHandler waiting(base64("jid=\"bob@demo.tavo\" chat=\"ignored@r\""), Utils::WindowContext(), timer);
    QSignalSpy waitingStarted(&waiting, &TavoUrlHandler::createMyRoomSession);
    waiting.initialize(alice);
    QVERIFY(waiting.chat().isEmpty());
    QVERIFY(!timer->isActive());
    waiting.vCardReceived(QStringLiteral("carol@demo.tavo"), base64("carol@rooms")); // another address: ignored
    QVERIFY(waitingStarted.isEmpty());
    waiting.vCardReceived(QStringLiteral("bob@demo.tavo"), base64("bob@rooms.demo.tavo"));
    QCOMPARE(waitingStarted.size(), 1);
    QCOMPARE(waitingStarted.first().at(1).toString(), QStringLiteral("bob@rooms.demo.tavo"));

    // With the contact's conference-chat field: at once.
    bob->setProperty(Vyx::Contacts::Properties::ConferenceChat, QStringLiteral("bob@field.rooms"));
    // No spy is kept on this timer, since the room has to start during initialize.
    TavoUrlHandler fromField(base64("jid=\"bob@demo.tavo\""), Utils::WindowContext(), new ManualTimer);
    QSignalSpy fieldStarted(&fromField, &TavoUrlHandler::createMyRoomSession);
    fromField.initialize(alice);
    QCOMPARE(fieldStarted.size(), 1);
    QCOMPARE(fieldStarted.first().at(1).toString(), QStringLiteral("bob@field.rooms"));
}

// initialize(nullptr) keeps the link pending with no chat and no timer, and a second initialize
// with a signed-in session then starts it.
void TestTavoUrlHandler::linkBeforeSigninStartsAfterTheSessionOpens()
{
    auto* timer = new ManualTimer;
    TavoUrlHandler handler(base64("chat=\"room@r\""), Utils::WindowContext(), timer);
    QSignalSpy started(&handler, &TavoUrlHandler::createMyRoomSession);
    handler.initialize(nullptr);
    QVERIFY(!timer->isActive());
    QVERIFY(handler.chat().isEmpty());
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    handler.initialize(alice);
    QCOMPARE(started.size(), 1);
}

// isMyRoomChat has to hold for every row that waits and for every chat starting with the
// lower-case prefix myroom-. The handler waits only when such a room's data are not yet there for
// the signed-in user.
void TestTavoUrlHandler::onlyAPersonalRoomWaitsForTheRoomData_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("chat");
    QTest::addColumn<bool>("waits");
    // carol's room data never come (she has none): a contact's personal room
    // waits for them; alice's are there at once.
    QTest::newRow("a contact's room, data not there") << "carol@demo.tavo"
                                                      << "myroom-bob@rooms.demo.tavo" << true;
    QTest::newRow("the same, other case") << "carol@demo.tavo"
                                          << "MyRoom-Bob@Rooms.Demo.Tavo" << true;
    QTest::newRow("another room, data not there") << "carol@demo.tavo"
                                                  << "team@rooms.demo.tavo" << false;
    QTest::newRow("own room, data there") << "alice@demo.tavo"
                                          << "myroom-alice@rooms.demo.tavo" << false;
    QTest::newRow("a contact's room, data there") << "alice@demo.tavo"
                                                  << "myroom-bob@rooms.demo.tavo" << false;
}

// In the rows that wait, the timer is running, and emitting myRoomReady by hand releases the start
// with the chat exactly as written and stops the timer.
void TestTavoUrlHandler::onlyAPersonalRoomWaitsForTheRoomData()
{
    QFETCH(QString, user);
    QFETCH(QString, chat);
    QFETCH(bool, waits);
    Vyx::Sessions::SessionManagerBase* session = signIn(user);
    QVERIFY(session);
    Vyx::MyRoom::Controller* rooms = session->myroomController();
    QVERIFY(rooms);
    // bob's personal room, as his contact card tells it.
    Vyx::Contacts::ContactPtr bob
        = session->contactsManager()->getContactByAddress(QStringLiteral("bob@demo.tavo"), false, false);
    QVERIFY(bob);
    bob->setProperty(Vyx::Contacts::Properties::ConferenceChat, QStringLiteral("myroom-bob@rooms.demo.tavo"));
    QCOMPARE(rooms->isMyRoomChat(chat), waits || chat.startsWith(QLatin1String("myroom-")));

    auto* timer = new ManualTimer;
    // The chat is inserted as written and encoded as UTF-8, so the mixed-case row reaches the
    // handler with its case kept.
    TavoUrlHandler handler(base64(QStringLiteral("chat=\"%1\"").arg(chat).toUtf8()), Utils::WindowContext(), timer);
    QSignalSpy started(&handler, &TavoUrlHandler::createMyRoomSession);
    handler.initialize(session);
    QCOMPARE(started.size(), waits ? 0 : 1);
    QCOMPARE(timer->isActive(), waits);
    if (!waits)
        return;
    emit rooms->myRoomReady();
    QCOMPARE(started.size(), 1);
    QCOMPARE(started.first().at(1).toString(), chat);
    QVERIFY(!timer->isActive());
}

QTEST_MAIN(TestTavoUrlHandler)
#include "tst_tavo_url_handler.moc"
