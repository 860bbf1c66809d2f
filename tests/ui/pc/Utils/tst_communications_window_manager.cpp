// The communications window manager: one window per communication session,
// every transition of the media bits (1 chat, 2 call, 4 share, 8 group) as
// a row against scripted sessions, notification or show for incoming
// sessions, a session that goes while its notification is shown, two
// sessions opened in one turn of the event loop, participants, share
// auto-accept, guests, the session limit, a burst of incoming chats whose
// windows wait for later passes, the diverted-call notice, and the
// manager's end; then real sessions of the embedded service: the call
// notification's buttons pressed, and a call placed that bob's profile
// answers, on the driven clock.
#include "Dialogs/message_window.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "Notifications/notification_manager.h"
#include "Providers/Factory/factory.h"
#include "Models/Chat/message_model.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Windows/incoming_chat_pacer.h"
#include "Utils/Windows/window_manager_chat_helper.h"
#include "Utils/Windows/window_manager_call_helper.h"
#include "Widgets/Custom/video_call.h"
#include "Widgets/Notifications/communication_notification.h"
#include "Widgets/Notifications/notification.h"
#include "application/ApplicationInfo.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/qml_types.h"
#include "libqml/style/qml_style.h"

#include "demo_credentials.h"

#include <Vyx/Actions/Provider.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/MediaEngine/VideoRenderer.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QAction>
#include <QClipboard>
#include <QSignalSpy>
#include <QAbstractItemModelTester>
#include <QPointer>
#include <QPushButton>
#include <QQuickItem>
#include <QSignalSpy>
#include <QtTest>

#include "ui_driver.h"
#include "windows_made.h"

using QML::CommsWindowAlerts;
using QML::CommunicationNotification;
using QML::CommunicationsWindow;
using Utils::CommunicationsWindowManager;
using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

namespace {

using TestSupport::credentialsFor;

// The main window handed to the manager, which counts how often it was
// raised.
class RaisedCountingWindow : public QObject
{
public:
    // The filter is installed at construction, so every raise after that is counted.
    RaisedCountingWindow() { mainWindow.installEventFilter(this); }

    // Counts only ZOrderChange events of mainWindow. Returning false lets every event through
    // unchanged.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &mainWindow && event->type() == QEvent::ZOrderChange)
            ++raised;
        return false;
    }

    // Handed to the manager through the mainWindow callback of makeManager.
    QWidget mainWindow;
    int raised = 0;
};

// A screen share as the manager reads it.
class FakeShare : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isOwner MEMBER isOwner)
    Q_PROPERTY(int state MEMBER state NOTIFY stateChanged)

public:
    using QObject::QObject;
    // Read by the manager through the property system. Being true by default, gained shares take
    // the "AddShareNotifications(owner)" step in transitions.
    bool isOwner = true;
    // Read through the "state" property; stateChanged is declared as its notify signal.
    int state = 1;

signals:
    // The footer's documents follow the share's state.
    void stateChanged();
};

} // namespace

class TestCommunicationsWindowManager : public QObject
{
    Q_OBJECT

private slots:
    // Runs once for the whole test case: resources, QML types and one theme that every test
    // reuses.
    void initTestCase();
    void init();
    void cleanup();

    void transitions_data();
    void transitions();
    void oneWindowPerSession();
    void preferencesAskedByAWindowAreRelayed();
    void chatWindowGetsItsTranscriptOnce_data();
    void chatWindowGetsItsTranscriptOnce();
    void sessionGoesWhileItsNotificationIsShown();
    void twoSessionsInOneTurn();
    void notificationsOnePerSessionAndKind();
    void outgoingAudioCallOpensOnItsFirstChange();
    void shareAutoAcceptFollowsTheWindow();
    void guestNotificationsComeAndGo();
    void participantsAddedByAddress_data();
    void participantsAddedByAddress();
    void sessionLimitClosesTheOldestWithoutCall();
    void incomingChatsOfABurstWaitForTheirWindows_data();
    void incomingChatsOfABurstWaitForTheirWindows();
    void callDivertedShowsItsNotice();
    void windowsGoLastFirst();
    void initializeWithoutSession();

    void incomingCallAnsweredFromItsNotification();
    void audioOnlyCallAcceptedRaisesTheMainWindow();
    void incomingCallDeclinedFromItsNotification();
    void placedCallIsAnsweredByBobsProfile();
    void voiceMailIsCalledThroughItsActions();
    void typedNumberIsAddedFromTheAddPanel_data();
    void typedNumberIsAddedFromTheAddPanel();

    void callerNames_data();
    void callerNames();
    void popupHeaderOffersTheChat_data();
    void popupHeaderOffersTheChat();
    void ringerStops_data();
    void ringerStops();
    void callErrorBoxes_data();
    void callErrorBoxes();
    void eachWaitingCallGetsItsOwnQuestion();
    void confirmedCallHoldsTheOngoingOneFirst_data();
    void confirmedCallHoldsTheOngoingOneFirst();
    void questionAndTransferErrorCloseWithTheirCall();

    void notificationDocuments_data();
    void notificationDocuments();
    void guestNotification_data();
    void guestNotification();
    void unknownNotificationTypeLoadsNothing();
    void declineOnThePopUpIsSeenByTheCaller();
    void videoCallAnsweredWithVideoFromItsNotification();
    void dialPadSendsTonesInOrder();
    // Last: it leaves another theme as the application's for the run.
    void notificationTakesTheManagersTheme();

private:
    // A session of the scripted controller with a call and/or chat for
    // the bits of `state`.
    CommunicationSession* scripted(bool incoming, uint state, bool groupChat = false, QObject* share = nullptr);
    // Builds the manager and its factory over `session`, and checks that Initialize succeeds.
    void makeManager(Vyx::Sessions::SessionManagerBase* session, std::function<QWidget*()> mainWindow = {});
    // Signs `user` in to an embedded service on a manual clock; returns null if the sign-in fails.
    Vyx::Sessions::SessionManagerBase* signIn(const QString& user);
    static QList<CommunicationNotification*> popups(const NotificationManager& manager);
    static QList<Dialogs::MessageWindow*> boxes();
    // The open pop-up whose session's call has the id `callId`, or null if there is none.
    CommunicationNotification* popupOf(const QString& callId);
    // A call from `caller`, answered with its pop-up's button as a person
    // does; the call's id, or an empty text when the button could not be
    // pressed.
    QString answeredFromPopup(const QString& caller);

    // The theme given to every NotificationManager and window context; owned by the test object.
    QML::Style* m_Style = nullptr;
    // Recreated by init for each test and row, and deleted in cleanup.
    NotificationManager* m_Notifications = nullptr;
    // Made only by makeManager. Cleanup and windowsGoLastFirst delete the factory before it.
    CommunicationsWindowManager* m_Manager = nullptr;
    Providers::Factory* m_Factory = nullptr;
    // A session manager with no service behind it. Tests drive it through scripted() sessions or
    // through handleEvent on m_Scripted.
    Vyx::Sessions::SessionManagerBase* m_ScriptedSession = nullptr;
    CommsSessionController* m_Scripted = nullptr;
    // Numbers the ids, peers and names of scripted sessions. It is never reset, so the numbers
    // keep growing over the whole run.
    int m_Next = 0;

    // Set only by signIn. Time on the service moves only when a test runs or advances its
    // scheduler.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Service::Script* m_Script = nullptr;
    // Alice's client in signed-in tests; other clients, like the second one in
    // declineOnThePopUpIsSeenByTheCaller, live on the stack.
    Vyx::Client* m_Client = nullptr;
};

void TestCommunicationsWindowManager::initTestCase()
{
    // Done before any window or pop-up loads a QML document.
    ApplicationInfo::initResources();
    registerQmlTypes();
    m_Style = new QML::Style(this);
}

void TestCommunicationsWindowManager::init()
{
    // Every test starts with an empty notification stack. The fixed 1280 by 800 area keeps pop-up
    // positions independent of the machine's screen.
    m_Notifications = new NotificationManager(m_Style);
    m_Notifications->setAreaSource([] { return QRect(0, 0, 1280, 800); });
    m_ScriptedSession = new Vyx::Sessions::SessionManagerBase(nullptr, this);
    // Owned through its parent and also deleted in cleanup, so each test gets a controller with no
    // sessions.
    m_Scripted = new CommsSessionController(m_ScriptedSession, {}, this);
}

void TestCommunicationsWindowManager::cleanup()
{
    // The factory goes before the manager it was given, and both before the controller and session
    // manager. Client and script go before the service they were built on, and the clock goes
    // last.
    delete m_Factory;
    m_Factory = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
    delete m_Scripted;
    m_Scripted = nullptr;
    delete m_ScriptedSession;
    m_ScriptedSession = nullptr;
    delete m_Notifications;
    m_Notifications = nullptr;
    delete m_Client;
    m_Client = nullptr;
    delete m_Script;
    m_Script = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
    // Runs pending deleteLater calls now, so windows and pop-ups that a test closed are gone
    // before the next test starts.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestCommunicationsWindowManager::makeManager(Vyx::Sessions::SessionManagerBase* session,
                                                  std::function<QWidget*()> mainWindow)
{
    // The notifications and style are shared with the factory, and both take the session's
    // contacts manager.
    m_Manager = new CommunicationsWindowManager(m_Notifications, session->contactsManager(), nullptr,
                                                Utils::WindowContext(nullptr, m_Style), nullptr, std::move(mainWindow));
    m_Factory = new Providers::Factory(session, session->contactsManager(), m_Manager, nullptr,
                                       Utils::WindowContext(nullptr, m_Style));
    // initializeWithoutSession shows Initialize returning false when it has no session.
    QVERIFY(m_Manager->Initialize(session, m_Factory));
}

CommunicationSession* TestCommunicationsWindowManager::scripted(bool incoming, uint state, bool groupChat,
                                                                QObject* share)
{
    // Each call takes the next number, so ids, peers and names never clash between the sessions of
    // one test.
    const QString id = QStringLiteral("session-%1").arg(++m_Next);
    const QString peer = QStringLiteral("sip:peer%1@demo.tavo").arg(m_Next);
    auto* session = new CommunicationSession(id, peer, QStringLiteral("Peer %1").arg(m_Next), incoming,
                                             Vyx::Contacts::ContactPtr(), m_Scripted);
    // Only the call bit makes a call. The constructor's fourth flag, which notificationDocuments
    // fills from its video column, is false here.
    if (state & CommunicationSession::CallMedia)
        session->setCall(
            Vyx::MediaEngine::Call(new CallBasePtr(QStringLiteral("call-%1").arg(m_Next), peer, incoming, false, {})));
    if (state & CommunicationSession::ChatMedia) {
        Vyx::Controllers::ChatInterface* chat = session->ensureChat(QStringLiteral("chat-%1").arg(m_Next));
        // The group flag lives on the chat; transitions sets it when the target state has the
        // group bit.
        chat->setGroupChat(groupChat);
        // A chat the party starts comes with its first message.
        if (incoming)
            chat->appendMessage(peer, QStringLiteral("Hello"));
    }
    // Passes null when there is no share, so rows without a share have none.
    session->setWebCollab(share);
    return session;
}

// Only CommunicationNotifications that are still open. Closed ones are left out even before they
// are deleted, and plain notices such as the diverted-call one are left out too.
QList<CommunicationNotification*> TestCommunicationsWindowManager::popups(const NotificationManager& manager)
{
    QList<CommunicationNotification*> out;
    for (QWidget* popup : manager.notifications())
        if (auto* notification = qobject_cast<CommunicationNotification*>(popup))
            if (!notification->isClosed())
                out.append(notification);
    return out;
}

