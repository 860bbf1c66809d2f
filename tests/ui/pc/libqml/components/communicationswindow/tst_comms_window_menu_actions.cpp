// The communications window's menu actions over sessions built in the test:
// which actions exist for which configuration values, their texts and
// enabled states over call states, kinds and recording states, the options
// menu's order and separators, the transfer and conference targets, the
// chat-history question (without blocking; a window gone while it is open
// is not touched), the closing question for owners and participants, and
// the party's presence tracking, kept when the close is refused.
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/style/qml_style.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "Utils/communications_session_state.h"
#include "Dialogs/message_window.h"
#include "application/ApplicationInfo.h"
#include "libqml/qml_types.h"
#include "Utils/Menu/Windows/current_communications_handler.h"

#include "demo_credentials.h"

#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Settings.h>

#include <QAction>
#include <QDialogButtonBox>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using QML::CommunicationsWindow;
using Utils::Actions::CommunicationsWindowMenuActions;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using A = CommunicationsWindowMenuActions;

namespace {

// A screen share as the window reads it.
class FakeShare : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int state MEMBER state)
    Q_PROPERTY(bool isFloorHolder MEMBER isFloorHolder)

public:
    using QObject::QObject;
    // State 6 is the default used by the W sessions; the close-question rows set 5, 6 or 12
    // through this property.
    int state = 6;
    bool isFloorHolder = false;
};

// Builds a configuration document in which each listed id has the value true; an empty list gives
// a configuration with no values at all.
std::unique_ptr<Vyx::Configuration::Config> config(const QList<int>& on)
{
    QByteArray xml = "<?xml version=\"1.0\"?><configuration name=\"t\" version=\"1\">";
    // One value element per id, in the order given; duplicates would simply repeat the element.
    for (int id : on)
        xml += QByteArray("<value id=\"") + QByteArray::number(id) + "\">true</value>";
    xml += "</configuration>";
    return std::make_unique<Vyx::Configuration::Config>(xml, QString());
}

// Lists a menu as the tests compare it: each separator becomes "-", and every other action is
// shown by its text, with & marks kept.
QStringList entries(QMenu* menu)
{
    QStringList out;
    for (QAction* action : menu->actions())
        out << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return out;
}

} // namespace

// Each test gets a new contact store and a new owner object in init. Sessions are parented to the
// owner, so cleanup frees them along with it.
class TestCommsWindowMenuActions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionsExistByConfiguration_data();
    void actionsExistByConfiguration();
    void textsAndEnabledStates_data();
    void textsAndEnabledStates();
    void recordingTexts_data();
    void recordingTexts();
    void endTextFollowsTheMedia_data();
    void endTextFollowsTheMedia();
    void optionsMenuOrder_data();
    void optionsMenuOrder();
    void actionTypeNames_data();
    void actionTypeNames();
    void menuTextsArePlain_data();
    void menuTextsArePlain();
    void deleteHistoryWithoutConfirmation();
    void historyQuestionAnsweredAfterTheWindowWent();
    void closeQuestionForOwnerAndParticipant_data();
    void closeQuestionForOwnerAndParticipant();
    void closeQuestionAnsweredAfterTheSessionWent();
    void refusedCloseKeepsPresenceTracking();
    void transferAndConferenceTargets_data();
    void transferAndConferenceTargets();
    void executiveTransferTargets_data();
    void executiveTransferTargets();
    void helpContext_data();
    void helpContext();
    void callDebugWindowByItsShortcut_data();
    void callDebugWindowByItsShortcut();
    void activeCommunicationsSubmenus_data();
    void activeCommunicationsSubmenus();

private:
    // A: audio call (state from `callState`), C: chat, W: share, G: group.
    CommunicationSession* session(const QString& letters, int callState = CallBasePtr::InACall, int kind = -1);
    // Opens a window with no session manager over a session built by session(); the window is
    // recorded for cleanup.
    CommunicationsWindow* window(CommunicationSession* session);
    // Replaces m_Config and builds the menu actions for the window from it; the actions are
    // parented to the window and go when it is deleted.
    A* actions(CommunicationsWindow* window, const QList<int>& configuration);

    // Sessions' contacts come from here; it is reset after the windows and sessions that use it.
    std::unique_ptr<Vyx::Contacts::Contacts> m_Contacts;
    // Parent of every session and of the service objects built inside tests; resetting it deletes
    // them all.
    std::unique_ptr<QObject> m_Owner;
    // Must outlive the menu actions built from it, which is why it is only reset after the windows
    // in cleanup.
    std::unique_ptr<Vyx::Configuration::Config> m_Config;
    QList<QPointer<CommunicationsWindow>> m_Windows;
};

void TestCommsWindowMenuActions::initTestCase()
{
    // Resources and QML types are registered once, before any window loads its panes.
    ApplicationInfo::initResources();
    registerQmlTypes();
}

void TestCommsWindowMenuActions::init()
{
    // A new store per test, so the temporary contact bob starts without any display name left from
    // another test.
    m_Contacts.reset(new Vyx::Contacts::Contacts);
    m_Owner.reset(new QObject);
}

void TestCommsWindowMenuActions::cleanup()
{
    // Questions still open from a test are deleted before the windows they ask about.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(w))
            delete box;
    for (const QPointer<CommunicationsWindow>& w : m_Windows)
        delete w.data();
    m_Windows.clear();
    m_Owner.reset();
    m_Contacts.reset();
    m_Config.reset();
    // Removes the confirmation setting that deleteHistoryWithoutConfirmation turns off, so the
    // next test is asked again.
    Vyx::Settings(Vyx::Settings::User).remove(QStringLiteral("settings/confirmations/historyRecord"));
}

