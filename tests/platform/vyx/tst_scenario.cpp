// Scenario files: how they are read, how bad lines are reported, and how
// they steer the service while a client signs in and out.

#include "client_recorder.h"

#include "demo_credentials.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Commands.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"

using Vyx::Service::Scenario;
using Vyx::Sessions::SessionManagerBase;
using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::UserCredentials;

namespace {

using TestSupport::credentialsFor;

} // namespace

// Every test gets a new service with immediate timing, a client bound to it and a recorder of what
// the client reports; the service and client are deleted in cleanup.
class TestScenario : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void readsSteps();
    void badLines_data();
    void badLines();
    void namesOfErrorsAndStates_data();
    void namesOfErrorsAndStates();
    void playsAgainstTheClient();
    void refusesSigninFromScenario();
    void sessionEventsWithoutSessionAreSkipped();
    void messageAndPresenceTexts();
    void environmentScenarioIsPlayedByTheClient();
    void badEnvironmentScenarioIsNotFatal();
    void badLinesRefusedBeforeAnythingPlays_data();
    void badLinesRefusedBeforeAnythingPlays();
    void idsAndExpect();
    void failingExpectStopsTheRun();
    void drivenClockThroughAReconnection();
    void scriptRunsTheSameTable();
    void helpListsEveryCommand();
    void hostileTexts_data();
    void hostileTexts();
    void rosterFillReachesTheNextSignIn();
    void rosterFillOfAnUnknownAccountAddsNothing();

private:
    // Signs in through the recorder's during(); because cleanup requires reportedDuringCalls to be
    // 0, every test using this helper also checks that nothing was reported to the recorder while
    // signin was on the stack.
    bool signIn(const QString& user, const QString& password);

    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
    // Reset in cleanup before the client it watches is deleted.
    std::unique_ptr<ClientRecorder> m_Recorder;
};

void TestScenario::init()
{
    // Built-in demo data with immediate timing, so the service answers without waiting.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service, this);
    m_Recorder = std::make_unique<ClientRecorder>(m_Client);
}

void TestScenario::cleanup()
{
    // Fails the test if anything was reported during a call wrapped by during().
    QCOMPARE(m_Recorder->reportedDuringCalls, 0);
    m_Recorder.reset();
    delete m_Client;
    delete m_Service;
    // Cleared so that a scenario path set by the environment tests cannot reach later tests'
    // Initialize.
    qunsetenv("TAVO_SCENARIO");
}

bool TestScenario::signIn(const QString& user, const QString& password)
{
    return m_Recorder->during([&] {
        return m_Client->signin(credentialsFor(user, password), nullptr, QStringLiteral("demo.tavo"), nullptr);
    });
}

void TestScenario::readsSteps()
{
    Scenario scenario(m_Service);
    QString error;
    QVERIFY2(scenario.parse(QStringLiteral("# a comment\n"
                                           "\n"
                                           "wait signed-in\n"
                                           "  after 2000 ms: force-signout  \n"
                                           "AFTER 3 s: drop-connection lost\n"
                                           "after 0ms:message bob@demo.tavo Hello   there # not a comment\n"
                                           "refuse-signin AuthenticationError\n"),
                            &error),
             qPrintable(error));
    const QList<Scenario::Step> steps = scenario.steps();
    QCOMPARE(steps.size(), 5);
    QCOMPARE(steps.at(0).line, 3);
    QCOMPARE(steps.at(0).command, QStringLiteral("wait"));
    QCOMPARE(steps.at(0).arguments, QStringList{QStringLiteral("signed-in")});
    QCOMPARE(steps.at(1).delayMs, 2000);
    QCOMPARE(steps.at(1).command, QStringLiteral("force-signout"));
    QCOMPARE(steps.at(2).delayMs, 3000);
    QCOMPARE(steps.at(2).arguments, QStringList{QStringLiteral("lost")});
    QCOMPARE(steps.at(3).delayMs, 0);
    // "rest" keeps the text after the command unchanged, including runs of spaces and the '#'.
    QCOMPARE(steps.at(3).rest, QStringLiteral("bob@demo.tavo Hello   there # not a comment"));
    QCOMPARE(steps.at(4).line, 7);
}