void TestCommunicationsWindowManager::transitions_data()
{
    // For each row: the states before and after, the direction, whether the window is shown,
    // whether a FakeShare is attached, and the trail entries the change must add.
    QTest::addColumn<uint>("from");
    QTest::addColumn<uint>("to");
    QTest::addColumn<bool>("incoming");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("share");
    QTest::addColumn<QStringList>("steps");

    // Each name is an entry the window adds to its trail as the manager acts on a change. A row
    // lists the entries one transition adds, in order.
    const QString attach = QStringLiteral("attach call"), notify = QStringLiteral("call notification"),
                  ring = QStringLiteral("ringer started"), call = QStringLiteral("ActivateCall"),
                  update = QStringLiteral("updateSession"), show = QStringLiteral("showAndActivate"),
                  chat = QStringLiteral("set up chat"), activateChat = QStringLiteral("ActivateChat"),
                  chatNotify = QStringLiteral("chat notification"), group = QStringLiteral("chatBecameGroup"),
                  ft = QStringLiteral("file-transfer model cleared"),
                  addShare = QStringLiteral("AddShareNotifications(owner)"),
                  removeShare = QStringLiteral("RemoveShareNotifications");

    // Incoming call with a hidden window: the notification comes before the ringer. The visible
    // window in the next row skips it.
    QTest::newRow("0-2 incoming hidden") << 0u << 2u << true << false << false
                                         << QStringList{attach, notify, ring, call, update};
    QTest::newRow("0-2 incoming visible")
        << 0u << 2u << true << true << false << QStringList{attach, ring, call, update};
    // Outgoing: no notification and no ringer, and the window is shown last.
    QTest::newRow("0-2 outgoing") << 0u << 2u << false << false << false << QStringList{attach, call, update, show};
    QTest::newRow("0-1 incoming hidden") << 0u << 1u << true << false << false
                                         << QStringList{chat, activateChat, chatNotify, update};
    QTest::newRow("0-1 incoming visible")
        << 0u << 1u << true << true << false << QStringList{chat, activateChat, show, update};
    // An outgoing chat activates the window twice: after ActivateChat and again after
    // updateSession.
    QTest::newRow("0-1 outgoing") << 0u << 1u << false << false << false
                                  << QStringList{chat, activateChat, show, update, show};
    // Gaining the group bit with a call already on: the chat turns group and its file-transfer
    // model is cleared before the call is attached again.
    QTest::newRow("2-10 incoming visible")
        << 2u << 10u << true << true << false << QStringList{group, ft, attach, ring, call, update};
    QTest::newRow("2-10 incoming hidden")
        << 2u << 10u << true << false << false << QStringList{group, ft, attach, notify, ring, call, update};
    QTest::newRow("2-10 outgoing") << 2u << 10u << false << false << false
                                   << QStringList{group, ft, attach, call, update, show};
    // A gained share takes the owner form from FakeShare::isOwner. An incoming share leaves the
    // window as it was.
    QTest::newRow("2-6 share gained") << 2u << 6u << false << false << true << QStringList{addShare, update, show};
    QTest::newRow("2-6 incoming share gained") << 2u << 6u << true << true << true << QStringList{addShare, update};
    QTest::newRow("6-2 share lost") << 6u << 2u << false << false << true << QStringList{removeShare, update, show};
    // From nothing to chat plus group: the chat is set up, then turns group.
    QTest::newRow("0-9 outgoing group chat")
        << 0u << 9u << false << false << false << QStringList{chat, activateChat, group, ft, update, show};
    QTest::newRow("8-9 outgoing group chat")
        << 8u << 9u << false << false << false << QStringList{chat, activateChat, update, show};
    // An ended call only updates the session, whether it was incoming or outgoing.
    QTest::newRow("2-0 ended") << 2u << 0u << true << true << false << QStringList{update};
    QTest::newRow("2-0 ended outgoing") << 2u << 0u << false << false << false << QStringList{update};
    QTest::newRow("1-3 incoming hidden") << 1u << 3u << true << false << false
                                         << QStringList{attach, notify, ring, call, update};
    // Chat and call together from nothing: the chat's steps come first, then the call's, with one
    // notification for each.
    QTest::newRow("0-3 incoming hidden") << 0u << 3u << true << false << false
                                         << QStringList{chat,   activateChat, chatNotify, attach,
                                                        notify, ring,         call,       update};
    QTest::newRow("0-4 share") << 0u << 4u << false << false << true << QStringList{addShare, update, show};
    QTest::newRow("0-4 incoming share") << 0u << 4u << true << false << true << QStringList{addShare, update};
    // Losing the call while the chat stays shows an outgoing window again; an incoming one is only
    // updated.
    QTest::newRow("3-1 call ended, chat stays") << 3u << 1u << false << false << false << QStringList{update, show};
    QTest::newRow("3-1 incoming") << 3u << 1u << true << true << false << QStringList{update};
    QTest::newRow("9-8 group chat ended") << 9u << 8u << false << false << false << QStringList{update};
}

void TestCommunicationsWindowManager::transitions()
{
    QFETCH(uint, from);
    QFETCH(uint, to);
    QFETCH(bool, incoming);
    QFETCH(bool, visible);
    QFETCH(bool, share);
    QFETCH(QStringList, steps);

    makeManager(m_ScriptedSession);
    FakeShare fakeShare;
    // The session carries media for both states, so each state's bits find a call, chat or share.
    // The chat is group when the target has the group bit.
    CommunicationSession* session
        = scripted(incoming, from | to, (to & CommunicationSession::GroupMedia) != 0, share ? &fakeShare : nullptr);
    // Set before sessionCreated, so the window starts from the old state.
    session->setState(from);
    m_Manager->sessionCreated(session, incoming);
    CommunicationsWindow* window = m_Manager->findWindow(session);
    QVERIFY(window);
    // The row decides visibility before the change; the last check expects it kept unless a step
    // shows the window.
    if (visible)
        window->show();
    else
        window->hide();
    // What the old state showed is gone (answered elsewhere, dismissed).
    m_Notifications->removeNotifications();
    // Stops any ringer the old state started, so isRinging below reflects only the new state.
    m_Manager->callHelper()->ringerStopAction()->trigger();
    // Trail entries up to here come from setup; only the ones after `before` are compared.
    const int before = window->trail().size();
    QSignalSpy ringer(m_Manager->callHelper(), &Utils::WindowManagerCallHelper::playingIncomingCallAlert);

    // Read right after this call with no event loop in between, so every listed step must happen
    // inside setState.
    session->setState(to);

    QCOMPARE(window->trail().mid(before), steps);
    // What the steps say happened did happen.
    QCOMPARE(m_Notifications->findCommunicationNotification(session, CommunicationNotification::CallNotification)
                 != nullptr,
             steps.contains(QStringLiteral("call notification")));
    QCOMPARE(m_Notifications->findCommunicationNotification(session, CommunicationNotification::ChatNotification)
                 != nullptr,
             steps.contains(QStringLiteral("chat notification")));
    QCOMPARE(m_Manager->callHelper()->isRinging(), steps.contains(QStringLiteral("ringer started")));
    QCOMPARE(window->isVisible(), visible || steps.contains(QStringLiteral("showAndActivate")));
    // Worked cases: "0-1 outgoing" sets up a non-group chat, so it is accepted. "0-9 outgoing
    // group chat" targets the group bit, so it is not. "0-1 incoming visible" is accepted, while
    // the hidden incoming row is not.
    QCOMPARE(session->chatAccepted(),
             (!incoming && steps.contains(QStringLiteral("set up chat")) && !(to & CommunicationSession::GroupMedia))
                 || (incoming && visible && steps.contains(QStringLiteral("set up chat"))));
}

void TestCommunicationsWindowManager::oneWindowPerSession()
{
    makeManager(m_ScriptedSession);
    CommunicationSession* session = scripted(true, 2);
    // sessionCreated twice and createCommsWindow once more all reuse the first window.
    m_Manager->sessionCreated(session, true);
    m_Manager->sessionCreated(session, true);
    m_Manager->createCommsWindow(session);
    QCOMPARE(m_Manager->windows().size(), 1);
    QCOMPARE(m_Manager->findWindow(session)->getSession(), session);
    QVERIFY(m_Manager->menuActions(session) != nullptr);
    // The manager hands out the window's own menu actions, not a copy.
    QCOMPARE(m_Manager->menuActions(session), m_Manager->findWindow(session)->getMenuActions());
    QCOMPARE(m_Manager->findWindow(nullptr), nullptr);
    // A change of a session without a window is ignored.
    CommunicationSession* stranger = scripted(true, 2);
    // A session without a window gets neither a window nor a pop-up from a change to the call bit.
    m_Manager->sessionStateChanged(stranger, 0, 2, true);
    QVERIFY(m_Manager->findWindow(stranger) == nullptr);
    QVERIFY(popups(*m_Notifications).isEmpty());
}

void TestCommunicationsWindowManager::preferencesAskedByAWindowAreRelayed()
{
    makeManager(m_ScriptedSession);
    CommunicationSession* session = scripted(false, CommunicationSession::ChatMedia);
    // A window with no sessionCreated before it: only createCommsWindow makes it.
    m_Manager->createCommsWindow(session);
    CommunicationsWindow* window = m_Manager->findWindow(session);
    QVERIFY(window);
    QSignalSpy asked(m_Manager, &Utils::CommunicationsWindowManager::preferenceActivated);
    // The window's credentials link asks for the page with the room's
    // conference information.
    QVERIFY(QMetaObject::invokeMethod(window, "openPreferences"));
    QCOMPARE(asked.count(), 1);
    // The number the window asks for is relayed unchanged as the signal's first argument.
    QCOMPARE(asked.first().first().toInt(), 3);
}

void TestCommunicationsWindowManager::chatWindowGetsItsTranscriptOnce_data()
{
    QTest::addColumn<bool>("group");
    // Scripted sessions have no contact: a one-to-one chat without one
    // still gets its transcript (only file transfers are left out).
    QTest::newRow("one-to-one, no contact") << false;
    QTest::newRow("group") << true;
}

