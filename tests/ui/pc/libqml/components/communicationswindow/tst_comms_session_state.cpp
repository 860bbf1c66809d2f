// What a communications window shows of its session, without any view:
// sessions of the embedded service (alice signed in, bob calling and
// writing) drive the state, and the test reads its texts, title, layout
// inputs and signals.
#include "Utils/communications_session_state.h"

#include "Utils/communication_session_ui_helper.h"

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <climits>
#include <memory>

using QML::CommsSessionState;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

// Every test that needs the service signs in afresh through signIn. cleanup tears everything down,
// so no session or state crosses tests.
class TestCommsSessionState : public QObject
{
    Q_OBJECT

private slots:
    // Deletes in the reverse order of signIn's creation, starting with the owner of the states and
    // helpers. Tests that never sign in leave every pointer null, and deleting null does nothing.
    void cleanup();

    void stateTextFollowsTheCall_data();
    void stateTextFollowsTheCall();
    void aCallThatGainsAChat();
    void aChatThatGainsACall();
    void titleOfTheParty();
    void titleIsolatesTheName_data();
    void titleIsolatesTheName();
    void endOnlyEndsAnOngoingCall();
    void meetMeErrorTexts_data();
    void meetMeErrorTexts();
    void withoutASession();
    void theSessionGoing();
    void updateSessionTellsTheController();

private:
    Vyx::Sessions::SessionManagerBase* signIn(const QString& user);
    // The service works through its scheduler; running it until idle completes every queued step.
    void settle() { m_Service->scheduler()->runUntilIdle(); }
    // The state over the session the next step of the service creates.
    CommsSessionState* stateOfNextSession(const std::function<void()>& step);

    // A clock passed to the service, which these tests never advance.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    Vyx::Client* m_Client = nullptr;
    Vyx::Sessions::SessionManagerBase* m_Alice = nullptr;
    // The parent of every state and helper a test makes; cleanup resets it.
    std::unique_ptr<QObject> m_Owner;
    // A QPointer, so it reads null once the controller deletes the session, as theSessionGoing
    // checks.
    QPointer<CommunicationSession> m_Session;
};