void TestScenario::badLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Each error is compared as a prefix, so a row fixes the line number and the start of the
    // message only.
    QTest::newRow("unknown command") << "wait signed-in\nexplode"
                                     << "line 2: unknown command \"explode\"";
    QTest::newRow("after without delay") << "after soon: force-signout"
                                         << "line 1: \"after\" needs a delay";
    QTest::newRow("after without command") << "after 5 ms:"
                                           << "line 1: no command after the delay";
    QTest::newRow("unknown error") << "refuse-signin sometimes"
                                   << "line 1: refuse-signin needs one error name";
    QTest::newRow("error out of range") << "refuse-signins 42"
                                        << "line 1: refuse-signins needs one error name";
    QTest::newRow("unknown state") << "hold-signin nowhere"
                                   << "line 1: hold-signin needs one state name";
    QTest::newRow("unknown wait") << "wait forever"
                                  << "line 1: wait needs one of";
    QTest::newRow("drop how") << "drop-connection maybe"
                              << "line 1: drop-connection takes reconnect or lost";
    QTest::newRow("presence out of range") << "presence bob@demo.tavo 25"
                                           << "line 1: presence needs a contact";
    QTest::newRow("message without text") << "message bob@demo.tavo"
                                          << "line 1: message needs an address and a text";
    QTest::newRow("call with junk") << "incoming-call bob audio"
                                    << "line 1: incoming-call needs an address";
    QTest::newRow("call with an unknown detail") << "incoming-call bob colour=red"
                                                 << "line 1: incoming-call needs an address";
    QTest::newRow("call detail without value") << "incoming-call bob video executive"
                                               << "line 1: incoming-call needs an address";
    QTest::newRow("failure of no kind") << "incoming-call bob as c1\nfail-call c1"
                                        << "line 2: fail-call needs a call id and one of";
    QTest::newRow("failure of an unknown kind") << "incoming-call bob as c1\nfail-call c1 <script>"
                                                << "line 2: fail-call needs a call id and one of";
    // The unknown call id is reported before the missing kind is.
    QTest::newRow("failure of an unknown call") << "fail-call c9 video"
                                                << "line 1: unknown id \"c9\"";
    QTest::newRow("failure with too much") << "incoming-call bob as c1\nfail-call c1 room a b"
                                           << "line 2: fail-call needs a call id and one of";
    QTest::newRow("diverted twice over") << "call-diverted bob carol"
                                         << "line 1: call-diverted takes at most an address";
    QTest::newRow("version without url") << "new-version mandatory"
                                         << "line 1: new-version needs a URL";
    QTest::newRow("arguments where none go") << "\n\nforce-signout now"
                                             << "line 3: force-signout takes no arguments";
    QTest::newRow("unknown id") << "wait signed-in\nafter 1 s: hang-up c1"
                                << "line 2: unknown id \"c1\"";
    // Names must be made on an earlier line; a later definition does not count.
    QTest::newRow("id used before it is made") << "hang-up c1\nincoming-call bob as c1"
                                               << "line 1: unknown id \"c1\"";
    QTest::newRow("name taken") << "incoming-call bob as c1\nincoming-call carol as c1"
                                << "line 2: the name \"c1\" is taken";
    QTest::newRow("name on a command that makes nothing") << "force-signout as x"
                                                          << "line 1: force-signout makes no object";
    // An "@name" prefix must name a known account.
    QTest::newRow("unknown account") << "@zed force-signout"
                                     << "line 1: unknown account \"@zed\"";
    QTest::newRow("unclosed quote") << "message bob \"Hello"
                                    << "line 1: a quoted text is not closed";
    QTest::newRow("control character") << QStringLiteral("message bob Hi\x01") << "line 1: control character";
    QTest::newRow("expect what") << "expect sunshine"
                                 << "line 1: expect needs one of";
    QTest::newRow("expect call state") << "incoming-call bob as c1\nexpect call c1 dancing"
                                       << "line 2: call needs an id";
    QTest::newRow("hang-up with a strange reason") << "incoming-call bob as c1\nhang-up c1 exploded"
                                                   << "line 2: hang-up needs one call id and may end in busy";
    QTest::newRow("answer without a call") << "answer"
                                           << "line 1: answer needs one call id";
    QTest::newRow("answer an unknown name") << "answer c9"
                                            << "line 1: unknown id \"c9\"";
    QTest::newRow("hold two calls") << "incoming-call bob as c1\nhold c1 c1"
                                    << "line 2: hold needs one call id";
    QTest::newRow("resume nothing") << "resume"
                                    << "line 1: resume needs one call id";
    QTest::newRow("call nobody") << "call"
                                 << "line 1: call needs an address or a contact";
    QTest::newRow("call with junk after") << "call bob audio"
                                          << "line 1: call needs an address or a contact";
    QTest::newRow("call named") << "call bob as c1"
                                << "line 1: call makes no object";
    // roster-fill takes exactly an account and a whole number; 0, 50001, words and extra arguments
    // are all refused with the same message.
    QTest::newRow("roster-fill of nobody") << "roster-fill"
                                           << "line 1: roster-fill needs an account and a number from 1 to 50000";
    QTest::newRow("roster-fill of none") << "roster-fill alice 0"
                                         << "line 1: roster-fill needs an account and a number from 1 to 50000";
    QTest::newRow("roster-fill of too many") << "roster-fill alice 50001"
                                             << "line 1: roster-fill needs an account and a number from 1 to 50000";
    QTest::newRow("roster-fill of words") << "roster-fill alice many"
                                          << "line 1: roster-fill needs an account and a number from 1 to 50000";
    QTest::newRow("roster-fill with more") << "roster-fill alice 5 6"
                                           << "line 1: roster-fill needs an account and a number from 1 to 50000";
    QTest::newRow("wait for a dancing call") << "incoming-call bob as c1\nwait call c1 dancing"
                                             << "line 2: call needs an id";
}