void TestCommunicationsWindowManager::chatWindowGetsItsTranscriptOnce()
{
    QFETCH(bool, group);
    makeManager(m_ScriptedSession);
    CommunicationSession* session = scripted(false, CommunicationSession::ChatMedia, group);
    // A message in the chat before any window exists; the model must pick it up from the chat's
    // own model.
    session->getChat()->appendMessage(QStringLiteral("Peer"), QStringLiteral("before the window"));
    m_Manager->createCommsWindow(session);
    CommunicationsWindow* window = m_Manager->findWindow(session);
    QVERIFY(window);
    QVERIFY(m_Manager->chatHelper()->setupChat(window, session));
    Models::Chat::MessageModel* model = window->chatPane()->model();
    QVERIFY(model);
    // The window's model wraps the chat's model as its source rather than copying messages.
    QCOMPARE(model->sourceModel(), session->getChat()->getChatModel());
    QCOMPARE(model->getMessages().size(), 1);
    // No contact, so no file-transfer model is attached.
    QCOMPARE(model->ftModel(), nullptr);
    QVERIFY(!model->isLastEventFileTransfer());

    // Set up again (the chat bit gained again): the same model, nothing doubled.
    QVERIFY(m_Manager->chatHelper()->setupChat(window, session));
    // The chat bit reported again, as when it is gained once more.
    m_Manager->sessionStateChanged(session, 0, CommunicationSession::ChatMedia, false);
    QCOMPARE(window->chatPane()->model(), model);
    // Still one MessageModel child: setting up again must not add a second.
    QCOMPARE(window->findChildren<Models::Chat::MessageModel*>().size(), 1);

    // Once the page has loaded, a message reaches it as one block, once.
    model->pageLoadFinishedDelayed();
    QSignalSpy blocks(model, qOverload<const QString&, bool>(&Models::Chat::MessageModel::messageAdded));
    // Worked trace: "<b>x</b>" is escaped, "\n" becomes "<br/>" and "\x01" is dropped, giving
    // "&lt;b&gt;x&lt;/b&gt;: <br/> end". The stored content keeps the original text.
    const QString hostile = QStringLiteral("<b>x</b>: \n\x01 end");
    session->getChat()->appendMessage(QStringLiteral("Peer"), hostile);
    QCOMPARE(model->getMessages().size(), 2);
    QCOMPARE(model->getMessages().at(1).getSender(), QStringLiteral("Peer"));
    QCOMPARE(model->getMessages().at(1).getContentStr(), hostile);
    QCOMPARE(blocks.size(), 1);
    const QString block = blocks.at(0).at(0).toString();
    QVERIFY2(block.contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;: <br/> end")), qPrintable(block));
    QVERIFY(!block.contains(QStringLiteral("<b>")));
    // A null session is refused.
    QVERIFY(!m_Manager->chatHelper()->setupChat(window, nullptr));
}

void TestCommunicationsWindowManager::sessionGoesWhileItsNotificationIsShown()
{
    makeManager(m_ScriptedSession);
    QPointer<CommunicationSession> session = scripted(true, 3);
    m_Manager->sessionCreated(session, true);
    // State 3, chat plus call, incoming: one call pop-up and one chat pop-up.
    session->setState(3);
    QCOMPARE(popups(*m_Notifications).size(), 2);
    QPointer<CommunicationsWindow> window = m_Manager->findWindow(session);
    QPointer<CommunicationNotification> callPopup
        = m_Notifications->findCommunicationNotification(session, CommunicationNotification::CallNotification);
    QVERIFY(callPopup && window);

    // The far side gives up: the ringer stops, the pop-ups and the window go.
    emit session->closed();
    // The ringer and the call pop-up react within the emit. The window and the other pop-up wait
    // until the session object is deleted, hence the QTRY checks.
    QVERIFY(!m_Manager->callHelper()->isRinging());
    QVERIFY(callPopup->isClosed());
    delete session.data();
    QTRY_VERIFY(popups(*m_Notifications).isEmpty());
    QTRY_VERIFY(window.isNull());
    QVERIFY(m_Manager->windows().isEmpty());
    QTRY_VERIFY(m_Notifications->notifications().isEmpty());
}

void TestCommunicationsWindowManager::twoSessionsInOneTurn()
{
    makeManager(m_ScriptedSession);
    CommunicationSession* first = scripted(true, 2);
    CommunicationSession* second = scripted(true, 2);
    // Both arrive before the event loop runs again.
    m_Manager->sessionCreated(first, true);
    m_Manager->sessionCreated(second, true);
    first->setState(2);
    second->setState(2);
    QCOMPARE(m_Manager->windows().size(), 2);
    QVERIFY(m_Manager->findWindow(first) != m_Manager->findWindow(second));
    CommunicationNotification* a
        = m_Notifications->findCommunicationNotification(first, CommunicationNotification::CallNotification);
    CommunicationNotification* b
        = m_Notifications->findCommunicationNotification(second, CommunicationNotification::CallNotification);
    // Each session has its own call pop-up, and each pop-up knows its session.
    QVERIFY(a && b && a != b);
    // Calls go to the bottom of the stack: the newest lowest.
    QCOMPARE(m_Notifications->notifications().first(), static_cast<QWidget*>(b));
    // The newer pop-up, b, sits lower on screen than a.
    QVERIFY(a->y() < b->y());
    QCOMPARE(a->getSession(), first);
    QCOMPARE(b->getSession(), second);
}

// No manager here: the notification manager alone.
void TestCommunicationsWindowManager::notificationsOnePerSessionAndKind()
{
    CommunicationSession* session = scripted(true, 3);
    CommunicationSession* other = scripted(true, 3);
    CommunicationNotification* call
        = m_Notifications->showCommunicationNotification(session, CommunicationNotification::CallNotification);
    QVERIFY(call);
    // A second call pop-up for the same session is refused with null, and none is added.
    QCOMPARE(m_Notifications->showCommunicationNotification(session, CommunicationNotification::CallNotification),
             nullptr);
    CommunicationNotification* chat
        = m_Notifications->showCommunicationNotification(session, CommunicationNotification::ChatNotification);
    QVERIFY(chat);
    QCOMPARE(m_Notifications->showCommunicationNotification(session, CommunicationNotification::ChatNotification),
             nullptr);
    CommunicationNotification* otherCall
        = m_Notifications->showCommunicationNotification(other, CommunicationNotification::CallNotification);
    QVERIFY(otherCall);
    // Calls first (newest first), then the rest in order.
    QCOMPARE(m_Notifications->notifications(), (QList<QWidget*>{otherCall, call, chat}));
    QCOMPARE(m_Notifications->findCommunicationNotification(session, CommunicationNotification::CallNotification),
             call);
    QCOMPARE(m_Notifications->findCommunicationNotification(other, CommunicationNotification::ChatNotification),
             nullptr);
    QCOMPARE(call->getType(), CommunicationNotification::CallNotification);
    // Each kind loads its own QML document, and the call pop-up loaded without errors.
    QCOMPARE(chat->source().toString(), QStringLiteral("qrc:/windows/Notifications/ChatNotification.qml"));
    QCOMPARE(call->source().toString(), QStringLiteral("qrc:/windows/Notifications/CallAnswerNotification.qml"));
    QCOMPARE(call->status(), QQuickWidget::Ready);
    QVERIFY(call->windowFlags() & Qt::WindowStaysOnTopHint);

    // Closing the call pop-up of a session without one does nothing.
    CommunicationSession* none = scripted(true, 2);
    // closeCallNotification on a session that has no call pop-up leaves the others alone.
    m_Notifications->closeCallNotification(none);
    QVERIFY(!call->isClosed());
    m_Notifications->closeCallNotification(session);
    QVERIFY(call->isClosed());
    // Once closed it no longer counts: a new call pop-up may come.
    CommunicationNotification* again
        = m_Notifications->showCommunicationNotification(session, CommunicationNotification::CallNotification);
    QVERIFY(again && again != call);
    // The closed call pop-up is removed later. otherCall, the chat pop-up and the new call pop-up
    // remain: three in all.
    QTRY_COMPARE(m_Notifications->notifications().size(), 3);

    // The user's answer closes the pop-up.
    QVERIFY2(TestSupport::clickItem(chat, QStringLiteral("ignoreButton")).isEmpty(), "ignoreButton");
    QTRY_VERIFY(chat->isClosed());
}

void TestCommunicationsWindowManager::outgoingAudioCallOpensOnItsFirstChange()
{
    makeManager(m_ScriptedSession);
    CommunicationSession* session = scripted(false, 2);
    // An outgoing session gets its window at once, but hidden.
    m_Manager->sessionCreated(session, false);
    CommunicationsWindow* window = m_Manager->findWindow(session);
    QVERIFY(!window->isVisible());
    // The group bit alone leaves the window hidden; the call bit shows it.
    session->setState(8);
    QVERIFY(!window->isVisible());
    session->setState(2);
    QVERIFY(window->isVisible());

    // Or when the core library reports an associated first call.
    CommunicationSession* second = scripted(false, 2);
    m_Manager->sessionCreated(second, false);
    QVERIFY(!m_Manager->findWindow(second)->isVisible());
    // The flag alone shows the window, with no state change.
    second->setHasAssociatedFirstCall(true);
    QVERIFY(m_Manager->findWindow(second)->isVisible());
}

void TestCommunicationsWindowManager::shareAutoAcceptFollowsTheWindow()
{
    makeManager(m_ScriptedSession);
    CommunicationSession* session = scripted(true, 4);
    bool allow = true;
    m_Manager->checkShareAutoAccept(session, allow);
    QVERIFY(allow); // no window: left as the core library set it
    m_Manager->sessionCreated(session, true);
    m_Manager->checkShareAutoAccept(session, allow);
    // A hidden window turns auto-accept off; once the window is shown it turns it back on.
    QVERIFY(!allow);
    m_Manager->findWindow(session)->show();
    m_Manager->checkShareAutoAccept(session, allow);
    QVERIFY(allow);
}

void TestCommunicationsWindowManager::guestNotificationsComeAndGo()
{
    makeManager(m_ScriptedSession);
    CommunicationSession* session = scripted(true, 1);
    // Two guests told apart by their ids.
    Vyx::Contacts::IContact guestA(100, nullptr);
    Vyx::Contacts::IContact guestB(101, nullptr);
    const Vyx::Contacts::ContactPtr a(&guestA);
    const Vyx::Contacts::ContactPtr b(&guestB);
    // No chat going on: no guest notice.
    m_Manager->sessionCreated(session, true);
    emit session->showGuestNotification(session, a);
    QVERIFY(popups(*m_Notifications).isEmpty());
    session->setState(1);
    // Counted after the chat bit is set, so the chat's own pop-up is not taken for a guest one.
    const int chats = popups(*m_Notifications).size();
    emit session->showGuestNotification(session, a);
    emit session->showGuestNotification(session, b);
    emit session->showGuestNotification(session, a); // guests are never refused
    QCOMPARE(popups(*m_Notifications).size(), chats + 3);
    // Hiding b removes only b's pop-up; both of a's remain.
    emit session->hideGuestNotification(session, b);
    QCOMPARE(popups(*m_Notifications).size(), chats + 2);
    // The pop-ups left for guests all belong to a.
    for (CommunicationNotification* popup : popups(*m_Notifications))
        if (popup->getType() == CommunicationNotification::GuestNotification)
            QCOMPARE(popup->getGuestContact().data(), &guestA);
    emit session->hideGuestNotification(session, b); // none left for b
    QCOMPARE(popups(*m_Notifications).size(), chats + 2);
}

void TestCommunicationsWindowManager::participantsAddedByAddress_data()
{
    // For each row: the address, the contact id and the participant count expected after the
    // request. Rows expecting 1 expect nothing added; the contact id row expects one more.
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("contactId");
    QTest::addColumn<int>("rows");
    QTest::newRow("by contact id") << "sip:x@demo.tavo" << 7 << 2;
    QTest::newRow("unknown address, no contacts manager") << "sip:unknown@demo.tavo" << -1 << 1;
    QTest::newRow("empty") << "" << -1 << 1;
    QTest::newRow("markup") << "<b>x</b>" << -1 << 1;
}

void TestCommunicationsWindowManager::participantsAddedByAddress()
{
    QFETCH(QString, uri);
    QFETCH(int, contactId);
    QFETCH(int, rows);
    makeManager(m_ScriptedSession);
    CommunicationSession* session = scripted(false, 2);
    m_Manager->sessionCreated(session, false);
    // The window's signal reaches the manager, which adds by contact id. With id -1 and no
    // contacts manager to resolve the address, nothing is added.
    emit m_Manager->findWindow(session)->addParticipant(session, uri, contactId);
    QCOMPARE(session->getParticipants()->rowCount(), rows);
    // With a null session the manager adds nothing and does not fail.
    m_Manager->addParticipant(nullptr, uri, contactId); // nothing without a session
}

void TestCommunicationsWindowManager::sessionLimitClosesTheOldestWithoutCall()
{
    makeManager(m_ScriptedSession);
    // Sessions made by controller events reach the manager, as they do after sign-in.
    connect(m_Scripted, &CommsSessionController::sessionCreated, m_Manager,
            &CommunicationsWindowManager::sessionCreated);
    QSignalSpy removed(m_Scripted, &CommsSessionController::sessionRemoved);
    // An incoming call event for session n: a session with a call.
    const auto call = [this](int n) {
        m_Scripted->handleEvent({QStringLiteral("calls"),
                                 QStringLiteral("incoming"),
                                 QStringLiteral("call-%1").arg(n),
                                 {{QStringLiteral("session"), QStringLiteral("session-%1").arg(n)},
                                  {QStringLiteral("peer"), QStringLiteral("sip:p%1@demo.tavo").arg(n)}}});
    };
    // A chat message from session n's peer: a session with only a chat.
    const auto chat = [this](int n) {
        m_Scripted->chatsController()->handleEvent(
            {QStringLiteral("chats"),
             QStringLiteral("message"),
             QStringLiteral("chat-%1").arg(n),
             {{QStringLiteral("session"), QStringLiteral("session-%1").arg(n)},
              {QStringLiteral("peer"), QStringLiteral("sip:p%1@demo.tavo").arg(n)},
              {QStringLiteral("from"), QStringLiteral("sip:p%1@demo.tavo").arg(n)},
              {QStringLiteral("text"), QStringLiteral("hello")}}});
    };
    call(1);
    call(2);
    QCOMPARE(m_Manager->windows().size(), 2);
    // Only call sessions: nothing closes.
    m_Manager->closeLastSessionWithChatOnly();
    QCOMPARE(removed.size(), 0);

    chat(3);
    chat(4);
    QCOMPARE(m_Manager->windows().size(), 4);
    m_Manager->closeLastSessionWithChatOnly();
    QCOMPARE(removed.size(), 1);
    // Of the two chat-only sessions, session-3, the one created first, is removed; the call
    // sessions stay.
    QCOMPARE(removed.first().at(0).value<CommunicationSession*>()->getId(), QStringLiteral("session-3"));
    QCOMPARE(m_Scripted->getSessions().size(), 3);
}

// Incoming sessions of one pass of the event loop, each step a session of
// alice's real controller ("chat N": a message from a stranger, "call N": a
// call, on session N; "open N": the user asks for session N), with the
// limit of ten open sessions wired as at sign-in. The first two chats of a
// pass have their windows at once, calls always; the other chats wait and
// get their windows once the burst is over; a chat closed to make room
// while it waits never gets one. Every window has its pop-up.
void TestCommunicationsWindowManager::incomingChatsOfABurstWaitForTheirWindows_data()
{
    QTest::addColumn<QStringList>("steps");
    // Sessions by number: with a window when the pass ends; every window
    // made, in order, once the event loop has run; still open at the end;
    // with their window shown.
    QTest::addColumn<QString>("atOnce");
    QTest::addColumn<QString>("made");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("shown");

    // The chat steps from `from` to `to`, both included.
    const auto chats = [](int from, int to) {
        QStringList steps;
        for (int n = from; n <= to; ++n)
            steps << QStringLiteral("chat %1").arg(n);
        return steps;
    };
    QTest::newRow("one chat") << chats(1, 1) << "1"
                              << "1"
                              << "1"
                              << "";
    QTest::newRow("two chats") << chats(1, 2) << "1 2"
                               << "1 2"
                               << "1 2"
                               << "";
    QTest::newRow("a burst of five chats") << chats(1, 5) << "1 2"
                                           << "1 2 3 4 5"
                                           << "1 2 3 4 5"
                                           << "";
    QTest::newRow("a call among the chats has its window at once")
        << chats(1, 3) + QStringList{"call 4"} + chats(5, 5) << "1 2 4"
        << "1 2 4 3 5"
        << "1 2 3 4 5"
        << "";
    QTest::newRow("a call first, then chats") << QStringList{"call 1"} + chats(2, 4) << "1 2 3"
                                              << "1 2 3 4"
                                              << "1 2 3 4"
                                              << "";
    QTest::newRow("a waiting chat that gets a call has its window at once")
        << chats(1, 4) + QStringList{"call 3"} << "1 2 3"
        << "1 2 3 4"
        << "1 2 3 4"
        << "";
    QTest::newRow("a waiting chat the user asks for opens at once") << chats(1, 4) + QStringList{"open 4"} << "1 2 4"
                                                                    << "1 2 4 3"
                                                                    << "1 2 3 4"
                                                                    << "4";
    QTest::newRow("chats closed to make room while they wait never get a window") << chats(1, 14) << "1 2"
                                                                                  << "1 2 5 6 7 8 9 10 11 12 13 14"
                                                                                  << "5 6 7 8 9 10 11 12 13 14"
                                                                                  << "";
    QTest::newRow("the same stranger writing twice") << chats(1, 3) + chats(3, 3) << "1 2"
                                                     << "1 2 3"
                                                     << "1 2 3"
                                                     << "";
}

void TestCommunicationsWindowManager::incomingChatsOfABurstWaitForTheirWindows()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, atOnce);
    QFETCH(QString, made);
    QFETCH(QString, open);
    QFETCH(QString, shown);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // Wires the exceeded limit to the manager as at sign-in, so a burst of fourteen closes
    // sessions.
    CONNECT4(m_Factory->getCommsSessionWatcherEnabler(),
             &Vyx::Actions::CommsSessionWatcherEnabler::commsSessionsLimitExceeded, m_Manager,
             &CommunicationsWindowManager::closeLastSessionWithChatOnly);
    CommsSessionController* comms = alice->commsSessionController();
    QVERIFY(comms);
    // "1 2" becomes session-1 and session-2; an empty text gives an empty list.
    const auto ids = [](const QString& numbers) {
        QStringList out;
        for (const QString& n : numbers.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            out << QStringLiteral("session-%1").arg(n);
        return out;
    };
    // The sorted ids of the sessions with a window; shownOnly keeps only the visible windows.
    const auto windowIds = [this](bool shownOnly) {
        QStringList out;
        for (CommunicationsWindow* window : m_Manager->windows())
            if (window->getSession() && (!shownOnly || window->isVisible()))
                out << window->getSession()->getId();
        out.sort();
        return out;
    };
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    // Records each window made from here on, in the order made.
    TestSupport::WindowsMade windowsMade;

    // One pass: nothing below returns to the event loop.
    int index = 0;
    // No step waits or runs the event loop, so all the steps land in one pass.
    for (const QString& step : steps) {
        // Gives every message its own id, so the repeated "chat 3" is a new message with id m4.
        ++index;
        const QString kind = step.section(QLatin1Char(' '), 0, 0);
        const QString n = step.section(QLatin1Char(' '), 1, 1);
        const QString session = QStringLiteral("session-") + n;
        const QString peer = QStringLiteral("sip:stranger%1@demo.tavo").arg(n);
        if (kind == QLatin1String("chat"))
            comms->chatsController()->handleEvent({QStringLiteral("chats"),
                                                   QStringLiteral("message"),
                                                   QStringLiteral("chat-") + n,
                                                   {{QStringLiteral("session"), session},
                                                    {QStringLiteral("peer"), peer},
                                                    {QStringLiteral("from"), peer},
                                                    {QStringLiteral("id"), QStringLiteral("m%1").arg(index)},
                                                    {QStringLiteral("text"), QStringLiteral("hello ") + n}}});
        else if (kind == QLatin1String("call"))
            comms->handleEvent({QStringLiteral("calls"),
                                QStringLiteral("incoming"),
                                QStringLiteral("call-") + n,
                                {{QStringLiteral("session"), session}, {QStringLiteral("peer"), peer}}});
        else if (kind == QLatin1String("open"))
            comms->activateSession(comms->findSession(session));
        else
            QFAIL(qPrintable(step));
    }
    // Checked before any QTRY lets the loop run: only the windows made at once exist.
    QCOMPARE(windowIds(false), sorted(ids(atOnce)));

    // Waits for the windows of the waiting chats, which come in later passes.
    QTRY_COMPARE(windowsMade.sessionIds(), ids(made));
    QTRY_VERIFY(m_Manager->chatPacer()->waiting().isEmpty());
    QStringList openIds;
    for (CommunicationSession* session : comms->getSessions())
        openIds << session->getId();
    // Worked case: fourteen chats against the limit of ten close sessions 1 to 4. Sessions 3 and 4
    // were still waiting, so "made" lists 1 2 5 to 14.
    QCOMPARE(sorted(openIds), sorted(ids(open)));
    // The windows of the sessions closed to make room go too.
    QTRY_COMPARE(windowIds(false), sorted(ids(open)));
    QCOMPARE(windowIds(true), sorted(ids(shown)));
    // Each window has its message and its pop-up (a call's asks first).
    for (CommunicationSession* session : comms->getSessions()) {
        // The number after the dash in "session-n".
        const QString n = session->getId().section(QLatin1Char('-'), 1);
        const bool call = steps.contains(QStringLiteral("call ") + n);
        const bool chat = steps.contains(QStringLiteral("chat ") + n);
        const bool opened = steps.contains(QStringLiteral("open ") + n);
        if (chat) {
            QVERIFY(session->getChat());
            // The chat's text ends with the step's message, even when a session got two messages.
            QVERIFY(session->getChat()->messages().join(QLatin1Char('\n')).endsWith(QStringLiteral("hello ") + n));
        }
        QCOMPARE(m_Notifications->findCommunicationNotification(session, CommunicationNotification::CallNotification)
                     != nullptr,
                 call);
        // For sessions without a call: a chat pop-up unless the user opened the session.
        if (!call)
            QCOMPARE(
                m_Notifications->findCommunicationNotification(session, CommunicationNotification::ChatNotification)
                    != nullptr,
                chat && !opened);
    }
    // Nothing more comes.
    QCOMPARE(windowsMade.sessionIds(), ids(made));
}