CommunicationSession* TestCommsWindowMenuActions::session(const QString& letters, int callState, int kind)
{
    // A temporary contact named Bob Baker becomes the session's party; the menu tests read names
    // from it.
    Vyx::Contacts::ContactPtr bob = m_Contacts->createTemporaryContact(QStringLiteral("sip:bob@demo.tavo"));
    bob->setProperty(Vyx::Contacts::Properties::Name, QStringLiteral("Bob Baker"));
    // Every session has the same id and party; only its media and call state vary.
    auto* s = new CommunicationSession(QStringLiteral("session-1"), QStringLiteral("sip:bob@demo.tavo"),
                                       QStringLiteral("Bob Baker"), true, bob, nullptr);
    s->setParent(m_Owner.get());
    // Media bits are gathered here and applied together by setState at the end.
    uint state = 0;
    if (letters.contains(QLatin1Char('A'))) {
        // kind is applied only when it is 0 or more; -1 keeps the call's own kind.
        auto* call = new CallBasePtr(QStringLiteral("call-1"), QStringLiteral("sip:bob@demo.tavo"), true, false, {});
        if (kind >= 0)
            call->setType(kind);
        // The call state is set before the call is attached to the session.
        call->setCallState(CallBasePtr::CallState(callState));
        s->setCall(Vyx::MediaEngine::Call(call));
        // An ended call stays attached, but the session does not count call media for it.
        if (callState != CallBasePtr::NotInACall)
            state |= CommunicationSession::CallMedia;
    }
    if (letters.contains(QLatin1Char('C'))) {
        s->ensureChat(QStringLiteral("chat-1"));
        state |= CommunicationSession::ChatMedia;
    }
    if (letters.contains(QLatin1Char('W'))) {
        // The fake share is parented to the session, so it is deleted along with it.
        s->setWebCollab(new FakeShare(s));
        state |= CommunicationSession::ShareMedia;
    }
    // G only sets the group bit; no other object is built for it.
    if (letters.contains(QLatin1Char('G')))
        state |= CommunicationSession::GroupMedia;
    // State is set last, once all media objects are in place.
    s->setState(state);
    return s;
}

CommunicationsWindow* TestCommsWindowMenuActions::window(CommunicationSession* s)
{
    // No session manager is given: these windows rely on their session and the test's
    // configuration alone.
    auto* w = new CommunicationsWindow(nullptr, s, nullptr, false, Utils::WindowContext());
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    m_Windows << w;
    w->Activate();
    return w;
}

// Each call replaces m_Config, so the previous configuration must no longer be needed at that
// point.
A* TestCommsWindowMenuActions::actions(CommunicationsWindow* w, const QList<int>& configuration)
{
    m_Config = config(configuration);
    // No contacts manager and no session controller are passed, so targets that depend on them are
    // absent here.
    auto* made = new A({}, nullptr, m_Config.get(), w, w);
    // As the window does once its session has a call.
    if (w->getSession() && w->getSession()->getCall())
        made->activateCall();
    return made;
}

// `expected` lists the action types that must exist for `configuration` and the session's
// recording mode.
void TestCommsWindowMenuActions::actionsExistByConfiguration_data()
{
    QTest::addColumn<QList<int>>("configuration");
    QTest::addColumn<int>("recordingMode");
    QTest::addColumn<QList<int>>("expected");
    // These five exist under every configuration.
    const QList<int> always{A::ActionEndCommunications, A::ActionMuteMic, A::ActionOpenWindow,
                            A::ActionHideAudioOnlyWindow, A::ActionAlwaysOnTop};
    QTest::newRow("nothing configured") << QList<int>{} << 0 << always;
    // 85, 100 and 398 each add the hold action and the own-video action.
    QTest::newRow("85: hold and own video")
        << QList<int>{85} << 0 << (always + QList<int>{A::ActionHoldCall, A::ActionShowOwnVideo});
    QTest::newRow("100 as 85") << QList<int>{100} << 0
                               << (always + QList<int>{A::ActionHoldCall, A::ActionShowOwnVideo});
    QTest::newRow("398 as 85") << QList<int>{398} << 0
                               << (always + QList<int>{A::ActionHoldCall, A::ActionShowOwnVideo});
    QTest::newRow("74: transfer, and its New")
        << QList<int>{74} << 0
        << (always
            + QList<int>{A::ActionTransferCall, A::ActionTransferCallNew, A::ActionAddParticipants, A::ActionCallPark});
    // 77 brings recording, but what appears depends on the mode. Mode 2 gives no recording action,
    // mode 3 gives start only, and mode 5 gives the submenu with start and stop. Mode 5 without 77
    // gives none.
    QTest::newRow("77, mode 2: no recording")
        << QList<int>{77} << 2 << (always + QList<int>{A::ActionAddParticipants, A::ActionCallPark});
    QTest::newRow("77, mode 3: start") << QList<int>{
        77} << 3 << (always + QList<int>{A::ActionAddParticipants, A::ActionCallPark, A::ActionCallRecordStart});
    QTest::newRow("77, mode 5: submenu, start, stop")
        << QList<int>{77} << 5
        << (always
            + QList<int>{A::ActionAddParticipants, A::ActionCallPark, A::ActionCallRecordSubmenu,
                         A::ActionCallRecordStart, A::ActionCallRecordStop});
    QTest::newRow("mode 5 without 77") << QList<int>{} << 5 << always;
    QTest::newRow("129: chat history") << QList<int>{
        129} << 0 << (always + QList<int>{A::ActionAddParticipants, A::ActionCallPark, A::ActionDeleteChatHistory});
}

void TestCommsWindowMenuActions::actionsExistByConfiguration()
{
    QFETCH(QList<int>, configuration);
    QFETCH(int, recordingMode);
    QFETCH(QList<int>, expected);
    CommunicationSession* s = session(QStringLiteral("A"));
    s->setCallRecordingMode(recordingMode);
    CommunicationsWindow* w = window(s);
    A* made = actions(w, configuration);
    // Every window has its notification strip: conference (with its "New",
    // the strip's add panel) and park come with it.
    expected << A::ActionAddParticipants << A::ActionAddParticipantsNew << A::ActionCallPark;
    QList<int> existing;
    // The scan runs from ActionInvalid to one past the last type, so an action existing beyond the
    // known range would make the lists differ.
    for (int type = A::ActionInvalid; type <= A::ActionAlwaysOnTop + 1; ++type)
        if (made->getAction(A::ActionType(type)))
            existing << type;
    // existing is built in ascending type order, so expected is sorted to match and its duplicates
    // are removed.
    std::sort(expected.begin(), expected.end());
    expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
    QCOMPARE(existing, expected);
    // Hide Window hides the window (the main window's Conversations menu
    // brings it back); Show Window shows it again.
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Hiding keeps the Hide action enabled; Show Window brings the window back.
    made->getAction(A::ActionHideAudioOnlyWindow)->trigger();
    QVERIFY(!w->isVisible());
    QVERIFY(made->getAction(A::ActionHideAudioOnlyWindow)->isEnabled());
    made->getAction(A::ActionOpenWindow)->trigger();
    QVERIFY(w->isVisible());
}