// The valid line is parsed first. A failed parse must keep that step and add nothing from the bad
// text, so one bad line drops the whole text.
void TestScenario::badLines()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    Scenario scenario(m_Service);
    QVERIFY(scenario.parse(QStringLiteral("force-signout")));
    QString message;
    QVERIFY(!scenario.parse(text, &message));
    QVERIFY2(message.startsWith(error), qPrintable(message));
    QCOMPARE(scenario.steps().size(), 1); // the earlier steps are kept, nothing of the bad text
}

void TestScenario::namesOfErrorsAndStates_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("isError");
    QTest::addColumn<int>("value");
    // An error or state can be named in several spellings (kebab, snake, the enum name, lower
    // case) or by number.
    QTest::newRow("authentication") << "authentication" << true << 2;
    QTest::newRow("AuthenticationError") << "AuthenticationError" << true << 2;
    QTest::newRow("device-configuration") << "device-configuration" << true << 6;
    QTest::newRow("session_busy") << "session_busy" << true << 7;
    QTest::newRow("number") << "3" << true << 3;
    QTest::newRow("state name") << "Connecting" << false << 3;
    QTest::newRow("state lower case") << "signedin" << false << 14;
    QTest::newRow("state number") << "15" << false << 15;
}

void TestScenario::namesOfErrorsAndStates()
{
    QFETCH(QString, name);
    QFETCH(bool, isError);
    QFETCH(int, value);
    bool ok = false;
    const int found
        = isError ? Vyx::Service::Script::errorFromName(name, &ok) : Vyx::Service::Script::stateFromName(name, &ok);
    QVERIFY(ok);
    QCOMPARE(found, value);
    // Numbers one past the accepted ones ("8" for errors, "17" for states) give a negative result
    // and ok false.
    QVERIFY(Vyx::Service::Script::errorFromName(QStringLiteral("8"), &ok) < 0 && !ok);
    QVERIFY(Vyx::Service::Script::stateFromName(QStringLiteral("17"), &ok) < 0 && !ok);
}

