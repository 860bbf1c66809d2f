// The client's sign-in state machine against the simulated service: every
// way a sign-in and a session can end, the order of what the client
// reports, and that nothing is ever reported inside the call that caused it.

#include "client_recorder.h"

#include "demo_credentials.h"

#include <Vyx/Actions/ActionsProviderFactory.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionModel.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Utils/Path.h>

#include <QAction>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Vyx::Sessions::SessionManagerBase;
using Vyx::Sessions::SubSession;
using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::UserCredentials;

// Runs Vyx::Client sign-ins against a simulated service with built-in demo accounts and checks the
// texts a ClientRecorder collects, such as "state:<name>", "error:<state>:<error>", "opened",
// "closed" and "quit". Before each test, init makes a fresh service, a Script that bends the
// service's behaviour (refusals, holds, dropped connections, incoming events) and a client tied to
// its own Sign Out and Exit actions; some tests build their own service, client and recorder.
// Calls that may cause reports are wrapped in the recorder's during(), and cleanup requires that
// nothing was reported inside one. settle empties the service's scheduler and runs deferred
// deletions, so checks on final order and on deleted managers follow it. The two declarations let
// the State and Error enums travel in QVariant, which signal arguments need in QSignalSpy and
// queued connections.
Q_DECLARE_METATYPE(SessionManagerBase::State)
Q_DECLARE_METATYPE(SessionManagerBase::Error)

namespace {

using TestSupport::credentialsFor;

// The demo service's address, and the domain of its accounts.
const QString Demo = QStringLiteral("demo.tavo");

// The states of a sign-in that succeeds, in order.
const QList<int> SuccessfulWalk{1, 3, 4, 5, 6, 7, 10, 11, 12, 13, 14};

} // namespace

// Data-driven functions get the objects from init afresh for every row.
class TestSignin : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void successfulSignin();
    void userNameWithoutDomain();
    void sessionConfigurationLaysServerValuesOverTheChosenOne();
    void failedSignin_data();
    void failedSignin();
    void scriptedRefusal_data();
    void scriptedRefusal();
    void refusalsUntilAccepted();
    void secondSigninWhileOneRuns();
    void signinWhileSignedInIsRefused();
    void signinWithoutUserNameIsRefused();
    void signOutDuringSignin();
    void signOutOfOpenSession();
    void signOutTwiceClosesOnce();
    void exitWhileSignedIn();
    void exitWithoutSession();
    void loginWindowClosed();
    void connectionDroppedAndBack();
    void connectionLost();
    void forcedSignout();
    void webServicesRefuseCredentials();
    void disclaimer_data();
    void disclaimer();
    void passwordExpiryNotice();
    void laterEventsReachTheSession();
    void newVersionAnnounced();
    void eventsKeepTheirOrderWithDelays();
    void standardSigninIsQuickButPaced();
    void webCollaborationCredentialsCheckedAtSignin_data();
    void webCollaborationCredentialsCheckedAtSignin();
    void stateEnumsAreMetaEnums();
    void proxySettingsOfTheSignin_data();
    void proxySettingsOfTheSignin();
    void proxyQuestionWithoutReceiverFails();

private:
    // Spins the event loop until the recorder holds text or the timeout in milliseconds runs out,
    // and returns whether the text appeared.
    bool waitFor(const QString& text, int timeout = 5000);
    // Afterwards nothing is queued in the service and no object waits on deleteLater, so QPointers
    // to removed managers read null.
    void settle();
    // Fails the test unless signin reports that it started; by default it signs in at Demo.
    void signInAs(const QString& user, const QString& password, const QString& address = Demo);

    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    // Drives the service from the test's side; its methods return how many sessions they reached,
    // or an id they made.
    Vyx::Service::Script* m_Script = nullptr;
    QAction* m_SignOut = nullptr;
    QAction* m_Exit = nullptr;
    // A unique_ptr, so that cleanup can destroy the recorder before the client it watches.
    std::unique_ptr<ClientRecorder> m_Recorder;
};

void TestSignin::init()
{
    // Even with Timing::immediate, the service's answers are queued on its scheduler, so nothing
    // has to be reported inside signin itself.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this);
    m_SignOut = new QAction(QStringLiteral("Sign Out"), this);
    m_Exit = new QAction(QStringLiteral("Exit"), this);
    // The client takes the two actions, so triggering m_SignOut and m_Exit is how the tests sign
    // out and exit.
    m_Client = new Vyx::Client(m_SignOut, m_Exit, QString(), m_Service, this);
    m_Script = new Vyx::Service::Script(m_Service, this);
    m_Recorder = std::make_unique<ClientRecorder>(m_Client);
}

void TestSignin::cleanup()
{
    // Checked after every test: no report came while a call wrapped in during() was running.
    QCOMPARE(m_Recorder->reportedDuringCalls, 0);
    // The recorder goes first, so it is gone before the client it watches; the client then goes
    // before the service it was given.
    m_Recorder.reset();
    delete m_Client;
    delete m_Script;
    delete m_Service;
    delete m_SignOut;
    delete m_Exit;
}

bool TestSignin::waitFor(const QString& text, int timeout)
{
    return QTest::qWaitFor([&] { return m_Recorder->has(text); }, timeout);
}

