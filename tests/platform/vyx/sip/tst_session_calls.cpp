// A session's calls over SIP beside a server that has none: the settings
// ("sip/*") give the account, a registrar named routes the calls area to
// the SIP link and everything else to the session's own channel, and the
// registration is the session's SIP link. Without a registrar, or for a
// back end with calls of its own, nothing is loaded and the session keeps
// what its back end gives. Against kamailio (started by the test): a
// session of a server without calls registers its SIP account and offers
// only the call verbs the SIP back end performs (as the calls account of
// its credentials where it has one, and again when that account changes
// while it is signed in), and two such sessions call
// each other through their communications controllers; among three, one
// consults a third beside its call and transfers the call to them, or joins
// its two calls into a conference, through the same controllers.

#include "fake_back_end.h"
#include "kamailio_fixture.h"
#include "log_capture.h"
#include "sip_mailbox.h"

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Backend/SipModule.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/MessageWaiting.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/IMediaHandlerVideo.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Sessions/BackEndRouter.h>
#include <Vyx/Sessions/SessionCalls.h>
#include <Vyx/Sessions/SessionOffers.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QStandardPaths>
#include <QUrl>
#include <QPointer>
#include <QSettings>
#include <QTemporaryFile>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <QtTest>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace TimelineWords = Vyx::Backend::Vocabulary::Timeline;
namespace MwiWords = Vyx::Backend::Vocabulary::MessageWaiting;
namespace Protocol = Vyx::Backend::Protocol;
using Vyx::Sessions::SessionCalls;
using Vyx::Sessions::SubSession;

namespace {

// A SIP module of the test's own: its channels carry the calls area and
// keep what they were asked.
class FakeSipModule : public Vyx::Backend::SipModule
{
public:
    // Called by SessionCalls::serve through the loader that the routing tests pass. It keeps the
    // account and the link-state sink it was given, so a test can read the account and drive
    // registration states by hand. It makes a channel owned by the given Qt parent and returns it.
    // A second call overwrites what the first one kept.
    Vyx::Backend::Channel* createCallsChannel(const Vyx::Backend::SipAccount& given, LinkStateSink linkState,
                                              QObject* parent) override
    {
        account = given;
        // Kept so a test can play the registration. Calling sink(Protocol::LinkConnected,
        // QString()) must reach the state callback that was given to serve.
        sink = std::move(linkState);
        // The parent, not the module, owns the channel, so the module keeps only a QPointer to it.
        channel = new TestSupport::FakeChannel(parent);
        // The list is copied when the channel is made. A test must therefore set carried before
        // serve runs, as routesTheAreasTheSipChannelCarries does; a later change does not reach a
        // channel that already exists.
        channel->carried = carried;
        return channel;
    }
    // What its channels carry.
    QStringList carried{CallsWords::Area};
    // Empty until createCallsChannel runs.
    Vyx::Backend::SipAccount account;
    // Empty until createCallsChannel runs. Calling it before then would call an empty function
    // object.
    LinkStateSink sink;
    // The pointer turns null once the parent deletes the channel. `QVERIFY(module.channel)` is
    // therefore also the check that serve loaded the module at all.
    QPointer<TestSupport::FakeChannel> channel;
};

// Settings of the test's own, in a file.
struct SettingsFile
{
    // Each object gets its own INI settings, away from the application's, so the data rows of the
    // account and routing tests do not see each other's keys.
    SettingsFile()
    {
        // QTemporaryFile picks its unique name only when it is opened, so open() must come before
        // fileName() is read.
        file.open();
        settings = std::make_unique<QSettings>(file.fileName(), QSettings::IniFormat);
    }
    // Declared before `settings`, so it is destroyed after it. The QSettings object goes first,
    // while its file still exists.
    QTemporaryFile file;
    std::unique_ptr<QSettings> settings;
};

// The call of a session's communications in progress (any, when none is).
Vyx::MediaEngine::Call callOf(Vyx::Sessions::SessionManagerBase* session)
{
    // Stays a null Call when no communication has a call. Callers test the result before they use
    // it.
    Vyx::MediaEngine::Call any;
    // A call that has not ended wins at once. Otherwise the last communication with an ended call
    // is returned. For example, with an ended call to bob and a ringing one from carol, the
    // ringing one comes back.
    for (Vyx::Controllers::CommunicationSession* one : session->commsSessionController()->getSessions()) {
        if (!one->getCall())
            continue;
        if (one->getCall()->getCallState() != Vyx::MediaEngine::CallBasePtr::NotInACall)
            return one->getCall();
        any = one->getCall();
    }
    return any;
}

// The communication with `user` that has a call.
Vyx::Controllers::CommunicationSession* sessionWith(Vyx::Controllers::CommsSessionController* controller,
                                                    const QString& user)
{
    for (Vyx::Controllers::CommunicationSession* one : controller->getSessions())
        if (one->getCall() && one->getPeerAddress() == QStringLiteral("sip:%1@tavo.test").arg(user))
            return one;
    return nullptr;
}

// Alice, bob and carol signed in to servers without calls, their calls over
// SIP through the test's registrar.
class ThreeSessions
{
public:
    // False (the test skipped or failed) when they could not sign in.
    bool start()
    {
        // Every user has the password "secret", the one each sign-in below passes to
        // credentialsFor, so all three register.
        m_Registrar.setUsers({{QStringLiteral("alice"), QStringLiteral("secret")},
                              {QStringLiteral("bob"), QStringLiteral("secret")},
                              {QStringLiteral("carol"), QStringLiteral("secret")}});
        QString why;
        // Only the QSKIP macro also returns from the test function. qSkip alone does not, so the
        // helper returns false and the caller must return at once.
        if (!m_Registrar.start(&why)) {
            QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        {
            // Set in a block of its own, so the settings object is closed before any client signs
            // in.
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), m_Registrar.host());
            application.setValue(QStringLiteral("sip/port"), m_Registrar.port());
            // TCP, unlike signInBeside, which leaves the transport out; without it, the account
            // tests expect "udp".
            application.setValue(QStringLiteral("sip/transport"), QStringLiteral("tcp"));
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        // The order fixes the indices that alice(), bob() and carol() read: 0, 1 and 2.
        for (const QString& user : {QStringLiteral("alice"), QStringLiteral("bob"), QStringLiteral("carol")}) {
            auto backEnd = std::make_unique<TestSupport::FakeBackEnd>();
            // None of these areas is the calls area, so each session is one of a server without
            // calls and gets its calls over SIP.
            backEnd->carried
                = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
            // The client keeps a raw pointer to the back end. The back end lives in m_BackEnds,
            // which is declared before m_Clients, so the clients are destroyed first.
            auto client = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), backEnd.get());
            if (!client->signin(
                    TestSupport::credentialsFor(user + QStringLiteral("@tavo.test"), QStringLiteral("secret")), nullptr,
                    QString(), nullptr)) {
                // qFail only records the failure. The helper returns false so the test function
                // can stop.
                QTest::qFail("a sign-in was refused", __FILE__, __LINE__);
                return false;
            }
            m_BackEnds.push_back(std::move(backEnd));
            m_Clients.push_back(std::move(client));
        }
        // Each client is waited for in turn, up to 15 s each. Three clients can take up to 45 s.
        for (const auto& client : m_Clients) {
            const bool open = QTest::qWaitFor(
                [&] {
                    // currentSession() is null until the session opens, and the controller and SIP
                    // session may come later still. Each is tested before it is used.
                    Vyx::Sessions::SessionManagerBase* session = client->currentSession();
                    return session && session->commsSessionController() && session->sipSession()
                           && session->sipSession()->getState() == SubSession::Connected;
                },
                15000);
            if (!open) {
                QTest::qFail("a session did not register its SIP account", __FILE__, __LINE__);
                return false;
            }
        }
        return true;
    }
    // at() throws std::out_of_range if start() stopped before all three clients existed. These
    // accessors are only for use after start() returned true.
    Vyx::Sessions::SessionManagerBase* alice() const { return m_Clients.at(0)->currentSession(); }
    Vyx::Sessions::SessionManagerBase* bob() const { return m_Clients.at(1)->currentSession(); }
    Vyx::Sessions::SessionManagerBase* carol() const { return m_Clients.at(2)->currentSession(); }

    // Alice calls `user` (of `session`), who answers: alice's communication
    // with them, or null.
    Vyx::Controllers::CommunicationSession* connect(Vyx::Sessions::SessionManagerBase* session, const QString& user)
    {
        using Vyx::MediaEngine::CallBasePtr;
        // False here, where aVideoCallBetweenTwoSessions passes true and expects video on both
        // calls.
        alice()->commsSessionController()->createCall(user + QStringLiteral("@tavo.test"), false);
        // Waits for the callee's own session to show the call as Incoming. After 15 s it gives up
        // with null.
        if (!QTest::qWaitFor(
                [&] { return callOf(session) && callOf(session)->getCallState() == CallBasePtr::Incoming; }, 15000))
            return nullptr;
        // The callee answers from its side; alice's side only follows.
        callOf(session)->accept();
        Vyx::Controllers::CommunicationSession* mine = nullptr;
        // `mine` is set inside the predicate. When it returns, `mine` holds the last communication
        // found, and it is returned only if both ends reached InACall within 15 s.
        const bool connected = QTest::qWaitFor(
            [&] {
                mine = sessionWith(alice()->commsSessionController(), user);
                return mine && mine->getCall()->getCallState() == CallBasePtr::InACall
                       && callOf(session)->getCallState() == CallBasePtr::InACall;
            },
            15000);
        return connected ? mine : nullptr;
    }