void TestScenario::playsAgainstTheClient()
{
    Scenario scenario(m_Service);
    // Steps play in order: the first wait holds until a session signs in, force-signout then ends
    // it, and the second wait signed-in needs a new sign-in before the connection is dropped.
    QVERIFY(scenario.parse(QStringLiteral("wait signed-in\n"
                                          "after 20 ms: force-signout\n"
                                          "wait signed-out\n"
                                          "wait signed-in\n"
                                          "after 10 ms: drop-connection lost\n")));
    QSignalSpy played(&scenario, &Scenario::stepPlayed);
    QSignalSpy finished(&scenario, &Scenario::finished);
    scenario.start();
    QVERIFY(scenario.isRunning());
    // A waiting step schedules nothing, so the scheduler empties and no step has been played
    // before sign-in.
    QTRY_COMPARE(m_Service->scheduler()->pendingCount(), 0);
    QCoreApplication::processEvents();
    QCOMPARE(played.count(), 0); // waits for a session

    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    // The forced sign-out closes the session without any error reaching the client.
    QTRY_COMPARE_WITH_TIMEOUT(m_Recorder->count(QStringLiteral("closed")), 1, 5000);
    QCOMPARE(m_Recorder->texts().filter(QStringLiteral("error:")).size(), 0);
    // wait signed-in, force-signout and wait signed-out have played; the run now waits for the
    // next sign-in.
    QTRY_COMPARE_WITH_TIMEOUT(played.count(), 3, 5000);

    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(m_Recorder->count(QStringLiteral("closed")), 2, 5000);
    // Dropping the connection as "lost" shows as a ConnectionError raised in the SignedIn state.
    QCOMPARE(m_Recorder->count(QStringLiteral("error:SignedIn:ConnectionError")), 1);
    QCOMPARE(played.count(), 5);
    QCOMPARE(played.at(1).at(0).toInt(), 2);
    QCOMPARE(played.at(1).at(1).toString(), QStringLiteral("force-signout"));
    QVERIFY(!scenario.isRunning());
}

void TestScenario::refusesSigninFromScenario()
{
    Scenario scenario(m_Service);
    // Both steps only set up how the next sign-in behaves, so the scenario finishes before anyone
    // signs in.
    QVERIFY(scenario.parse(QStringLiteral("refuse-signin configuration\nhold-signin authenticating\n")));
    QSignalSpy finished(&scenario, &Scenario::finished);
    scenario.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);

    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    // The sign-in stops at Authenticating and the service schedules nothing more for it.
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("state:Authenticating")), 5000);
    // Held: the service has nothing more on its way.
    QTRY_COMPARE(m_Service->scheduler()->pendingCount(), 0);
    QCOMPARE(m_Recorder->texts().last(), QStringLiteral("state:Authenticating")); // held there
    // Releasing the held sign-in lets the earlier refuse-signin take effect, and the client then
    // fails in FetchingConfiguration.
    QVERIFY(scenario.parse(QStringLiteral("release-signin")));
    scenario.start();
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("error:FetchingConfiguration:ConfigurationError")), 5000);
}

void TestScenario::sessionEventsWithoutSessionAreSkipped()
{
    TestSupport::LogCapture capture;
    Scenario scenario(m_Service);
    // Without a session, force-signout and incoming-call are logged and skipped, while new-version
    // still reaches the client, reported as optional because "mandatory" is not given.
    QVERIFY(scenario.parse(QStringLiteral("force-signout\nincoming-call sip:bob@demo.tavo video\n"
                                          "new-version https://demo.tavo/new\n")));
    QSignalSpy finished(&scenario, &Scenario::finished);
    scenario.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    capture.stop();
    const QStringList log = capture.messages();
    QCOMPARE(log.filter(QStringLiteral("no open session; force-signout skipped")).size(), 1);
    QCOMPARE(log.filter(QStringLiteral("no open session; incoming-call skipped")).size(), 1);
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("version:optional:https://demo.tavo/new")), 5000);
}

