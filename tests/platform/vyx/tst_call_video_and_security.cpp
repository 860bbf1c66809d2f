// A call's video and the security classes of calls and chats, end to end
// between two clients of one embedded service: "set-video" and the far
// side's `video` (both sides follow, the condition "call <id> video|audio"),
// "classify" for a call and a chat (both sides hear "classification"), the
// classes and the subscription from the account's configuration (values
// 440, 441 and 443), the scenario's `classify`, and hostile classes and lines.
#include "demo_world.h"

#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStringListModel>
#include <QtTest>

using Vyx::Controllers::CommunicationSession;
using Vyx::Controllers::SecurityClassificationController;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

// Each row gets a fresh world from init(), with alice and bob signed in, and cleanup() throws it
// away. Calls, chats and configuration edits therefore never carry over from one row to the next.
// Every raw pointer member points into that world.
class TestCallVideoAndSecurity : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void videoFollowsOnBothSides_data();
    void videoFollowsOnBothSides();
    void videoNeedsACallInProgress();
    void callClassReachesBothSides_data();
    void callClassReachesBothSides();
    void chatClassReachesBothSides_data();
    void chatClassReachesBothSides();
    void scenarioClassifiesCallsAndChats_data();
    void scenarioClassifiesCallsAndChats();
    void withoutSubscriptionNothingIsClassified();
    void sessionsKnowTheAccountsClasses();
    void classesFromTheConfiguration_data();
    void classesFromTheConfiguration();
    void hostileScenarioLinesAreRefused_data();
    void hostileScenarioLinesAreRefused();
    void timerCountsFromTheAnswer_data();
    void timerCountsFromTheAnswer();
    void timerTicksWhileTheCallGoesOn();

private:
    // Static, so it needs no test object. It forwards to the world's lookup of a session's comms
    // controller, the object the tests use to create calls and chats and to list a session's
    // CommunicationSessions.
    static Vyx::Controllers::CommsSessionController* comms(SessionManagerBase* session)
    {
        return TestSupport::DemoWorld::comms(session);
    }
    // Calls bob's address from alice's session. When the world reports success, it fills both
    // out-pointers with each side's CommunicationSession. Callers dereference them only after
    // QVERIFY(connect(...)) has passed. Declared in the class, this name hides QObject::connect
    // for unqualified calls inside it, so any signal connection written here needs
    // QObject::connect spelt out.
    bool connect(CommunicationSession** atAlice, CommunicationSession** atBob)
    {
        return m_World->connectCall(m_Alice, QStringLiteral("sip:bob@demo.tavo"), m_Bob, atAlice, atBob);
    }
    // Opens a chat from alice to bob with a first message and hands back both sides' sessions;
    // defined below.
    bool chat(CommunicationSession** atAlice, CommunicationSession** atBob);
    // Lets the world process what the last step started. Every check of the far side, or of a
    // value the service must confirm, comes after a call to it. Without it the assertions see the
    // state from before the action, as the check just before it in videoFollowsOnBothSides shows.
    void run() { m_World->run(); }
    // Evaluates a scenario condition such as "call <id> audio" against the world as it is now and
    // returns whether it holds.
    bool expect(const QString& line) { return m_World->expect(line); }

    // Rebuilt for each row in init() and released in cleanup(). The service, script and sessions
    // the members below point to live inside it and go stale when it is reset.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The world's service, clock and script.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // The two signed-in sessions. withoutSubscriptionNothingIsClassified replaces both after
    // deleting the clients, so they are only meaningful after the latest sign-in.
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
};

// Both sign-ins must succeed. If either returns null, the QVERIFY fails init(), and QtTest then
// skips the row's test function and reports the row as failed.
void TestCallVideoAndSecurity::init()
{
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Clock = m_World->clock();
    m_Service = m_World->service();
    m_Script = m_World->script();
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    m_Bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(m_Alice && m_Bob);
}

void TestCallVideoAndSecurity::cleanup()
{
    // Destroying the world takes the service, the clients and every CommunicationSession with it,
    // so no pointer a test kept may be used after this.
    m_World.reset();
}