void TestCommunicationsWindowManager::callDivertedShowsItsNotice()
{
    makeManager(m_ScriptedSession);
    emit m_ScriptedSession->callDiverted(QStringLiteral("sip:carol@demo.tavo"));
    // Only a plain notice, with fixed text that does not name the diverted-to address.
    QCOMPARE(m_Notifications->notifications().size(), 1);
    auto* notice = qobject_cast<Widgets::Notifications::Notification*>(m_Notifications->notifications().first());
    QVERIFY(notice);
    QCOMPARE(notice->text(), QStringLiteral("a call was diverted"));
}

void TestCommunicationsWindowManager::windowsGoLastFirst()
{
    makeManager(m_ScriptedSession);
    QStringList gone;
    for (int i = 0; i < 3; ++i) {
        CommunicationSession* session = scripted(false, 2);
        m_Manager->sessionCreated(session, false);
        // Records the window's number when it is destroyed.
        connect(m_Manager->findWindow(session), &QObject::destroyed, this,
                [&gone, i] { gone.append(QString::number(i + 1)); });
    }
    // The factory goes before the manager, as in cleanup.
    delete m_Factory;
    m_Factory = nullptr;
    delete m_Manager;
    m_Manager = nullptr;
    // Deleting the manager destroys the windows newest first.
    QCOMPARE(gone, (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
}

void TestCommunicationsWindowManager::initializeWithoutSession()
{
    // No contacts manager, and no main-window callback.
    m_Manager = new CommunicationsWindowManager(m_Notifications, {}, nullptr, Utils::WindowContext(nullptr, m_Style));
    // Initialize with no session and no factory fails and makes no windows.
    QVERIFY(!m_Manager->Initialize(nullptr, nullptr));
    QVERIFY(m_Manager->windows().isEmpty());
    QCOMPARE(m_Manager->voiceMailContact(), nullptr);
    m_Manager->checkVoiceMails(); // no voice mail: nothing
    QVERIFY(!m_Manager->isAnyWindowAlwaysOnTop());
}

Vyx::Sessions::SessionManagerBase* TestCommunicationsWindowManager::signIn(const QString& user)
{
    m_Clock = new Vyx::Service::ManualClock(this);
    // Built-in demo data, immediate timing and the manual clock.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr,
                                          m_Clock);
    m_Script = new Vyx::Service::Script(m_Service, nullptr);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // If signin fails, this returns null at once; the members made so far are left for cleanup.
    if (!m_Client->signin(credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    // Runs the service's queued work so the sign-in completes before the session is read.
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = m_Client->currentSession();
    // Null unless signed in, so each caller's QVERIFY catches a failed sign-in.
    return session && session->isSignedIn() ? session : nullptr;
}

void TestCommunicationsWindowManager::incomingCallAnsweredFromItsNotification()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // Returns the call's id, used later to hang up.
    const QString call = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(popups(*m_Notifications).size(), 1);
    CommunicationNotification* popup = popups(*m_Notifications).first();
    QVERIFY(popup->isVisible());
    QCOMPARE(TestSupport::findItem(popup, QStringLiteral("headerText"))->property("text").toString(),
             QStringLiteral("Bob Baker"));
    CommunicationSession* session = popup->getSession();
    CommunicationsWindow* window = m_Manager->findWindow(session);
    // The window exists but stays hidden while the call only rings.
    QVERIFY(!window->isVisible());
    QVERIFY(m_Manager->callHelper()->isRinging());
    // The incoming call flashed the window's task-bar entry.
    QVERIFY(window->alerts()->mask() & CommsWindowAlerts::CallAlert);

    // Pressing Audio answers through the service; the next run delivers the answer.
    QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty(), "audioButton");
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    QVERIFY(window->isVisible());
    QVERIFY(!m_Manager->callHelper()->isRinging());
    // The answered call's pop-up is removed later.
    QTRY_VERIFY(m_Notifications->notifications().isEmpty());
    QCOMPARE(window->stateText(), QStringLiteral("In call"));

    // The far side ends it.
    QVERIFY(m_Script->hangUp(call));
    m_Service->scheduler()->runUntilIdle();
    // After the far end hangs up, the window stays visible with the ended state.
    QCOMPARE(window->stateText(), QStringLiteral("Call ended"));
    QVERIFY(window->isVisible());
}

void TestCommunicationsWindowManager::audioOnlyCallAcceptedRaisesTheMainWindow()
{
    RaisedCountingWindow main;
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    // The manager finds the main window through this callback.
    makeManager(alice, [&main]() -> QWidget* { return &main.mainWindow; });
    m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(popups(*m_Notifications).size(), 1);
    CommunicationNotification* popup = popups(*m_Notifications).first();
    CommunicationSession* session = popup->getSession();
    // The call is audio only. Accepting it below must raise the main window exactly once.
    QVERIFY(session->isOnlyAudioCall());
    const int before = main.raised;

    QVERIFY(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty());
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    QCOMPARE(main.raised, before + 1);
}

void TestCommunicationsWindowManager::incomingCallDeclinedFromItsNotification()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    m_Script->incomingCall(QStringLiteral("sip:dave@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(popups(*m_Notifications).size(), 1);
    // QPointers, so that deletion can be seen.
    QPointer<CommunicationSession> session = popups(*m_Notifications).first()->getSession();
    QPointer<CommunicationsWindow> window = m_Manager->findWindow(session);
    QVERIFY2(TestSupport::clickItem(popups(*m_Notifications).first(), QStringLiteral("declineButton")).isEmpty(),
             "declineButton");
    m_Service->scheduler()->runUntilIdle();
    // A declined call that was never answered is a missed call: its session
    // and hidden window go.
    QTRY_VERIFY(session.isNull());
    QTRY_VERIFY(window.isNull());
    QVERIFY(m_Manager->windows().isEmpty());
    QTRY_VERIFY(popups(*m_Notifications).isEmpty());
    QVERIFY(!m_Manager->callHelper()->isRinging());
}

void TestCommunicationsWindowManager::placedCallIsAnsweredByBobsProfile()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // An outgoing call placed on the signed-in account's controller.
    alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    // The outgoing window is shown at once, with no pop-up.
    QCOMPARE(m_Manager->windows().size(), 1);
    CommunicationsWindow* window = m_Manager->windows().first();
    QVERIFY(window->isVisible());
    QVERIFY(popups(*m_Notifications).isEmpty());
    QCOMPARE(window->stateText(), QStringLiteral("Calling..."));
    QCOMPARE(window->sessionState()->peerName(), QStringLiteral("Bob Baker"));
    // The ring-back tone plays until bob answers; the call carries his name.
    QVERIFY(m_Manager->callHelper()->isRingingBack());
    QCOMPARE(window->getSession()->getCall()->getCallerName(), QStringLiteral("Bob Baker"));
    // Advancing by 3000 gives the answering profile time to answer.
    m_Service->scheduler()->advance(3000);
    QCOMPARE(window->stateText(), QStringLiteral("In call"));
    QVERIFY(!m_Manager->callHelper()->isRingingBack());
    // The toolbar's call button, active while the call goes on, ends it.
    QQuickItem* callButton
        = TestSupport::findItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("toolbarButton_call"));
    QVERIFY(callButton);
    QVERIFY(callButton->property("active").toBool());
    // The toolbar button is a QML item, so its clicked signal is spied by signature string.
    QSignalSpy clicked(callButton, SIGNAL(clicked(QVariant)));
    QVERIFY2(
        TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("toolbarButton_call"))
            .isEmpty(),
        "toolbarButton_call");
    QCOMPARE(clicked.size(), 1);
    // The comma expression runs the scheduler before each read, so the service keeps moving while
    // the check waits.
    QTRY_COMPARE((m_Service->scheduler()->runUntilIdle(), window->stateText()), QStringLiteral("Call ended"));
}