void TestSignin::settle()
{
    // Allows up to five seconds for every queued answer of the service to run.
    QTRY_COMPARE_WITH_TIMEOUT(m_Service->scheduler()->pendingCount(), 0, 5000);
    // processEvents does not run deferred deletions, so they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void TestSignin::signInAs(const QString& user, const QString& password, const QString& address)
{
    // Wrapped in during, so any report signin made before returning would be counted by cleanup.
    const bool started = m_Recorder->during(
        [&] { return m_Client->signin(credentialsFor(user, password), nullptr, address, nullptr); });
    QVERIFY(started);
}

void TestSignin::successfulSignin()
{
    // alice/alice is a demo account that signs in all the way.
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    // signin returns before anything is reported: the manager already exists but is not yet signed
    // in.
    QVERIFY(m_Recorder->events.isEmpty());
    QVERIFY(m_Client->currentSession());
    QVERIFY(!m_Client->isSignedIn());

    QVERIFY(waitFor(QStringLiteral("opened")));
    // Lets the last queued steps after opened run before the full state list is compared.
    settle();
    // States are recorded as ints; 14, the last of SuccessfulWalk, is SignedIn according to
    // stateEnumsAreMetaEnums.
    QCOMPARE(m_Recorder->states, SuccessfulWalk);
    QCOMPARE(m_Recorder->count(QStringLiteral("opened")), 1);
    QVERIFY(!m_Recorder->has(QStringLiteral("closed")));
    // The account folder is asked for when the configuration arrives, before the services start.
    const QStringList texts = m_Recorder->texts();
    // indexOf gives -1 for a missing text, so a missing folder request already fails this first
    // check.
    QVERIFY(texts.indexOf(QStringLiteral("folder:alice@demo.tavo"))
            > texts.indexOf(QStringLiteral("state:ConfigurationReceived")));
    QVERIFY(texts.indexOf(QStringLiteral("folder:alice@demo.tavo"))
            < texts.indexOf(QStringLiteral("state:StartingServices")));
    QVERIFY(QFileInfo(m_Client->userSettingsFolder()).isDir());
    // The folder is the full user name under the writable data path, and it exists on disk once
    // signed in.
    QCOMPARE(m_Client->userSettingsFolder(), Vyx::Utils::Path::writableDataPath() + QStringLiteral("/alice@demo.tavo"));

    SessionManagerBase* session = m_Client->currentSession();
    QVERIFY(session);
    QVERIFY(m_Client->isSignedIn());
    QCOMPARE(session->getState(), SessionManagerBase::SignedIn);
    QCOMPARE(session->getUsername(), QStringLiteral("alice@demo.tavo"));
    QCOMPARE(session->getDisplayName(), QStringLiteral("Alice Archer"));
    QCOMPARE(session->getServiceAddress(), Demo);
    QCOMPARE(session->getSessionType(), 1);
    // The demo account opens three sub-sessions, and every one is enabled and connected.
    QCOMPARE(session->getSubSessions().size(), 3);
    for (const SubSession* sub : session->getSubSessions()) {
        QVERIFY(sub->isEnabled());
        QCOMPARE(sub->getState(), SubSession::Connected);
    }
    QVERIFY(m_Client->isXmppConnected());
    QVERIFY(session->getConfig());
    // While signed in, the client hands out the session's own configuration.
    QCOMPARE(m_Client->getConfig(), session->getConfig());
    // The session model shows its states as text.
    QCOMPARE(session->getSessionModel()->valueOf(QStringLiteral("State")), QStringLiteral("SignedIn"));
    QCOMPARE(session->getSessionModel()->valueOf(QStringLiteral("XMPP")), QStringLiteral("Connected"));
}

void TestSignin::userNameWithoutDomain()
{
    m_Recorder->during([&] {
        // The address has upper-case letters and a path, yet the domain added to "alice" is still
        // the lower-case "demo.tavo".
        return m_Client->signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("alice"), true), nullptr,
                                QStringLiteral("https://Demo.Tavo/dm"), nullptr);
    });
    QVERIFY(waitFor(QStringLiteral("opened")));
    QCOMPARE(m_Client->currentSession()->getUsername(), QStringLiteral("alice@demo.tavo"));
}

void TestSignin::sessionConfigurationLaysServerValuesOverTheChosenOne()
{
    // Value 1000 here names another host, yet the session reaches Demo, the address signin was
    // given.
    Vyx::Configuration::Config chosen(
        "<configuration name=\"Chosen\" version=\"1\"><value id=\"4\">true</value><value id=\"5\">false</value>"
        "<value id=\"1000\">elsewhere.example</value></configuration>",
        QStringLiteral("/tmp/config_chosen.xml"));
    QVERIFY(chosen.isValid());
    QCOMPARE(m_Client->getConfig()->getName(), QString()); // no container: the empty configuration

    m_Recorder->during([&] {
        return m_Client->signin(credentialsFor(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")), &chosen,
                                Demo, nullptr);
    });
    QVERIFY(waitFor(QStringLiteral("opened")));
    const Vyx::Configuration::Config* config = m_Client->currentSession()->getConfig();
    QVERIFY(config);
    // The merged configuration keeps the chosen one's name and path.
    QCOMPARE(config->getName(), QStringLiteral("Chosen"));
    QCOMPARE(config->getPath(), QStringLiteral("/tmp/config_chosen.xml"));
    QVERIFY(config->isSet(4));   // only the chosen configuration has it
    QVERIFY(config->isSet(5));   // the account's server value wins
    QVERIFY(config->isSet(129)); // the service's own value
    // The service's string for id 128 appears although the chosen configuration never set it, so
    // both sources end up in one configuration.
    QCOMPARE(config->getString(128), QStringLiteral("sip:voicemail@demo.tavo"));
    QCOMPARE(config->getString(1000), Demo); // the address actually reached
}

void TestSignin::failedSignin_data()
{
    // Each expected text is "error:<state>:<error>", the state in which the error came and the
    // error itself; a wrong password fails with AuthenticationError while Authenticating.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");

    QTest::newRow("wrong password") << "alice@demo.tavo"
                                    << "bob" << Demo << "error:Authenticating:AuthenticationError";
    QTest::newRow("empty password") << "alice@demo.tavo"
                                    << "" << Demo << "error:Authenticating:AuthenticationError";
    // Passwords are compared with case, so "ALICE" is refused.
    QTest::newRow("password in other case") << "alice@demo.tavo"
                                            << "ALICE" << Demo << "error:Authenticating:AuthenticationError";
    QTest::newRow("unknown user") << "zoe@demo.tavo"
                                  << "zoe" << Demo << "error:Authenticating:AuthenticationError";
    // A known name at another domain is refused just like an unknown user.
    QTest::newRow("other domain") << "alice@other.example"
                                  << "alice" << Demo << "error:Authenticating:AuthenticationError";
    QTest::newRow("disabled account") << "dave@demo.tavo"
                                      << "dave" << Demo << "error:Authenticating:AuthenticationError";
    // Address rows fail earlier, in the Connecting state.
    QTest::newRow("unknown address") << "alice@demo.tavo"
                                     << "alice"
                                     << "nowhere.example"
                                     << "error:Connecting:ConnectionError";
    QTest::newRow("no address at all") << "alice@demo.tavo"
                                       << "alice"
                                       << ""
                                       << "error:Connecting:ConnectionError";
    QTest::newRow("address that is no host") << "alice@demo.tavo"
                                             << "alice"
                                             << "::::"
                                             << "error:Connecting:ConnectionError";
    // Special host names of the demo service choose the failure: maintenance gives ServerError
    // while Connecting, and unregistered gives DeviceConfigurationError while
    // FetchingConfiguration.
    QTest::newRow("service under maintenance") << "alice@demo.tavo"
                                               << "alice"
                                               << "maintenance.demo.tavo"
                                               << "error:Connecting:ServerError";
    QTest::newRow("device unknown to device management") << "alice@demo.tavo"
                                                         << "alice"
                                                         << "unregistered.demo.tavo"
                                                         << "error:FetchingConfiguration:DeviceConfigurationError";
    // erin gets past Authenticating but has no configuration at the service.
    QTest::newRow("account without configuration")
        << "erin@demo.tavo"
        << "erin" << Demo << "error:FetchingConfiguration:ConfigurationError";
}

void TestSignin::failedSignin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, address);
    QFETCH(QString, expected);

    signInAs(user, password, address);
    // A QPointer, so that the manager's deletion after the failure can be seen.
    QPointer<SessionManagerBase> manager = m_Client->currentSession();
    QVERIFY(manager);
    QVERIFY(waitFor(expected));
    settle();

    // The error is reported once, and no session is opened or closed.
    QCOMPARE(m_Recorder->count(expected), 1);
    QVERIFY(!m_Recorder->has(QStringLiteral("opened")));
    QVERIFY(!m_Recorder->has(QStringLiteral("closed")));
    // After the error the manager reports the Failed state, then nothing more, and goes away.
    QCOMPARE(m_Recorder->texts().last(), QStringLiteral("state:Failed"));
    // The error is the second-last text, right before state:Failed.
    QCOMPARE(m_Recorder->texts().at(m_Recorder->texts().size() - 2), expected);
    // Null only because settle ran the deferred deletion.
    QVERIFY(manager.isNull());
    QVERIFY(!m_Client->currentSession());
    QVERIFY(!m_Client->isSignedIn());
}