// `enabled` holds seven flags in the order of `types` below: End, Mute, Hold, Transfer, Park,
// Conference and recording Start.
void TestCommsWindowMenuActions::textsAndEnabledStates_data()
{
    QTest::addColumn<int>("callState");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("holdText");
    // End, Mute, Hold, Transfer, Park, Conference, Start
    QTest::addColumn<QList<bool>>("enabled");
    // Only the user's own hold changes the hold text, to "Un&hold Call"; a hold by the peer keeps
    // "&Hold Call".
    QTest::newRow("in a call") << int(CallBasePtr::InACall) << -1 << QStringLiteral("&Hold Call")
                               << QList<bool>{true, true, true, true, true, true, true};
    QTest::newRow("held by the user") << int(CallBasePtr::OnHold) << -1 << QStringLiteral("Un&hold Call")
                                      << QList<bool>{true, false, true, true, true, true, false};
    QTest::newRow("held by the peer") << int(CallBasePtr::OnHoldByPeer) << -1 << QStringLiteral("&Hold Call")
                                      << QList<bool>{true, false, false, false, false, false, false};
    QTest::newRow("ringing") << int(CallBasePtr::Incoming) << -1 << QStringLiteral("&Hold Call")
                             << QList<bool>{false, false, false, false, false, false, false};
    QTest::newRow("ended") << int(CallBasePtr::NotInACall) << -1 << QStringLiteral("&Hold Call")
                           << QList<bool>{false, false, false, false, false, false, false};
    // Call kinds 2 and 5 disable mute while leaving the other six as for an ordinary active call.
    QTest::newRow("kind 2 (desk phone): no mute") << int(CallBasePtr::InACall) << 2 << QStringLiteral("&Hold Call")
                                                  << QList<bool>{true, false, true, true, true, true, true};
    QTest::newRow("kind 5 (desk phone): no mute") << int(CallBasePtr::InACall) << 5 << QStringLiteral("&Hold Call")
                                                  << QList<bool>{true, false, true, true, true, true, true};
}

void TestCommsWindowMenuActions::textsAndEnabledStates()
{
    QFETCH(int, callState);
    QFETCH(int, kind);
    QFETCH(QString, holdText);
    QFETCH(QList<bool>, enabled);
    CommunicationSession* s = session(QStringLiteral("A"), callState, kind);
    // Mode 3 makes the recording Start action exist, so all seven types can be looked up.
    s->setCallRecordingMode(3);
    // 74, 77 and 85 together make every one of the seven actions exist.
    A* made = actions(window(s), {74, 77, 85});
    const QList<A::ActionType> types{A::ActionEndCommunications, A::ActionMuteMic,  A::ActionHoldCall,
                                     A::ActionTransferCall,      A::ActionCallPark, A::ActionAddParticipants,
                                     A::ActionCallRecordStart};
    for (int i = 0; i < types.size(); ++i) {
        QAction* action = made->getAction(types.at(i));
        // The messages name the action type, so a failure shows which action was missing or wrong.
        QVERIFY2(action, qPrintable(A::actionTypeToString(types.at(i))));
        QVERIFY2(action->isEnabled() == enabled.at(i), qPrintable(A::actionTypeToString(types.at(i))));
    }
    // The hold text depends only on the call state.
    QCOMPARE(made->getAction(A::ActionHoldCall)->text(), holdText);
    // The window's own actions stay enabled.
    QVERIFY(made->getAction(A::ActionOpenWindow)->isEnabled());
    QVERIFY(made->getAction(A::ActionAlwaysOnTop)->isEnabled());
}

// `state` is passed to setCallRecordingState; -1 must emit no change signal. `stopEnabled` is
// checked only where a Stop action exists.
void TestCommsWindowMenuActions::recordingTexts_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stopEnabled");
    QTest::newRow("mode 5, none") << 5 << -1 << QStringLiteral("&Start Recording") << false;
    QTest::newRow("mode 5, stopped") << 5 << 0 << QStringLiteral("&Start Recording") << false;
    QTest::newRow("mode 5, recording") << 5 << 1 << QStringLiteral("&Pause Recording") << true;
    QTest::newRow("mode 5, paused") << 5 << 2 << QStringLiteral("R&esume Recording") << true;
    // In mode 3 the start action reads Pause even with no recording state, and there is no Stop
    // action.
    QTest::newRow("mode 3, none: always recorded") << 3 << -1 << QStringLiteral("&Pause Recording") << false;
    QTest::newRow("mode 3, stopped") << 3 << 0 << QStringLiteral("&Pause Recording") << false;
    QTest::newRow("mode 4, none") << 4 << -1 << QStringLiteral("&Start Recording") << false;
    // In mode 4 a paused recording offers Resume, and there is no Stop.
    QTest::newRow("mode 4, paused") << 4 << 2 << QStringLiteral("R&esume Recording") << false;
}

void TestCommsWindowMenuActions::recordingTexts()
{
    QFETCH(int, mode);
    QFETCH(int, state);
    QFETCH(QString, text);
    QFETCH(bool, stopEnabled);
    CommunicationSession* s = session(QStringLiteral("A"));
    s->setCallRecordingMode(mode);
    A* made = actions(window(s), {77});
    QSignalSpy recording(s, &CommunicationSession::callRecordingStateChanged);
    s->getCall()->setCallRecordingState(state);
    // -1 must not emit callRecordingStateChanged; any other value emits it once.
    QCOMPARE(recording.size(), state == -1 ? 0 : 1);
    QCOMPARE(made->getAction(A::ActionCallRecordStart)->text(), text);
    // Only mode 5 creates a Stop action; for every other mode its absence is the expected outcome.
    if (QAction* stop = made->getAction(A::ActionCallRecordStop))
        QCOMPARE(stop->isEnabled(), stopEnabled);
    else
        QVERIFY(mode != 5);
}

// `letters` picks the media passed to session(); the End action's text and enabled state follow
// from them.
void TestCommsWindowMenuActions::endTextFollowsTheMedia_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("chat only") << QStringLiteral("C") << QStringLiteral("End Chat") << true;
    QTest::newRow("call only") << QStringLiteral("A") << QStringLiteral("End Call") << true;
    QTest::newRow("call and chat") << QStringLiteral("AC") << QStringLiteral("End communications") << true;
    QTest::newRow("share") << QStringLiteral("W") << QStringLiteral("End communications") << true;
    // With no media the End action has an empty text and is disabled.
    QTest::newRow("nothing") << QString() << QString() << false;
}

void TestCommsWindowMenuActions::endTextFollowsTheMedia()
{
    QFETCH(QString, letters);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    A* made = actions(window(session(letters)), {});
    QCOMPARE(made->getAction(A::ActionEndCommunications)->text(), text);
    QCOMPARE(made->getAction(A::ActionEndCommunications)->isEnabled(), enabled);
}

