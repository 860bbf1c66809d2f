#include "libqml/components/communicationswindow/communications_window.h"

#include "Providers/menu_action_provider.h"
#include "Widgets/Custom/video_call.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/Contacts.h>

#include <QKeyEvent>
#include <QQmlEngine>
#include <QResizeEvent>
#include <QShowEvent>

namespace QML {

using Vyx::Controllers::CommunicationSession;

CommunicationsWindow::CommunicationsWindow(Vyx::Sessions::SessionManagerBase* sessionManager,
                                           CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
                                           Utils::WindowOwner parent, Providers::MenuActionProvider* applicationActions)
    : Window(alwaysOnTop, parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Factory(factory)
    , m_ApplicationActions(applicationActions)
{
    setObjectName(QStringLiteral("CommunicationsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    // One QML engine for every view of the window (a view per pane with
    // an engine each opens several times slower: bench_comms_window).
    auto* engine = new QQmlEngine(this);
    // 1. The panes, the video widget, the strip and the dial pad; the session texts.
    m_Views = new CommsPaneViews(this, theme(), engine, session, factory,
                                 sessionManager ? sessionManager->securityClassificationController() : nullptr);
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = sessionManager ? sessionManager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    m_UiHelper = new Utils::CommunicationSessionUiHelper(contacts,
                                                         factory ? factory->getCallServicesEnabler() : nullptr, this);
    // 2. The collaborators: the session's state, the panes' arrangement and
    // its pass, the chat pane, the participants, the drops (they reach the
    // window, not its panes), the call's side and the closing question.
    m_State = new CommsSessionState(sessionManager, session, m_UiHelper,
                                    factory ? factory->getPresenceHelper() : nullptr, this);
    m_Panes = new CommsPaneArrangement(this, theme(), this);
    wireViews();
    makeLayoutPass();
    makeChatPane();
    makeParticipants();
    setAcceptDrops(true);
    makeDrops();
    makeCallPane();
    m_CloseGuard = new CommsCloseGuard(session, factory, this);
    // 5. Layouts: the strip, the security bar, the content row, the footer;
    // the window's own document view gives way to the panes.
    QVBoxLayout* content = m_Panes->makeContent(m_Views->strip());
    setProperty("contentLayout", QVariant::fromValue<QObject*>(m_Panes->contentRow()));
    setProperty("leftPaneLayout", QVariant::fromValue<QObject*>(m_Panes->leftPane()));
    m_DeclarativeView->hide();
    Window::setLayout(content);
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow") << "CommunicationsWindow";
    // 6. The toolbar's and the participants' actions providers.
    makeActionsProviders();
    // 7. The call, the session's signals, the layout and the title.
    connectState();
    wireShare();
    emit sessionChanged();
    m_State->start();
    setWindowState();
    m_State->showTitle();
    // 8. Menus as far as the menu descriptions reach.
    m_Menus = new CommsWindowMenus(sessionManager, session, factory, applicationActions, nullptr, this);
    m_Menus->makeFor(this);
    m_Participants->makeMenuActions(m_Views->participants());
    // 9. The two panel flags run the layout pass.
    CONNECT4(this, &CommunicationsWindow::videoPanelVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
    CONNECT4(this, &CommunicationsWindow::leftPaneVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
}

void CommunicationsWindow::wireViews()
{
    m_Views->placeInto(m_Panes);
    CONNECT4(m_Views, &CommsPaneViews::dialpadVisibleChanged, this, &CommunicationsWindow::dialpadVisibleChanged);
    CONNECT4(m_Views, &CommsPaneViews::fullScreenToggled, this, &CommunicationsWindow::toggleFullScreen);
    CONNECT4(m_Views, &CommsPaneViews::fullScreenLeft, this, &CommunicationsWindow::exitFullScreen);
    CONNECT4(m_Views, &CommsPaneViews::preferencesWanted, this, &CommunicationsWindow::openPreferences);
    CONNECT4(m_Views, &CommsPaneViews::layoutWanted, this, &CommunicationsWindow::onUpdateWindowState);
}

void CommunicationsWindow::makeLayoutPass()
{
    m_Pass = new CommsLayoutPass(m_Session, m_State, m_Panes, m_Views, this);
    CONNECT4(m_Pass, &CommsLayoutPass::videoPanelVisibleChanged, this, &CommunicationsWindow::videoPanelVisibleChanged);
    CONNECT4(m_Pass, &CommsLayoutPass::leftPaneVisibleChanged, this, &CommunicationsWindow::leftPaneVisibleChanged);
    CONNECT4(m_Pass, &CommsLayoutPass::done, this, &CommunicationsWindow::sessionUpdated);
    m_Alerts = new CommsWindowAlerts(this);
    m_Stage = new CommsWindowStage(this);
    CONNECT4(m_Alerts, &CommsWindowAlerts::messageAlerted, this, &CommunicationsWindow::playIncomingMessageSound);
}

void CommunicationsWindow::makeChatPane()
{
    m_Chat = new CommsChatPane(m_SessionManager, m_Session, m_Factory, m_State, this, m_Views->chat(), this);
    CONNECT4(m_Chat, &CommsChatPane::modelChanged, this, &CommunicationsWindow::messageModelChanged);
    CONNECT4(m_Chat, &CommsChatPane::smileysChanged, this, &CommunicationsWindow::smileysChanged);
    CONNECT4(m_Chat, &CommsChatPane::incomingMessage, this, &CommunicationsWindow::incomingMessage);
    CONNECT4(m_Chat, &CommsChatPane::transcriptChanged, this, &CommunicationsWindow::addParticipantsFromChatHistory);
}

void CommunicationsWindow::makeParticipants()
{
    m_Participants
        = new CommsParticipants(m_SessionManager, m_Session, m_Factory, m_ApplicationActions, theme(), this, this);
    CONNECT4(m_Participants, &CommsParticipants::participantsChanged, this, &CommunicationsWindow::participantsChanged);
    CONNECT4(m_Participants, &CommsParticipants::ownMenuVisibleChanged, this,
             &CommunicationsWindow::ownParticipantMenuVisibleChanged);
    CONNECT4(m_Participants, &CommsParticipants::contactModelChanged, this, &CommunicationsWindow::contactModelChanged);
    CONNECT4(m_Participants, &CommsParticipants::addParticipant, this, &CommunicationsWindow::addParticipant);
}

void CommunicationsWindow::makeDrops()
{
    m_Drops = new CommsDrops(m_SessionManager, m_Session, this);
    CONNECT4(m_Drops, &CommsDrops::fileNotSent, m_Chat, &CommsChatPane::fileNotSent);
    CONNECT4(m_Drops, &CommsDrops::filesRejectedByExtension, this, [this]() {
        if (m_Chat->model())
            m_Chat->model()->onFtRejectedByExtension();
    });
    CONNECT4(m_Drops, &CommsDrops::dropped, this, &CommunicationsWindow::dropped);
}

void CommunicationsWindow::makeCallPane()
{
    // A sound file to play goes into the session's call.
    m_CallPane = new CommsCallPane(m_Session, this, m_Views->dialpad());
    CONNECT4(this, &CommunicationsWindow::startPlayingFileIntoCall, m_CallPane, &CommsCallPane::playIntoCall);
    CONNECT4(m_CallPane, &CommsCallPane::playFileWanted, this, &CommunicationsWindow::startPlayingFileIntoCall);
}

void CommunicationsWindow::makeActionsProviders()
{
    m_Toolbar = new CommsToolbar(m_SessionManager, m_Session, this);
    m_Toolbar->makeActionsProvider(m_Factory);
    if (m_Factory)
        m_Participants->makeActionsProvider();
}

// The session state's signals become the window's.
void CommunicationsWindow::connectState()
{
    using S = CommsSessionState;
    CONNECT4(m_State, &S::titleChanged, m_Alerts, &CommsWindowAlerts::applyTitle);
    // A room's title too is held while the window is alerted: the title
    // the alert keeps is the session's latest, whichever kind it is.
    CONNECT4(m_State, &S::roomTitleChanged, m_Alerts, &CommsWindowAlerts::applyTitle);
    CONNECT4(m_State, &S::sessionUpdated, this, &CommunicationsWindow::sessionUpdated);
    CONNECT4(m_State, &S::chatEnded, m_Chat, &CommsChatPane::dropModel);
    CONNECT4(m_State, &S::arrangementChanged, this, &CommunicationsWindow::setWindowState);
    CONNECT4(m_State, &S::raiseWanted, m_Stage, &CommsWindowStage::raiseForNewMedia);
    CONNECT4(m_State, &S::callGone, this, [this]() { setDialpadVisible(false); });
    CONNECT4(m_State, &S::chatShown, this, &CommunicationsWindow::setChatWindowFocus);
    CONNECT4(m_State, &S::sessionGone, this, &CommunicationsWindow::onSessionDestroyed);
    CONNECT4(m_State, &S::newMessageCountChanged, this, &CommunicationsWindow::newMessageCountChanged);
    CONNECT4(m_State, &S::meetMeErrorChanged, this, &CommunicationsWindow::meetMeErrorChanged);
    CONNECT4(m_State, &S::xmppConnectedChanged, this, &CommunicationsWindow::xmppConnectedChanged);
    if (m_Session)
        CONNECT4(m_Session.data(), &CommunicationSession::backgroundActiveChanged, this,
                 &CommunicationsWindow::backgroundActivateWindow);
}

CommunicationsWindow::~CommunicationsWindow()
{
    // An open closing question goes with the window; its answer, given
    // while the window is being taken apart, must not reach it.
    m_CloseGuard->dropQuestion();
    // The documents bind to this window: they go while it is whole.
    m_Views->deleteViews();
    m_Participants->deleteMouseOver();
    // The floating share windows have no parent; they go quietly.
    m_Share->closeFloatingWindows();
    emit windowVisible(false, this);
}

bool CommunicationsWindow::Activate()
{
    if (m_Activated)
        return true;
    m_Activated = true;
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::Activate") << "CommunicationsWindow::Activate";
    m_Participants->makeContactModel();
    // The documents, and what they ask of the window (wireViews); the strip
    // checks again whenever the window shows or hides (queued: after the
    // window is laid out).
    m_Views->activate(m_UiHelper);
    CONNECT5(this, &CommunicationsWindow::windowVisible, m_Views->strip(),
             &NotificationsWidget::checkIfNeedsToBeVisible, Qt::QueuedConnection);
    onUpdateWindowState();
    m_Stage->cascade();
    return true;
}

bool CommunicationsWindow::ActivateCall()
{
    note(QStringLiteral("ActivateCall"));
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::ActivateCall") << "CommunicationsWindow::ActivateCall";
    m_State->activateCall();
    if (getMenuActions())
        getMenuActions()->activateCall();
    m_Participants->makeContactModel();
    emit sessionUpdated();
    return true;
}

bool CommunicationsWindow::ActivateChat()
{
    note(QStringLiteral("ActivateChat"));
    if (!m_Session)
        return true;
    m_State->activateChat();
    setChatWindowFocus();
    return true;
}

void CommunicationsWindow::chatBecameGroup()
{
    note(QStringLiteral("chatBecameGroup"));
    // A one-to-one chat grown into a room is titled by the room from now on.
    m_State->activateChat();
    setRoomTitle();
    // Who spoke in the chat so far is in the room's context at once.
    addParticipantsFromChatHistory();
}

void CommunicationsWindow::keyPressEvent(QKeyEvent* event)
{
    // Digits typed into the window itself send tones.
    m_Views->keyPressed(event);
    Window::keyPressEvent(event);
}

void CommunicationsWindow::changeEvent(QEvent* event)
{
    // The user came to the window: what waited for that (a title kept while
    // the window was alerted, the unread messages) is taken up.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && m_Alerts) {
        m_Chat->windowActivated();
        m_Alerts->windowActivated();
    }
    if (event->type() == QEvent::WindowStateChange) {
        m_Views->windowStateChanged();
        if (m_Pass)
            m_Pass->windowStateChanged(isMaximized());
    }
    Window::changeEvent(event);
}

void CommunicationsWindow::resizeEvent(QResizeEvent* event)
{
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::resizeEvent")
        << "event->size(): (" << event->size().width() << ", " << event->size().height() << "), window minimum size: ("
        << minimumWidth() << "," << minimumHeight() << ")";
    Window::resizeEvent(event);
    m_Views->footerResized();
    if (m_Pass)
        m_Pass->resized(event->size());
}

void CommunicationsWindow::onKickedFromChat(const QString& kickerName)
{
    if (m_Views->strip() && m_Views->strip()->isVisible())
        m_Views->strip()->hide();
    m_Chat->kickedFromChat(kickerName);
}

void CommunicationsWindow::showEvent(QShowEvent* event)
{
    Window::showEvent(event);
    emit windowVisible(true, this);
}

void CommunicationsWindow::hideEvent(QHideEvent* event)
{
    Window::hideEvent(event);
    emit windowVisible(false, this);
}

QString CommunicationsWindow::helpContext() const
{
    return m_State->helpContext(m_Views->video() && m_Views->video()->isVisible());
}

void CommunicationsWindow::wireShare()
{
    m_Share = new CommsShare(m_Session.data(), this, m_UiHelper, this);
    CONNECT4(m_Share, &CommsShare::errorChanged, this, &CommunicationsWindow::brevErrorChanged);
    CONNECT4(m_Share, &CommsShare::chatFocusWanted, this, &CommunicationsWindow::setChatWindowFocus);
    CONNECT4(m_Share, &CommsShare::layoutWanted, this, &CommunicationsWindow::setWindowState);
    CONNECT4(m_Share, &CommsShare::activatedInWindow, this, &CommunicationsWindow::shareActiveInWindow);
    CONNECT4(m_Share, &CommsShare::ownVideoWanted, this, &CommunicationsWindow::setShowOwnVideo);
    CONNECT4(this, &CommunicationsWindow::webcollabNotificationAccepted, m_Share, &CommsShare::invitationAccepted);
    CONNECT4(this, &CommunicationsWindow::webcollabNotificationIgnored, m_Share, &CommsShare::invitationIgnored);
}

} // namespace QML