void TestSignin::scriptedRefusal_data()
{
    // Kept as ints in the table; scriptedRefusal passes them straight to refuseNextSignin.
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("expected");
    // Each refusal is reported in the state its error belongs to: with no reason it is
    // Authenticating, a proxy error is ProxyDetection, and a busy session is Connecting.
    QTest::newRow("no reason") << int(SessionManagerBase::NoError) << "error:Authenticating:NoError";
    QTest::newRow("connection") << int(SessionManagerBase::ConnectionError) << "error:Connecting:ConnectionError";
    QTest::newRow("authentication") << int(SessionManagerBase::AuthenticationError)
                                    << "error:Authenticating:AuthenticationError";
    QTest::newRow("server") << int(SessionManagerBase::ServerError) << "error:Connecting:ServerError";
    QTest::newRow("proxy") << int(SessionManagerBase::ProxyError) << "error:ProxyDetection:ProxyError";
    QTest::newRow("configuration") << int(SessionManagerBase::ConfigurationError)
                                   << "error:FetchingConfiguration:ConfigurationError";
    QTest::newRow("device configuration")
        << int(SessionManagerBase::DeviceConfigurationError) << "error:FetchingConfiguration:DeviceConfigurationError";
    QTest::newRow("busy") << int(SessionManagerBase::SessionBusy) << "error:Connecting:SessionBusy";
}

void TestSignin::scriptedRefusal()
{
    QFETCH(int, error);
    QFETCH(QString, expected);

    // Wrapped in during, so arming the refusal cannot report anything by itself.
    m_Recorder->during([&] {
        m_Script->refuseNextSignin(error);
        return 0;
    });
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(expected));
    settle();
    QVERIFY(!m_Recorder->has(QStringLiteral("opened")));

    // The refusal was for one sign-in only.
    m_Recorder->clear();
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
}

void TestSignin::refusalsUntilAccepted()
{
    m_Script->refuseSignins(SessionManagerBase::ServerError);
    // Two attempts, each settled, show that refuseSignins stays armed across sign-ins until
    // acceptSignins.
    for (int i = 0; i < 2; ++i) {
        m_Recorder->clear();
        signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
        QVERIFY(waitFor(QStringLiteral("error:Connecting:ServerError")));
        settle();
    }
    m_Script->acceptSignins();
    m_Recorder->clear();
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("wrong"));
    QVERIFY(waitFor(QStringLiteral("error:Authenticating:AuthenticationError"))); // judged by the data again
    settle();
    m_Recorder->clear();
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
}

void TestSignin::secondSigninWhileOneRuns()
{
    // The first sign-in stops at Authenticating until releaseSignin.
    m_Script->holdSigninAt(SessionManagerBase::Authenticating);
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QPointer<SessionManagerBase> first = m_Client->currentSession();
    // A raw address kept so the recorder's events for the first manager can still be looked up
    // after it is deleted and the QPointer reads null.
    const SessionManagerBase* firstAddress = first.data();
    QVERIFY(waitFor(QStringLiteral("state:Authenticating")));
    settle();
    // How many texts the first manager reported before it was replaced; this count must not grow.
    const int reportedForFirst = m_Recorder->of(first).size();
    QCOMPARE(m_Recorder->of(first).last(), QStringLiteral("state:Authenticating"));

    // A second signin while the first is held starts a new manager instead of being refused.
    signInAs(QStringLiteral("bob@demo.tavo"), QStringLiteral("bob"));
    SessionManagerBase* second = m_Client->currentSession();
    QVERIFY(second != first.data());
    // Released inside during, so a release that reported at once would be counted.
    m_Recorder->during([&] {
        m_Script->releaseSignin();
        return 0;
    });
    QVERIFY(waitFor(QStringLiteral("opened")));
    settle();

    QVERIFY(first.isNull());                                         // replaced and deleted
    QCOMPARE(m_Recorder->of(firstAddress).size(), reportedForFirst); // nothing more from the replaced one
    QCOMPARE(m_Recorder->count(QStringLiteral("opened")), 1);
    QCOMPARE(m_Client->currentSession()->getUsername(), QStringLiteral("bob@demo.tavo"));
    QVERIFY(!m_Recorder->has(QStringLiteral("closed")));
    // The replaced sign-in ends silently, with no error text.
    QVERIFY(m_Recorder->texts().filter(QStringLiteral("error:")).isEmpty());
}

void TestSignin::signinWhileSignedInIsRefused()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    SessionManagerBase* open = m_Client->currentSession();
    m_Recorder->clear();

    // Here signin must return false.
    const bool started = m_Recorder->during([&] {
        return m_Client->signin(credentialsFor(QStringLiteral("bob@demo.tavo"), QStringLiteral("bob")), nullptr, Demo,
                                nullptr);
    });
    QVERIFY(!started);
    // The refusal is still reported afterwards, never inside signin, in the Idle state.
    QVERIFY(waitFor(QStringLiteral("error:Idle:SessionBusy")));
    settle();
    QCOMPARE(m_Recorder->texts(), QStringList{QStringLiteral("error:Idle:SessionBusy")});
    // The refusal is tied to a manager other than the open session, which stays current and signed
    // in.
    QVERIFY(m_Recorder->events.first().managerAddress != open);
    QCOMPARE(m_Client->currentSession(), open);
    QVERIFY(m_Client->isSignedIn());
}

void TestSignin::signinWithoutUserNameIsRefused()
{
    // A user name of blanks only counts as none.
    const bool started = m_Recorder->during([&] {
        return m_Client->signin(credentialsFor(QStringLiteral("  "), QStringLiteral("x")), nullptr, Demo, nullptr);
    });
    QVERIFY(!started);
    QVERIFY(waitFor(QStringLiteral("error:Idle:AuthenticationError")));
    settle();
    // Exactly one report, the refusal, and no session is made.
    QCOMPARE(m_Recorder->events.size(), 1);
    QVERIFY(!m_Client->currentSession());

    // Credentials of another type than the login type carry no user name for it.
    m_Recorder->clear();
    UserCredentials sipOnly;
    sipOnly.setCredentials(Vyx::Utils::Credentials::Sip, CredentialsData(QStringLiteral("alice@demo.tavo")));
    // Refused at once as well, and the same Idle error is reported afterwards.
    QVERIFY(!m_Recorder->during([&] { return m_Client->signin(sipOnly, nullptr, Demo, nullptr); }));
    QVERIFY(waitFor(QStringLiteral("error:Idle:AuthenticationError")));
}