// The strip's add panel: a number typed for nobody's contact is dialled
// into the call, which becomes a conference with that number as a party;
// a contact's number adds the contact; text that is no number is refused
// by the service and the call stays as it was.
void TestCommunicationsWindowManager::typedNumberIsAddedFromTheAddPanel_data()
{
    QTest::addColumn<QString>("typed");
    // The name expected among the participants, or empty when nothing may be added.
    QTest::addColumn<QString>("party"); // the participant's name; "" nobody added
    QTest::newRow("a number of nobody") << "+1 555 0999"
                                        << "+1 555 0999";
    QTest::newRow("an extension") << "4711"
                                  << "4711";
    QTest::newRow("frank's mobile number") << "+1 555 0206"
                                           << "Frank Fischer";
    // Markup around the digits, letters, and digits followed by markup are all refused: no
    // participant.
    QTest::newRow("markup") << "<b>5550999</b><img src=x>"
                            << "";
    QTest::newRow("letters") << "call me"
                             << "";
    // Brackets and spaces stay in the participant's name as typed.
    QTest::newRow("dial characters") << "+1 (555) 0999"
                                     << "+1 (555) 0999";
    QTest::newRow("a number with markup after it") << "5550999<script>"
                                                   << "";
    // The field keeps 256 characters: still far too long for a number.
    QTest::newRow("10,000 digits") << QString(10000, QLatin1Char('9')) << "";
}

void TestCommunicationsWindowManager::typedNumberIsAddedFromTheAddPanel()
{
    QFETCH(QString, typed);
    QFETCH(QString, party);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    alice->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    // Lets the call be answered before the add panel is used.
    m_Service->scheduler()->advance(3000);
    QCOMPARE(m_Manager->windows().size(), 1);
    CommunicationsWindow* window = m_Manager->windows().first();
    CommunicationSession* session = window->getSession();
    QVERIFY(session && session->getCall());
    QCOMPARE(window->stateText(), QStringLiteral("In call"));
    // The notification strip inside the window, which holds the add panel.
    auto* strip = window->findChild<QML::NotificationsWidget*>(QStringLiteral("NotificationsWidget"));
    QVERIFY(strip);
    // The window's "Add People" > "New" entry opens the panel.
    QAction* addNew = window->getMenuActions()->getAction(
        Utils::Actions::CommunicationsWindowMenuActions::ActionAddParticipantsNew);
    QVERIFY(addNew && addNew->isEnabled());
    addNew->trigger();
    QTRY_VERIFY(TestSupport::findItem(strip, QStringLiteral("stripAddPanel"))->isVisible());
    // typeInto returns an empty text when the text was typed, or a description of what failed.
    QString problem = TestSupport::typeInto(strip, QStringLiteral("stripAddPanelSearch"), typed);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    problem = TestSupport::clickItem(strip, QStringLiteral("stripAddPanelButtonOne"));
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    m_Service->scheduler()->runUntilIdle();
    Vyx::Data::CommsSessionParticipants* participants = session->getParticipants();
    // Checks the participants model's consistency for as long as the tester lives.
    QAbstractItemModelTester tester(participants, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList names;
    for (int row = 0; row < participants->rowCount(); ++row)
        names << participants->participant(row)->name();
    if (party.isEmpty()) {
        QVERIFY(!session->isGroup());
        // Only the first 256 characters reach the field, so that is the text that must be absent.
        QVERIFY2(!names.contains(typed.left(256)), qPrintable(names.join(QLatin1Char(','))));
        QCOMPARE(window->stateText(), QStringLiteral("In call"));
        return;
    }
    QTRY_VERIFY(session->isGroup());
    QVERIFY2(names.contains(party), qPrintable(names.join(QLatin1Char(','))));
    // The service's call holds the party too: the number as typed, or the contact.
    QStringList identities;
    // Collects the identities of the signed-in account's calls from the service's world.
    for (const Vyx::Service::WorldObject& object : m_Service->world().objects()) {
        if (object.kind == QLatin1String("call") && object.account == QLatin1String("alice@demo.tavo"))
            identities << object.data.value(QStringLiteral("identities")).toStringList();
    }
    // A typed number appears in the call's identities as typed. The contact's row expects the
    // contact's account instead.
    const QString expected = party == typed ? typed : QStringLiteral("frank@");
    QVERIFY2(identities.join(QLatin1Char(' ')).contains(expected), qPrintable(identities.join(QLatin1Char(' '))));
}

void TestCommunicationsWindowManager::voiceMailIsCalledThroughItsActions()
{
    // alice's server configuration: voice mail at "sip:voicemail@demo.tavo"
    // (value 128), video calls on (value 85).
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // A contact the manager made for voice mail after sign-in.
    Vyx::Contacts::IContact* voiceMail = m_Manager->voiceMailContact();
    QVERIFY(voiceMail);
    // Temporary with id -1: not one of the user's stored contacts.
    QVERIFY(voiceMail->isTemporary());
    QCOMPARE(voiceMail->getId(), -1);
    QCOMPARE(voiceMail->getProperty(Vyx::Contacts::Properties::Address).toString(),
             QStringLiteral("sip:voicemail@demo.tavo"));
    QVERIFY(m_Manager->voiceMailProvider());
    // The provider offers a video call, and the session checkVoiceMails places below is an
    // outgoing video call.
    QVERIFY(m_Manager->voiceMailProvider()->getActionById(Vyx::Actions::Action::VideoCall));

    m_Manager->checkVoiceMails();
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(m_Manager->windows().size(), 1);
    CommunicationSession* session = m_Manager->windows().first()->getSession();
    QCOMPARE(session->getPeerAddress(), QStringLiteral("sip:voicemail@demo.tavo"));
    QVERIFY(session->getCall()->isVideo());
    QVERIFY(!session->isIncoming());
}

// Visible message boxes among all top-level widgets, whichever test made them.
QList<Dialogs::MessageWindow*> TestCommunicationsWindowManager::boxes()
{
    QList<Dialogs::MessageWindow*> out;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible())
                out.append(box);
    return out;
}

QString TestCommunicationsWindowManager::answeredFromPopup(const QString& caller)
{
    const QString call = m_Script->incomingCall(caller);
    m_Service->scheduler()->runUntilIdle();
    // clickItem returns an empty text when the press went through, or what prevented it.
    const QString pressed = TestSupport::clickItem(popupOf(call), QStringLiteral("audioButton"));
    if (!pressed.isEmpty()) {
        // Reports why the press failed; the empty result makes the caller's check fail.
        qWarning("The pop-up of the call from %s: %s", qPrintable(caller), qPrintable(pressed));
        return QString();
    }
    m_Service->scheduler()->runUntilIdle();
    return call;
}

// Matches the call's object id, so pop-ups of different calls are told apart.
CommunicationNotification* TestCommunicationsWindowManager::popupOf(const QString& callId)
{
    for (CommunicationNotification* popup : popups(*m_Notifications))
        if (popup->getSession() && popup->getSession()->getCall()
            && popup->getSession()->getCall()->objectId() == callId)
            return popup;
    return nullptr;
}

void TestCommunicationsWindowManager::callerNames_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("temporaryContactRenamed");

    // For each row: the script line, the caller name the call must carry, and whether a temporary
    // contact takes that name.
    QTest::newRow("contact") << "incoming-call sip:bob@demo.tavo"
                             << "Bob Baker" << false;
    QTest::newRow("contact wins over the display name") << "incoming-call sip:bob@demo.tavo name=Bobby"
                                                        << "Bob Baker" << false;
    QTest::newRow("display name") << "incoming-call sip:zed@far.example name=\"Zed Zulu\""
                                  << "Zed Zulu" << true;
    QTest::newRow("no display name: the user") << "incoming-call sip:zed@far.example"
                                               << "zed" << true;
    // TRANSFER as a display name is ignored whatever its case, giving the user part.
    QTest::newRow("display name Transfer is never shown") << "incoming-call sip:5551234@far.example name=TRANSFER"
                                                          << "5551234" << true;
    QTest::newRow("display name transfer in lower case") << "incoming-call sip:ted@far.example name=transfer"
                                                         << "ted" << true;
    QTest::newRow("transferred address's display name")
        << "incoming-call sip:ted@far.example name=Ted transferred=\"\\\"Tina Turner\\\" <sip:tina@far.example>\""
        << "Tina Turner" << true;
    QTest::newRow("transferred address is a contact")
        << "incoming-call sip:ted@far.example name=Ted transferred=sip:carol@demo.tavo"
        << "Carol Chen" << true;
    // A conference address wins over the display name; its user part names the call.
    QTest::newRow("conference address before the display name")
        << "incoming-call sip:zed@far.example name=Zed conference=sip:weekly@conf.demo.tavo"
        << "weekly" << true;
    QTest::newRow("further identity is a contact")
        << "incoming-call sip:x9@far.example identities=sip:nobody@far.example,sip:bob@demo.tavo"
        << "Bob Baker" << true;
    // An anonymous address or an "Unavailable" user gives "Unknown".
    QTest::newRow("anonymous") << "incoming-call sip:anonymous@anonymous.invalid name=AnonYmous"
                               << "Unknown" << true;
    QTest::newRow("unavailable user") << "incoming-call sip:Unavailable@far.example"
                                      << "Unknown" << true;
    // name-mode and number-mode decide whether the executive is named and whether the user part
    // follows the name. With an Executive number mode the brackets are left out, leaving two
    // spaces.
    QTest::newRow("executive: originator, number hidden")
        << "incoming-call sip:zed@far.example name=Zed executive=sip:bob@demo.tavo name-mode=Originator "
           "number-mode=Executive"
        << "\u2068Zed\u2069  is calling for \u2068Bob Baker\u2069" << true;
    QTest::newRow("executive: originator with number")
        << "incoming-call sip:zed@far.example name=Zed executive=sip:bob@demo.tavo name-mode=Originator "
           "number-mode=Originator"
        << "\u2068Zed\u2069 (zed) is calling for \u2068Bob Baker\u2069" << true;
    QTest::newRow("executive: executive name mode")
        << "incoming-call sip:zed@far.example name=Zed executive=sip:bob@demo.tavo name-mode=Executive "
           "number-mode=Originator"
        << "\u2068Zed\u2069 (zed)" << true;
    // A call an assistant placed as an executive names both.
    QTest::newRow("on behalf of a contact") << "incoming-call sip:carol@demo.tavo on-behalf-of=sip:bob@demo.tavo"
                                            << "\u2068Carol Chen\u2069 for \u2068Bob Baker\u2069" << true;
    QTest::newRow("on behalf of a stranger")
        << "incoming-call sip:zed@far.example name=Zed on-behalf-of=sip:boss@far.example"
        << "\u2068Zed\u2069 for \u2068boss\u2069" << true;
    QTest::newRow("markup in the display name stays text") << "incoming-call sip:zed@far.example name=\"<b>Zed</b>\""
                                                           << "<b>Zed</b>" << true;
}