void TestScenario::messageAndPresenceTexts()
{
    // The roster must have arrived before the scenario, so that presence updates land on known
    // contacts.
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("opened")), 5000);
    SessionManagerBase* session = m_Client->currentSession();
    QTRY_VERIFY(session->contactsManager()->rosterReceived());
    QStringList seen;
    // Records chat texts, presence changes (object id, state, status) and incoming calls (caller,
    // video flag) in the order the channel delivers them.
    connect(session->channel(), &Vyx::Backend::Channel::eventReceived, this, [&seen](const Vyx::Backend::Event& event) {
        const QVariantMap& d = event.data;
        if (event.area == QLatin1String("chats"))
            seen.append(d.value(QStringLiteral("from")).toString() + QLatin1Char('|')
                        + d.value(QStringLiteral("text")).toString());
        else if (event.area == QLatin1String("presence"))
            seen.append(QStringLiteral("%1|%2|%3")
                            .arg(event.objectId)
                            .arg(d.value(QStringLiteral("state")).toInt())
                            .arg(d.value(QStringLiteral("status")).toString()));
        else if (event.area == QLatin1String("calls") && event.kind == QLatin1String("incoming"))
            seen.append(QStringLiteral("%1|%2")
                            .arg(d.value(QStringLiteral("from")).toString())
                            .arg(d.value(QStringLiteral("video")).toBool()));
    });
    // A diverted call reaches the program as the session's signal.
    connect(session, &SessionManagerBase::callDiverted, this,
            [&seen](const QString& from) { seen.append(QStringLiteral("diverted|") + from); });

    Scenario scenario(m_Service);
    // A quoted text keeps its double space and '#'. An unquoted status is joined with its spacing
    // kept, presence without a status gives an empty one, and call-diverted may leave out the
    // address.
    QVERIFY(scenario.parse(QStringLiteral("message bob@demo.tavo \"Lunch at 12?  #food\"\n"
                                          "presence bob@demo.tavo 17 On  the phone\n"
                                          "presence carol 10\n"
                                          "incoming-call sip:carol@demo.tavo video\n"
                                          "call-diverted sip:dave@demo.tavo\n"
                                          "call-diverted\n")));
    QSignalSpy finished(&scenario, &Scenario::finished);
    scenario.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 6, 5000);
    // Expected: bob's presence arrives as contact 2 and carol's as contact 3, the video call shows
    // a video flag of 1, and the second diversion has an empty address.
    QCOMPARE(seen,
             (QStringList{QStringLiteral("bob@demo.tavo|Lunch at 12?  #food"), QStringLiteral("2|17|On  the phone"),
                          QStringLiteral("3|10|"), QStringLiteral("sip:carol@demo.tavo|1"),
                          QStringLiteral("diverted|sip:dave@demo.tavo"), QStringLiteral("diverted|")}));
    // What the scenario did shows on the contact list.
    QCOMPARE(session->contactsManager()->getContact(2)->getPresence()->internalPresence(), 17);
    QCOMPARE(session->contactsManager()->getContact(2)->getPresence()->statusText(), QStringLiteral("On  the phone"));
}

void TestScenario::badLinesRefusedBeforeAnythingPlays_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("error");
    // Each text starts with a valid new-version line, so a version notice reaching the client
    // would show that something played before the whole text was checked.
    QTest::newRow("unknown command") << "new-version https://demo.tavo/a\nteleport bob"
                                     << "line 2: unknown command";
    QTest::newRow("unknown id") << "new-version https://demo.tavo/a\n\nhang-up call-x"
                                << "line 3: unknown id";
    QTest::newRow("bad account") << "new-version https://demo.tavo/a\n@nobody incoming-call bob"
                                 << "line 2: unknown account";
    QTest::newRow("bad quoting") << "new-version https://demo.tavo/a\nmessage bob \"open"
                                 << "line 2: a quoted text";
}

void TestScenario::badLinesRefusedBeforeAnythingPlays()
{
    QFETCH(QString, text);
    QFETCH(QString, error);
    Scenario scenario(m_Service);
    QString message;
    QVERIFY(!scenario.parse(text, &message));
    QVERIFY2(message.startsWith(error), qPrintable(message));
    scenario.start(); // nothing to play: the first line never runs
    QCoreApplication::processEvents();
    QTRY_COMPARE(m_Service->scheduler()->pendingCount(), 0);
    // The valid first line never reached the client.
    QVERIFY(!m_Recorder->has(QStringLiteral("version:optional:https://demo.tavo/a")));
}

void TestScenario::idsAndExpect()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("opened")), 5000);
    Scenario scenario(m_Service);
    QString error;
    // "@alice" plays a command as that account and "as c1" names the call it makes. "@bob expect
    // signed-out" holds because bob has no session, and quoted words work for contact names and
    // status texts.
    QVERIFY2(scenario.parse(QStringLiteral("wait signed-in\n"
                                           "@alice incoming-call bob video as c1\n"
                                           "incoming-call carol as c2\n"
                                           "expect call c1 ringing\n"
                                           "after 10 ms: hang-up c1\n"
                                           "expect call c1 ended\n"
                                           "expect call c2 ringing\n"
                                           "@bob expect signed-out\n"
                                           "presence \"dave\" 19 \"Do not disturb, please\"\n"
                                           "wait presence dave 19\n"
                                           "expect presence dave 19\n"),
                            &error),
             qPrintable(error));
    QSignalSpy failed(&scenario, &Scenario::failed);
    QSignalSpy finished(&scenario, &Scenario::finished);
    scenario.start();
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
    QCOMPARE(failed.count(), 0);
    // Names map to the service's own call ids, numbered in the order the calls were made.
    QCOMPARE(scenario.names().value(QStringLiteral("c1")), QStringLiteral("call-1"));
    QCOMPARE(scenario.names().value(QStringLiteral("c2")), QStringLiteral("call-2"));
    // The status set by the scenario reaches contact 4 in the signed-in client's list.
    QTRY_COMPARE(m_Client->currentSession()->contactsManager()->getContact(4)->getPresence()->statusText(),
                 QStringLiteral("Do not disturb, please"));
}