void TestSignin::signOutDuringSignin()
{
    // Held at Connecting, so the sign-out meets a sign-in that has not finished.
    m_Script->holdSigninAt(SessionManagerBase::Connecting);
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("state:Connecting")));
    settle();

    // The sign-out is triggered inside during, so its states must all arrive later.
    m_Recorder->during([&] {
        m_SignOut->trigger();
        return 0;
    });
    QVERIFY(waitFor(QStringLiteral("closed")));
    settle();
    // Releasing the hold after the sign-out must add nothing; the comparison below ends at closed.
    m_Script->releaseSignin();
    settle();

    // from gives the texts starting at the first state:Connecting.
    QCOMPARE(m_Recorder->from(QStringLiteral("state:Connecting")),
             (QStringList{QStringLiteral("state:Connecting"), QStringLiteral("state:SigningOut"),
                          QStringLiteral("state:SignedOut"), QStringLiteral("closed")}));
    QVERIFY(!m_Recorder->has(QStringLiteral("opened")));
    QVERIFY(m_Recorder->texts().filter(QStringLiteral("error:")).isEmpty());
    QVERIFY(!m_Client->currentSession());
}

void TestSignin::signOutOfOpenSession()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    QPointer<SessionManagerBase> session = m_Client->currentSession();
    QList<QPointer<SubSession>> subs;
    QList<int> subStates;
    // Connected before the sign-out, so every transition of each sub-session during it is caught.
    for (SubSession* sub : session->getSubSessions()) {
        subs.append(sub);
        connect(sub, &SubSession::stateChanged, this,
                [&subStates](const SubSession*, SubSession::State state) { subStates.append(state); });
    }
    m_Recorder->clear();

    m_Recorder->during([&] {
        m_SignOut->trigger();
        return 0;
    });
    // Nothing is reported inside the trigger itself.
    QVERIFY(m_Recorder->events.isEmpty());
    QVERIFY(waitFor(QStringLiteral("closed")));
    QCOMPARE(m_Recorder->texts(), (QStringList{QStringLiteral("state:SigningOut"), QStringLiteral("state:SignedOut"),
                                               QStringLiteral("closed")}));
    // Each sub-session went through Disconnecting to Disconnected.
    QCOMPARE(subStates.count(SubSession::Disconnecting), 3);
    QCOMPARE(subStates.count(SubSession::Disconnected), 3);
    settle();
    QVERIFY(session.isNull());
    QVERIFY(!m_Client->currentSession());
    // After sign-out the client falls back to an empty configuration rather than none, and it
    // forgets the user folder.
    QVERIFY(m_Client->getConfig());
    QCOMPARE(m_Client->getConfig()->getName(), QString());
    QVERIFY(m_Client->userSettingsFolder().isEmpty());

    // A new sign-in works after the sign-out.
    m_Recorder->clear();
    // A different user can sign in on the same client right after.
    signInAs(QStringLiteral("bob@demo.tavo"), QStringLiteral("bob"));
    QVERIFY(waitFor(QStringLiteral("opened")));
}

void TestSignin::signOutTwiceClosesOnce()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    // Two triggers in one call: the second one finds a sign-out already under way.
    m_Recorder->during([&] {
        m_SignOut->trigger();
        m_SignOut->trigger();
        return 0;
    });
    QVERIFY(waitFor(QStringLiteral("closed")));
    settle();
    // A third trigger with no session at all must report nothing.
    m_Recorder->during([&] {
        m_SignOut->trigger(); // no session any more
        return 0;
    });
    settle();
    QCOMPARE(m_Recorder->count(QStringLiteral("closed")), 1);
    QCOMPARE(m_Recorder->count(QStringLiteral("state:SigningOut")), 1);
}

void TestSignin::exitWhileSignedIn()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    m_Recorder->clear();
    m_Recorder->during([&] {
        m_Exit->trigger();
        return 0;
    });
    QVERIFY(waitFor(QStringLiteral("quit")));
    settle();
    // Exit while signed in signs out first, so quit comes only after closed.
    QCOMPARE(m_Recorder->texts(), (QStringList{QStringLiteral("state:SigningOut"), QStringLiteral("state:SignedOut"),
                                               QStringLiteral("closed"), QStringLiteral("quit")}));

    // After Exit no sign-in starts.
    m_Recorder->clear();
    // Once Exit has run, signin returns false and reports SessionBusy in Idle, and quit is not
    // reported again.
    QVERIFY(!m_Recorder->during([&] {
        return m_Client->signin(credentialsFor(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")), nullptr,
                                Demo, nullptr);
    }));
    QVERIFY(waitFor(QStringLiteral("error:Idle:SessionBusy")));
    settle();
    QCOMPARE(m_Recorder->count(QStringLiteral("quit")), 0);
}

void TestSignin::exitWithoutSession()
{
    // With nothing open, Exit goes straight to quit, reported after the triggers return and only
    // once for two triggers.
    m_Recorder->during([&] {
        m_Exit->trigger();
        m_Exit->trigger();
        return 0;
    });
    QVERIFY(m_Recorder->events.isEmpty());
    QVERIFY(waitFor(QStringLiteral("quit")));
    settle();
    QCOMPARE(m_Recorder->texts(), QStringList{QStringLiteral("quit")});
}

void TestSignin::loginWindowClosed()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    // maybeQuit ends the program only when no sign-in runs and no session is open, so this call
    // and the next must change nothing.
    m_Recorder->during([&] {
        m_Client->maybeQuit(); // a sign-in runs: the program goes on
        return 0;
    });
    QVERIFY(waitFor(QStringLiteral("opened")));
    m_Recorder->during([&] {
        m_Client->maybeQuit(); // the session is open: the program goes on
        return 0;
    });
    settle();
    QVERIFY(!m_Recorder->has(QStringLiteral("quit")));
    QVERIFY(m_Client->isSignedIn());

    // Signed out outside during; only the close and the last maybeQuit matter from here on.
    m_SignOut->trigger();
    QVERIFY(waitFor(QStringLiteral("closed")));
    settle();
    m_Recorder->during([&] {
        m_Client->maybeQuit(); // nothing open: the program ends
        return 0;
    });
    QVERIFY(waitFor(QStringLiteral("quit")));
}