bool TestCallVideoAndSecurity::chat(CommunicationSession** atAlice, CommunicationSession** atBob)
{
    // The first message travels with the opening, so the chat reaches bob's side once the world
    // has run.
    comms(m_Alice)->createChat(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("Hello Bob"));
    run();
    // The chat counts as ready only when both sides hold a session with a chat and alice's chat
    // carries an object id. That id is what the scenario's classify lines and conditions name. The
    // last entry of each side's list is taken.
    if (comms(m_Alice)->getSessions().isEmpty() || comms(m_Bob)->getSessions().isEmpty())
        return false;
    *atAlice = comms(m_Alice)->getSessions().last();
    *atBob = comms(m_Bob)->getSessions().last();
    return (*atAlice)->getChat() && (*atBob)->getChat() && !(*atAlice)->getChat()->objectId().isEmpty();
}

void TestCallVideoAndSecurity::videoFollowsOnBothSides_data()
{
    // Chooses who toggles video: alice's own call object, or the scenario acting for the far side
    // with a "video <id> on|off" line that names alice's call id.
    QTest::addColumn<bool>("fromFarSide");
    QTest::newRow("the user adds and drops video") << false;
    QTest::newRow("the far side adds and drops video (scenario)") << true;
}

// Toggles video on and then off, by the user or by the far side. After each step it checks the
// call type on both sides, the scenario condition, and how many change signals each side saw.
void TestCallVideoAndSecurity::videoFollowsOnBothSides()
{
    QFETCH(bool, fromFarSide);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // Alice's call id names the call both in the scenario lines and in the conditions, whichever
    // side makes the change.
    const QString aliceCall = atAlice->getCall()->objectId();
    // A newly connected call starts as audio, so at first the audio condition holds and the video
    // condition does not.
    QCOMPARE(atAlice->getCall()->getType(), int(CallBasePtr::Audio));
    QVERIFY(expect(QStringLiteral("call %1 audio").arg(aliceCall)));
    QVERIFY(!expect(QStringLiteral("call %1 video").arg(aliceCall)));
    // The spies start after the call is up, so they count only the changes the loop makes.
    QSignalSpy aliceType(atAlice->getCall().get(), &CallBasePtr::typeChanged);
    QSignalSpy bobType(atBob->getCall().get(), &CallBasePtr::typeChanged);
    QSignalSpy bobVideo(atBob, &CommunicationSession::videoStateChanged);

    // First pass on, second pass off: both states are reached and each is left once.
    for (const bool on : {true, false}) {
        if (fromFarSide)
            QVERIFY(m_Script->run(QStringLiteral("video %1 %2").arg(aliceCall, on ? "on" : "off")));
        else
            atAlice->getCall()->setVideo(on);
        // Shown once the service confirmed it.
        QCOMPARE(atAlice->getCall()->isVideo(), !on);
        // Only after the world has run do both calls report the new type.
        run();
        // For on, both sides expect Video and the condition "call <id> video" must hold; for off,
        // Audio and "call <id> audio".
        const int expected = on ? CallBasePtr::Video : CallBasePtr::Audio;
        QCOMPARE(atAlice->getCall()->getType(), expected);
        QCOMPARE(atBob->getCall()->getType(), expected);
        QVERIFY(expect(QStringLiteral("call %1 %2").arg(aliceCall, on ? "video" : "audio")));
    }
    // Two type changes per side, one for each pass of the loop; the confirmation does not add a
    // third.
    QCOMPARE(aliceType.size(), 2);
    QCOMPARE(bobType.size(), 2);
    // The peer's window follows the session's video state.
    QCOMPARE(bobVideo.size(), 2);
}