void TestScenario::failingExpectStopsTheRun()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("opened")), 5000);
    Scenario scenario(m_Service);
    QVERIFY(scenario.parse(QStringLiteral("wait signed-in\n"
                                          "expect presence bob 5\n"
                                          "force-signout\n")));
    QSignalSpy failed(&scenario, &Scenario::failed);
    QSignalSpy finished(&scenario, &Scenario::finished);
    scenario.start();
    // A failing expect emits failed with the line and both values, never emits finished, stops the
    // run and schedules nothing more.
    QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 5000);
    QCOMPARE(failed.first().first().toString(),
             QStringLiteral("line 2: expected presence bob 5, but the presence of bob is 10"));
    QCOMPARE(finished.count(), 0);
    QVERIFY(!scenario.isRunning());
    QTRY_COMPARE(m_Service->scheduler()->pendingCount(), 0);
    QVERIFY(!m_Recorder->has(QStringLiteral("closed"))); // the line after it never ran
}

void TestScenario::drivenClockThroughAReconnection()
{
    // A manual clock advances only through the scheduler, and the 3000 ms reconnect delay replaces
    // the immediate timing for reconnections.
    Vyx::Service::ManualClock clock;
    Vyx::Service::Timing timing = Vyx::Service::Timing::immediate();
    timing.reconnect = 3000;
    Vyx::Service::Service service(Vyx::Service::DemoData::builtIn(), timing, nullptr, &clock);
    Vyx::Client client(nullptr, nullptr, QString(), &service);
    QVERIFY(client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("alice")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr));
    // Runs the sign-in to the end on the manual clock.
    service.scheduler()->runUntilIdle();
    SessionManagerBase* session = client.currentSession();
    QVERIFY(session && session->isSignedIn());
    QSignalSpy reconnecting(session, &SessionManagerBase::reconnectionStateChanged);
    QSignalSpy back(session, &SessionManagerBase::reconnectingFinished);

    Scenario scenario(&service);
    QVERIFY(scenario.parse(QStringLiteral("after 10 s: drop-connection\n")));
    scenario.start();
    // 9999 ms is one short of the 10 s delay, so nothing has dropped yet; the next millisecond
    // plays the drop and starts a reconnection.
    service.scheduler()->advance(9999);
    QCOMPARE(reconnecting.count(), 0);
    service.scheduler()->advance(1);
    QCOMPARE(reconnecting.count(), 1);
    QVERIFY(session->reconnectionActive());
    // After the drop at 10000 ms the reconnection ends at 13000 ms: 2999 more leaves it active,
    // one more ends it and raises the second state change.
    service.scheduler()->advance(2999); // the reconnection takes 3 s of the service's time
    QCOMPARE(back.count(), 0);
    QVERIFY(session->reconnectionActive());
    service.scheduler()->advance(1);
    QCOMPARE(back.count(), 1);
    QVERIFY(!session->reconnectionActive());
    QCOMPARE(reconnecting.count(), 2);
    QCOMPARE(clock.now(), 13000);
}

void TestScenario::scriptRunsTheSameTable()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("opened")), 5000);
    // A script runs single lines through the same command table as a scenario, returning a made
    // object's id through its out parameter; ids here are the service's own, such as "call-1".
    Vyx::Service::Script script(m_Service);
    QString id;
    QString error;
    QVERIFY2(script.run(QStringLiteral("@alice incoming-call \"sip:bob@demo.tavo\" video"), &id, &error),
             qPrintable(error));
    QCOMPARE(id, QStringLiteral("call-1"));
    QVERIFY(script.run(QStringLiteral("expect call call-1 ringing"), nullptr, &error));
    QVERIFY(script.run(QStringLiteral("hang-up call-1")));
    // Script errors carry no "line" prefix.
    QVERIFY(!script.run(QStringLiteral("expect call call-1 ringing"), nullptr, &error));
    QCOMPARE(error, QStringLiteral("expected call call-1 ringing, but call-1 is ended"));
    // A script refuses wait.
    QVERIFY(!script.run(QStringLiteral("wait signed-in"), nullptr, &error));
    QVERIFY(!script.run(QStringLiteral("teleport"), nullptr, &error));
    QCOMPARE(error, QStringLiteral("unknown command \"teleport\""));
}