void TestSignin::connectionDroppedAndBack()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    SessionManagerBase* session = m_Client->currentSession();
    QStringList seen;
    // Reconnection is followed through the session's own signals, because the session stays open
    // and the recorder must stay empty.
    connect(session, &SessionManagerBase::reconnectionStateChanged, this,
            [&seen, session](SessionManagerBase* manager, bool active) {
                QCOMPARE(manager, session);
                seen.append(active ? QStringLiteral("reconnecting") : QStringLiteral("reconnected"));
            });
    connect(session, &SessionManagerBase::reconnectingFinished, this,
            [&seen] { seen.append(QStringLiteral("finished")); });
    connect(session, &SessionManagerBase::subSessionStateChanged, this,
            [&seen](SessionManagerBase*, const SubSession* sub, SubSession::State state) {
                // Only the states of the XMPP sub-session are kept.
                if (sub->getType() == SubSession::Xmpp)
                    seen.append(QStringLiteral("xmpp:") + SubSession::sessionStateToString(state));
            });
    m_Recorder->clear();

    // With true the connection comes back; the return value counts the sessions reached, here the
    // one that is open.
    const int reached = m_Recorder->during([&] { return m_Script->dropConnection(true); });
    QCOMPARE(reached, 1);
    // Nothing arrives inside the call; the reconnection is reported later.
    QVERIFY(seen.isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(seen.contains(QStringLiteral("finished")), 5000);
    settle();
    // XMPP goes to Reconnecting before the session says reconnecting, and back to Connected before
    // it says reconnected; finished comes last.
    QCOMPARE(seen, (QStringList{QStringLiteral("xmpp:Reconnecting"), QStringLiteral("reconnecting"),
                                QStringLiteral("xmpp:Connected"), QStringLiteral("reconnected"),
                                QStringLiteral("finished")}));
    QVERIFY(m_Recorder->events.isEmpty()); // the session stays open
    QVERIFY(m_Client->isSignedIn());
    QVERIFY(!session->reconnectionActive());
}

void TestSignin::connectionLost()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    SessionManagerBase* session = m_Client->currentSession();
    m_Recorder->clear();

    // With false the connection does not come back, and the session ends.
    QCOMPARE(m_Recorder->during([&] { return m_Script->dropConnection(false); }), 1);
    QVERIFY(waitFor(QStringLiteral("closed")));
    // The error comes first (the message), then the session is torn down.
    QCOMPARE(m_Recorder->texts(), (QStringList{QStringLiteral("error:SignedIn:ConnectionError"),
                                               QStringLiteral("state:Failed"), QStringLiteral("closed")}));
    // The error is tied to the session that lost its connection.
    QCOMPARE(m_Recorder->events.first().managerAddress, session);
    settle();
    QVERIFY(!m_Client->currentSession());
}

void TestSignin::forcedSignout()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    SessionManagerBase* session = m_Client->currentSession();
    // forceLogout is not one of the recorder's texts, so it is appended to the recorder's events
    // to see where it falls among them.
    connect(session, &SessionManagerBase::forceLogout, this, [this] {
        m_Recorder->events.append({QStringLiteral("forceLogout"), nullptr, nullptr});
    });
    m_Recorder->clear();

    // One session is reached, and the recorder stays empty until the call returns.
    QCOMPARE(m_Recorder->during([&] { return m_Script->forceSignout(); }), 1);
    QVERIFY(m_Recorder->events.isEmpty());
    QVERIFY(waitFor(QStringLiteral("closed")));
    // The forced sign-out shows first, then the usual SigningOut, SignedOut and closed follow.
    QCOMPARE(m_Recorder->texts(), (QStringList{QStringLiteral("forceLogout"), QStringLiteral("state:SigningOut"),
                                               QStringLiteral("state:SignedOut"), QStringLiteral("closed")}));
    settle();
    // Nothing to force any more.
    QCOMPARE(m_Script->forceSignout(), 0);
}

void TestSignin::webServicesRefuseCredentials()
{
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    SessionManagerBase* session = m_Client->currentSession();
    connect(session, &SessionManagerBase::dapiAuthorizationFailed, this, [this] {
        m_Recorder->events.append({QStringLiteral("dapiAuthorizationFailed"), nullptr, nullptr});
    });
    m_Recorder->clear();
    // Refusing alice's web-service authorization reaches one session and ends it.
    QCOMPARE(m_Recorder->during([&] { return m_Script->failDapiAuthorization(QStringLiteral("alice@demo.tavo")); }), 1);
    QVERIFY(waitFor(QStringLiteral("closed")));
    // Only the first and last texts are fixed; what comes between them is not checked.
    QCOMPARE(m_Recorder->texts().first(), QStringLiteral("dapiAuthorizationFailed"));
    QCOMPARE(m_Recorder->texts().last(), QStringLiteral("closed"));
}

void TestSignin::disclaimer_data()
{
    QTest::addColumn<int>("answer"); // -1: no one shows it, 0: refused, 1: accepted
    QTest::addColumn<QString>("ending");
    // frank's account asks for a disclaimer. Refusing it closes the session without an error, and
    // with no receiver the sign-in goes on to opened.
    QTest::newRow("accepted") << 1 << "opened";
    QTest::newRow("refused") << 0 << "closed";
    QTest::newRow("nobody to ask") << -1 << "opened";
}

void TestSignin::disclaimer()
{
    QFETCH(int, answer);
    QFETCH(QString, ending);
    if (answer >= 0) {
        // The answer is emitted before the emission of showDisclaimerDialog returns.
        connect(m_Client, &Vyx::Client::showDisclaimerDialog, this, [this, answer] {
            // As the application does: a blocking question, then the answer.
            m_Recorder->events.append({QStringLiteral("disclaimer"), nullptr, nullptr});
            if (answer == 1)
                emit m_Client->disclaimerAccepted();
            else
                emit m_Client->disclaimerRejected();
        });
    }
    signInAs(QStringLiteral("frank@demo.tavo"), QStringLiteral("frank"));
    QVERIFY(waitFor(ending));
    settle();
    // Every row enters WaitingForDisclaimer, whether anyone is asked or not.
    QVERIFY(m_Recorder->has(QStringLiteral("state:WaitingForDisclaimer")));
    QCOMPARE(m_Recorder->has(QStringLiteral("disclaimer")), answer >= 0);
    QCOMPARE(m_Recorder->has(QStringLiteral("opened")), answer != 0);
    QCOMPARE(m_Recorder->has(QStringLiteral("closed")), answer == 0);
    QVERIFY(m_Recorder->texts().filter(QStringLiteral("error:")).isEmpty());
}

void TestSignin::passwordExpiryNotice()
{
    signInAs(QStringLiteral("bob@demo.tavo"), QStringLiteral("bob"));
    // bob's sign-in adds an "expiry:" notice with a number, reported after opened.
    QVERIFY(waitFor(QStringLiteral("expiry:5")));
    const QStringList texts = m_Recorder->texts();
    QVERIFY(texts.indexOf(QStringLiteral("opened")) < texts.indexOf(QStringLiteral("expiry:5")));
    // Config id 4 is set for bob, although no chosen configuration was given.
    QVERIFY(m_Client->currentSession()->getConfig()->isSet(4));

    // An account without an expiring password gets no notice.
    m_SignOut->trigger();
    QVERIFY(waitFor(QStringLiteral("closed")));
    settle();
    m_Recorder->clear();
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    settle();
    QVERIFY(m_Recorder->texts().filter(QStringLiteral("expiry:")).isEmpty());
}