// A call that is still ringing must ignore video requests from either side. Once the call has
// ended, neither media condition holds for it.
void TestCallVideoAndSecurity::videoNeedsACallInProgress()
{
    // The call is placed but bob never answers it in this test, so after the run it has not
    // reached the in-call state.
    comms(m_Alice)->createCall(QStringLiteral("sip:bob@demo.tavo"));
    run();
    // The new call is the last session in alice's list.
    CommunicationSession* atAlice = comms(m_Alice)->getSessions().last();
    const QString id = atAlice->getCall()->objectId();
    // Still ringing: nothing changes, and the scenario says why.
    atAlice->getCall()->setVideo(true);
    // The script returns true for the line itself, yet neither this request nor the user's one
    // before it reaches the call: it is still audio after the run.
    QVERIFY(m_Script->run(QStringLiteral("video %1 on").arg(id)));
    run();
    QVERIFY(!atAlice->getCall()->isVideo());
    QVERIFY(expect(QStringLiteral("call %1 audio").arg(id)));
    // Closing and running ends the call. The checks below show that the world's condition then
    // holds for neither media type.
    atAlice->getCall()->close();
    run();
    // An ended call is neither.
    QVERIFY(!expect(QStringLiteral("call %1 audio").arg(id)));
    QVERIFY(!expect(QStringLiteral("call %1 video").arg(id)));
}

void TestCallVideoAndSecurity::callClassReachesBothSides_data()
{
    // expected is what both sides must read afterwards. The test sets Confidential first, so a
    // refused name shows up as Confidential staying in place.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a class of the list") << "Secret"
                                         << "Secret";
    QTest::newRow("the list's last class") << "Top Secret"
                                           << "Top Secret";
    QTest::newRow("no class clears it") << ""
                                        << "";
    // A name outside the account's call list, which sessionsKnowTheAccountsClasses spells out, is
    // refused, and the earlier class stays.
    QTest::newRow("a class not in the list") << "Cosmic"
                                             << "Confidential";
    // Markup, a line break and a 10,000-character name are refused the same way; none is cleaned
    // up and taken.
    QTest::newRow("markup") << "<b>Secret</b>"
                            << "Confidential";
    QTest::newRow("control characters") << QStringLiteral("Sec\nret") << "Confidential";
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('S')) << "Confidential";
}

// Sets Confidential on a connected call, then the row's name from alice's side, and compares what
// both calls end up holding and how often bob's call signalled.
void TestCallVideoAndSecurity::callClassReachesBothSides()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // A freshly connected call is subscribed to classes under the account's default configuration
    // and carries no class yet.
    QVERIFY(atAlice->getCall()->isSecurityClassificationSubscribed());
    QVERIFY(atAlice->getCall()->getInCallSecurityClassification().isEmpty());
    // This first class must arrive so the row's own change can be told apart: a refused name
    // leaves Confidential, an accepted one replaces it.
    atAlice->setCurrentCallSecurityClassification(QStringLiteral("Confidential"));
    run();
    QCOMPARE(atBob->getCall()->getInCallSecurityClassification(), QStringLiteral("Confidential"));
    // The spy is made after the first class arrived, so it counts only the row's change at bob's
    // call.
    QSignalSpy changed(atBob->getCall().get(), &CallBasePtr::inCallSecurityClassificationChanged);
    atAlice->setCurrentCallSecurityClassification(name);
    run();
    QCOMPARE(atAlice->getCall()->getInCallSecurityClassification(), expected);
    QCOMPARE(atBob->getCall()->getInCallSecurityClassification(), expected);
    // No row sets Confidential itself, so an expected Confidential means the name was refused and
    // bob hears nothing; every other row is one change. Example: "Cosmic" leaves Confidential and
    // 0 signals, while "" clears it with 1.
    QCOMPARE(changed.size(), expected == QLatin1String("Confidential") ? 0 : 1);
}

void TestCallVideoAndSecurity::chatClassReachesBothSides_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // A chat starts without a class, and the account's chat list lacks Top Secret, which only
    // calls have. A refused name therefore leaves the chat unclassified.
    QTest::newRow("a chat class") << "Confidential"
                                  << "Confidential";
    QTest::newRow("a call-only class") << "Top Secret"
                                       << "";
    QTest::newRow("script") << "<script>alert(1)</script>"
                            << "";
}