// `expected` is the options menu as entries() lists it, with "-" for separators.
void TestCommsWindowMenuActions::optionsMenuOrder_data()
{
    QTest::addColumn<QList<int>>("configuration");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("expected");
    // Without the own video (11) its separator goes to the end, where the
    // menu does not show it. With one call there is nobody to transfer to
    // or confer with: those entries stay out (the targets have their test),
    // unless their "New" is offered (a call in progress).
    QTest::newRow("nothing configured") << QList<int>{} << 0
                                        << QStringList{QStringLiteral("&Park Call"), QStringLiteral("-"),
                                                       QStringLiteral("Hide Window"), QStringLiteral("Always on Top"),
                                                       QStringLiteral("-")};
    // The configuration ids used for the demo user alice.
    QTest::newRow("demo alice: 74, 77, 85, 129")
        << QList<int>{74, 77, 85, 129} << 0
        << QStringList{
               QStringLiteral("Transfer to"), QStringLiteral("&Hold Call"),    QStringLiteral("&Park Call"),
               QStringLiteral("-"),           QStringLiteral("Show My Video"), QStringLiteral("Delete Chat History"),
               QStringLiteral("-"),           QStringLiteral("Hide Window"),   QStringLiteral("Always on Top")};
    QTest::newRow("recording submenu (mode 5)")
        << QList<int>{77, 85} << 5
        << QStringList{QStringLiteral("&Hold Call"),  QStringLiteral("&Park Call"),    QStringLiteral("Record Call"),
                       QStringLiteral("-"),           QStringLiteral("Show My Video"), QStringLiteral("-"),
                       QStringLiteral("Hide Window"), QStringLiteral("Always on Top")};
    // Without 85 there is no Hold and no own video, so the own-video separator moves to the end.
    QTest::newRow("recording start only (mode 4), no audio")
        << QList<int>{77} << 4
        << QStringList{QStringLiteral("&Park Call"),  QStringLiteral("&Start Recording"), QStringLiteral("-"),
                       QStringLiteral("Hide Window"), QStringLiteral("Always on Top"),    QStringLiteral("-")};
}

void TestCommsWindowMenuActions::optionsMenuOrder()
{
    QFETCH(QList<int>, configuration);
    QFETCH(int, mode);
    QFETCH(QStringList, expected);
    CommunicationSession* s = session(QStringLiteral("A"));
    s->setCallRecordingMode(mode);
    A* made = actions(window(s), configuration);
    // createMenu returns a menu without a parent; the unique_ptr frees it.
    std::unique_ptr<QMenu> menu(made->createMenu());
    QVERIFY(!menu->parent());
    QCOMPARE(entries(menu.get()), expected);
    if (mode == 5) {
        // In mode 5 the start and stop actions sit in the submenu, not in the options menu itself.
        QMenu* sub = made->getAction(A::ActionCallRecordSubmenu)->menu();
        QVERIFY(sub);
        QCOMPARE(entries(sub), (QStringList{QStringLiteral("&Start Recording"), QStringLiteral("Stop &Recording")}));
    }
}

// -1 through 21 map to the enumerator's name; outside that range only the class prefix is left, as
// 22 and -2 show.
void TestCommsWindowMenuActions::actionTypeNames_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("name");
    QTest::newRow("-1") << -1 << QStringLiteral("CommunicationsWindowMenuActions::ActionInvalid");
    QTest::newRow("2") << 2 << QStringLiteral("CommunicationsWindowMenuActions::ActionHoldCall");
    QTest::newRow("21") << 21 << QStringLiteral("CommunicationsWindowMenuActions::ActionAlwaysOnTop");
    QTest::newRow("22, outside") << 22 << QStringLiteral("CommunicationsWindowMenuActions::");
    QTest::newRow("-2, outside") << -2 << QStringLiteral("CommunicationsWindowMenuActions::");
}

void TestCommsWindowMenuActions::actionTypeNames()
{
    QFETCH(int, type);
    QFETCH(QString, name);
    QCOMPARE(A::actionTypeToString(type), name);
}

// `shown` is menuText's result. & is doubled, markup is stripped, line breaks and tabs become
// spaces, and the trailing control character does not show. A long name becomes 79 characters and
// an ellipsis.
void TestCommsWindowMenuActions::menuTextsArePlain_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("ampersand") << QStringLiteral("Bob & Co") << QStringLiteral("Bob && Co");
    QTest::newRow("markup") << QStringLiteral("<b>Bob</b> <i>Baker</i>") << QStringLiteral("Bob Baker");
    QTest::newRow("control characters") << QStringLiteral("Bob\nBa\tker\x01") << QStringLiteral("Bob Ba ker");
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('b'))
                                       << QString(79, QLatin1Char('b')) + QChar(0x2026);
    QTest::newRow("empty") << QString() << QString();
}

void TestCommsWindowMenuActions::menuTextsArePlain()
{
    QFETCH(QString, name);
    QFETCH(QString, shown);
    const QString text = A::menuText(name);
    QCOMPARE(text, shown);
    // Every & is doubled and so adds one character. The limit is 80 plus one per &: "Bob && Co"
    // has 9 characters, against a limit of 82.
    QVERIFY(text.size() <= 80 + text.count(QLatin1Char('&')));
}

// With the confirmation turned off, the trigger emits deleteChatHistory at once and opens no
// question.
void TestCommsWindowMenuActions::deleteHistoryWithoutConfirmation()
{
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/confirmations/historyRecord"), false);
    A* made = actions(window(session(QStringLiteral("C"))), {129});
    QVERIFY(made->getAction(A::ActionDeleteChatHistory)->isEnabled());
    QSignalSpy deleted(made, &A::deleteChatHistory);
    made->getAction(A::ActionDeleteChatHistory)->trigger();
    QCOMPARE(deleted.size(), 1);
    QVERIFY(!made->historyQuestion());
}