void TestSignin::laterEventsReachTheSession()
{
    // Nothing open: nothing reached.
    QCOMPARE(m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo")), QString());

    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(QStringLiteral("opened")));
    SessionManagerBase* session = m_Client->currentSession();
    // The channel carries the session's events once signed in.
    QVERIFY(session->channel());
    settle(); // the roster
    QStringList seen;
    connect(session->channel(), &Vyx::Backend::Channel::eventReceived, this, [&seen](const Vyx::Backend::Event& event) {
        // The history's record of the call and chat is the history's tests' concern.
        if (event.area == QLatin1String("history"))
            return;
        seen.append(QStringLiteral("%1 %2 %3 %4")
                        .arg(event.area, event.kind, event.objectId,
                             event.data.value(QStringLiteral("from")).toString()
                                 + event.data.value(QStringLiteral("text")).toString()
                                 + event.data.value(QStringLiteral("status")).toString()));
    });

    // Script calls return at once with the id they made; the events they cause wait on the
    // scheduler until settle.
    const QString call = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"), true);
    QCOMPARE(call, QStringLiteral("call-1"));
    QCOMPARE(m_Script->sendMessage(QStringLiteral("bob@demo.tavo"), QStringLiteral("Hi Alice")),
             QStringLiteral("chat-1"));
    QCOMPARE(m_Script->setPresence(QStringLiteral("bob@demo.tavo"), 5, QStringLiteral("Lunch")), 1);
    // A presence value the service does not know reaches nobody and returns 0.
    QCOMPARE(m_Script->setPresence(QStringLiteral("bob@demo.tavo"), 20), 0); // no such presence
    // An incoming call with carol as the third argument returns no id.
    QCOMPARE(m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"), false, QStringLiteral("carol@demo.tavo")),
             QString());
    // seen stays empty until settle, however many script calls ran.
    QVERIFY(seen.isEmpty());
    settle();
    QCOMPARE(seen, (QStringList{QStringLiteral("calls incoming call-1 sip:bob@demo.tavo"),
                                QStringLiteral("chats message chat-1 bob@demo.tavoHi Alice"),
                                QStringLiteral("presence changed 2 Lunch")}));
    // The id names the call from then on.
    QVERIFY(m_Script->hangUp(call));
    // Hanging up the same id a second time fails.
    QVERIFY(!m_Script->hangUp(call));
    settle();
    // Ended while it rang: a missed call on the timeline, after the end.
    QCOMPARE(seen.mid(seen.size() - 2),
             (QStringList{QStringLiteral("calls ended call-1 "), QStringLiteral("timeline new-comms  ")}));
}

void TestSignin::newVersionAnnounced()
{
    // Announced with no session open; with the first argument true the client reports
    // "version:mandatory:" followed by the URL.
    m_Recorder->during([&] {
        m_Script->announceNewVersion(true, QUrl(QStringLiteral("https://demo.tavo/download")));
        return 0;
    });
    QVERIFY(waitFor(QStringLiteral("version:mandatory:https://demo.tavo/download")));
}

void TestSignin::eventsKeepTheirOrderWithDelays()
{
    // With real (short) delays the walk is the same and still ordered.
    m_Service->setTiming(Vyx::Service::Timing::standard().scaled(0.05));
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    // Ten seconds, twice the default wait, to allow for the scaled delays.
    QVERIFY(waitFor(QStringLiteral("opened"), 10000));
    QCOMPARE(m_Recorder->states, SuccessfulWalk);
    m_SignOut->trigger();
    QVERIFY(waitFor(QStringLiteral("closed"), 10000));
    // Only the states after the walk are compared for the sign-out: 15 is SigningOut, then 16
    // follows.
    QCOMPARE(m_Recorder->states.mid(SuccessfulWalk.size()), (QList<int>{15, 16}));
}

void TestSignin::standardSigninIsQuickButPaced()
{
    // The service's standard delays are those of a server on a good network:
    // a whole sign-in, from the request to the opened session, takes under a
    // second of the service's clock, and still walks through visible steps.
    const qint64 WholeSigninAtMostMs = 1000;
    // The service's time moves only when its scheduler is advanced, so the measured time does not
    // depend on how fast the machine is.
    Vyx::Service::ManualClock clock;
    Vyx::Service::Service service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::standard(), nullptr, &clock);
    // A client of its own, without Sign Out and Exit actions, on the paced service; the fixture's
    // client is left alone.
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    ClientRecorder recorder(&client);
    QVERIFY(recorder.during([&] {
        return client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("alice")), nullptr, Demo, nullptr);
    }));
    const qint64 start = clock.now();
    qint64 steps = 0;
    // Ten milliseconds of service time per step and at most 1000 steps, so ten seconds of service
    // clock before giving up.
    while (!recorder.has(QStringLiteral("opened")) && steps < 1000) {
        service.scheduler()->advance(10);
        QCoreApplication::processEvents();
        ++steps;
    }
    QVERIFY(recorder.has(QStringLiteral("opened")));
    const qint64 took = clock.now() - start;
    QVERIFY2(took < WholeSigninAtMostMs, qPrintable(QStringLiteral("the sign-in took %1 ms").arg(took)));
    // At least 200 ms, so the delays exist and the states do not all come at once.
    QVERIFY2(took >= 200, qPrintable(QStringLiteral("the sign-in took only %1 ms").arg(took)));
    QCOMPARE(recorder.states, SuccessfulWalk);
}

void TestSignin::webCollaborationCredentialsCheckedAtSignin_data()
{
    QTest::addColumn<QVariantMap>("account"); // the service's web-collaboration account of alice
    QTest::addColumn<QString>("user");        // what the sign-in brings
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("refused");
    // alice's web-collaboration account at the service; each row compares it with what the
    // credentials bring.
    const QVariantMap web{{"user", "alice.web"}, {"password", "webSecret-9"}};
    QTest::newRow("no account at the service") << QVariantMap() << "anyone"
                                               << "any" << false;
    QTest::newRow("no account at either") << QVariantMap() << ""
                                          << "" << false;
    QTest::newRow("the same") << web << "alice.web"
                              << "webSecret-9" << false;
    // Blanks around the user name are trimmed away, but a blank added to the password makes it
    // wrong.
    QTest::newRow("blanks round the user name") << web << "  alice.web "
                                                << "webSecret-9" << false;
    QTest::newRow("wrong password") << web << "alice.web"
                                    << "webSecret-8" << true;
    QTest::newRow("password with a blank more") << web << "alice.web"
                                                << "webSecret-9 " << true;
    QTest::newRow("wrong user") << web << "bob.web"
                                << "webSecret-9" << true;
    // When the service has an account, bringing none counts as refused; when it has none, anything
    // brought is accepted.
    QTest::newRow("none brought") << web << ""
                                  << "" << true;
    QTest::newRow("10,000 characters") << web << QString(10000, QLatin1Char('a')) << QString(10000, QLatin1Char('b'))
                                       << true;
    QTest::newRow("control characters") << web << "alice.web\n" << QStringLiteral("webSecret-9\x01") << true;
    // Non-ASCII names and passwords match when they are equal.
    QTest::newRow("non-ASCII") << QVariantMap{{"user", "älice"}, {"password", "pässwört"}} << "älice"
                               << "pässwört" << false;
}