void TestCommunicationsWindowManager::callerNames()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(bool, temporaryContactRenamed);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    QString call;
    QString error;
    // The script gives back the call's id, or the reason it could not run the line.
    QVERIFY2(m_Script->run(QStringLiteral("@alice ") + line, &call, &error), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();
    CommunicationNotification* popup = popupOf(call);
    QVERIFY(popup);
    QCOMPARE(popup->getSession()->getCall()->getCallerName(), name);
    // The pop-up's header names a caller of the user's contacts by the contact.
    // A conference is a group call by its name; an executive call names
    // the executive.
    const bool knownOnBehalf = line.contains(QLatin1String("on-behalf-of")) && line.contains(QLatin1String("carol"));
    QString header = knownOnBehalf ? QStringLiteral("Carol Chen") : name;
    if (line.contains(QLatin1String("conference=")))
        header = QStringLiteral("Group Call (\u2068%1\u2069)").arg(name);
    else if (line.contains(QLatin1String("executive=")))
        header = QStringLiteral("Executive Call (\u2068bob\u2069)");
    QCOMPARE(TestSupport::findItem(popup, QStringLiteral("headerText"))->property("text").toString(), header);
    Vyx::Contacts::ContactPtr contact = popup->getSession()->getContact();
    // Only a temporary contact, made for an unknown caller, is checked: it carries the caller's
    // name when the row says so.
    if (contact && contact->isTemporary())
        QCOMPARE(contact->getDisplayName() == name, temporaryContactRenamed);
}

void TestCommunicationsWindowManager::popupHeaderOffersTheChat_data()
{
    QTest::addColumn<QString>("caller");
    QTest::newRow("a contact") << "sip:bob@demo.tavo";
    QTest::newRow("a stranger") << "sip:zed@far.example";
}

// The call's pop-up offers the session's Chat beside its header: a click
// takes the pop-up down and starts the chat in the session, while the call
// rings on.
void TestCommunicationsWindowManager::popupHeaderOffersTheChat()
{
    QFETCH(QString, caller);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString call = m_Script->incomingCall(caller);
    m_Service->scheduler()->runUntilIdle();
    QPointer<CommunicationNotification> popup = popupOf(call);
    QVERIFY(popup);
    QPointer<CommunicationSession> session = popup->getSession();
    // No chat yet when the call arrives.
    QVERIFY(session && !session->chatActive());
    QQuickItem* header = TestSupport::findItem(popup, QStringLiteral("headerText"));
    QQuickItem* icon = TestSupport::findItem(popup, QStringLiteral("headerChatButton"));
    QVERIFY(header && icon);
    QTRY_VERIFY(icon->isVisible());
    // After the header, on its line.
    QTRY_VERIFY2(icon->mapToScene(QPointF(0, 0)).x() >= header->mapToScene(QPointF(header->width(), 0)).x(),
                 qPrintable(QStringLiteral("icon at %1, header %2 to %3")
                                .arg(icon->mapToScene(QPointF(0, 0)).x())
                                .arg(header->mapToScene(QPointF(0, 0)).x())
                                .arg(header->mapToScene(QPointF(header->width(), 0)).x())));
    // Their vertical centres are within 1.5 pixels, so the icon sits on the header's line.
    QTRY_VERIFY(qAbs(icon->mapToScene(QPointF(0, icon->height() / 2)).y()
                     - header->mapToScene(QPointF(0, header->height() / 2)).y())
                < 1.5);
    const QString pressed = TestSupport::clickItem(popup, QStringLiteral("headerChatButton"));
    QVERIFY2(pressed.isEmpty(), qPrintable(pressed));
    m_Service->scheduler()->runUntilIdle();
    // The pop-up may be deleted or only hidden.
    QTRY_VERIFY(popup.isNull() || !popup->isVisible());
    QTRY_VERIFY(session && (session->getState() & CommunicationSession::ChatMedia));
    QVERIFY(session->getCall());
    // The chat started without answering: the call still rings.
    QCOMPARE(session->getCall()->getCallState(), Vyx::MediaEngine::CallBasePtr::Incoming);
}

void TestCommunicationsWindowManager::ringerStops_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("answered") << "answer";
    QTest::newRow("declined") << "decline";
    QTest::newRow("caller hangs up") << "remote";
    QTest::newRow("second call answered after the question") << "second";
    QTest::newRow("signed out while ringing") << "signout";
}

void TestCommunicationsWindowManager::ringerStops()
{
    QFETCH(QString, how);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    Utils::WindowManagerCallHelper* helper = m_Manager->callHelper();
    // For the second-call row a first call is answered, so the next call waits and answering it
    // asks for confirmation.
    if (how == QLatin1String("second")) {
        const QString first = answeredFromPopup(QStringLiteral("sip:carol@demo.tavo"));
        QVERIFY(!first.isEmpty());
        QVERIFY(!helper->isRinging());
    }
    // Spies set up after any earlier call, so they see only the ringing call.
    QSignalSpy playing(helper, &Utils::WindowManagerCallHelper::playingIncomingCallAlert);
    QSignalSpy stopping(helper, &Utils::WindowManagerCallHelper::stoppingIncomingCallAlert);
    const QString call = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(helper->isRinging());
    QVERIFY(!playing.isEmpty());
    if (how == QLatin1String("answer") || how == QLatin1String("second")) {
        QVERIFY(TestSupport::clickItem(popupOf(call), QStringLiteral("audioButton")).isEmpty());
        m_Service->scheduler()->runUntilIdle();
        if (how == QLatin1String("second")) {
            QTRY_COMPARE(boxes().size(), 1);
            QVERIFY(helper->callConfirmation());
            // Yes to the confirmation, which holds the first call.
            QTest::mouseClick(boxes().first()->buttonBox()->button(QDialogButtonBox::Yes), Qt::LeftButton);
            m_Service->scheduler()->runUntilIdle();
        }
    } else if (how == QLatin1String("decline")) {
        QVERIFY(TestSupport::clickItem(popupOf(call), QStringLiteral("declineButton")).isEmpty());
        m_Service->scheduler()->runUntilIdle();
    } else if (how == QLatin1String("remote")) {
        QVERIFY(m_Script->hangUp(call));
        m_Service->scheduler()->runUntilIdle();
    } else {
        m_Client->signout();
        m_Service->scheduler()->runUntilIdle();
    }
    QTRY_VERIFY(!helper->isRinging());
    // The call's answer or end told the watchers too.
    QVERIFY(!stopping.isEmpty());
    // The last call in the call controller's list, the second one, ends up answered.
    if (how == QLatin1String("second"))
        QTRY_COMPARE(alice->commsSessionController()
                         ->getSession(alice->callController()->getCalls().last())
                         ->getCall()
                         ->getCallState(),
                     CallBasePtr::InACall);
}

void TestCommunicationsWindowManager::callErrorBoxes_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("iconType");
    // The expected icon, compared with MessageWindow::iconType.
    const int warning = Dialogs::MessageWindow::Warning;
    const int information = Dialogs::MessageWindow::Information;
    QTest::newRow("video") << "video"
                           << "Video Call Failed"
                           << "Unable to start video, please check that other applications are not using the camera. "
                              "Please also ensure that your web-camera drivers are up to date."
                           << warning;
    QTest::newRow("emergency") << "emergency"
                               << "Call Failed"
                               << "Emergency calls are not supported. Please use another phone." << information;
    QTest::newRow("room") << "room \"Bob Baker\""
                          << "Error Joining Room"
                          << "\u2068Bob Baker\u2069's room is not available." << warning;
    QTest::newRow("room with markup") << "room <i>x</i>"
                                      << "Error Joining Room"
                                      << "\u2068<i>x</i>\u2069's room is not available." << warning;
    QTest::newRow("transfer") << "transfer"
                              << "Error Transferring Call"
                              << "There was an error while transferring your call. Please check the number and try "
                                 "again."
                              << information;
    QTest::newRow("sip 403") << "sip403 sip:carol@demo.tavo"
                             << "Call Failed"
                             << "Action failed: sip:carol@demo.tavo" << warning;
    // dapi with its argument gives the participant-count text; without one, the authentication
    // text.
    QTest::newRow("dapi") << "dapi 110649"
                          << "Call to Phone failed!"
                          << "Client encountered an error when trying to add participant. Maximum participant count "
                             "reached."
                          << warning;
    QTest::newRow("dapi authentication") << "dapi"
                                         << "Call to Phone failed!"
                                         << "Authentication failed" << warning;
    QTest::newRow("audio device, no argument") << "audio-device"
                                               << "Audio Device Error"
                                               << "Could not detect a working audio device. Please confirm that your "
                                                  "audio device is connected and working."
                                               << warning;
    // audio-device with no argument and with 0 give the same box; 1 and 2 name the output and the
    // input device.
    QTest::newRow("audio device 0") << "audio-device 0"
                                    << "Audio Device Error"
                                    << "Could not detect a working audio device. Please confirm that your audio "
                                       "device is connected and working."
                                    << warning;
    QTest::newRow("output device") << "audio-device 1"
                                   << "Output Device Error"
                                   << "Could not detect a working output device. Please confirm that your audio "
                                      "device is connected and working."
                                   << warning;
    QTest::newRow("input device") << "audio-device 2"
                                  << "Input Device Error"
                                  << "Could not detect a working input device. Please confirm that your audio device "
                                     "is connected and working."
                                  << warning;
    QTest::newRow("sample rate") << "sample-rate"
                                 << "Audio Device Error"
                                 << "The current output device is not supported. Check your device settings to "
                                    "ensure that the sample rate is no more than 96 kHz or change output device."
                                 << warning;
}