// The question stays open while the session and the window are deleted; answering it afterwards
// must not emit deleteChatHistory.
void TestCommsWindowMenuActions::historyQuestionAnsweredAfterTheWindowWent()
{
    CommunicationSession* s = session(QStringLiteral("C"));
    CommunicationsWindow* w = window(s);
    QPointer<A> made = actions(w, {129});
    QSignalSpy deleted(made.data(), &A::deleteChatHistory);
    made->getAction(A::ActionDeleteChatHistory)->trigger();
    // Asked without blocking: the trigger returned with the question open.
    QPointer<Dialogs::MessageWindow> question = made->historyQuestion();
    QVERIFY(question);
    QCOMPARE(question->text(), QStringLiteral("Are you sure you want to delete the chat history?"));
    // A second trigger brings the same question forward.
    made->getAction(A::ActionDeleteChatHistory)->trigger();
    QCOMPARE(made->historyQuestion(), question.data());
    // The session goes, and the window with it, while the question is open
    // (as the controller removes a session: from the event loop).
    QPointer<CommunicationSession> gone(s);
    s->deleteLater();
    QTRY_VERIFY(gone.isNull());
    w->deleteLater();
    QTRY_VERIFY(made.isNull());
    // The question may already be gone with the window. If it is still there, clicking Yes must
    // not delete anything.
    if (question) {
        QPushButton* yes = question->buttonBox()->button(QDialogButtonBox::Yes);
        if (yes)
            QTest::mouseClick(yes, Qt::LeftButton);
    }
    QTRY_VERIFY(question.isNull());
    QCOMPARE(deleted.size(), 0);
}

// `question` is the text the close must ask; an empty string means the close goes ahead with no
// question.
void TestCommsWindowMenuActions::closeQuestionForOwnerAndParticipant_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("owner");
    QTest::addColumn<int>("shareState");
    QTest::addColumn<bool>("floorHolder");
    QTest::addColumn<QString>("question");
    // Participants see the short text; the long text is shown to owners in the rows below.
    const QString shortText = QStringLiteral("Closing this window will end the communication.");
    const QString longText = QStringLiteral(
        "Closing this window will end the communication (stop any sharing and end any call). In some configurations "
        "closing this window will end the communication for all participants.");
    QTest::newRow("call, participant") << QStringLiteral("A") << false << 0 << false << shortText;
    QTest::newRow("call, owner of a group") << QStringLiteral("AG") << true << 0 << false << longText;
    QTest::newRow("sharing group, owner") << QStringLiteral("WG") << true << 6 << false << longText;
    // A participant in a sharing group closes without a question.
    QTest::newRow("sharing group, participant: no question")
        << QStringLiteral("WG") << false << 6 << false << QString();
    // An owner who holds the floor in state 5 closes without a question, while one who does not
    // hold the floor is asked.
    QTest::newRow("owner presents (state 5, floor holder): not busy")
        << QStringLiteral("WG") << true << 5 << true << QString();
    QTest::newRow("owner, state 5, not floor holder: busy") << QStringLiteral("WG") << true << 5 << false << longText;
    // Share state 12 does not count as busy, even for the owner.
    QTest::newRow("owner, share state 12: not busy") << QStringLiteral("WG") << true << 12 << false << QString();
    QTest::newRow("chat only: no question") << QStringLiteral("C") << false << 0 << false << QString();
}

void TestCommsWindowMenuActions::closeQuestionForOwnerAndParticipant()
{
    QFETCH(QString, letters);
    QFETCH(bool, owner);
    QFETCH(int, shareState);
    QFETCH(bool, floorHolder);
    QFETCH(QString, question);
    CommunicationSession* s = session(letters);
    s->setSessionOwner(owner);
    // Only W sessions have a fake share; for the others there is nothing to set.
    if (auto* share = qobject_cast<FakeShare*>(s->getWebCollab())) {
        share->state = shareState;
        share->isFloorHolder = floorHolder;
    }
    QPointer<CommunicationSession> guard(s);
    CommunicationsWindow* w = window(s);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // close() returns false whenever a question is shown. The window then stays visible and the
    // session is not deleted.
    const bool closed = w->close();
    if (question.isEmpty()) {
        QVERIFY(closed);
        // With no question, the close goes through and the window is hidden.
        QVERIFY(!w->closeGuard()->question());
        QVERIFY(!w->isVisible());
        return;
    }
    QVERIFY(!closed);
    QVERIFY(w->isVisible());
    QVERIFY(w->closeGuard()->question());
    QCOMPARE(w->closeGuard()->question()->text(), question);
    QCOMPARE(w->closeGuard()->question()->windowTitle(), QStringLiteral("Ending Communication"));
    // Asking the question must not have deleted the session.
    QVERIFY(!guard.isNull());
}

// The question is answered after the session and the window have gone, and answering it must touch
// neither.
void TestCommsWindowMenuActions::closeQuestionAnsweredAfterTheSessionWent()
{
    CommunicationSession* s = session(QStringLiteral("A"));
    CommunicationsWindow* w = window(s);
    w->show();
    // A call in which the user is a participant asks the short question, so this close is refused.
    QVERIFY(!w->close());
    QPointer<Dialogs::MessageWindow> question = w->closeGuard()->question();
    QVERIFY(question);
    QPointer<CommunicationsWindow> guard(w);
    // The session goes; the window closes from the event loop.
    QPointer<CommunicationSession> gone(s);
    s->deleteLater();
    QTRY_VERIFY(gone.isNull());
    // Once the session is deleted, the window hides from the event loop without any answer.
    QTRY_VERIFY(!w->isVisible());
    w->deleteLater();
    QTRY_VERIFY(guard.isNull());
    // The question goes, or at least hides, with the window; the click below happens only if it is
    // still showing.
    QTRY_VERIFY(question.isNull() || !question->isVisible());
    if (question) {
        QPushButton* end = question->findChild<QPushButton*>(QStringLiteral("endCommunicationButton"));
        if (end && end->isVisible())
            QTest::mouseClick(end, Qt::LeftButton);
    }
    QVERIFY(guard.isNull());
}

// A refused close keeps the party's presence updating the title; only an accepted End stops it.
void TestCommsWindowMenuActions::refusedCloseKeepsPresenceTracking()
{
    CommunicationSession* s = session(QStringLiteral("AC"));
    CommunicationsWindow* w = window(s);
    // The session state is the object that tracks the party's presence and emits the title
    // changes.
    QML::CommsSessionState* state = w->sessionState();
    QVERIFY(s->getContact()->getPresence());
    QVERIFY(state->tracksContactPresence());
    w->show();
    QVERIFY(!w->close());
    // Cancel.
    QPushButton* cancel = w->closeGuard()->question()->buttonBox()->button(QDialogButtonBox::Cancel);
    // Cancel refuses the close; the question then goes away and the window stays as it was.
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY(!w->closeGuard()->question());
    // The party's presence still reaches the title.
    QVERIFY(state->tracksContactPresence());
    QSignalSpy title(state, &QML::CommsSessionState::titleChanged);
    // A presence change must reach the title once while tracking is on.
    s->getContact()->getPresence()->update(6, QStringLiteral("away"), false);
    QCOMPARE(title.size(), 1);
    // Once the close goes ahead ("End"), it stops.
    QVERIFY(!w->close());
    QPushButton* end = w->closeGuard()->question()->findChild<QPushButton*>(QStringLiteral("endCommunicationButton"));
    QVERIFY(end);
    // End lets the close go ahead, the window hides, and presence tracking stops.
    QTest::mouseClick(end, Qt::LeftButton);
    QTRY_VERIFY(!w->isVisible());
    QVERIFY(!state->tracksContactPresence());
    s->getContact()->getPresence()->update(2, QStringLiteral("back"), false);
    // After the End, the later presence update adds no further title change, so the count stays at
    // 1.
    QCOMPARE(title.size(), 1);
}