void TestSignin::webCollaborationCredentialsCheckedAtSignin()
{
    QFETCH(QVariantMap, account);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, refused);
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    // Only alice's account is changed, in a local copy of the built-in data.
    for (Vyx::Service::Account& each : data.accounts) {
        if (each.user == QLatin1String("alice@demo.tavo"))
            each.webCollaboration = account;
    }
    Vyx::Service::Service service(data, Vyx::Service::Timing::immediate());
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    ClientRecorder recorder(&client);
    Vyx::Utils::Credentials::UserCredentials credentials
        = credentialsFor(QStringLiteral("alice"), QStringLiteral("alice"));
    // An empty user and password together leave the WebCollaboration entry out entirely.
    if (!user.isEmpty() || !password.isEmpty()) {
        Vyx::Utils::Credentials::CredentialsData web(user);
        web.setPassword(password);
        credentials.setCredentials(Vyx::Utils::Credentials::WebCollaboration, web);
    }
    QVERIFY(recorder.during([&] { return client.signin(credentials, nullptr, Demo, nullptr); }));
    SessionManagerBase* session = client.currentSession();
    QVERIFY(session);
    // Attached right after signin returns, before any queued answer can run.
    QSignalSpy told(session, &SessionManagerBase::webCollabAuthorizationFailed);
    // The program's part that shows it: made before the refusal arrives.
    Vyx::Actions::ActionsProviderFactory early(session, {});
    QTRY_VERIFY(recorder.has(QStringLiteral("opened")));
    // Runs every queued answer, including the web-collaboration check, before the counts are read.
    service.scheduler()->runUntilIdle();
    QCoreApplication::processEvents();
    QCOMPARE(told.count(), refused ? 1 : 0);
    QCOMPARE(session->isWebCollabAuthorizationFailed(), refused);
    QVERIFY(session->isSignedIn()); // the session stays open either way
    // A factory made before the refusal learns of it afterwards.
    QCOMPARE(early.getWebcollabEnabler()->hasAuthorizationFailed(), refused);
    // ... and made after it.
    Vyx::Actions::ActionsProviderFactory late(session, {});
    // One made after the refusal sees it at once, since the session keeps it, as
    // isWebCollabAuthorizationFailed shows.
    QCOMPARE(late.getWebcollabEnabler()->hasAuthorizationFailed(), refused);
}

void TestSignin::stateEnumsAreMetaEnums()
{
    const QMetaObject& meta = SessionManagerBase::staticMetaObject;
    const QMetaEnum state = meta.enumerator(meta.indexOfEnumerator("State"));
    const QMetaEnum error = meta.enumerator(meta.indexOfEnumerator("Error"));
    QVERIFY(state.isValid());
    QVERIFY(error.isValid());
    // There are 17 states numbered 0 to 16 in order, so the ints in SuccessfulWalk and in the
    // recorder's states are the enum's values.
    QCOMPARE(state.keyCount(), 17);
    for (int i = 0; i < state.keyCount(); ++i)
        QCOMPARE(state.value(i), i);
    QCOMPARE(QByteArray(state.valueToKey(14)), QByteArray("SignedIn"));
    QCOMPARE(QByteArray(state.valueToKey(15)), QByteArray("SigningOut"));
    QCOMPARE(QByteArray(error.valueToKey(1)), QByteArray("ConnectionError"));
    QCOMPARE(QByteArray(error.valueToKey(2)), QByteArray("AuthenticationError"));
    QCOMPARE(QByteArray(error.valueToKey(6)), QByteArray("DeviceConfigurationError"));
    const QMetaEnum sub
        = SubSession::staticMetaObject.enumerator(SubSession::staticMetaObject.indexOfEnumerator("State"));
    QCOMPARE(QByteArray(sub.valueToKey(3)), QByteArray("Connected"));

    // The client's signals carry the exact signatures others connect to by text.
    const QMetaObject& client = Vyx::Client::staticMetaObject;
    for (const char* signature :
         {"sessionOpened(Vyx::Sessions::SessionManagerBase&)", "sessionClosed(Vyx::Sessions::SessionManagerBase&)",
          "sessionError(Vyx::Sessions::SessionManagerBase*,Vyx::Sessions::SessionManagerBase::State,Vyx::Sessions::"
          "SessionManagerBase::Error)",
          "sessionStateChange(Vyx::Sessions::SessionManagerBase*,Vyx::Sessions::SessionManagerBase::State)", "quit()",
          "ensureUserSettingsDirExists(QDir&,QString)", "advancedLoggingEnabled(bool)", "clearLogs()",
          "newVersionFound(bool,QUrl)", "requestProxyCredentials(bool,QString,QString,bool,QObject*,QString)",
          "showDisclaimerDialog()", "disclaimerAccepted()", "disclaimerRejected()", "credentialsUpdateNeeded(int)"}) {
        // Each signature must match exactly, namespaces and reference marks included, or a
        // text-based connection to it would find no signal.
        QVERIFY2(client.indexOfSignal(signature) >= 0, signature);
    }
    QVERIFY(client.indexOfSlot("maybeQuit()") >= 0);
    QVERIFY(SubSession::staticMetaObject.indexOfSignal(
                "stateChanged(const Vyx::Sessions::SubSession*,Vyx::Sessions::SubSession::State)")
            >= 0);
}