void TestCommunicationsWindowManager::callErrorBoxes()
{
    QFETCH(QString, failure);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(int, iconType);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString call = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    // The failure is applied to an answered call, with no box shown before it.
    QVERIFY(TestSupport::clickItem(popupOf(call), QStringLiteral("audioButton")).isEmpty());
    m_Service->scheduler()->runUntilIdle();
    QVERIFY(boxes().isEmpty());
    QString error;
    // The row's failure is run against this call.
    QVERIFY2(m_Script->run(QStringLiteral("fail-call %1 %2").arg(call, failure), nullptr, &error), qPrintable(error));
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(boxes().size(), 1);
    Dialogs::MessageWindow* box = boxes().first();
    QCOMPARE(box->windowTitle(), title);
    QCOMPARE(box->text(), text);
    QCOMPARE(box->iconType(), iconType);
    QVERIFY(box->buttonBox()->button(QDialogButtonBox::Ok));
    // One OK button and nothing else.
    QCOMPARE(box->buttonBox()->buttons().size(), 1);
    QTest::mouseClick(box->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(boxes().isEmpty());
}

void TestCommunicationsWindowManager::eachWaitingCallGetsItsOwnQuestion()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString first = answeredFromPopup(QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(!first.isEmpty());

    const QString second = m_Script->incomingCall(QStringLiteral("sip:carol@demo.tavo"));
    const QString third = m_Script->incomingCall(QStringLiteral("sip:dave@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    // QPointers, because a declined call's session can go away.
    QPointer<CommunicationSession> secondSession = popupOf(second)->getSession();
    QPointer<CommunicationSession> thirdSession = popupOf(third)->getSession();
    QVERIFY(TestSupport::clickItem(popupOf(second), QStringLiteral("audioButton")).isEmpty());
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(boxes().size(), 1);
    QPointer<Dialogs::MessageWindow> secondBox = boxes().first();
    QCOMPARE(secondBox->windowTitle(), QStringLiteral("Confirm Call"));
    QCOMPARE(secondBox->text(), QStringLiteral("Answering a call will put ongoing call on hold. Continue?"));

    // The third call is answered while the question about the second is
    // open: the second stays unanswered and ringing (both wait beside the
    // call that goes on), one box is shown.
    QVERIFY(TestSupport::clickItem(popupOf(third), QStringLiteral("audioButton")).isEmpty());
    m_Service->scheduler()->runUntilIdle();
    // Still one box: the third call's question waits behind the second's.
    QCOMPARE(boxes().size(), 1);
    QVERIFY(secondBox && secondBox->isVisible() && !secondBox->isAnswered());
    QCOMPARE(secondSession->getCall()->getCallState(), CallBasePtr::WaitingForUs);
    QCOMPARE(thirdSession->getCall()->getCallState(), CallBasePtr::WaitingForUs);

    // No to the second: only the second call ends, then the third is asked about.
    QTest::mouseClick(secondBox->buttonBox()->button(QDialogButtonBox::No), Qt::LeftButton);
    m_Service->scheduler()->runUntilIdle();
    QTRY_VERIFY(secondBox.isNull());
    // The second call is gone or ended, whichever the controller does first.
    QVERIFY(secondSession.isNull() || !secondSession->getCall()
            || secondSession->getCall()->getCallState() == CallBasePtr::NotInACall);
    // The third call's question takes the place of the second's.
    QTRY_COMPARE(boxes().size(), 1);
    QVERIFY(thirdSession);
    QCOMPARE(thirdSession->getCall()->getCallState(), CallBasePtr::WaitingForUs);

    // Yes to the third: it is answered.
    QTest::mouseClick(boxes().first()->buttonBox()->button(QDialogButtonBox::Yes), Qt::LeftButton);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(thirdSession->getCall()->getCallState(), CallBasePtr::InACall);
    QTRY_VERIFY(boxes().isEmpty());
}

void TestCommunicationsWindowManager::confirmedCallHoldsTheOngoingOneFirst_data()
{
    QTest::addColumn<bool>("holdFails");
    QTest::newRow("held, then answered") << false;
    // The ongoing call ends on the far side while the hold is on its way.
    QTest::newRow("hold refused") << true;
}

void TestCommunicationsWindowManager::confirmedCallHoldsTheOngoingOneFirst()
{
    QFETCH(bool, holdFails);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString first = answeredFromPopup(QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(!first.isEmpty());
    const QString second = m_Script->incomingCall(QStringLiteral("sip:carol@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QPointer<CommunicationSession> secondSession = popupOf(second)->getSession();
    QVERIFY(TestSupport::clickItem(popupOf(second), QStringLiteral("audioButton")).isEmpty());
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(boxes().size(), 1);
    // Counts the channel's replies from here: the hold and the answer.
    QSignalSpy replies(alice->channel(), &Vyx::Backend::Channel::replied);

    QTest::mouseClick(boxes().first()->buttonBox()->button(QDialogButtonBox::Yes), Qt::LeftButton);
    // Queued before the scheduler runs, so it is handled together with the hold request.
    if (holdFails)
        QVERIFY(m_Script->hangUp(first));
    m_Service->scheduler()->runUntilIdle();
    // Waits until the confirmation box is gone; another box may already stand in its place.
    QTRY_VERIFY(boxes().isEmpty() || boxes().first()->windowTitle() != QLatin1String("Confirm Call"));
    const Vyx::Service::WorldObject* secondCall = m_Service->world().object(second);
    QVERIFY(secondCall);
    if (!holdFails) {
        // One hold, then one answer, in that order.
        QCOMPARE(replies.size(), 2);
        QCOMPARE(m_Service->world().object(first)->state, QStringLiteral("held"));
        QCOMPARE(secondCall->state, QStringLiteral("active"));
        QCOMPARE(secondSession->getCall()->getCallState(), CallBasePtr::InACall);
        QVERIFY(boxes().isEmpty());
        return;
    }
    // The hold was refused: the user is told, the second call still rings
    // and its notification offers the answers again.
    QCOMPARE(replies.size(), 1);
    // The single reply is the failed hold; no answer was sent.
    QVERIFY(!replies.first().first().value<Vyx::Backend::Reply>().success);
    QCOMPARE(secondCall->state, QStringLiteral("ringing"));
    QCOMPARE(secondSession->getCall()->getCallState(), CallBasePtr::WaitingForUs);
    QTRY_COMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first()->windowTitle(), QStringLiteral("Call Not Answered"));
    QCOMPARE(boxes().first()->text(),
             QStringLiteral("The call with Bob Baker could not be put on hold, so the new call was not answered."));
    QVERIFY(popupOf(second));
    QVERIFY(m_Manager->callHelper()->isRinging());
    QTest::mouseClick(boxes().first()->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
    QTRY_VERIFY(boxes().isEmpty());
}

void TestCommunicationsWindowManager::questionAndTransferErrorCloseWithTheirCall()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString first = answeredFromPopup(QStringLiteral("sip:bob@demo.tavo"));
    QVERIFY(!first.isEmpty());

    // The caller of the waiting call gives up while the question is open.
    const QString second = answeredFromPopup(QStringLiteral("sip:carol@demo.tavo"));
    QVERIFY(!second.isEmpty());
    QTRY_COMPARE(boxes().size(), 1);
    // The waiting call's caller hangs up while the confirmation box is open.
    QVERIFY(m_Script->hangUp(second));
    m_Service->scheduler()->runUntilIdle();
    QTRY_VERIFY(boxes().isEmpty());
    // The helper no longer holds the confirmation.
    QTRY_VERIFY(!m_Manager->callHelper()->callConfirmation());

    // A failed transfer's box goes when its call ends.
    QVERIFY(m_Script->failCall(first, QStringLiteral("transfer")));
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(boxes().size(), 1);
    QCOMPARE(boxes().first()->windowTitle(), QStringLiteral("Error Transferring Call"));
    // Ending the call takes its error box with it.
    QVERIFY(m_Script->hangUp(first));
    m_Service->scheduler()->runUntilIdle();
    QTRY_VERIFY(boxes().isEmpty());
}

void TestCommunicationsWindowManager::notificationTakesTheManagersTheme()
{
    CommunicationSession* session = scripted(true, 3);
    QML::Style given;
    // Made after `given`, it is the application's theme from here on.
    auto* application = new QML::Style(this);
    QCOMPARE(QML::Style::instance(), application);
    // Given `given`, not the application's theme.
    NotificationManager manager(&given);
    QPointer<CommunicationNotification> popup
        = manager.showCommunicationNotification(session, CommunicationNotification::CallNotification);
    QVERIFY(popup);
    QCOMPARE(popup->style(), static_cast<QObject*>(&given));
    popup->close();
    // Closing deletes the pop-up.
    QTRY_VERIFY(popup.isNull());
}

QTEST_MAIN(TestCommunicationsWindowManager)
void TestCommunicationsWindowManager::notificationDocuments_data()
{
    // type is the NotificationType number. The call rows use 0, which notificationDocuments
    // compares with CallNotification.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("video");
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QString>("detailItem");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("shownButtons");
    QTest::addColumn<QStringList>("hiddenButtons");

    const QStringList none;
    QTest::newRow("audio call") << 0 << false << "sip:bob@demo.tavo"
                                << ""
                                << "Peer 1"
                                << "secondRow"
                                << "Incoming call" << QStringList{"audioButton", "declineButton", "ignoreButton"}
                                << QStringList{"videoButton", "chatButton"};
    QTest::newRow("video call") << 0 << true << "sip:bob@demo.tavo"
                                << ""
                                << "Peer 1"
                                << "secondRow"
                                << "Incoming call"
                                << QStringList{"videoButton", "audioButton", "declineButton", "ignoreButton"}
                                << QStringList{"chatButton"};
    // A peer number that differs from the session's name is put before the detail. The next row,
    // whose name is the number, shows the detail alone.
    QTest::newRow("call from a number") << 0 << false << "sip:+4930123@demo.tavo"
                                        << ""
                                        << "Peer 1"
                                        << "secondRow"
                                        << "+4930123 - Incoming call" << QStringList{"audioButton", "declineButton"}
                                        << QStringList{"videoButton"};
    QTest::newRow("call whose number is its name")
        << 0 << false << "sip:555@demo.tavo"
        << ""
        << "555"
        << "secondRow"
        << "Incoming call" << QStringList{"audioButton", "declineButton"} << none;
    QTest::newRow("chat") << 1 << false << "sip:bob@demo.tavo"
                          << "Are you free?"
                          << "Peer 1"
                          << "reasonText"
                          << "\u2068Are you free?\u2069" << QStringList{"notificationArea", "ignoreButton"} << none;
    // Markup and a control character stay as text inside the isolate.
    QTest::newRow("chat with markup") << 1 << false << "sip:bob@demo.tavo"
                                      << "<b>hi</b>\x01"
                                      << "Peer 1"
                                      << "reasonText"
                                      << "\u2068<b>hi</b>\x01\u2069" << QStringList{"notificationArea"} << none;
    QTest::newRow("file transfer") << 2 << false << "sip:bob@demo.tavo"
                                   << "a.txt"
                                   << "Peer 1"
                                   << "reasonText"
                                   << "Incoming file transfer" << QStringList{"notificationArea", "ignoreButton"}
                                   << none;
}

void TestCommunicationsWindowManager::notificationDocuments()
{
    QFETCH(int, type);
    QFETCH(bool, video);
    QFETCH(QString, peer);
    QFETCH(QString, message);
    QFETCH(QString, header);
    QFETCH(QString, detailItem);
    QFETCH(QString, detail);
    QFETCH(QStringList, shownButtons);
    QFETCH(QStringList, hiddenButtons);

    // Only the "555" row names the session after its number; the others use "Peer 1".
    const QString name = header == QLatin1String("555") ? header : QStringLiteral("Peer 1");
    auto* session = new CommunicationSession(QStringLiteral("session-x"), peer, name, true, Vyx::Contacts::ContactPtr(),
                                             m_Scripted);
    // Call rows get a call whose video flag is the row's. The rest get a chat with one message
    // from the peer, even the file-transfer row.
    if (type == CommunicationNotification::CallNotification)
        session->setCall(Vyx::MediaEngine::Call(new CallBasePtr(QStringLiteral("call-x"), peer, true, video, {})));
    else
        session->ensureChat(QStringLiteral("chat-x"))->appendMessage(peer, message);
    auto type_ = static_cast<CommunicationNotification::NotificationType>(type);
    QPointer<CommunicationNotification> popup = m_Notifications->showCommunicationNotification(session, type_);
    QVERIFY(popup);
    QCOMPARE(popup->status(), QQuickWidget::Ready);
    QCOMPARE(TestSupport::findItem(popup, QStringLiteral("headerText"))->property("text").toString(), header);
    QCOMPARE(TestSupport::findItem(popup, detailItem)->property("text").toString(), detail);
    for (const QString& button : shownButtons)
        QVERIFY2(TestSupport::findItem(popup, button) && TestSupport::findItem(popup, button)->isVisible(),
                 qPrintable(button));
    for (const QString& button : hiddenButtons)
        QVERIFY2(!TestSupport::findItem(popup, button) || !TestSupport::findItem(popup, button)->isVisible(),
                 qPrintable(button));
    // The view takes the size of its document: a video call is wider.
    if (type == CommunicationNotification::CallNotification)
        QCOMPARE(popup->width() == 490, video);
    if (type == CommunicationNotification::CallNotification) {
        // The call buttons' labels.
        QCOMPARE(TestSupport::findItem(popup, QStringLiteral("audioButtonLabel"))->property("text").toString(),
                 QStringLiteral("Audio"));
        QCOMPARE(TestSupport::findItem(popup, QStringLiteral("declineButtonLabel"))->property("text").toString(),
                 QStringLiteral("Decline"));
    }

    // The ignore button raises the type's ignored signal, which closes it.
    QSignalSpy callIgnored(popup.data(), &CommunicationNotification::callNotificationIgnored);
    QSignalSpy chatIgnored(popup.data(), &CommunicationNotification::chatNotificationIgnored);
    QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("ignoreButton")).isEmpty(), "ignoreButton");
    // A call pop-up raises only the call signal; every other type raises only the chat signal.
    QCOMPARE(callIgnored.size(), type == 0 ? 1 : 0);
    QCOMPARE(chatIgnored.size(), type == 0 ? 0 : 1);
    QTRY_VERIFY(popup.isNull());
}

void TestCommunicationsWindowManager::guestNotification_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("canAccept");
    // The name between U+2068 and U+2069: its direction reaches none of the line's words.
    QTest::newRow("named guest") << "sip:bob@demo.tavo"
                                 << QStringLiteral("\u2068Bob Baker\u2069 (guest) requests to join your room.") << true;
    // A contact whose display name is two letters (set to Xy below) counts as unknown and cannot
    // be accepted.
    QTest::newRow("two letters") << "sip:xy@demo.tavo"
                                 << "Unknown (guest) requests to join your room." << false;
    QTest::newRow("no contact") << ""
                                << "Unknown (guest) requests to join your room." << false;
}

void TestCommunicationsWindowManager::guestNotification()
{
    QFETCH(QString, address);
    QFETCH(QString, text);
    QFETCH(bool, canAccept);
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    CommunicationSession* session = scripted(true, 1);
    QPointer<CommunicationNotification> popup
        = m_Notifications->showCommunicationNotification(session, CommunicationNotification::GuestNotification);
    QVERIFY(popup);
    Vyx::Contacts::ContactPtr guest;
    if (!address.isEmpty()) {
        guest = alice->contactsManager()->getContactByAddress(address, true, true);
        QVERIFY(guest);
        if (address.contains(QLatin1String("xy@")))
            guest->setDisplayName(QStringLiteral("Xy"));
    }
    QSignalSpy changed(popup.data(), &CommunicationNotification::guestContactChanged);
    // Setting the same contact a second time still emits, so two signals are counted.
    popup->setGuestContact(guest);
    // The same contact again still tells.
    popup->setGuestContact(guest);
    QCOMPARE(changed.size(), 2);
    // The pop-up exposes the guest as its "contact" property.
    QCOMPARE(popup->property("contact").value<QObject*>(), static_cast<QObject*>(guest.data()));
    QCOMPARE(TestSupport::findItem(popup, QStringLiteral("guestText"))->property("text").toString(), text);
    QCOMPARE(TestSupport::findItem(popup, QStringLiteral("acceptButton"))->isVisible(), canAccept);
    QSignalSpy answered(session, &CommunicationSession::guestRequestAnswered);
    // Accept when the pop-up offers it, decline otherwise.
    const QString button = canAccept ? QStringLiteral("acceptButton") : QStringLiteral("declineButton");
    QVERIFY2(TestSupport::clickItem(popup, button).isEmpty(), qPrintable(button));
    QCOMPARE(answered.size(), 1);
    // The arguments are the guest's jid (empty without a contact) and the answer.
    QCOMPARE(answered.first().at(1).toBool(), canAccept);
    QCOMPARE(answered.first().at(0).toString(), guest ? guest->getJid() : QString());
    QTRY_VERIFY(popup.isNull());
}

void TestCommunicationsWindowManager::unknownNotificationTypeLoadsNothing()
{
    CommunicationSession* session = scripted(true, 2);
    // A type with no document.
    auto* popup
        = new CommunicationNotification(m_Style, session, static_cast<CommunicationNotification::NotificationType>(4));
    popup->load();
    // No source, so no root object.
    QVERIFY(popup->source().isEmpty());
    QVERIFY(!popup->rootObject());
    delete popup;
    QVERIFY(
        CommunicationNotification::documentFor(static_cast<CommunicationNotification::NotificationType>(-1)).isEmpty());
}

void TestCommunicationsWindowManager::declineOnThePopUpIsSeenByTheCaller()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // Bob signs in to the same service and calls Alice.
    Vyx::Client bobClient(nullptr, nullptr, QString(), m_Service);
    QVERIFY(bobClient.signin(credentialsFor(QStringLiteral("bob@demo.tavo")), nullptr, QStringLiteral("demo.tavo"),
                             nullptr));
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* bob = bobClient.currentSession();
    QVERIFY(bob && bob->isSignedIn());
    bob->commsSessionController()->createCall(QStringLiteral("sip:alice@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    // The single session and call on the caller's side.
    QCOMPARE(bob->commsSessionController()->getSessions().size(), 1);
    CommunicationSession* bobsSession = bob->commsSessionController()->getSessions().first();
    Vyx::MediaEngine::Call bobsCall = bobsSession->getCall();
    QVERIFY(bobsCall);
    QCOMPARE(popups(*m_Notifications).size(), 1);
    QPointer<CommunicationNotification> popup = popups(*m_Notifications).first();
    // The pop-up sits at the bottom right of the area.
    QVERIFY(QRect(0, 0, 1280, 800).contains(popup->geometry()));
    // Within 20 pixels of the area's right and bottom edges.
    QVERIFY2(popup->geometry().right() >= 1260, qPrintable(QString::number(popup->geometry().right())));
    QVERIFY2(popup->geometry().bottom() >= 780, qPrintable(QString::number(popup->geometry().bottom())));

    QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("declineButton")).isEmpty(), "declineButton");
    m_Service->scheduler()->runUntilIdle();
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(bobsCall->getCallState(), CallBasePtr::NotInACall);
    // The caller's side ends with "declined" as the reason.
    QCOMPARE(bobsCall->getEndReason(), QStringLiteral("declined"));
}

void TestCommunicationsWindowManager::videoCallAnsweredWithVideoFromItsNotification()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    // The second argument makes it a video call.
    const QString call = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"), true);
    m_Service->scheduler()->runUntilIdle();
    QPointer<CommunicationNotification> popup = popupOf(call);
    QVERIFY(popup);
    CommunicationSession* session = popup->getSession();
    QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("videoButton")).isEmpty(), "videoButton");
    m_Service->scheduler()->runUntilIdle();
    QTRY_VERIFY(popup.isNull());
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    QPointer<CommunicationsWindow> window = m_Manager->findWindow(session);
    QTRY_VERIFY(window->isVisible());

    // The media engine got the video area's and its preview's native
    // windows, and paints while the widget's own updates are off.
    Widgets::Custom::VideoCall* video = window->views()->video();
    Vyx::MediaEngine::Call answered = session->getCall();
    // The call holds the native ids of the video area and of its preview.
    QCOMPARE(answered->getVideoWindowId(), quintptr(video->getVideoWindowId().value<void*>()));
    QCOMPARE(answered->getPreviewWindowId(), quintptr(video->getPreviewWindowId().value<void*>()));
    QVERIFY(answered->getVideoWindowId() != answered->getPreviewWindowId());
    // The widget's own updates are off while the engine paints.
    QVERIFY(!video->updatesEnabled());
    QVERIFY(answered->videoRenderer()->isRendering());
    QTRY_VERIFY(answered->videoRenderer()->frameCount() >= 2);

    // Closing the window during the call asks first; "End" ends the call,
    // and that takes the windows back from the engine.
    window->close();
    // Closing during the call does not delete the window: a question comes first.
    QVERIFY(!window.isNull());
    QTRY_VERIFY(window->closeGuard()->question() && window->closeGuard()->question()->dialog());
    auto* end
        = window->closeGuard()->question()->dialog()->findChild<QPushButton*>(QStringLiteral("endCommunicationButton"));
    QVERIFY(end);
    QTRY_VERIFY(end->isVisible());
    QTest::mouseClick(end, Qt::LeftButton);
    QTRY_VERIFY(window.isNull());
    // Once the window is closed, the call no longer holds either window id.
    QCOMPARE(answered->getVideoWindowId(), quintptr(0));
    QCOMPARE(answered->getPreviewWindowId(), quintptr(0));
    QVERIFY(!answered->videoRenderer()->isRendering());
}