void TestCommsSessionState::cleanup()
{
    m_Owner.reset();
    delete m_Client;
    m_Client = nullptr;
    m_Alice = nullptr;
    delete m_Script;
    m_Script = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

Vyx::Sessions::SessionManagerBase* TestCommsSessionState::signIn(const QString& user)
{
    m_Clock = new Vyx::Service::ManualClock(nullptr);
    // Each sign-in gets a new service built from the built-in demo data and immediate timing.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr,
                                          m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, nullptr);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // A failed sign-in returns null, so the calling test stops at its QVERIFY.
    if (!m_Client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Settling lets the sign-in complete before currentSession is read. Only a session that is
    // signed in counts.
    settle();
    Vyx::Sessions::SessionManagerBase* session = m_Client->currentSession();
    m_Alice = session && session->isSignedIn() ? session : nullptr;
    m_Owner.reset(new QObject);
    return m_Alice;
}

CommsSessionState* TestCommsSessionState::stateOfNextSession(const std::function<void()>& step)
{
    // The spy is attached before the step, so a session created during the step or during the
    // settling after it is caught.
    QSignalSpy created(m_Alice->commsSessionController(), &Vyx::Controllers::CommsSessionController::sessionCreated);
    step();
    settle();
    // If no session was created, null lets the caller's QVERIFY fail.
    if (created.isEmpty())
        return nullptr;
    m_Session = created.first().first().value<CommunicationSession*>();
    auto* texts = new Utils::CommunicationSessionUiHelper(m_Alice->contactsManager(), m_Owner.get());
    // The state is started and its title shown before the test sees it.
    auto* state = new CommsSessionState(m_Alice, m_Session, texts, nullptr, m_Owner.get());
    state->start();
    state->showTitle();
    return state;
}

void TestCommsSessionState::stateTextFollowsTheCall_data()
{
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("hangUp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ongoing");
    // text is the state text after the steps. ongoing says whether callOngoing still holds: a
    // ringing or answered call counts, and any hang-up reason ends it.
    QTest::newRow("ringing") << false << false << QString() << QStringLiteral("Incoming call") << true;
    QTest::newRow("video ringing") << true << false << QString() << QStringLiteral("Incoming video call") << true;
    QTest::newRow("answered") << false << true << QString() << QStringLiteral("In call") << true;
    QTest::newRow("ended by the far side")
        << false << true << QStringLiteral("remote") << QStringLiteral("Call ended") << false;
    QTest::newRow("the remote-office number did not answer")
        << false << false << QStringLiteral("remote-office") << QStringLiteral("Remote office number not reachable")
        << false;
    // A call to the call-park retrieval code or the call-pull code that
    // found nothing to take over.
    QTest::newRow("nothing parked") << false << false << QStringLiteral("nothing-parked")
                                    << QStringLiteral("No parked call") << false;
    QTest::newRow("nothing to pull") << false << false << QStringLiteral("nothing-to-pull")
                                     << QStringLiteral("No call to pull") << false;
}

void TestCommsSessionState::stateTextFollowsTheCall()
{
    QFETCH(bool, video);
    QFETCH(bool, accept);
    QFETCH(QString, hangUp);
    QFETCH(QString, text);
    QFETCH(bool, ongoing);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QString call;
    CommsSessionState* state
        = stateOfNextSession([&] { call = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"), video); });
    QVERIFY(state);
    // The spy starts after creation, so it only sees changes caused by the steps below.
    QSignalSpy updated(state, &CommsSessionState::sessionUpdated);
    if (accept) {
        state->acceptCall();
        settle();
    }
    if (!hangUp.isEmpty()) {
        QVERIFY(m_Script->hangUp(call, hangUp));
        settle();
    }
    QCOMPARE(state->stateText(), text);
    QCOMPARE(state->callOngoing(), ongoing);
    QCOMPARE(state->peerName(), QStringLiteral("Bob Baker"));
    // An update is required only in rows where a step ran after the spy was attached.
    if (accept || !hangUp.isEmpty())
        QVERIFY(!updated.isEmpty());
    const QML::CommsLayout::Inputs in = state->layoutInputs();
    // The layout inputs report a call, audio or video, exactly when the session has call media.
    QCOMPARE(in.audioCall || in.videoCall, bool(m_Session->getState() & CommunicationSession::CallMedia));
    // None of these rows opens a chat, so the layout inputs never ask for the chat.
    QVERIFY(!in.chatVisible);
}

// A call this side placed that gains a chat asks for a new arrangement, the
// chat shows in the layout inputs, and the window comes forward (a session
// this side started comes forward as its media grow).
void TestCommsSessionState::aCallThatGainsAChat()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    CommsSessionState* state = stateOfNextSession(
        [&] { m_Alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo")); });
    QVERIFY(state);
    // A call this side places reads "Calling..." before any answer.
    QCOMPARE(state->stateText(), QStringLiteral("Calling..."));
    QSignalSpy arranged(state, &CommsSessionState::arrangementChanged);
    QSignalSpy raised(state, &CommsSessionState::raiseWanted);
    QSignalSpy shown(state, &CommsSessionState::chatShown);
    m_Script->sendMessage(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hello"));
    settle();
    QVERIFY(m_Session->getState() & CommunicationSession::ChatMedia);
    QVERIFY(!arranged.isEmpty());
    // The gained chat raises the window exactly once.
    QCOMPARE(raised.count(), 1);
    // Whether the chat shows follows chatActive, and chatShown fires exactly when the chat is
    // active.
    QCOMPARE(state->layoutInputs().chatVisible, m_Session->chatActive());
    QCOMPARE(shown.isEmpty(), !m_Session->chatActive());
}

// A chat the party started that gains a call: a new arrangement, but the
// window of a session from the other side does not push itself forward.
void TestCommsSessionState::aChatThatGainsACall()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    CommsSessionState* state = stateOfNextSession(
        [&] { m_Script->sendMessage(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hello")); });
    QVERIFY(state);
    // A chat on its own is no call.
    QVERIFY(!state->callOngoing());
    QSignalSpy arranged(state, &CommsSessionState::arrangementChanged);
    QSignalSpy raised(state, &CommsSessionState::raiseWanted);
    QSignalSpy ended(state, &CommsSessionState::chatEnded);
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    settle();
    QVERIFY(m_Session->getState() & CommunicationSession::CallMedia);
    QVERIFY(state->callOngoing());
    QVERIFY(!arranged.isEmpty());
    QVERIFY(raised.isEmpty());
    QVERIFY(ended.isEmpty());
    const QML::CommsLayout::Inputs in = state->layoutInputs();
    // createCall was given no video here, and the inputs report an audio call.
    QVERIFY(in.audioCall);
}

// The party's title: the name isolated among the title's words and the
// presence text ("Unknown" without the presence texts); a transfer says so.
void TestCommsSessionState::titleOfTheParty()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    QStringList titles;
    CommsSessionState* state = stateOfNextSession(
        [&] { m_Script->sendMessage(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hello")); });
    QVERIFY(state);
    connect(state, &CommsSessionState::titleChanged, this, [&](const QString& title) { titles << title; });
    // U+2068 and U+2069 are the Unicode first-strong isolate and pop directional isolate marks;
    // the title wraps the name in them.
    QVERIFY(state->title().contains(QStringLiteral("\u2068Bob Baker\u2069")));
    // Marking the session as associated with a first call changes the title once, into its
    // transfer form.
    m_Session->setHasAssociatedFirstCall(true);
    QCOMPARE(titles.size(), 1);
    QVERIFY(titles.last().startsWith(QStringLiteral("Transfer Call: ")));
    QCOMPARE(state->title(), titles.last());
}

void TestCommsSessionState::titleIsolatesTheName_data()
{
    QTest::addColumn<QString>("name");
    // The name as the title holds it, inside the title's isolate.
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("Robert Baker") << QStringLiteral("Robert Baker");
    QTest::newRow("right-to-left override")
        << QStringLiteral("\u202Eevil\u202C)") << QStringLiteral("\u202Eevil\u202C)");
    // An override the name opens and leaves open is closed with U+202C before the title's own pop.
    QTest::newRow("open override closed") << QStringLiteral("\u202Eevil") << QStringLiteral("\u202Eevil\u202C");
    // Pops of isolates the name did not open would close the title's own.
    QTest::newRow("unbalanced isolates") << QStringLiteral("\u2069\u2069x\u2066") << QStringLiteral("x\u2066\u2069");
    // Markup stays as plain text, and a 5000-character name is not cut.
    QTest::newRow("markup") << QStringLiteral("<b>Bob</b> & <script>x</script>")
                            << QStringLiteral("<b>Bob</b> & <script>x</script>");
    QTest::newRow("long") << QString(5000, QLatin1Char('n')) << QString(5000, QLatin1Char('n'));
    QTest::newRow("arabic") << QStringLiteral("\u0633\u0644\u0627\u0645") << QStringLiteral("\u0633\u0644\u0627\u0645");
}

// A name from the directory, whatever it holds, stays inside its isolate:
// the title's own words come after it unchanged.
void TestCommsSessionState::titleIsolatesTheName()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    CommsSessionState* state = stateOfNextSession(
        [&] { m_Script->sendMessage(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hello")); });
    QVERIFY(state);
    const QString before = state->title();
    // words is everything after the first pop mark, which is the title's own text. This works
    // because the first name in the title contains no pop mark.
    const QString words = before.mid(before.indexOf(QStringLiteral("\u2069")) + 1);
    QVERIFY(words.startsWith(QStringLiteral(" (")));
    QSignalSpy titles(state, &CommsSessionState::titleChanged);
    // Changing the contact's name property gives a new title through titleChanged.
    m_Session->getContact()->setProperty(Vyx::Contacts::Properties::Name, name);
    QVERIFY(!titles.isEmpty());
    QCOMPARE(state->title(), titles.last().first().toString());
    QCOMPARE(state->title(), QStringLiteral("\u2068") + shown + QStringLiteral("\u2069") + words);
}

void TestCommsSessionState::endOnlyEndsAnOngoingCall()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    CommsSessionState* state = stateOfNextSession(
        [&] { m_Script->sendMessage(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hello")); });
    QVERIFY(state);
    // With no call yet, endCall refuses and returns false.
    QVERIFY(!state->endCall());
    m_Alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    settle();
    QVERIFY(state->callOngoing());
    QVERIFY(state->endCall());
    settle();
    QVERIFY(!state->callOngoing());
}

void TestCommsSessionState::meetMeErrorTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    // Kinds 0 to 4 each have a text. Anything else, including both int extremes, gives an empty
    // text.
    QTest::newRow("dismiss") << 0 << QStringLiteral("Dismiss participant failed");
    QTest::newRow("lock") << 1 << QStringLiteral("Lock conference failed");
    QTest::newRow("unlock") << 2 << QStringLiteral("Unlock conference failed");
    QTest::newRow("mute") << 3 << QStringLiteral("Mute participant failed");
    QTest::newRow("unmute") << 4 << QStringLiteral("Unmute participant failed");
    QTest::newRow("next unknown") << 5 << QString();
    QTest::newRow("negative") << -1 << QString();
    QTest::newRow("largest") << INT_MAX << QString();
    QTest::newRow("smallest") << INT_MIN << QString();
}

void TestCommsSessionState::meetMeErrorTexts()
{
    QFETCH(int, kind);
    QFETCH(QString, text);
    // The error texts need no session, so every constructor argument is null.
    CommsSessionState state(nullptr, nullptr, nullptr, nullptr, nullptr);
    QSignalSpy changed(&state, &CommsSessionState::meetMeErrorChanged);
    QCOMPARE(state.meetMeError(), QString());
    state.setMeetMeError(kind);
    QCOMPARE(state.meetMeError(), text);
    state.clearMeetMeError();
    QCOMPARE(state.meetMeError(), QString());
    // Two changes, set and clear, in every row: setting emits even for a kind that has no text.
    QCOMPARE(changed.count(), 2);
}

// No session (it went before the window was made): every text has its
// empty answer and nothing follows.
void TestCommsSessionState::withoutASession()
{
    CommsSessionState state(nullptr, nullptr, nullptr, nullptr, nullptr);
    QSignalSpy arranged(&state, &CommsSessionState::arrangementChanged);
    state.start();
    state.showTitle();
    // Every handler accepts being called with no session; none of them may ask for a new
    // arrangement.
    state.sessionStateChanged(nullptr, 0, CommunicationSession::ChatMedia, false);
    state.videoStateChanged();
    state.acceptCall();
    // Without a session the state text is "Ended", and every other answer is empty, false or null.
    QCOMPARE(state.stateText(), QStringLiteral("Ended"));
    QCOMPARE(state.peerName(), QString());
    QCOMPARE(state.title(), QString());
    QVERIFY(!state.callOngoing());
    QVERIFY(!state.endCall());
    QVERIFY(!state.xmppConnected());
    QVERIFY(!state.audioEnabled());
    QCOMPARE(state.ownContact(), nullptr);
    QCOMPARE(state.ownName(), QString());
    QVERIFY(!state.wantsLeftPane(state.layoutInputs()));
    QVERIFY(arranged.isEmpty());
}

void TestCommsSessionState::theSessionGoing()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    CommsSessionState* state = stateOfNextSession(
        [&] { m_Script->sendMessage(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hello")); });
    QVERIFY(state);
    QSignalSpy gone(state, &CommsSessionState::sessionGone);
    // Closed, the controller deletes it from the event loop.
    m_Session->close();
    settle();
    // The controller deletes the session later from the event loop, so QTRY_COMPARE waits for the
    // signal.
    QTRY_COMPARE(gone.count(), 1);
    QVERIFY(m_Session.isNull());
    // Once the session is gone, session() reads null and the state text falls back to "Ended".
    QCOMPARE(state->session(), nullptr);
    QCOMPARE(state->stateText(), QStringLiteral("Ended"));
}

// Reading the session again reaches whoever lists it (the session
// controller's sessionModified, for this session); once the session is gone
// nothing is asked, and the controller ignores a session it does not hold.
void TestCommsSessionState::updateSessionTellsTheController()
{
    QVERIFY(signIn(QStringLiteral("alice@demo.tavo")));
    CommsSessionState* state = stateOfNextSession(
        [&] { m_Script->sendMessage(QStringLiteral("sip:bob@demo.tavo"), QStringLiteral("hello")); });
    QVERIFY(state);
    Vyx::Controllers::CommsSessionController* controller = m_Alice->commsSessionController();
    QSignalSpy modified(controller, &Vyx::Controllers::CommsSessionController::sessionModified);
    state->updateSession();
    // One sessionModified, carrying this session.
    QCOMPARE(modified.count(), 1);
    QCOMPARE(modified.first().first().value<CommunicationSession*>(), m_Session.data());
    // A null session is ignored by the controller, so the count stays at one.
    controller->updateSession(nullptr);
    QCOMPARE(modified.count(), 1);
    m_Session->close();
    settle();
    QTRY_VERIFY(m_Session.isNull());
    modified.clear();
    // After the session is deleted, updateSession asks the controller nothing.
    state->updateSession();
    QVERIFY(modified.isEmpty());
}

// QTEST_MAIN provides the application object and the event loop that the QTRY checks spin.
QTEST_MAIN(TestCommsSessionState)
#include "tst_comms_session_state.moc"