// Like the call variant, but on a chat, with the change counted at bob's session rather than at a
// call object.
void TestCallVideoAndSecurity::chatClassReachesBothSides()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(chat(&atAlice, &atBob));
    // The signal comes from bob's CommunicationSession, not from his chat object.
    QSignalSpy changed(atBob, &CommunicationSession::chatSecurityClassificationChanged);
    atAlice->setCurrentChatSecurityClassification(name);
    run();
    QCOMPARE(atAlice->getChatSecurityClassification(), expected);
    QCOMPARE(atBob->getChatSecurityClassification(), expected);
    // An empty expected means the name was refused: the chat stays unclassified and no signal
    // comes. An accepted name is one signal.
    QCOMPARE(changed.size(), expected.isEmpty() ? 0 : 1);
}

void TestCallVideoAndSecurity::scenarioClassifiesCallsAndChats_data()
{
    // call picks a call or a chat. argument is what follows the id in the classify line, quoted
    // when it holds spaces or markup.
    QTest::addColumn<bool>("call");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("expected");
    // Eyes Only appears in neither of the account's lists shown in sessionsKnowTheAccountsClasses,
    // yet the scenario's class reaches both sides.
    QTest::newRow("a call, a class of the network's") << true << "\"Eyes Only\""
                                                      << "Eyes Only";
    QTest::newRow("a call, markup stays text") << true << "\"<i>Secret</i>\""
                                               << "<i>Secret</i>";
    // An empty argument leaves just "classify <id>", which clears the Restricted class set before.
    QTest::newRow("a call, no class") << true << ""
                                      << "";
    QTest::newRow("a chat, a class") << false << "Secret"
                                     << "Secret";
    // A right-to-left override inside the quoted class makes the script refuse the line, and
    // Restricted stays.
    QTest::newRow("a chat, bidirectional text") << false << QStringLiteral("\"\u202Eterces\"") << "";
}

// Classifies a call or a chat through the scenario instead of through a session. It then checks
// that both sides read the new class, or, for a refused line, that the earlier one stayed.
void TestCallVideoAndSecurity::scenarioClassifiesCallsAndChats()
{
    QFETCH(bool, call);
    QFETCH(QString, argument);
    QFETCH(QString, expected);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(call ? connect(&atAlice, &atBob) : chat(&atAlice, &atBob));
    // Calls and chats are named alike, by the object id of alice's call or chat.
    const QString id = call ? atAlice->getCall()->objectId() : atAlice->getChat()->objectId();
    // Set one first, so that clearing it shows.
    QVERIFY(m_Script->run(QStringLiteral("classify %1 Restricted").arg(id)));
    run();
    // trimmed() drops the trailing blank an empty argument leaves, so the line reads "classify
    // <id>" and means clearing rather than carrying an empty class.
    const bool accepted = m_Script->run(QStringLiteral("classify %1 %2").arg(id, argument).trimmed());
    run();
    const QString atA
        = call ? atAlice->getCall()->getInCallSecurityClassification() : atAlice->getChatSecurityClassification();
    const QString atB
        = call ? atBob->getCall()->getInCallSecurityClassification() : atBob->getChatSecurityClassification();
    // An empty expected with a non-empty argument marks a refusal. Empty with an empty argument is
    // the clearing row, which falls through to the comparisons below.
    if (expected.isEmpty() && !argument.isEmpty()) {
        // Refused: the class from before stays.
        QVERIFY(!accepted);
        QCOMPARE(atA, QStringLiteral("Restricted"));
        return;
    }
    QVERIFY(accepted);
    QCOMPARE(atA, expected);
    QCOMPARE(atB, expected);
}