void TestCommunicationsWindowManager::dialPadSendsTonesInOrder()
{
    Vyx::Sessions::SessionManagerBase* alice = signIn(QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    makeManager(alice);
    const QString callId = m_Script->incomingCall(QStringLiteral("sip:bob@demo.tavo"));
    m_Service->scheduler()->runUntilIdle();
    QPointer<CommunicationNotification> popup = popupOf(callId);
    QVERIFY(popup);
    CommunicationSession* session = popup->getSession();
    QPointer<CommunicationsWindow> window = m_Manager->findWindow(session);
    QVERIFY2(TestSupport::clickItem(popup, QStringLiteral("audioButton")).isEmpty(), "audioButton");
    m_Service->scheduler()->runUntilIdle();
    QTRY_VERIFY(window->isVisible());
    QCOMPARE(session->getCall()->getCallState(), CallBasePtr::InACall);
    // Runs the scheduler, then reads the "dtmf" data of the service's call, or "<gone>" when the
    // call object is missing.
    auto received = [this, callId] {
        m_Service->scheduler()->runUntilIdle();
        const Vyx::Service::WorldObject* call = m_Service->world().object(callId);
        return call ? call->data.value(QStringLiteral("dtmf")).toString() : QStringLiteral("<gone>");
    };

    // The footer's Dial Pad button opens it.
    QML::CommunicationWindowDialpad* dialpad = window->views()->dialpad();
    QVERIFY(!dialpad->isVisible());
    QVERIFY2(
        TestSupport::clickItem(window->views()->pane(QStringLiteral("Footer")), QStringLiteral("footerDialpadButton"))
            .isEmpty(),
        "footerDialpadButton");
    QTRY_VERIFY(dialpad->isVisible());
    QVERIFY(window->property("dialpadVisible").toBool());
    // The dial pad serves the answered session.
    QCOMPARE(dialpad->getSession(), static_cast<QObject*>(session));

    // Clicks on the keys.
    for (const char* key : {"dialpadKey_1", "dialpadKey_2", "dialpadKey_hash", "dialpadKey_star", "dialpadKey_0"})
        QVERIFY2(TestSupport::clickItem(dialpad, QString::fromLatin1(key)).isEmpty(), key);
    // The clicks arrive in order as 1, 2, #, *, 0.
    QTRY_COMPARE(received(), QStringLiteral("12#*0"));
    // Keys: digits, "*", "#", Return and the keypad's Enter; a held key's
    // repeats send nothing more.
    QTest::keyClick(dialpad, Qt::Key_3);
    QTest::keyClick(dialpad, Qt::Key_Asterisk);
    QTest::keyClick(dialpad, Qt::Key_Return);
    QTest::keyClick(dialpad, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(dialpad, Qt::Key_A);
    QTest::keyPress(dialpad, Qt::Key_9);
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, QStringLiteral("9"), true);
    QApplication::sendEvent(dialpad, &repeat);
    QTest::keyRelease(dialpad, Qt::Key_9);
    // Ctrl with a digit still sends the digit.
    QTest::keyClick(dialpad, Qt::Key_5, Qt::ControlModifier);
    // Worked trace: 3 and * give "3*". Return and keypad Enter each give "#". A sends nothing. The
    // held 9 and its repeat give one "9", and Ctrl+5 gives "5". After "12#*0" that makes
    // "12#*03*##95".
    QTRY_COMPARE(received(), QStringLiteral("12#*03*##95"));
    // Digits typed into the window itself send tones too.
    QTest::keyClick(window.data(), Qt::Key_8);
    // A digit typed into the window, not the pad, is added as well.
    QTRY_COMPARE(received(), QStringLiteral("12#*03*##958"));
    QCOMPARE(TestSupport::findItem(dialpad, QStringLiteral("dialpadNumber"))->property("text").toString(),
             QStringLiteral("12#*03*##958"));
    // The pad's number field and the call's record both match the service.
    QCOMPARE(session->getCall()->sentTones(), QStringLiteral("12#*03*##958"));

    // Ctrl+V sends the clipboard's number as one sequence: the plus and the
    // digits only.
    QGuiApplication::clipboard()->setText(QStringLiteral("+1 (555) 123-4567 <b>x</b>"));
    QTest::keyClick(dialpad, Qt::Key_V, Qt::ControlModifier);
    // "+1 (555) 123-4567 <b>x</b>" becomes "+15551234567" and is added after the earlier tones.
    QTRY_COMPARE(received(), QStringLiteral("12#*03*##958+15551234567"));
    // A clipboard without a dial-pad character sends nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("no number\x01"));
    QTest::keyClick(dialpad, Qt::Key_V, Qt::ControlModifier);
    QCoreApplication::processEvents();
    // The earlier tones, unchanged.
    QCOMPARE(received(), QStringLiteral("12#*03*##958+15551234567"));

    // Escape hides it; on a hidden dial pad Escape does nothing.
    QSignalSpy visibility(window.data(), &CommunicationsWindow::dialpadVisibleChanged);
    QTest::keyClick(dialpad, Qt::Key_Escape);
    QVERIFY(!dialpad->isVisible());
    QVERIFY(!visibility.isEmpty());
    visibility.clear();
    // A null event is ignored.
    dialpad->handleKeyPress(nullptr);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    dialpad->handleKeyPress(&escape);
    // Escape on a hidden pad leaves the visibility signal silent.
    QVERIFY(visibility.isEmpty());

    // Once the call is over no tone goes out.
    QVERIFY(m_Script->hangUp(callId));
    m_Service->scheduler()->runUntilIdle();
    QTRY_COMPARE(session->getCall()->getCallState(), CallBasePtr::NotInACall);
    QTest::keyClick(window.data(), Qt::Key_4);
    QCoreApplication::processEvents();
    // The 4 typed after the call ended is not added.
    QCOMPARE(session->getCall()->sentTones(), QStringLiteral("12#*03*##958+15551234567"));
}

#include "tst_communications_window_manager.moc"