// Each expected entry is an action's text, a space, and its data, in menu order.
void TestCommsWindowMenuActions::transferAndConferenceTargets_data()
{
    QTest::addColumn<QList<int>>("configuration");
    QTest::addColumn<QString>("otherName");
    QTest::addColumn<QStringList>("expected"); // text and data of each
    const QString plain = QStringLiteral("Frank Fischer");
    // With 74 on, the transfer list comes before the conference list; without 74 only the
    // conference entry is left.
    QTest::newRow("74 on: transfer, then conference")
        << QList<int>{74} << plain << QStringList{plain + QStringLiteral(" 29"), plain + QStringLiteral(" 28")};
    QTest::newRow("74 off: conference only") << QList<int>{} << plain << QStringList{plain + QStringLiteral(" 28")};
    QTest::newRow("61 and 74 on") << QList<int>{61, 74} << plain
                                  << QStringList{plain + QStringLiteral(" 29"), plain + QStringLiteral(" 28")};
    // The target name is shown as plain text: the markup is stripped and the & is doubled.
    QTest::newRow("name with markup and &")
        << QList<int>{74} << QStringLiteral("<b>Bob</b> & Co")
        << QStringList{QStringLiteral("Bob && Co 29"), QStringLiteral("Bob && Co 28")};
    // A 10,000-character name is cut to 79 characters plus an ellipsis before the data is
    // appended.
    QTest::newRow("name of 10,000 characters")
        << QList<int>{} << QString(10000, QLatin1Char('x'))
        << QStringList{QString(79, QLatin1Char('x')) + QChar(0x2026) + QStringLiteral(" 28")};
}

void TestCommsWindowMenuActions::transferAndConferenceTargets()
{
    QFETCH(QList<int>, configuration);
    QFETCH(QString, otherName);
    QFETCH(QStringList, expected);
    // Two calls of alice on the embedded service, both answered.
    auto* clock = new Vyx::Service::ManualClock(m_Owner.get());
    auto* service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(),
                                              m_Owner.get(), clock);
    // The script drives calls into the service as if they came from outside.
    Vyx::Service::Script script(service);
    Vyx::Client client(nullptr, nullptr, QString(), service);
    QVERIFY(client.signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr));
    service->scheduler()->runUntilIdle();
    Vyx::Controllers::CommsSessionController* comms = client.currentSession()->commsSessionController();
    QVERIFY(comms);
    // Two incoming calls, one from bob and one from frank, give alice two sessions once the
    // scheduler runs.
    script.incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    script.incomingCall(QStringLiteral("sip:frank@demo.tavo"));
    service->scheduler()->runUntilIdle();
    QCOMPARE(comms->getSessions().size(), 2);
    // Both calls are answered, so each one can be a transfer or conference target for the other.
    for (CommunicationSession* each : comms->getSessions())
        each->acceptCall();
    service->scheduler()->runUntilIdle();
    // The window is opened on the first session; the last one is the target, renamed to the row's
    // name.
    CommunicationSession* first = comms->getSessions().first();
    CommunicationSession* other = comms->getSessions().last();
    QVERIFY(other->getContact());
    other->getContact()->setDisplayName(otherName);

    CommunicationsWindow* w = window(first);
    m_Config = config(configuration);
    // These actions get a real contacts manager and session controller, which the target lists
    // need.
    auto* made = new A(client.currentSession()->contactsManager(), comms, m_Config.get(), w, w);
    made->activateCall();
    QMenu parent;
    QStringList shown;
    // Each list ends with its "New" (the strip's panel for a party by
    // search or number), which names no target.
    int fresh = 0;
    // The flat list ends each target list with a "New" entry that names no target; those are
    // counted apart from the targets.
    for (QAction* action : made->getTransferConferenceActions(&parent, first, -1, false)) {
        if (action->text() == QLatin1String("New")) {
            ++fresh;
            continue;
        }
        shown << action->text() + QLatin1Char(' ') + action->data().toString();
        // Every target entry carries the window's party as originator and the other call's party
        // as destination.
        QCOMPARE(action->property(Vyx::Controllers::CommsSessionController::getOriginatorKey()).toString(),
                 first->getPeerAddress());
        QCOMPARE(action->property(Vyx::Controllers::CommsSessionController::getDestinationKey()).toString(),
                 other->getPeerAddress());
    }
    QCOMPARE(shown, expected);
    // One "New" per list, so there are as many "New" entries as expected targets: two with 74 on,
    // one without.
    QCOMPARE(fresh, expected.size());
    // As submenus: the holders carry them, and only those that exist.
    const QList<QAction*> holders = made->getTransferConferenceActions(&parent, first, -1, true);
    QCOMPARE(holders.size(), expected.size());
    for (QAction* holder : holders)
        QVERIFY(holder->menu() && !holder->menu()->actions().isEmpty());
    // With the other call ended there is no target left: only "New".
    other->endCall();
    service->scheduler()->runUntilIdle();
    const QList<QAction*> left = made->getTransferConferenceActions(&parent, first, -1, false);
    QCOMPARE(left.size(), expected.size());
    for (QAction* action : left)
        QCOMPARE(action->text(), QStringLiteral("New"));
    // The window, and the actions parented to it, are deleted while the client and the session it
    // shows are still alive.
    delete w;
}