// Turns the subscription off for alice's account only. It then shows that her own choice reaches
// nobody while bob's, made on the same call, still reaches her.
void TestCallVideoAndSecurity::withoutSubscriptionNothingIsClassified()
{
    // The clients are deleted before the change and signed in again after it, so the new sessions
    // start from the edited configuration.
    m_World->deleteClients();
    // Only alice's account loses the subscription; bob's keeps its default and stays subscribed,
    // as the check on his call below confirms.
    m_Service->dataAccount(QStringLiteral("alice@demo.tavo"))
        ->configuration.insert(Vyx::Backend::Vocabulary::Calls::ClassificationSubscribedValue, false);
    m_Alice = m_World->signIn(QStringLiteral("alice@demo.tavo"));
    m_Bob = m_World->signIn(QStringLiteral("bob@demo.tavo"));
    QVERIFY(m_Alice && m_Bob);
    QVERIFY(!m_Alice->securityClassificationController()->isSubscribed());
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // The call bar shows, saying the classes are unavailable; chats have none.
    QVERIFY(atAlice->getCallSecurityClassificationsEnabled());
    // The chat bar follows the subscription, while the call bar follows whether the account has
    // any call classes, as the rows of classesFromTheConfiguration show.
    QVERIFY(!atAlice->getChatSecurityClassificationsEnabled());
    QVERIFY(!atAlice->getCall()->isSecurityClassificationSubscribed());
    QVERIFY(atBob->getCall()->isSecurityClassificationSubscribed());
    // Alice's own choice goes nowhere: after the run neither side holds a class.
    atAlice->setCurrentCallSecurityClassification(QStringLiteral("Secret"));
    run();
    QVERIFY(atAlice->getCall()->getInCallSecurityClassification().isEmpty());
    QVERIFY(atBob->getCall()->getInCallSecurityClassification().isEmpty());
    // Bob subscribes: his choice reaches alice.
    atBob->setCurrentCallSecurityClassification(QStringLiteral("Secret"));
    run();
    QCOMPARE(atAlice->getCall()->getInCallSecurityClassification(), QStringLiteral("Secret"));
}