private:
    // Started by start() and kept for as long as the three sessions live.
    TestSupport::KamailioFixture m_Registrar;
    std::vector<std::unique_ptr<TestSupport::FakeBackEnd>> m_BackEnds;
    std::vector<std::unique_ptr<Vyx::Client>> m_Clients;
};

} // namespace

// A session signed in with `credentials` to a server without calls, its
// calls over SIP through `registrar` (started here; the test is skipped
// where it cannot start).
struct SignedIn
{
    // Declared before `client`, so it outlives the client, which holds its address.
    TestSupport::FakeBackEnd backEnd;
    std::unique_ptr<Vyx::Client> client;
};
// The caller sets the registrar's users; this only starts the registrar. It waits until the SIP
// session is enabled, not connected, so a caller can still watch a refused registration end in
// Failed. It returns null after a skip or a failure, and the caller must then return.
static std::unique_ptr<SignedIn> signInBeside(TestSupport::KamailioFixture& registrar,
                                              const Vyx::Utils::Credentials::UserCredentials& credentials)
{
    QString why;
    // On a failed start the test is skipped, not failed, and null tells the caller to stop.
    if (!registrar.start(&why)) {
        QTest::qSkip(qPrintable(why), __FILE__, __LINE__);
        return nullptr;
    }
    {
        Vyx::Settings application(Vyx::Settings::Application);
        application.setValue(QStringLiteral("sip/registrar"), registrar.host());
        // No transport is set, so the account keeps its default. The account tests show that
        // default as "udp".
        application.setValue(QStringLiteral("sip/port"), registrar.port());
    }
    qputenv("TAVO_SIP_MEDIA_FILES", "1");
    // The struct lives on the heap. Moving the unique_ptr out does not move the back end, so the
    // address handed to the client stays right.
    auto signedIn = std::make_unique<SignedIn>();
    signedIn->backEnd.carried
        = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
    // The client gets the address of the struct's own back end.
    signedIn->client = std::make_unique<Vyx::Client>(nullptr, nullptr, QString(), &signedIn->backEnd);
    if (!signedIn->client->signin(credentials, nullptr, QString(), nullptr)) {
        QTest::qFail("the sign-in was refused", __FILE__, __LINE__);
        return nullptr;
    }
    // isEnabled only says the session took the SIP link. Its state may still turn to Connected or
    // to Failed.
    if (!QTest::qWaitFor(
            [&] {
                Vyx::Sessions::SessionManagerBase* session = signedIn->client->currentSession();
                return session && session->sipSession() && session->sipSession()->isEnabled();
            },
            15000)) {
        QTest::qFail("no session with calls over SIP opened", __FILE__, __LINE__);
        return nullptr;
    }
    return signedIn;
}