// `pushedTo` is where triggering the first entry sends the call; it is empty when there is no
// target to trigger.
void TestCommsWindowMenuActions::executiveTransferTargets_data()
{
    QTest::addColumn<QStringList>("executives"); // alice's, in the order the scenario makes them
    QTest::addColumn<QString>("callFor");        // the executive the call came in for
    QTest::addColumn<QString>("carolName");
    QTest::addColumn<QStringList>("expected"); // text and data; "-" a separator
    QTest::addColumn<QString>("pushedTo");     // where the first entry sends the call
    const QString carol = QStringLiteral("Carol Chen sip:carol@demo.tavo");
    const QString erin = QStringLiteral("Erin Ellis sip:erin@demo.tavo");
    const QString separator = QStringLiteral("-");
    QTest::newRow("the call's executive first")
        << QStringList{QStringLiteral("erin"), QStringLiteral("carol")} << QStringLiteral("sip:carol@demo.tavo")
        << QString() << QStringList{carol, separator, erin, separator} << QStringLiteral("sip:carol@demo.tavo");
    QTest::newRow("a call for someone else")
        << QStringList{QStringLiteral("erin"), QStringLiteral("carol")} << QStringLiteral("sip:bob@demo.tavo")
        << QString() << QStringList{erin, separator, carol, separator} << QStringLiteral("sip:erin@demo.tavo");
    QTest::newRow("no executives") << QStringList() << QStringLiteral("sip:carol@demo.tavo") << QString()
                                   << QStringList() << QString();
    QTest::newRow("executive name with markup and &")
        << QStringList{QStringLiteral("carol")} << QStringLiteral("sip:carol@demo.tavo")
        << QStringLiteral("<b>Carol</b> & Co")
        << QStringList{QStringLiteral("Carol && Co sip:carol@demo.tavo"), separator}
        << QStringLiteral("sip:carol@demo.tavo");
    QTest::newRow("executive name with control characters")
        << QStringList{QStringLiteral("carol")} << QStringLiteral("sip:carol@demo.tavo")
        << QStringLiteral("Carol\nChen\t\x01\x1b[31m")
        << QStringList{QStringLiteral("Carol Chen [31m sip:carol@demo.tavo"), separator}
        << QStringLiteral("sip:carol@demo.tavo");
    QTest::newRow("executive name of 10,000 characters")
        << QStringList{QStringLiteral("carol")} << QStringLiteral("sip:carol@demo.tavo")
        << QString(10000, QLatin1Char('c'))
        << QStringList{QString(79, QLatin1Char('c')) + QChar(0x2026) + QStringLiteral(" sip:carol@demo.tavo"),
                       separator}
        << QStringLiteral("sip:carol@demo.tavo");
}

void TestCommsWindowMenuActions::executiveTransferTargets()
{
    QFETCH(QStringList, executives);
    QFETCH(QString, callFor);
    QFETCH(QString, carolName);
    QFETCH(QStringList, expected);
    QFETCH(QString, pushedTo);
    auto* clock = new Vyx::Service::ManualClock(m_Owner.get());
    // Alice without the demo's executives: the rows' own alone.
    Vyx::Service::DemoData data = Vyx::Service::DemoData::builtIn();
    for (Vyx::Service::Account& account : data.accounts)
        if (account.user == QLatin1String("alice@demo.tavo"))
            account.executives.clear();
    auto* service = new Vyx::Service::Service(data, Vyx::Service::Timing::immediate(), m_Owner.get(), clock);
    Vyx::Service::Script script(service);
    Vyx::Client client(nullptr, nullptr, QString(), service);
    QVERIFY(client.signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr));
    service->scheduler()->runUntilIdle();
    Vyx::Controllers::CommsSessionController* comms = client.currentSession()->commsSessionController();
    QVERIFY(comms);
    for (const QString& executive : executives) {
        QString error;
        // Each executive is created through a script command; the error text is shown if the
        // command fails.
        QVERIFY2(script.run(QStringLiteral("executive ") + executive, nullptr, &error), qPrintable(error));
    }
    // The call comes in with an "executive" parameter naming the person it was for.
    script.incomingCall(QStringLiteral("sip:5550100@demo.tavo"), false, QString(),
                        {{QStringLiteral("executive"), callFor}});
    service->scheduler()->runUntilIdle();
    QCOMPARE(comms->getSessions().size(), 1);
    CommunicationSession* session = comms->getSessions().first();
    session->acceptCall();
    service->scheduler()->runUntilIdle();
    // The call must be an executive call, otherwise the executive targets would not apply.
    QVERIFY(session->getCall()->isExecutiveCall());
    // The rename happens before the window and its actions are built.
    if (!carolName.isEmpty())
        client.currentSession()
            ->contactsManager()
            ->getContactByAddress(QStringLiteral("sip:carol@demo.tavo"), false, false)
            ->setDisplayName(carolName);

    CommunicationsWindow* w = window(session);
    m_Config = config({74});
    auto* made = new A(client.currentSession()->contactsManager(), comms, m_Config.get(), w, w);
    made->activateCall();
    QMenu parent;
    QStringList shown;
    // The list is asked for with 3 and as a flat list; separators become "-" in `shown`.
    const QList<QAction*> actions = made->getTransferConferenceActions(&parent, session, 3, false);
    for (QAction* action : actions)
        shown << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + QLatin1Char(' ') + action->data().toString());
    // The list ends with "New" (the strip's transfer panel).
    QCOMPARE(shown, expected + QStringList{QStringLiteral("New ")});
    if (!pushedTo.isEmpty()) {
        // The first entry is triggered. The scheduler runs, the manual clock advances by 1000, and
        // the scheduler runs again; the call must then have ended as transferred, to `pushedTo`.
        actions.first()->trigger();
        service->scheduler()->runUntilIdle();
        service->scheduler()->advance(1000);
        service->scheduler()->runUntilIdle();
        QCOMPARE(session->getCall()->getEndReason(), QStringLiteral("transferred"));
        QCOMPARE(session->getCall()->transferredTo(), pushedTo);
    }
    // Deleted while the client still exists, as in the other target test.
    delete w;
}

// `context` is the window's help context. myRoom marks the session as a personal room.
void TestCommsWindowMenuActions::helpContext_data()
{
    QTest::addColumn<QString>("letters");
    QTest::addColumn<bool>("myRoom");
    QTest::addColumn<QString>("context");
    QTest::newRow("nothing") << QString() << false << QStringLiteral("comm");
    QTest::newRow("chat") << QStringLiteral("C") << false << QStringLiteral("comm|chat");
    QTest::newRow("audio call") << QStringLiteral("A") << false << QStringLiteral("comm|call");
    QTest::newRow("call and chat") << QStringLiteral("AC") << false << QStringLiteral("comm|chat|call");
    QTest::newRow("share") << QStringLiteral("W") << false << QStringLiteral("comm|share");
    QTest::newRow("chat-only personal room") << QStringLiteral("C") << true << QStringLiteral("comm|chat|myroom");
    QTest::newRow("all but video") << QStringLiteral("ACW") << true << QStringLiteral("comm|chat|call|share|myroom");
}