void TestScenario::rosterFillReachesTheNextSignIn()
{
    Vyx::Service::Script script(m_Service);
    QString error;
    // The fill goes into the service's data before anyone signs in, so the 500 generated contacts
    // reach alice's roster at her next sign-in.
    QVERIFY2(script.run(QStringLiteral("roster-fill alice 500"), nullptr, &error), qPrintable(error));
    const int directory = m_Service->data().contacts.size();
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("opened")), 5000);
    Vyx::Contacts::Contacts* contacts = m_Client->currentSession()->contactsManager().data();
    QTRY_VERIFY(contacts->rosterReceived());

    // Generated contacts are recognised by the "Member " prefix of their names.
    QList<Vyx::Contacts::ContactPtr> generated;
    for (const Vyx::Contacts::ContactPtr& contact : contacts->contacts()) {
        if (contact->getName().startsWith(QLatin1String("Member ")))
            generated << contact;
    }
    QCOMPARE(generated.size(), 500);
    // Every contact with presence, in the four states a person can choose.
    QSet<int> states;
    for (const Vyx::Contacts::ContactPtr& contact : generated)
        states << contact->getPresence()->internalPresence();
    // The generated presences cover exactly these four states, no more and no fewer.
    QCOMPARE(states, (QSet<int>{10, 5, 17, 2}));
    // In a group of their own.
    bool grouped = false;
    for (const Vyx::Contacts::GroupPtr& group : contacts->groups())
        grouped = grouped || group->getName() == QLatin1String("Generated");
    QVERIFY(grouped);
    // A second fill adds to the first with fresh ids.
    QVERIFY(script.run(QStringLiteral("roster-fill alice 3"), nullptr, &error));
    QCOMPARE(m_Service->data().contacts.size(), directory + 3);
    QCOMPARE(m_Service->data().contacts.last().name, QStringLiteral("Member 00003"));
    QVERIFY(m_Service->data().contacts.last().id > m_Service->data().contacts.at(directory - 1).id);
}

void TestScenario::rosterFillOfAnUnknownAccountAddsNothing()
{
    Vyx::Service::Script script(m_Service);
    const int directory = m_Service->data().contacts.size();
    QString error;
    // An unknown account is not an error for a script run; it only adds no contacts.
    QVERIFY2(script.run(QStringLiteral("roster-fill zed 10"), nullptr, &error), qPrintable(error));
    QCOMPARE(m_Service->data().contacts.size(), directory);
}

void TestScenario::helpListsEveryCommand()
{
    // Each command and condition name must appear in the help indented by two spaces and followed
    // by a space, so a new table entry without help text fails here.
    const QString help = Vyx::Service::Commands::helpText();
    for (const Vyx::Service::Command& command : Vyx::Service::Commands::table())
        QVERIFY2(help.contains(QStringLiteral("  ") + command.name + QLatin1Char(' ')), qPrintable(command.name));
    for (const Vyx::Service::Condition& condition : Vyx::Service::Commands::conditions())
        QVERIFY2(help.contains(QStringLiteral("  ") + condition.name + QLatin1Char(' ')), qPrintable(condition.name));
}