// Needs the registrar the test starts for the call tests, which skip where it will not start. The
// account, routing and back-end choice tests need no registrar.
class TestSessionCalls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every test function. Removing the "sip" group stops a registrar
    // written by one test from reaching the next; withoutARegistrarTheSessionKeepsNoCalls depends
    // on that. "xmpp/enabled" is outside the group, so the tests that set it remove it themselves.
    void init()
    {
        Vyx::Settings application(Vyx::Settings::Application);
        application.remove(QStringLiteral("sip"));
    }

    void takesTheAccountFromTheSettingsAndTheSignIn_data()
    {
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("transport");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("proxy");
        QTest::addColumn<QString>("stun");
        QTest::addColumn<QString>("encryption");
        // The spaces around the name must go: every row expects the registrar "sip.tavo.test".
        const QVariantMap registrar{{"sip/registrar", " sip.tavo.test "}};
        QVariantMap all = registrar;
        // Written in upper case, this and "SRTP" below come out as "tcp" and "srtp" in the
        // account.
        all.insert("sip/transport", "TCP");
        all.insert("sip/port", "5070");
        all.insert("sip/proxy", "edge.tavo.test:5080");
        all.insert("sip/stun", "stun.tavo.test");
        all.insert("sip/media-encryption", "SRTP");
        // Only the outer spaces are trimmed. The expected path keeps its inner space.
        all.insert("sip/cafile", " /etc/tavo/sip authorities.pem ");
        // With only a registrar, the defaults are "udp", port 0, no proxy, no STUN and encryption
        // "none".
        QTest::newRow("registrar only") << registrar << "alice@tavo.test"
                                        << "alice@tavo.test"
                                        << "udp" << 0 << ""
                                        << ""
                                        << "none";
        QTest::newRow("every key") << all << "alice@tavo.test"
                                   << "alice@tavo.test"
                                   << "tcp" << 5070 << "edge.tavo.test:5080"
                                   << "stun.tavo.test"
                                   << "srtp";
        QTest::newRow("a user without domain is of the registrar's") << registrar << "alice"
                                                                     << "alice@sip.tavo.test"
                                                                     << "udp" << 0 << ""
                                                                     << ""
                                                                     << "none";
        QTest::newRow("a sip address") << registrar << "sip:bob@tavo.test"
                                       << "bob@tavo.test"
                                       << "udp" << 0 << ""
                                       << ""
                                       << "none";
        QVariantMap badPort = registrar;
        badPort.insert("sip/port", "70000");
        // 70000 is above 65535, the largest port, so the account gets 0, as with no port.
        QTest::newRow("a port out of range is none") << badPort << "alice@tavo.test"
                                                     << "alice@tavo.test"
                                                     << "udp" << 0 << ""
                                                     << ""
                                                     << "none";
        // The same map is reused, so this row differs from the last only in the port: "five" does
        // not parse, and gives 0.
        badPort.insert("sip/port", "five");
        QTest::newRow("a port that is no number is none") << badPort << "alice@tavo.test"
                                                          << "alice@tavo.test"
                                                          << "udp" << 0 << ""
                                                          << ""
                                                          << "none";
    }
    void takesTheAccountFromTheSettingsAndTheSignIn()
    {
        QFETCH(QVariantMap, values);
        QFETCH(QString, user);
        QFETCH(QString, address);
        QFETCH(QString, transport);
        QFETCH(int, port);
        QFETCH(QString, proxy);
        QFETCH(QString, stun);
        QFETCH(QString, encryption);
        // Each row writes its keys into a fresh file, so no key of an earlier row remains.
        SettingsFile file;
        for (auto it = values.begin(); it != values.end(); ++it)
            file.settings->setValue(it.key(), it.value());
        Vyx::Backend::SignIn signIn;
        signIn.user = user;
        // The space in the password checks that the sign-in's password passes through unchanged.
        signIn.password = QStringLiteral("pass word");
        const Vyx::Backend::SipAccount account = SessionCalls::accountOf(*file.settings, signIn);
        QCOMPARE(account.registrar, QStringLiteral("sip.tavo.test"));
        QCOMPARE(account.address, address);
        QCOMPARE(account.password, QStringLiteral("pass word"));
        QCOMPARE(account.transport, transport);
        QCOMPARE(account.port, port);
        QCOMPARE(account.proxy, proxy);
        QCOMPARE(account.stun, stun);
        QCOMPARE(account.mediaEncryption, encryption);
        // An empty QString when the row sets no "sip/cafile".
        QCOMPARE(account.caFile,
                 values.contains("sip/cafile") ? QStringLiteral("/etc/tavo/sip authorities.pem") : QString());
        // The library's files go to a folder of the account's own in the
        // user's data folder.
        QCOMPARE(account.dataFolder, QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                         + QStringLiteral("/sip/")
                                         + QString::fromLatin1(QUrl::toPercentEncoding(address.toLower())));
    }

    // The links list names what the back end already provides. With Protocol::Sip in it, the back
    // end has calls of its own and nothing is routed.
    void routesTheCallsAreaBesideTheSessionsChannel_data()
    {
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<QList<int>>("links");
        QTest::addColumn<bool>("routed");
        QTest::newRow("no registrar") << "" << QList<int>{Protocol::Xmpp} << false;
        QTest::newRow("a registrar, a server without calls") << "127.0.0.1" << QList<int>{Protocol::Xmpp} << true;
        QTest::newRow("a registrar, a back end with calls of its own")
            << "127.0.0.1" << QList<int>{Protocol::Sip, Protocol::Xmpp} << false;
        // Blank is the same as no registrar: "   " trimmed is empty.
        QTest::newRow("blank registrar") << "   " << QList<int>{Protocol::Xmpp} << false;
    }
    void routesTheCallsAreaBesideTheSessionsChannel()
    {
        QFETCH(QString, registrar);
        QFETCH(QList<int>, links);
        QFETCH(bool, routed);
        SettingsFile file;
        file.settings->setValue(QStringLiteral("sip/registrar"), registrar);
        // Parent of the inner channel and of whatever serve builds, so both are deleted when the
        // function returns. `module` is declared after `owner` and goes first; its QPointer does
        // not dangle.
        QObject owner;
        auto* inner = new TestSupport::FakeChannel(&owner);
        inner->carried = QStringList{QStringLiteral("contacts"), QStringLiteral("chats")};
        FakeSipModule module;
        // Counts calls to the loader. The SIP module is loaded only when the calls are routed, and
        // at most once.
        int loads = 0;
        QList<int> states;
        Vyx::Backend::SignIn signIn;
        signIn.user = QStringLiteral("alice@tavo.test");
        // Given the inner channel, the settings, the sign-in, the back end's links, a sink for
        // registration states, a parent and a loader. It returns either the inner channel
        // untouched or a channel that routes between it and the SIP module's channel.
        Vyx::Backend::Channel* channel = SessionCalls::serve(
            inner, *file.settings, signIn, links, [&states](int state, const QString&) { states.append(state); },
            &owner,
            [&module, &loads] {
                ++loads;
                return &module;
            });
        // The static check must agree with what serve did, so code that only asks serves() sees
        // the same choice.
        QCOMPARE(SessionCalls::serves(*file.settings, links), routed);
        if (!routed) {
            // Without routing, the session's own channel is returned as it is, and the loader is
            // never called.
            QCOMPARE(channel, inner);
            QCOMPARE(loads, 0);
            QVERIFY(!channel->carries(CallsWords::Area));
            return;
        }
        // Routing loads the module exactly once and wraps both channels in a new one.
        QCOMPARE(loads, 1);
        QVERIFY(channel != inner);
        QVERIFY(module.channel);
        QCOMPARE(module.account.address, QStringLiteral("alice@tavo.test"));
        // The calls area goes to the SIP link, the others to the session's
        // own channel, and nothing more is carried.
        QVERIFY(channel->carries(CallsWords::Area));
        QVERIFY(channel->carries(QStringLiteral("contacts")));
        QVERIFY(!channel->carries(QStringLiteral("files")));
        // The calls request must reach only the SIP channel, and the "chats" request only the
        // inner one; the counts of one each below show it.
        channel->request(CallsWords::Area, CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, "bob"}});
        channel->request(QStringLiteral("chats"), QStringLiteral("send"));
        QCOMPARE(module.channel->sent.size(), 1);
        QCOMPARE(module.channel->sent.first().verb, CallsWords::Verb::Place);
        QCOMPARE(inner->sent.size(), 1);
        QCOMPARE(inner->sent.first().area, QStringLiteral("chats"));
        // Both links' events reach the session.
        QList<QString> heard;
        // `this` is the connection's context. The lambda fills `heard` as each event is emitted,
        // in the order the two channels emit them.
        connect(channel, &Vyx::Backend::Channel::eventReceived, this,
                [&heard](const Vyx::Backend::Event& event) { heard.append(event.area); });
        module.channel->receiveEvent(Vyx::Backend::Event{CallsWords::Area, CallsWords::Event::Incoming, "c1", {}});
        inner->receiveEvent(Vyx::Backend::Event{QStringLiteral("chats"), QStringLiteral("message"), "m1", {}});
        QCOMPARE(heard, (QList<QString>{CallsWords::Area, QStringLiteral("chats")}));
        // The registration's states are the link's.
        module.sink(Protocol::LinkConnected, QString());
        QCOMPARE(states, QList<int>{Protocol::LinkConnected});
    }

    void aSessionOfAServerWithoutCallsRegistersItsSipAccount()
    {
        TestSupport::KamailioFixture registrar;
        registrar.setUsers({{QStringLiteral("alice"), QStringLiteral("secret")}});
        QString why;
        // QSKIP returns from the test function, so nothing below runs without a registrar.
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            // Only the registrar and port are written, and closed before the sign-in.
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        TestSupport::FakeBackEnd backEnd;
        backEnd.carried = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        // Declared after `backEnd`, so it goes first; it holds the back end's address.
        Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
        int opened = 0;
        connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
        QVERIFY(client.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret")),
                              nullptr, QString(), nullptr));
        // QTRY_COMPARE waits for Qt Test's default timeout, not 15 s.
        QTRY_COMPARE(opened, 1);
        Vyx::Sessions::SessionManagerBase* session = client.currentSession();
        QVERIFY(session);
        SubSession* sip = session->sipSession();
        QVERIFY(sip);
        QVERIFY(sip->isEnabled());
        // Registration goes through the running registrar, so it gets 15 s.
        QTRY_COMPARE_WITH_TIMEOUT(int(sip->getState()), int(SubSession::Connected), 15000);
        Vyx::Backend::Channel* channel = session->channel();
        QVERIFY(channel->carries(CallsWords::Area));
        // The verbs the SIP back end performs are offered. Park and Invite, checked below, are
        // not.
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Place));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Answer));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Hold));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Transfer));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Consult));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::TransferToThis));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Join));
        QVERIFY(!channel->offers(CallsWords::Area, CallsWords::Verb::Park));
        QVERIFY(!channel->offers(CallsWords::Area, CallsWords::Verb::Invite));
        // The session's own areas still go to its back end.
        QVERIFY(channel->carries(QStringLiteral("chats")));
        QVERIFY(!channel->carries(QStringLiteral("files")));
        QVERIFY(session->commsSessionController());
        // The windows offer calls, video calls, their history and the
        // mailbox's count, and not what the SIP back end lacks.
        QVERIFY(channel->carries(TimelineWords::HistoryArea));
        QVERIFY(channel->carries(TimelineWords::Area));
        QVERIFY(channel->carries(MwiWords::Area));
        QVERIFY(channel->offers(TimelineWords::HistoryArea, TimelineWords::Verb::MarkEntriesRead));
        QVERIFY(!channel->offers(TimelineWords::HistoryArea, TimelineWords::Verb::Download));
        QVERIFY(session->timeline());
        QVERIFY(session->messageWaiting());
        // Reads what the session offers from the session itself, as the windows do.
        const Vyx::Sessions::SessionOffers offers(session);
        QVERIFY(offers.isCallingAvailable());
        // Video calls too; the cameras are the SIP library's.
        QVERIFY(offers.isVideoAvailable());
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::SetVideo));
        // The media handler of the session's call controller. The named camera can appear after
        // the session opens, hence the wait.
        Vyx::MediaEngine::IMediaHandlerVideo* cameras = session->callController()->GetMediaHandlerVideo();
        QTRY_VERIFY(!cameras->camera("StaticImage: Static picture").isNull());
        QVERIFY(offers.isHistoryAvailable());
        QVERIFY(offers.isVoiceMailAvailable());
    }

    // The SIP link takes the areas beside the calls that its channel
    // carries; the others stay with the session's own channel.
    void routesTheAreasTheSipChannelCarries_data()
    {
        QTest::addColumn<QStringList>("sipCarries");
        QTest::addColumn<QStringList>("innerCarries");
        // Where the requests of those areas go: the SIP link, or the
        // session's own channel (whether or not it carries them).
        QTest::addColumn<QString>("historyGoesTo");
        // The three areas beside the calls that may go to the SIP link or stay with the inner
        // channel.
        const QStringList beside{TimelineWords::HistoryArea, TimelineWords::Area, MwiWords::Area};
        // Neither channel carries them, so the requests still go to the inner channel, and the
        // routed channel reports it does not carry them.
        QTest::newRow("calls alone") << QStringList{CallsWords::Area} << QStringList{QStringLiteral("chats")}
                                     << "inner, not carried";
        // Only the SIP channel carries them, so they go to the link.
        QTest::newRow("calls, history and mailbox")
            << (QStringList{CallsWords::Area} + beside) << QStringList{QStringLiteral("chats")} << "sip";
        // The inner channel carries them and the SIP channel does not, so they stay with the
        // server.
        QTest::newRow("a server with a history of its own")
            << QStringList{CallsWords::Area} << (QStringList{QStringLiteral("chats")} + beside) << "inner";
    }
    void routesTheAreasTheSipChannelCarries()
    {
        QFETCH(QStringList, sipCarries);
        QFETCH(QStringList, innerCarries);
        QFETCH(QString, historyGoesTo);
        SettingsFile file;
        file.settings->setValue(QStringLiteral("sip/registrar"), QStringLiteral("127.0.0.1"));
        QObject owner;
        auto* inner = new TestSupport::FakeChannel(&owner);
        inner->carried = innerCarries;
        FakeSipModule module;
        module.carried = sipCarries;
        Vyx::Backend::SignIn signIn;
        signIn.user = QStringLiteral("alice@tavo.test");
        Vyx::Backend::Channel* channel = SessionCalls::serve(
            inner, *file.settings, signIn, {Protocol::Xmpp}, [](int, const QString&) {}, &owner,
            [&module] { return &module; });
        QVERIFY(module.channel);
        // True only in the row where the SIP channel carries the three areas.
        const bool toTheLink = historyGoesTo == QLatin1String("sip");
        // Carried in two rows out of three: by the link in one, and by the inner channel in the
        // other.
        for (const QString& area : {TimelineWords::HistoryArea, TimelineWords::Area, MwiWords::Area})
            QCOMPARE(channel->carries(area), historyGoesTo != QLatin1String("inner, not carried"));
        // Two requests. Both go to the same side: 2 and 0 one way, or 0 and 2 the other.
        channel->request(TimelineWords::HistoryArea, TimelineWords::Verb::List);
        channel->request(TimelineWords::Area, TimelineWords::Verb::MarkRead);
        const int toSip = module.channel->sent.size();
        const int toInner = inner->sent.size();
        QCOMPARE(toSip, toTheLink ? 2 : 0);
        QCOMPARE(toInner, toTheLink ? 0 : 2);
    }

    // Nothing above the controllers knows SIP: a call placed through one
    // session's communications controller rings in the other's, is
    // answered and hung up through their calls, and both follow.
    void aCallBetweenTwoSessionsGoesThroughTheirControllers()
    {
        using Vyx::MediaEngine::CallBasePtr;
        // Two users with the password "secret", the one the sign-ins below give.
        TestSupport::KamailioFixture registrar;
        registrar.setUsers(
            {{QStringLiteral("alice"), QStringLiteral("secret")}, {QStringLiteral("bob"), QStringLiteral("secret")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
            // TCP, as in ThreeSessions.
            application.setValue(QStringLiteral("sip/transport"), QStringLiteral("tcp"));
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        TestSupport::FakeBackEnd aliceBackEnd;
        TestSupport::FakeBackEnd bobBackEnd;
        for (TestSupport::FakeBackEnd* backEnd : {&aliceBackEnd, &bobBackEnd})
            backEnd->carried
                = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        // Declared after their back ends, so each client goes before the back end it points to.
        Vyx::Client aliceClient(nullptr, nullptr, QString(), &aliceBackEnd);
        Vyx::Client bobClient(nullptr, nullptr, QString(), &bobBackEnd);
        QVERIFY(
            aliceClient.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret")),
                               nullptr, QString(), nullptr));
        QVERIFY(bobClient.signin(TestSupport::credentialsFor(QStringLiteral("bob@tavo.test"), QStringLiteral("secret")),
                                 nullptr, QString(), nullptr));
        // The controller may come after the session, so both are waited for.
        QTRY_VERIFY(aliceClient.currentSession() && aliceClient.currentSession()->commsSessionController());
        QTRY_VERIFY(bobClient.currentSession() && bobClient.currentSession()->commsSessionController());
        Vyx::Sessions::SessionManagerBase* alice = aliceClient.currentSession();
        Vyx::Sessions::SessionManagerBase* bob = bobClient.currentSession();
        QTRY_COMPARE_WITH_TIMEOUT(int(alice->sipSession()->getState()), int(SubSession::Connected), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(int(bob->sipSession()->getState()), int(SubSession::Connected), 15000);

        // Shadows the callOf of the unnamed namespace. It takes the first communication with any
        // call, whatever its state; each session has only one call here.
        const auto callOf = [](Vyx::Sessions::SessionManagerBase* session) {
            for (Vyx::Controllers::CommunicationSession* one : session->commsSessionController()->getSessions())
                if (one->getCall())
                    return one->getCall();
            return Vyx::MediaEngine::Call();
        };
        // Placed through alice's controller alone; bob learns of it only through the registrar.
        alice->commsSessionController()->createCall(QStringLiteral("bob@tavo.test"), false);
        QTRY_VERIFY_WITH_TIMEOUT(callOf(bob) && callOf(bob)->getCallState() == CallBasePtr::Incoming, 15000);
        const Vyx::MediaEngine::Call outgoing = callOf(alice);
        const Vyx::MediaEngine::Call incoming = callOf(bob);
        QVERIFY(outgoing);
        // The caller stays in Calling until bob answers.
        QCOMPARE(outgoing->getCallState(), CallBasePtr::Calling);
        QVERIFY(!outgoing->isIncoming());
        QVERIFY(incoming->isIncoming());

        incoming->accept();
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::InACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::InACall, 15000);

        // Bob hangs up. Alice's call must end with reason Remote, and bob's own with HungUp.
        incoming->close();
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::NotInACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::NotInACall, 15000);
        QCOMPARE(outgoing->getEndReason(), CallsWords::Value::Remote);
        QCOMPARE(incoming->getEndReason(), CallsWords::Value::HungUp);
    }

    // What the history window and the main window's counts read: a call
    // erin missed arrives in both sessions' history through their
    // controllers, counts as new in erin's until she looks, and a notice of
    // erin's mailbox sent through the registrar gives her voice-mail count.
    void theHistoryAndTheMailboxReachTheSessionsControllers()
    {
        using Vyx::MediaEngine::CallBasePtr;
        // Three accounts: dave and erin sign in; carol is only the mailbox that sends erin's
        // notice.
        TestSupport::KamailioFixture registrar;
        // The sessions sign in with "secret" (the test's back end takes
        // it), as accounts of their own (their call logs new); the mailbox
        // is carol.
        registrar.setUsers({{QStringLiteral("dave"), QStringLiteral("secret")},
                            {QStringLiteral("erin"), QStringLiteral("secret")},
                            {QStringLiteral("carol"), QStringLiteral("carol-secret")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        TestSupport::FakeBackEnd daveBackEnd;
        TestSupport::FakeBackEnd erinBackEnd;
        for (TestSupport::FakeBackEnd* backEnd : {&daveBackEnd, &erinBackEnd})
            backEnd->carried
                = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client daveClient(nullptr, nullptr, QString(), &daveBackEnd);
        Vyx::Client erinClient(nullptr, nullptr, QString(), &erinBackEnd);
        QVERIFY(
            daveClient.signin(TestSupport::credentialsFor(QStringLiteral("dave@tavo.test"), QStringLiteral("secret")),
                              nullptr, QString(), nullptr));
        QVERIFY(
            erinClient.signin(TestSupport::credentialsFor(QStringLiteral("erin@tavo.test"), QStringLiteral("secret")),
                              nullptr, QString(), nullptr));
        QTRY_VERIFY(daveClient.currentSession() && daveClient.currentSession()->commsSessionController());
        QTRY_VERIFY(erinClient.currentSession() && erinClient.currentSession()->commsSessionController());
        Vyx::Sessions::SessionManagerBase* dave = daveClient.currentSession();
        Vyx::Sessions::SessionManagerBase* erin = erinClient.currentSession();
        QTRY_COMPARE_WITH_TIMEOUT(int(dave->sipSession()->getState()), int(SubSession::Connected), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(int(erin->sipSession()->getState()), int(SubSession::Connected), 15000);
        Vyx::Models::Timeline* daveHistory = dave->timeline();
        Vyx::Models::Timeline* erinHistory = erin->timeline();
        QVERIFY(daveHistory);
        QVERIFY(erinHistory);
        // Checks that the history model keeps its rows and signals consistent as entries arrive.
        // Any break is reported as a Qt Test failure.
        QAbstractItemModelTester tester(erinHistory, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // A new account starts with an empty history and no new communications.
        QCOMPARE(erinHistory->rowCount(), 0);
        QCOMPARE(erinHistory->newCommsCount(), 0);

        // The same first-call lambda as in the two-session test; each session has one call.
        const auto callOf = [](Vyx::Sessions::SessionManagerBase* session) {
            for (Vyx::Controllers::CommunicationSession* one : session->commsSessionController()->getSessions())
                if (one->getCall())
                    return one->getCall();
            return Vyx::MediaEngine::Call();
        };
        // Cut to whole seconds. A call made at 12.7 s past a second gives a `before` of 12.0 s, so
        // an entry stamped with the whole second still counts as at or after it.
        const QDateTime before = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
        dave->commsSessionController()->createCall(QStringLiteral("erin@tavo.test"), false);
        QTRY_VERIFY_WITH_TIMEOUT(callOf(erin) && callOf(erin)->getCallState() == CallBasePtr::Incoming, 15000);
        const Vyx::MediaEngine::Call outgoing = callOf(dave);
        QVERIFY(outgoing);
        // Dave gives up while it rings.
        outgoing->close();
        QTRY_COMPARE_WITH_TIMEOUT(erinHistory->rowCount(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(daveHistory->rowCount(), 1, 15000);
        // Taken once both rows exist, so the missed call's time must lie between `before` and
        // this.
        const QDateTime after = QDateTime::currentDateTime();
        // Row 0 is the only row, the call just missed.
        Vyx::Models::TimelineEntry* missed = erinHistory->entry(0);
        QVERIFY(missed->isMissed());
        QCOMPARE(missed->type(), int(Vyx::Models::TimelineEntry::Call));
        // Contacts carry the "sip:" scheme and the full address.
        QCOMPARE(missed->contact(), QStringLiteral("sip:dave@tavo.test"));
        QVERIFY(!missed->isRead());
        QVERIFY(missed->time() >= before && missed->time() <= after);
        Vyx::Models::TimelineEntry* placed = daveHistory->entry(0);
        QVERIFY(!placed->isMissed());
        QCOMPARE(placed->direction(), int(Vyx::Models::TimelineEntry::Outgoing));
        QCOMPARE(placed->contact(), QStringLiteral("sip:erin@tavo.test"));
        // The history button's count, and the missed calls' count.
        QTRY_COMPARE_WITH_TIMEOUT(erinHistory->newCommsCount(), 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(erinHistory->missedCallsCount(), 1, 15000);
        QCOMPARE(daveHistory->newCommsCount(), 0);
        // Erin looks at his history.
        erinHistory->markAllRead();
        QTRY_COMPARE_WITH_TIMEOUT(erinHistory->newCommsCount(), 0, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(erinHistory->entry(0)->isRead(), 15000);
        QCOMPARE(erinHistory->missedCallsCount(), 0);

        // Erin's mailbox has two new voice messages.
        Vyx::Sessions::MessageWaiting* mailboxCount = erin->messageWaiting();
        QVERIFY(mailboxCount);
        // Records each emission, so the notice can be shown to change the count once.
        QSignalSpy told(mailboxCount, &Vyx::Sessions::MessageWaiting::messages);
        // Started as carol, whose password differs from the sessions'.
        SipTests::Mailbox mailbox;
        QVERIFY2(mailbox.start(&registrar, QStringLiteral("carol"), &why), qPrintable(why));
        // A message-summary body: "2/8" counts new and old voice messages, so erin expects 2, the
        // new ones; "(0/2)" gives the urgent ones.
        QVERIFY(mailbox.notify(QStringLiteral("erin"), "Messages-Waiting: yes\r\nVoice-Message: 2/8 (0/2)\r\n"));
        QTRY_COMPARE_WITH_TIMEOUT(mailboxCount->voiceMessages(), 2, 15000);
        QCOMPARE(mailboxCount->videoMessages(), 0);
        // Exactly one emission for the one notice.
        QCOMPARE(told.size(), 1);
        // The notice was for erin alone; dave's count stays at 0.
        QCOMPARE(dave->messageWaiting()->voiceMessages(), 0);
    }

    // Alice consults carol beside her call with bob (the transfer panel's
    // consultation) and transfers bob to her (the strip's Transfer): her
    // two communications end "transferred", bob and carol talk on.
    void anAttendedTransferGoesThroughTheControllers()
    {
        using Vyx::MediaEngine::CallBasePtr;
        // If start() returns false, a skip or failure is already recorded and nothing runs.
        ThreeSessions three;
        if (!three.start())
            return;
        // Alice's controller; the consultation is searched for in it below.
        auto* controller = three.alice()->commsSessionController();
        // Alice and bob are in a call once this returns; null means they never both reached
        // InACall.
        Vyx::Controllers::CommunicationSession* withBob = three.connect(three.bob(), QStringLiteral("bob"));
        QVERIFY(withBob);
        // Places the consultation from the communication with bob, which pairs it with that call.
        withBob->createSecondCall(QStringLiteral("carol@tavo.test"), true);
        QTRY_VERIFY_WITH_TIMEOUT(
            callOf(three.carol()) && callOf(three.carol())->getCallState() == CallBasePtr::Incoming, 15000);
        // Carol answers from her own session, so alice's side must follow through the registrar.
        callOf(three.carol())->accept();
        Vyx::Controllers::CommunicationSession* withCarol = nullptr;
        // The assignment inside the predicate leaves `withCarol` set when the wait ends.
        QTRY_VERIFY_WITH_TIMEOUT((withCarol = sessionWith(controller, QStringLiteral("carol")))
                                     && withCarol->getCall()->getCallState() == CallBasePtr::InACall,
                                 15000);
        // The consultation is paired with the first call, which waits held.
        QVERIFY(withCarol->getHasAssociatedFirstCall());
        QVERIFY(withBob->hasAssociatedSecondCall());
        QTRY_COMPARE_WITH_TIMEOUT(withBob->getCall()->getCallState(), CallBasePtr::OnHold, 15000);
        // Both calls are taken before the transfer so their states and end reasons stay readable
        // after it.
        const Vyx::MediaEngine::Call first = withBob->getCall();
        const Vyx::MediaEngine::Call second = withCarol->getCall();
        // The signal is awaited on the first call's communication, not on the consultation's.
        QSignalSpy done(withBob, &Vyx::Controllers::CommunicationSession::transferDone);
        // Asked of the consultation. It hands bob's call to carol, and both of alice's calls end.
        withCarol->transferCallToThis();
        QTRY_COMPARE_WITH_TIMEOUT(first->getCallState(), CallBasePtr::NotInACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(second->getCallState(), CallBasePtr::NotInACall, 15000);
        QCOMPARE(first->getEndReason(), CallsWords::Value::TransferredAway);
        QCOMPARE(second->getEndReason(), CallsWords::Value::TransferredAway);
        QCOMPARE(done.size(), 1);
        // Bob's and carol's calls go on, each told whom it reaches now.
        const Vyx::MediaEngine::Call bobs = callOf(three.bob());
        const Vyx::MediaEngine::Call carols = callOf(three.carol());
        // Each side is told the far party it now reaches, in its "sip:" form.
        QTRY_COMPARE_WITH_TIMEOUT(bobs->transferredTo(), QStringLiteral("sip:carol@tavo.test"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(carols->transferredTo(), QStringLiteral("sip:bob@tavo.test"), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(bobs->getCallState(), CallBasePtr::InACall, 15000);
        QCOMPARE(carols->getCallState(), CallBasePtr::InACall);
        // Bob hangs up, so carol's call ends with reason Remote.
        bobs->close();
        QTRY_COMPARE_WITH_TIMEOUT(carols->getCallState(), CallBasePtr::NotInACall, 15000);
        QCOMPARE(carols->getEndReason(), CallsWords::Value::Remote);
    }

    // Alice talks to bob and to carol and joins the two (the Communication
    // menu's Conference with the other call): one communication, both in
    // its participants; carol leaves it, bob stays.
    void aConferenceGoesThroughTheControllers()
    {
        using Vyx::MediaEngine::CallBasePtr;
        // As in the transfer, a failed start leaves nothing to do.
        ThreeSessions three;
        if (!three.start())
            return;
        auto* controller = three.alice()->commsSessionController();
        Vyx::Controllers::CommunicationSession* withBob = three.connect(three.bob(), QStringLiteral("bob"));
        QVERIFY(withBob);
        // A second call through connect(). Alice's first call, with bob, is held while she talks
        // to carol, as the wait below shows.
        Vyx::Controllers::CommunicationSession* withCarol = three.connect(three.carol(), QStringLiteral("carol"));
        QVERIFY(withCarol);
        QTRY_COMPARE_WITH_TIMEOUT(withBob->getCall()->getCallState(), CallBasePtr::OnHold, 15000);
        // Kept because alice's call with carol ends when it is joined into the call with bob.
        const Vyx::MediaEngine::Call joined = withCarol->getCall();
        // The conference action with both peers' addresses. The joined call ends with reason
        // Joined, and the call with bob goes on as the conference.
        QVERIFY(controller->transferOrJoin(Vyx::Controllers::CommsSessionController::ConferenceActionData,
                                           withBob->getPeerAddress(), withCarol->getPeerAddress()));
        QTRY_COMPARE_WITH_TIMEOUT(joined->getCallState(), CallBasePtr::NotInACall, 15000);
        QCOMPARE(joined->getEndReason(), CallsWords::Value::Joined);
        QTRY_VERIFY_WITH_TIMEOUT(withBob->getCall()->isConferenceCall(), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(withBob->getCall()->getCallState(), CallBasePtr::InACall, 15000);
        // The participants pane lists both other parties.
        Vyx::Data::CommsSessionParticipants* participants = withBob->getParticipants();
        QTRY_VERIFY_WITH_TIMEOUT(participants->find(QStringLiteral("sip:carol@tavo.test")), 15000);
        QVERIFY(participants->find(withBob->getPeerAddress()));
        // Exactly two, bob and carol; alice is not counted among them.
        QCOMPARE(participants->rowCount(), 2);
        // Bob's and carol's communications show the call as a conference.
        QTRY_VERIFY_WITH_TIMEOUT(callOf(three.bob())->isConferenceCall(), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(callOf(three.carol())->isConferenceCall(), 15000);
        // Carol leaves: bob and alice stay in a plain call.
        callOf(three.carol())->close();
        QTRY_VERIFY_WITH_TIMEOUT(!participants->find(QStringLiteral("sip:carol@tavo.test")), 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!withBob->getCall()->isConferenceCall(), 15000);
        QCOMPARE(withBob->getCall()->getCallState(), CallBasePtr::InACall);
        QCOMPARE(callOf(three.bob())->getCallState(), CallBasePtr::InACall);
        QTRY_VERIFY_WITH_TIMEOUT(!callOf(three.bob())->isConferenceCall(), 15000);
        // Alice hangs up, and bob's call must end.
        withBob->getCall()->close();
        QTRY_COMPARE_WITH_TIMEOUT(callOf(three.bob())->getCallState(), CallBasePtr::NotInACall, 15000);
    }

    // A video call between two sessions through their controllers: the
    // calls have video (or not, answered without), the back end draws it,
    // and under an X server (tst_vyx_session_calls_x11) the windows the
    // calls are given show the far side's camera.
    void aVideoCallBetweenTwoSessions_data()
    {
        // Answering with video or audio only decides whether each call keeps video.
        QTest::addColumn<bool>("withVideo");
        QTest::newRow("answered with video") << true;
        QTest::newRow("answered without video") << false;
    }
    void aVideoCallBetweenTwoSessions()
    {
        QFETCH(bool, withVideo);
        using Vyx::MediaEngine::CallBasePtr;
        // The same two users as the two-session call.
        TestSupport::KamailioFixture registrar;
        registrar.setUsers(
            {{QStringLiteral("alice"), QStringLiteral("secret")}, {QStringLiteral("bob"), QStringLiteral("secret")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
        }
        // Both cameras show one colour (the library's static picture).
        const QColor sent(200, 30, 200);
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(sent);
        // Saved as JPEG, which changes colours a little. The check below accepts up to 47 off in
        // each channel.
        const QString pictureFile = QDir::home().filePath(QStringLiteral("camera.jpg"));
        QVERIFY(picture.save(pictureFile, "JPEG", 95));
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        // Cleared again at the end so later tests do not see it.
        qputenv("TAVO_SIP_PICTURE_FILE", pictureFile.toUtf8());
        TestSupport::FakeBackEnd aliceBackEnd;
        TestSupport::FakeBackEnd bobBackEnd;
        for (TestSupport::FakeBackEnd* backEnd : {&aliceBackEnd, &bobBackEnd})
            backEnd->carried
                = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client aliceClient(nullptr, nullptr, QString(), &aliceBackEnd);
        Vyx::Client bobClient(nullptr, nullptr, QString(), &bobBackEnd);
        QVERIFY(
            aliceClient.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret")),
                               nullptr, QString(), nullptr));
        QVERIFY(bobClient.signin(TestSupport::credentialsFor(QStringLiteral("bob@tavo.test"), QStringLiteral("secret")),
                                 nullptr, QString(), nullptr));
        QTRY_VERIFY(aliceClient.currentSession() && aliceClient.currentSession()->commsSessionController());
        QTRY_VERIFY(bobClient.currentSession() && bobClient.currentSession()->commsSessionController());
        Vyx::Sessions::SessionManagerBase* alice = aliceClient.currentSession();
        Vyx::Sessions::SessionManagerBase* bob = bobClient.currentSession();
        QTRY_COMPARE_WITH_TIMEOUT(int(alice->sipSession()->getState()), int(SubSession::Connected), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(int(bob->sipSession()->getState()), int(SubSession::Connected), 15000);

        const auto callOf = [](Vyx::Sessions::SessionManagerBase* session) {
            for (Vyx::Controllers::CommunicationSession* one : session->commsSessionController()->getSessions())
                if (one->getCall())
                    return one->getCall();
            return Vyx::MediaEngine::Call();
        };
        // True asks for a call with video; both calls must report video before anyone answers.
        alice->commsSessionController()->createCall(QStringLiteral("bob@tavo.test"), true);
        QTRY_VERIFY_WITH_TIMEOUT(callOf(bob) && callOf(bob)->getCallState() == CallBasePtr::Incoming, 15000);
        const Vyx::MediaEngine::Call outgoing = callOf(alice);
        const Vyx::MediaEngine::Call incoming = callOf(bob);
        QVERIFY(outgoing->hasVideo() && incoming->hasVideo());
        // The back end, not the application, draws the video.
        QVERIFY(outgoing->isVideoDrawnByBackEnd() && incoming->isVideoDrawnByBackEnd());

        // Each call is given its windows as the communications window does.
        const bool x11 = QGuiApplication::platformName() == QLatin1String("xcb");
        std::vector<std::unique_ptr<QWindow>> windows;
        // The windows are owned by the vector and live to the end of the function. The returned
        // pointer stays valid because a unique_ptr keeps the window where it is when the vector
        // grows.
        const auto windowFor = [&windows](int x, int y, int width, int height) {
            windows.push_back(std::make_unique<QWindow>());
            windows.back()->setGeometry(x, y, width, height);
            windows.back()->show();
            return windows.back().get();
        };
        // The far side's windows are 320 by 240, the size of the picture, and the previews 96 by
        // 72 below them.
        QWindow* aliceRemote = windowFor(0, 0, 320, 240);
        QWindow* alicePreview = windowFor(0, 260, 96, 72);
        QWindow* bobRemote = windowFor(400, 0, 320, 240);
        QWindow* bobPreview = windowFor(400, 260, 96, 72);
        for (QWindow* window : {aliceRemote, alicePreview, bobRemote, bobPreview})
            QVERIFY(QTest::qWaitForWindowExposed(window));
        // The preview's id comes first and the far side's second, on both calls.
        outgoing->setVideoWindowIds(alicePreview->winId(), aliceRemote->winId());
        incoming->setVideoWindowIds(bobPreview->winId(), bobRemote->winId());
        // The engine of the embedded service paints nothing here.
        QVERIFY(!outgoing->videoRenderer() && !incoming->videoRenderer());

        // Bob answers with video or audio only, and both sides must then agree with that choice.
        if (withVideo)
            incoming->accept();
        else
            incoming->acceptAudioOnly();
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::InACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::InACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->hasVideo(), withVideo, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(incoming->hasVideo(), withVideo, 15000);
        if (x11 && withVideo) {
            // Compares the centre pixel of the grabbed window with the sent colour, channel by
            // channel. A pixel of 180, 50, 210 passes: it is off by 20, 20 and 10.
            const auto shows = [sent](QWindow* window) {
                const QImage grabbed = window->screen()->grabWindow(window->winId()).toImage();
                const QColor seen = grabbed.pixelColor(grabbed.width() / 2, grabbed.height() / 2);
                return qAbs(seen.red() - sent.red()) < 48 && qAbs(seen.green() - sent.green()) < 48
                       && qAbs(seen.blue() - sent.blue()) < 48;
            };
            // Both far-side windows are checked, and bob's own preview; alice's preview is not.
            QTRY_VERIFY_WITH_TIMEOUT(shows(bobRemote), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(shows(aliceRemote), 15000);
            QTRY_VERIFY_WITH_TIMEOUT(shows(bobPreview), 15000);
        }

        // The window goes: the back end is told, and draws nowhere.
        incoming->setVideoWindowIds(0, 0);
        incoming->close();
        QTRY_COMPARE_WITH_TIMEOUT(outgoing->getCallState(), CallBasePtr::NotInACall, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(incoming->getCallState(), CallBasePtr::NotInACall, 15000);
        // Only the picture file is cleared; the media flag stays set.
        qunsetenv("TAVO_SIP_PICTURE_FILE");
    }

    // An installation that names a registrar and turns the XMPP server off
    // signs "user@domain" in for calls alone: the session opens, registers
    // its SIP account and carries the calls, their history and the
    // mailbox's count, and nothing of contacts, presence or chats.
    void aSessionOfCallsAloneRegistersAndCarriesNothingElse()
    {
        // Only alice, by "alice-pw".
        TestSupport::KamailioFixture registrar;
        registrar.setUsers({{QStringLiteral("alice"), QStringLiteral("alice-pw")}});
        QString why;
        if (!registrar.start(&why))
            QSKIP(qPrintable(why));
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar.host());
            application.setValue(QStringLiteral("sip/port"), registrar.port());
            // With the registrar, turning XMPP off makes the session one of calls alone.
            application.setValue(QStringLiteral("xmpp/enabled"), false);
        }
        qputenv("TAVO_SIP_MEDIA_FILES", "1");
        // No XMPP back end may be asked.
        int xmppAsked = 0;
        // Counts every request for an XMPP connector. It returns null, so any such request would
        // leave the session without a back end.
        Vyx::Sessions::BackEndRouter router(nullptr, [&xmppAsked](QObject*) -> Vyx::Backend::Connector* {
            ++xmppAsked;
            return nullptr;
        });
        // The router is the client's back end here; it chooses the connector.
        Vyx::Client client(nullptr, nullptr, QString(), &router);
        int opened = 0;
        connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { ++opened; });
        QVERIFY(
            client.signin(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("alice-pw")),
                          nullptr, QString(), nullptr));
        QTRY_COMPARE(opened, 1);
        // The session opened without asking for XMPP.
        QCOMPARE(xmppAsked, 0);
        Vyx::Sessions::SessionManagerBase* session = client.currentSession();
        QVERIFY(session);
        QTRY_COMPARE_WITH_TIMEOUT(int(session->sipSession()->getState()), int(SubSession::Connected), 15000);
        // Either no XMPP session, or a disabled one.
        QVERIFY(!session->xmppSession() || !session->xmppSession()->isEnabled());
        Vyx::Backend::Channel* channel = session->channel();
        QVERIFY(channel->carries(CallsWords::Area));
        QVERIFY(channel->offers(CallsWords::Area, CallsWords::Verb::Place));
        QVERIFY(channel->carries(TimelineWords::HistoryArea));
        // The area name is the failure message, so a failure names the area still carried.
        for (const char* area : {"contacts", "presence", "chats", "files", "search"})
            QVERIFY2(!channel->carries(QLatin1String(area)), area);
        const Vyx::Sessions::SessionOffers offers(session);
        QVERIFY(offers.isCallingAvailable());
        QVERIFY(offers.isHistoryAvailable());
        QVERIFY(!offers.isFileTransferAvailable());
        QVERIFY(!offers.isMyRoomAvailable());
        // Signed out as any session.
        QSignalSpy closed(&client, &Vyx::Client::sessionClosed);
        // Signing out closes the session once, as for any other session.
        client.signout();
        QTRY_COMPARE(closed.size(), 1);
        // "xmpp/enabled" is not in the "sip" group that init() clears, so it is removed here.
        Vyx::Settings(Vyx::Settings::Application).remove(QStringLiteral("xmpp/enabled"));
    }

    // Turning the XMPP server off without a registrar leaves sign-ins to
    // the XMPP back end; a registrar without that leaves them there too.
    void callsAloneNeedsARegistrarAndTheXmppServerOff_data()
    {
        // The choice is made from the settings and the sign-in alone, so no registrar need run.
        QTest::addColumn<QString>("registrar");
        QTest::addColumn<QVariant>("xmppEnabled");
        QTest::addColumn<bool>("callsAlone");
        QTest::newRow("both") << "127.0.0.1" << QVariant(false) << true;
        // The text "false" counts as off, as the boolean does.
        QTest::newRow("as text") << "127.0.0.1" << QVariant(QStringLiteral("false")) << true;
        QTest::newRow("no registrar") << "" << QVariant(false) << false;
        QTest::newRow("blank registrar") << "   " << QVariant(false) << false;
        QTest::newRow("xmpp on") << "127.0.0.1" << QVariant(true) << false;
        // With the key absent, XMPP counts as on.
        QTest::newRow("xmpp not said") << "127.0.0.1" << QVariant() << false;
    }
    void callsAloneNeedsARegistrarAndTheXmppServerOff()
    {
        QFETCH(QString, registrar);
        QFETCH(QVariant, xmppEnabled);
        QFETCH(bool, callsAlone);
        {
            Vyx::Settings application(Vyx::Settings::Application);
            application.setValue(QStringLiteral("sip/registrar"), registrar);
            // An invalid QVariant means the key must be absent, not written empty.
            if (xmppEnabled.isValid())
                application.setValue(QStringLiteral("xmpp/enabled"), xmppEnabled);
            else
                application.remove(QStringLiteral("xmpp/enabled"));
        }
        TestSupport::FakeBackEnd xmpp;
        // Each XMPP request gets this one back end, so any other connector means calls alone was
        // chosen.
        Vyx::Sessions::BackEndRouter router(nullptr, [&xmpp](QObject*) { return &xmpp; });
        Vyx::Backend::SignIn signIn;
        signIn.user = QStringLiteral("alice@tavo.test");
        // The router's choice for this sign-in, whatever it is, must not be null.
        Vyx::Backend::Connector* chosen = router.connectorFor(signIn);
        QVERIFY(chosen);
        QCOMPARE(chosen != &xmpp, callsAlone);
        // Removed for the same reason as in aSessionOfCallsAloneRegistersAndCarriesNothingElse.
        Vyx::Settings(Vyx::Settings::Application).remove(QStringLiteral("xmpp/enabled"));
    }

    // The calls account of the Credentials page, where the user set one,
    // registers in place of the sign-in's address and password.
    void theCallsAccountRegistersInPlaceOfTheSignIn_data()
    {
        // The server takes the sign-in's password "secret"; the registrar
        // knows alice by "sip-secret".
        QTest::addColumn<QString>("callsUser");
        // The column values are the user and password of the calls account; empty means none is
        // set.
        QTest::addColumn<QString>("callsPassword");
        QTest::addColumn<QString>("askedAs");
        QTest::addColumn<bool>("registers");
        // The calls account's "sip-secret" is the one the registrar knows, so alice registers.
        QTest::newRow("the calls account's password, not the sign-in's") << "alice@tavo.test"
                                                                         << "sip-secret"
                                                                         << "alice" << true;
        // The outer spaces go, and the account registers as bob.
        QTest::newRow("another user as the calls account") << " bob@tavo.test "
                                                           << "bob-secret"
                                                           << "bob" << true;
        // With no calls account, the sign-in's "secret" is asked as alice and refused.
        QTest::newRow("no calls account: the sign-in's") << ""
                                                         << ""
                                                         << "alice" << false;
        // The sign-in's password set as the calls password is still wrong for the registrar.
        QTest::newRow("a wrong calls password") << "alice@tavo.test"
                                                << "secret"
                                                << "alice" << false;
    }
    void theCallsAccountRegistersInPlaceOfTheSignIn()
    {
        QFETCH(QString, callsUser);
        QFETCH(QString, callsPassword);
        QFETCH(QString, askedAs);
        QFETCH(bool, registers);
        TestSupport::KamailioFixture registrar;
        // Alice is known only by "sip-secret", never by the sign-in's "secret".
        registrar.setUsers({{QStringLiteral("alice"), QStringLiteral("sip-secret")},
                            {QStringLiteral("bob"), QStringLiteral("bob-secret")}});
        Vyx::Utils::Credentials::UserCredentials credentials
            = TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), QStringLiteral("secret"));
        // An empty user leaves the credentials without a calls account.
        if (!callsUser.isEmpty()) {
            Vyx::Utils::Credentials::CredentialsData calls(callsUser);
            calls.setPassword(callsPassword);
            credentials.setCredentials(Vyx::Utils::Credentials::Sip, calls);
        }
        std::unique_ptr<SignedIn> signedIn = signInBeside(registrar, credentials);
        // Null after a skip or a failed sign-in; either is already recorded.
        if (!signedIn)
            return;
        SubSession* sip = signedIn->client->currentSession()->sipSession();
        // A refusal is a failure that SipModule::isRefusal recognises; its text is the message if
        // the check fails.
        if (registers) {
            QTRY_COMPARE_WITH_TIMEOUT(int(sip->getState()), int(SubSession::Connected), 15000);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(int(sip->getState()), int(SubSession::Failed), 15000);
            QVERIFY2(Vyx::Backend::SipModule::isRefusal(sip->failure()), qPrintable(sip->failure()));
        }
        // Only that account asked the registrar.
        const QString log = registrar.logText();
        for (const QString& user : {QStringLiteral("alice"), QStringLiteral("bob")})
            QCOMPARE(log.contains(QStringLiteral("registration of sip:%1@tavo.test").arg(user)), user == askedAs);
    }

    // A calls account typed on the Credentials page while signed in
    // registers again at once: a right one mends a sign-in whose password
    // the registrar refuses (the server's is not the registrar's), a wrong
    // one is refused in turn.
    void aChangedCallsAccountRegistersAgain()
    {
        TestSupport::KamailioFixture registrar;
        registrar.setUsers({{QStringLiteral("alice"), QStringLiteral("sip-secret")}});
        // The registrar knows alice by "sip-secret", so the sign-in's "secret" ends in Failed.
        std::unique_ptr<SignedIn> signedIn
            = signInBeside(registrar, TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), "secret"));
        if (!signedIn)
            return;
        Vyx::Sessions::SessionManagerBase* session = signedIn->client->currentSession();
        SubSession* sip = session->sipSession();
        QTRY_COMPARE_WITH_TIMEOUT(int(sip->getState()), int(SubSession::Failed), 15000);
        // The store keeps the signed-in account, as the login window leaves it.
        Vyx::Utils::Credentials::CredentialsManager* store = signedIn->client->getCredentialsManager();
        QVERIFY(store);
        // The store is filled as after a sign-in through the login window, so the changes below
        // apply to this account.
        store->setLoginUsername(QStringLiteral("alice@tavo.test"));
        store->addCredentials(TestSupport::credentialsFor(QStringLiteral("alice@tavo.test"), "secret"));
        QVERIFY(session->credentialsControl());
        // Another account's change leaves the registration alone.
        QVERIFY(session->credentialsControl()->setCredentials(
            Vyx::Utils::Credentials::WebCollaboration, QStringLiteral("alice.collab"), QStringLiteral("secret")));
        // Read at once, not awaited: right after the web collaboration change the state is still
        // Failed.
        QCOMPARE(int(sip->getState()), int(SubSession::Failed));
        // The right calls password makes the session register again without signing out.
        QVERIFY(session->credentialsControl()->setCredentials(
            Vyx::Utils::Credentials::Sip, QStringLiteral("alice@tavo.test"), QStringLiteral("sip-secret")));
        QTRY_COMPARE_WITH_TIMEOUT(int(sip->getState()), int(SubSession::Connected), 15000);
        QVERIFY(Vyx::Sessions::SessionOffers(session).isCallingAvailable());
        // A wrong password is refused in turn, and the state returns to Failed.
        QVERIFY(session->credentialsControl()->setCredentials(
            Vyx::Utils::Credentials::Sip, QStringLiteral("alice@tavo.test"), QStringLiteral("nope")));
        QTRY_COMPARE_WITH_TIMEOUT(int(sip->getState()), int(SubSession::Failed), 15000);
        QVERIFY2(Vyx::Backend::SipModule::isRefusal(sip->failure()), qPrintable(sip->failure()));
    }

    void withoutARegistrarTheSessionKeepsNoCalls()
    {
        // Captures log output for the whole test, so the warnings counted below are the session's.
        TestSupport::LogCapture log;
        TestSupport::FakeBackEnd backEnd;
        backEnd.carried = QStringList{QStringLiteral("contacts"), QStringLiteral("presence"), QStringLiteral("chats")};
        Vyx::Client client(nullptr, nullptr, QString(), &backEnd);
        // Opened with no registrar, since init() cleared the "sip" group.
        Vyx::Sessions::SessionManagerBase* session = TestSupport::openFakeSession(client);
        QVERIFY(session);
        QVERIFY(!session->channel()->carries(CallsWords::Area));
        QVERIFY(!session->channel()->offers(CallsWords::Area, CallsWords::Verb::Place));
        QVERIFY(!Vyx::Sessions::SessionOffers(session).isCallingAvailable());
        // The SIP session exists even then, disabled and Idle.
        QVERIFY(session->sipSession());
        QVERIFY(!session->sipSession()->isEnabled());
        QCOMPARE(int(session->sipSession()->getState()), int(SubSession::Idle));
        // Nothing is said against the missing calls.
        QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("SIP")), 0);
        QCOMPARE(log.countAtLeast(Hyl::Core::Logging::ApacheLogger::EWarning, QStringLiteral("calls")), 0);
    }
};

// Creates the application object before the tests run; the window and screen calls of the video
// test need it.
QTEST_MAIN(TestSessionCalls)
#include "tst_session_calls.moc"