void TestCommsWindowMenuActions::helpContext()
{
    QFETCH(QString, letters);
    QFETCH(bool, myRoom);
    QFETCH(QString, context);
    CommunicationSession* s = session(letters);
    // The same flag is passed for both arguments.
    s->setMyRoomSession(myRoom, myRoom);
    CommunicationsWindow* w = window(s);
    QCOMPARE(w->helpContext(), context);
    // While the video shows, the call counts as video.
    QCOMPARE(w->sessionState()->helpContext(true),
             QString(context).remove(QStringLiteral("|call")) + QStringLiteral("|video"));
}

// `opens` says whether the shortcut opens a debug window; kinds 2 and 5 must not.
void TestCommsWindowMenuActions::callDebugWindowByItsShortcut_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("opens");
    QTest::newRow("audio") << int(CallBasePtr::Audio) << true;
    QTest::newRow("video") << int(CallBasePtr::Video) << true;
    QTest::newRow("kind 2: on the desk phone") << 2 << false;
    QTest::newRow("kind 5: on the desk phone") << 5 << false;
}

void TestCommsWindowMenuActions::callDebugWindowByItsShortcut()
{
    QFETCH(int, kind);
    QFETCH(bool, opens);
    CommunicationSession* s = session(QStringLiteral("A"), CallBasePtr::InACall, kind);
    QPointer<CommunicationsWindow> w = window(s);
    w->show();
    w->activateWindow();
    // The key click only reaches the shortcut once the window is active.
    QVERIFY(QTest::qWaitForWindowActive(w));
    // Ctrl+Shift+Alt+I.
    QTest::keyClick(w, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (!opens) {
        QVERIFY(!w->callPane()->debugWindow());
        return;
    }
    QTRY_VERIFY(w->callPane()->debugWindow() && w->callPane()->debugWindow()->isVisible());
    QPointer<QWidget> debug = w->callPane()->debugWindow();
    // The debug window shows the session's own call object.
    QCOMPARE(debug->property("call").value<QObject*>(), s->getCall().get());
    // Again: the same window comes forward.
    w->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w));
    QTest::keyClick(w, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    // Pressing the shortcut again brings the same debug window forward; no second one is made.
    QCOMPARE(w->callPane()->debugWindow(), debug.data());
    // It goes with the communications window.
    delete w.data();
    // The debug window goes with the communications window, possibly through deferred deletion,
    // which is why QTRY is used.
    QTRY_VERIFY(debug.isNull());
}

// The main window's Conversations menu: a sub-menu per communications
// window, titled with the window's title as plain, elided text, following
// it, holding Show Window and Hide Window of that window, and gone with
// the window.
void TestCommsWindowMenuActions::activeCommunicationsSubmenus_data()
{
    // Titles over 60 characters become 59 characters and "...". & is doubled, markup stays as it
    // is, and control characters are removed without a space: "Bob\nBa\x01ker" becomes "BobBaker".
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QStringLiteral("Bob Baker (Available)") << QStringLiteral("Bob Baker (Available)");
    QTest::newRow("70 characters: 59 and an ellipsis")
        << QString(70, QLatin1Char('t')) << QString(59, QLatin1Char('t')) + QStringLiteral("...");
    QTest::newRow("60 characters: whole") << QString(60, QLatin1Char('t')) << QString(60, QLatin1Char('t'));
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('t'))
                                       << QString(59, QLatin1Char('t')) + QStringLiteral("...");
    QTest::newRow("ampersand shown as such") << QStringLiteral("Tom & Jerry") << QStringLiteral("Tom && Jerry");
    QTest::newRow("markup stays text") << QStringLiteral("<b>Bob</b>") << QStringLiteral("<b>Bob</b>");
    QTest::newRow("control characters removed") << QStringLiteral("Bob\nBa\x01ker") << QStringLiteral("BobBaker");
}

void TestCommsWindowMenuActions::activeCommunicationsSubmenus()
{
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QMenu conversations;
    // The Conversations menu starts hidden; adding the first window's submenu must make it
    // visible.
    conversations.menuAction()->setVisible(false);
    // Calls and chats configured (85, 129): Show Window and Hide Window belong.
    m_Config = config({85, 129});
    // Configuration values 85 and 129 are what make Show Window and Hide Window appear in the
    // window's submenu.
    Utils::CurrentCommunicationsHandler handler(&conversations, nullptr, nullptr, nullptr, m_Config.get(), nullptr);
    // With no window added yet, the section title reports that there are no active communications.
    QCOMPARE(handler.sectionTitle(), QStringLiteral("No active communications"));
    QPointer<CommunicationsWindow> w = window(session(QStringLiteral("A")));
    QVERIFY(w->menus()->menuBarHandler());
    w->setWindowTitle2(title);
    // Adds exactly one submenu for the window, which becomes the menu's only action.
    handler.createAction(w);
    QPointer<QMenu> sub = handler.windowMenu(w);
    QVERIFY(sub);
    QCOMPARE(conversations.actions().size(), 1);
    QCOMPARE(conversations.actions().first()->menu(), sub.data());
    QVERIFY(conversations.menuAction()->isVisible());
    QCOMPARE(sub->title(), shown);
    // The window's own entries act on it.
    QStringList entries;
    // Hidden entries and separators are skipped, and & marks are removed before the texts are
    // compared.
    for (QAction* action : sub->actions())
        if (action->isVisible() && !action->isSeparator())
            entries << action->text().remove(QLatin1Char('&'));
    QVERIFY2(entries.contains(QStringLiteral("Show Window")), qPrintable(entries.join(QLatin1Char('|'))));
    QVERIFY2(entries.contains(QStringLiteral("Hide Window")), qPrintable(entries.join(QLatin1Char('|'))));
    // The title follows the window's.
    w->setWindowTitle2(QStringLiteral("Bob Baker (Away)"));
    QCOMPARE(sub->title(), QStringLiteral("Bob Baker (Away)"));
    // The window goes: so does its sub-menu, and the emptied menu hides.
    delete w;
    QVERIFY(!handler.windowMenu(w));
    QVERIFY(conversations.actions().isEmpty());
    QVERIFY(!conversations.menuAction()->isVisible());
    // The submenu itself is deleted later, which is why QTRY is used.
    QTRY_VERIFY(sub.isNull());
}

QTEST_MAIN(TestCommsWindowMenuActions)
#include "tst_comms_window_menu_actions.moc"