void TestCallVideoAndSecurity::sessionsKnowTheAccountsClasses()
{
    // The controller built at sign-in from alice's account configuration.
    SecurityClassificationController* classes = m_Alice->securityClassificationController();
    QVERIFY(classes);
    // The tester watches the call-class model for as long as this function runs and fails the test
    // on any inconsistent model signal.
    QAbstractItemModelTester tester(classes->getCallClassificationsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(classes->getCallClassificationsModel()->stringList(),
             QStringList({"Unclassified", "Confidential", "Secret", "Top Secret"}));
    // The chat list is the call list without Top Secret.
    QCOMPARE(classes->chatClassifications(), QStringList({"Unclassified", "Confidential", "Secret"}));
    QVERIFY(classes->isSubscribed());
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    // With classes and a subscription, both bars are on for the call's session.
    QVERIFY(atAlice->getCallSecurityClassificationsEnabled());
    QVERIFY(atAlice->getChatSecurityClassificationsEnabled());
}

void TestCallVideoAndSecurity::classesFromTheConfiguration_data()
{
    // subscribed and callClasses are raw configuration text. expected is the call list after
    // cleaning, and callBar and chatBar are the two enabled flags.
    QTest::addColumn<QString>("subscribed");
    QTest::addColumn<QString>("callClasses");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("callBar");
    QTest::addColumn<bool>("chatBar");
    // The subscription is read from text: true, yes, 1 and on count as subscribed, false does not.
    // The chat bar follows it, and the call bar follows whether any class is left.
    QTest::newRow("subscribed") << "true"
                                << "A|B" << QStringList({"A", "B"}) << true << true;
    QTest::newRow("not subscribed") << "false"
                                    << "A|B" << QStringList({"A", "B"}) << true << false;
    QTest::newRow("no classes") << "true"
                                << "" << QStringList() << false << true;
    // Blanks are trimmed, empty names and the second A are dropped, and order is kept: " A || A |B
    // " gives A, B.
    QTest::newRow("blanks, doubles, empties") << "yes"
                                              << " A || A |B " << QStringList({"A", "B"}) << true << true;
    // A tab in the first name and a right-to-left override in the second each drop their whole
    // name, so only D survives.
    QTest::newRow("control and format characters left out")
        << "1" << QStringLiteral("A\tB|C\u202E|D") << QStringList({"D"}) << true << true;
    // The length limit is 64: 65 x's are dropped and 64 y's are kept.
    QTest::newRow("a name over 64 characters left out")
        << "on" << QString(65, QLatin1Char('x')) + QStringLiteral("|") + QString(64, QLatin1Char('y'))
        << QStringList({QString(64, QLatin1Char('y'))}) << true << true;
    QTest::newRow("markup stays a name") << "true"
                                         << "<b>B</b>" << QStringList({"<b>B</b>"}) << true << true;
}

// Builds a controller from configuration XML assembled per row and compares its call list, its
// model and both bar flags. It then reloads without any configuration to see everything cleared.
void TestCallVideoAndSecurity::classesFromTheConfiguration()
{
    QFETCH(QString, subscribed);
    QFETCH(QString, callClasses);
    QFETCH(QStringList, expected);
    QFETCH(bool, callBar);
    QFETCH(bool, chatBar);
    // arg() puts its first argument in %1 and its second in %2, so value 440 holds the call
    // classes and value 443 the subscription text; value 441 is fixed at C.
    QString xml = QStringLiteral("<configuration name=\"t\" version=\"1\"><value id=\"440\">%1</value>"
                                 "<value id=\"441\">C</value><value id=\"443\">%2</value></configuration>");
    // Escapes the names so they travel as XML text. The & goes first so that the & of an inserted
    // &lt; is not escaped again. Example: <b>B</b> becomes &lt;b>B&lt;/b> and parses back to
    // <b>B</b>, which the markup row expects.
    callClasses.replace(QLatin1Char('&'), QLatin1String("&amp;")).replace(QLatin1Char('<'), QLatin1String("&lt;"));
    const Vyx::Configuration::Config config(xml.arg(callClasses, subscribed).toUtf8(), QString());
    QVERIFY(config.isValid());
    // Built straight from the parsed configuration, with no session involved.
    SecurityClassificationController classes(&config);
    QAbstractItemModelTester tester(classes.getCallClassificationsModel(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The plain list and the model's strings must agree.
    QCOMPARE(classes.callClassifications(), expected);
    QCOMPARE(classes.getCallClassificationsModel()->stringList(), expected);
    QCOMPARE(classes.callClassificationsEnabled(), callBar);
    QCOMPARE(classes.chatClassificationsEnabled(), chatBar);
    // A later configuration without them empties the list.
    QSignalSpy changed(&classes, &SecurityClassificationController::classificationsChanged);
    // A null configuration stands for one that has no classes at all.
    classes.reload(nullptr);
    QVERIFY(classes.getCallClassificationsModel()->stringList().isEmpty());
    QVERIFY(!classes.isSubscribed());
    // One signal per reload, even where only the subscription flips. In the no-classes row the
    // list was already empty, and the signal still comes once.
    QCOMPARE(changed.size(), 1);
}

void TestCallVideoAndSecurity::hostileScenarioLinesAreRefused_data()
{
    // Each line is malformed in its shape or in an argument. They name call-1 rather than the
    // connected call's id.
    QTest::addColumn<QString>("line");
    QTest::newRow("video without state") << "video call-1";
    QTest::newRow("video maybe") << "video call-1 maybe";
    QTest::newRow("video with three arguments") << "video call-1 on off";
    QTest::newRow("classify without id") << "classify";
    QTest::newRow("classify with control characters") << "classify call-1 \"a\tb\"";
    QTest::newRow("classify with 65 characters") << QStringLiteral("classify call-1 ") + QString(65, QLatin1Char('x'));
    QTest::newRow("classify with two classes") << "classify call-1 A B";
    QTest::newRow("call condition, unknown state") << "expect call call-1 colour";
}

// Connects a call, then feeds one bad line. The script must refuse it with an error text, and the
// call must keep its audio type and its lack of class.
void TestCallVideoAndSecurity::hostileScenarioLinesAreRefused()
{
    QFETCH(QString, line);
    CommunicationSession* atAlice = nullptr;
    CommunicationSession* atBob = nullptr;
    QVERIFY(connect(&atAlice, &atBob));
    QString error;
    // A refused line comes with a message; an empty error fails the row.
    QVERIFY(!m_Script->run(line, nullptr, &error));
    QVERIFY(!error.isEmpty());
    // The run after the refusal shows that nothing queued by the line reaches the connected call.
    run();
    QVERIFY(!atAlice->getCall()->isVideo());
    QVERIFY(atAlice->getCall()->getInCallSecurityClassification().isEmpty());
}

void TestCallVideoAndSecurity::timerCountsFromTheAnswer_data()
{
    // elapsedMs is the time since the answer on the injected clock; expected is the timer text
    // shown.
    QTest::addColumn<qint64>("elapsedMs");
    QTest::addColumn<QString>("expected");
    // Whole seconds only, with minutes unpadded below an hour: 999 ms shows 0:00 and 61000 ms
    // shows 1:01.
    QTest::newRow("at the answer") << qint64(0) << "0:00";
    QTest::newRow("under a second") << qint64(999) << "0:00";
    QTest::newRow("a minute and one second") << qint64(61000) << "1:01";
    QTest::newRow("just under an hour") << qint64(3599000) << "59:59";
    // From an hour on, the hours lead and the minutes are padded: 3725000 ms is 3725 s, one hour,
    // two minutes and five seconds, so 1:02:05.
    QTest::newRow("an hour, two minutes, five seconds") << qint64(3725000) << "1:02:05";
    // A clock reading earlier than the answer shows 0:00 rather than a negative time.
    QTest::newRow("a clock that went back") << qint64(-5000) << "0:00";
}

// Drives a bare call object with a clock the test controls. The timer is read before the answer,
// at a chosen time after it, and after a hold and resume.
void TestCallVideoAndSecurity::timerCountsFromTheAnswer()
{
    QFETCH(qint64, elapsedMs);
    QFETCH(QString, expected);
    // Milliseconds on the injected clock. The lambda captures now by reference, so moving now
    // moves the call's clock.
    qint64 now = 1000000;
    CallBasePtr call(QStringLiteral("call-x"), QStringLiteral("sip:bob@demo.tavo"), false, false, {});
    call.setClock([&now] { return now; });
    // Nothing before the answer.
    QVERIFY(call.getTimer().isEmpty());
    // The answer is taken at 1000000; the timer counts from there.
    call.setCallState(CallBasePtr::InACall);
    now += elapsedMs;
    QCOMPARE(call.getTimer(), expected);
    // Hold does not restart it.
    call.setCallState(CallBasePtr::OnHold);
    call.setCallState(CallBasePtr::InACall);
    // Hold and resume at the same instant leave the answer time where it was, so the text matches
    // the one before.
    QCOMPARE(call.getTimer(), expected);
}

void TestCallVideoAndSecurity::timerTicksWhileTheCallGoesOn()
{
    // No clock is injected, so the ticks arrive in real time and the test waits about three
    // seconds in all.
    CallBasePtr call(QStringLiteral("call-y"), QStringLiteral("sip:bob@demo.tavo"), false, false, {});
    QSignalSpy ticks(&call, &CallBasePtr::timerChanged);
    call.setCallState(CallBasePtr::InACall);
    // Entering the call emits once straight away, before any second passes.
    QCOMPARE(ticks.size(), 1);
    // The footer reads it again each second.
    QVERIFY(ticks.wait(1500));
    // Ending the call stops the ticks: no further signal comes in the next 1.5 s, and the count
    // stays where it was.
    call.setEnded(QStringLiteral("hung-up"));
    const int atEnd = ticks.size();
    QVERIFY(!ticks.wait(1500));
    QCOMPARE(ticks.size(), atEnd);
}

QTEST_MAIN(TestCallVideoAndSecurity)
#include "tst_call_video_and_security.moc"