// The sign-in reads the proxy settings store afresh: with the client's own
// proxy only the demonstration proxy answers, and only with its credentials.
void TestSignin::proxySettingsOfTheSignin_data()
{
    // A QVariant, so that an invalid one means the type key is never written.
    QTest::addColumn<QVariant>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("secureHost");
    QTest::addColumn<QString>("securePort");
    QTest::addColumn<QString>("answerUser"); // "-": no answer expected
    QTest::addColumn<QString>("answerPassword");
    QTest::addColumn<bool>("secured");
    QTest::addColumn<QString>("expected");

    const QString opened = QStringLiteral("opened");
    const QString refusedCredentials = QStringLiteral("error:ProxyAuthentication:ProxyError");
    const QString noProxy = QStringLiteral("error:ProxyDetection:ProxyError");
    // Without a stored type, the sign-in opens and no proxy question is asked.
    QTest::newRow("never written") << QVariant() << ""
                                   << ""
                                   << ""
                                   << ""
                                   << "-"
                                   << "" << false << opened;
    // Type 0 ignores the stored host.
    QTest::newRow("no proxy, host kept") << QVariant(0) << "proxy.demo.tavo"
                                         << "3128"
                                         << ""
                                         << ""
                                         << "-"
                                         << "" << false << opened;
    // Type 1 does not use the stored host either.
    QTest::newRow("system proxy") << QVariant(1) << "elsewhere"
                                  << "1"
                                  << ""
                                  << ""
                                  << "-"
                                  << "" << false << opened;
    // Type 2 without a host opens like no proxy.
    QTest::newRow("client proxy without a host") << QVariant(2) << ""
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "-"
                                                 << "" << false << opened;
    QTest::newRow("demo proxy, right credentials") << QVariant(2) << "proxy.demo.tavo"
                                                   << "3128"
                                                   << ""
                                                   << ""
                                                   << "proxy"
                                                   << "proxy" << false << opened;
    // Host names match regardless of case.
    QTest::newRow("demo proxy in capitals") << QVariant(2) << "PROXY.Demo.Tavo"
                                            << "3128"
                                            << ""
                                            << ""
                                            << "proxy"
                                            << "proxy" << false << opened;
    // The secure host alone also counts, and the question then says secured.
    QTest::newRow("demo proxy as the secure one") << QVariant(2) << ""
                                                  << ""
                                                  << "proxy.demo.tavo"
                                                  << "3128"
                                                  << "proxy"
                                                  << "proxy" << true << opened;
    // A password that differs only in case is refused in the ProxyAuthentication state.
    QTest::newRow("wrong password") << QVariant(2) << "proxy.demo.tavo"
                                    << "3128"
                                    << ""
                                    << ""
                                    << "proxy"
                                    << "PROXY" << false << refusedCredentials;
    // Empty answers are refused too.
    QTest::newRow("no credentials given") << QVariant(2) << "proxy.demo.tavo"
                                          << "3128"
                                          << ""
                                          << ""
                                          << ""
                                          << "" << false << refusedCredentials;
    // Any other host or port is no proxy at all: the sign-in fails in ProxyDetection, and no
    // question is asked.
    QTest::newRow("other host") << QVariant(2) << "proxy.example"
                                << "3128"
                                << ""
                                << ""
                                << "-"
                                << "" << false << noProxy;
    QTest::newRow("other port") << QVariant(2) << "proxy.demo.tavo"
                                << "8080"
                                << ""
                                << ""
                                << "-"
                                << "" << false << noProxy;
    // A newline in the host or letters in the port keep the settings from matching.
    QTest::newRow("damaged host") << QVariant(2) << "proxy.demo.tavo\n"
                                  << "3128x"
                                  << ""
                                  << ""
                                  << "-"
                                  << "" << false << noProxy;
}

void TestSignin::proxySettingsOfTheSignin()
{
    QFETCH(QVariant, type);
    QFETCH(QString, host);
    QFETCH(QString, port);
    QFETCH(QString, secureHost);
    QFETCH(QString, securePort);
    QFETCH(QString, answerUser);
    QFETCH(QString, answerPassword);
    QFETCH(bool, secured);
    QFETCH(QString, expected);
    {
        // Written inside a block, so the Settings object is done with before the sign-in reads the
        // store.
        Vyx::Settings settings(Vyx::Settings::Proxy);
        settings.clear();
        if (type.isValid())
            settings.setValue(QStringLiteral("proxy_settings/type"), type);
        // Hosts and ports are always written, even when empty.
        settings.setValue(QStringLiteral("proxy_settings/httpserver"), host);
        settings.setValue(QStringLiteral("proxy_settings/httpport"), port);
        settings.setValue(QStringLiteral("proxy_settings/httpsserver"), secureHost);
        settings.setValue(QStringLiteral("proxy_settings/httpsport"), securePort);
    }
    QList<bool> asked;
    // Records whether each question was about the secure proxy, then answers with the row's user
    // and password.
    connect(m_Client, &Vyx::Client::requestProxyCredentials, this,
            [&](bool error, const QString&, const QString&, bool isSecured, QObject* caller, const QString& callback) {
                QVERIFY(!error);
                asked << isSecured;
                // Answered as the program's dialog does: through the slot named.
                const QByteArray method = callback.mid(1, callback.indexOf(QLatin1Char('(')) - 1).toLatin1();
                // Queued, so the answer arrives after the question's emission has returned.
                QVERIFY(QMetaObject::invokeMethod(caller, method.constData(), Qt::QueuedConnection,
                                                  Q_ARG(QString, answerUser), Q_ARG(QString, answerPassword)));
            });
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    QVERIFY(waitFor(expected));
    settle();
    // A question is asked exactly once, with the row's secured flag, in every row that expects
    // one.
    QCOMPARE(asked, answerUser == QLatin1String("-") ? QList<bool>() : QList<bool>{secured});
    // Every sign-in here starts with ProxyDetection, and only rows with a question pass through
    // ProxyAuthentication.
    QCOMPARE(m_Recorder->states.first(), int(SessionManagerBase::ProxyDetection));
    QCOMPARE(m_Recorder->states.contains(int(SessionManagerBase::ProxyAuthentication)),
             answerUser != QLatin1String("-"));
    // Rows that open end signed in, and failed ones never reach Connecting.
    if (expected == QLatin1String("opened"))
        QVERIFY(m_Client->isSignedIn());
    else
        QVERIFY(!m_Recorder->has(QStringLiteral("state:Connecting")));
    // Cleared so the next row and later tests start with no proxy settings.
    Vyx::Settings(Vyx::Settings::Proxy).clear();
}

// Nobody to ask: the proxy's question counts as unanswered.
void TestSignin::proxyQuestionWithoutReceiverFails()
{
    {
        // The same demo proxy as the passing rows, but nothing is connected to
        // requestProxyCredentials.
        Vyx::Settings settings(Vyx::Settings::Proxy);
        settings.setValue(QStringLiteral("proxy_settings/type"), 2);
        settings.setValue(QStringLiteral("proxy_settings/httpserver"), QStringLiteral("proxy.demo.tavo"));
        settings.setValue(QStringLiteral("proxy_settings/httpport"), QStringLiteral("3128"));
    }
    signInAs(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice"));
    // With no receiver, the sign-in fails in ProxyAuthentication just as refused credentials do.
    QVERIFY(waitFor(QStringLiteral("error:ProxyAuthentication:ProxyError")));
    settle();
    // Cleared so later tests start with no proxy settings.
    Vyx::Settings(Vyx::Settings::Proxy).clear();
}

QTEST_MAIN(TestSignin)
#include "tst_signin.moc"