void TestScenario::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // Empty or comment-only text parses. Markup is fine inside a message but not as a command, NUL
    // and ESC are refused as control characters, and very long lines, many lines and many quoted
    // pieces are accepted.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("only blanks and comments") << QStringLiteral("  \n# x\n\t\n") << true;
    QTest::newRow("markup as a text") << QStringLiteral("message bob <script>alert(1)</script>") << true;
    QTest::newRow("markup as a command") << QStringLiteral("<b>force-signout</b>") << false;
    QTest::newRow("nul") << QString(QChar(0)) + QStringLiteral("force-signout") << false;
    QTest::newRow("escape sequence") << QStringLiteral("message bob \x1b[31mred") << false;
    QTest::newRow("huge line") << QStringLiteral("message bob ") + QString(200000, QLatin1Char('x')) << true;
    QTest::newRow("many lines") << QStringLiteral("accept-signins\n").repeated(20000) << true;
    QTest::newRow("200,000 quoted pieces")
        << QStringLiteral("message bob ") + QStringLiteral("\"x\" ").repeated(200000) << true;
    QTest::newRow("200,000 words") << QStringLiteral("message bob ") + QStringLiteral("x ").repeated(200000) << true;
    QTest::newRow("200,000 quoted pieces in one word")
        << QStringLiteral("message bob ") + QStringLiteral("\"x\"").repeated(200000) << true;
    // The same 200,000 pieces ending in a name are refused, and still with a line-numbered
    // message.
    QTest::newRow("200,000 quoted pieces and a name")
        << QStringLiteral("incoming-call bob ") + QStringLiteral("\"x\" ").repeated(200000) + QStringLiteral("as c1")
        << false;
    QTest::newRow("huge delay") << QStringLiteral("after 999999999 s: accept-signins") << true;
    // A negative delay is refused while a very large one is accepted.
    QTest::newRow("negative delay") << QStringLiteral("after -5 ms: accept-signins") << false;
    QTest::newRow("quotes only") << QStringLiteral("\"\"\"") << false;
    QTest::newRow("escaped quote inside") << QStringLiteral("message bob \"say \\\"hi\\\"\"") << true;
    QTest::newRow("at sign alone") << QStringLiteral("@ force-signout") << false;
    QTest::newRow("as without name") << QStringLiteral("incoming-call bob as") << false;
    QTest::newRow("unicode names") << QStringLiteral(
        "incoming-call sip:\u00e9\u00e8@demo.tavo as \u03b1\nhang-up \u03b1")
                                   << true;
    // A right-to-left override is not refused like NUL or ESC, so it is accepted inside a message.
    QTest::newRow("right-to-left mark") << QStringLiteral("message bob \u202eevil") << true;
}

void TestScenario::hostileTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    Scenario scenario(m_Service);
    QString error;
    // Every refusal message starts with "line ".
    QCOMPARE(scenario.parse(text, &error), accepted);
    if (!accepted)
        QVERIFY2(error.startsWith(QLatin1String("line ")), qPrintable(error));
}

void TestScenario::environmentScenarioIsPlayedByTheClient()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("demo.scenario"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The file's new-version step runs 10 ms after the scenario starts and needs no session, so it
    // reaches the client before sign-in; force-signout then closes the first session.
    file.write("# shown to a person\nafter 10 ms: new-version mandatory https://demo.tavo/get\nwait "
               "signed-in\nforce-signout\n");
    file.close();
    // Initialize reads this variable and plays the file it names.
    qputenv("TAVO_SCENARIO", path.toLocal8Bit());

    Hyl::Crypto::Blowfish cipher;
    Vyx::ConfigContainer container;
    QVERIFY(m_Client->Initialize(&container, dir.filePath(QStringLiteral("c.db")),
                                 dir.filePath(QStringLiteral("c.dat")), &cipher));
    // The version notice arrives before anyone signs in.
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("version:mandatory:https://demo.tavo/get")), 5000);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("closed")), 5000);
    QVERIFY(m_Recorder->has(QStringLiteral("opened")));
}

void TestScenario::badEnvironmentScenarioIsNotFatal()
{
    TestSupport::LogCapture capture;
    // A missing scenario file is only logged: Initialize still succeeds and sign-in works.
    qputenv("TAVO_SCENARIO", "/no/such/file.scenario");
    Hyl::Crypto::Blowfish cipher;
    Vyx::ConfigContainer container;
    QTemporaryDir dir;
    QVERIFY(m_Client->Initialize(&container, dir.filePath(QStringLiteral("c.db")),
                                 dir.filePath(QStringLiteral("c.dat")), &cipher));
    capture.stop();
    const QStringList log = capture.messages();
    QCOMPARE(log.filter(QStringLiteral("The service scenario /no/such/file.scenario is not played")).size(), 1);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo"), QStringLiteral("alice")));
    QTRY_VERIFY_WITH_TIMEOUT(m_Recorder->has(QStringLiteral("opened")), 5000);
}

QTEST_MAIN(TestScenario)
#include "tst_scenario.moc"
