#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/communicationswindow/notifications_widget.h"
#include "libqml/components/communicationswindow/contact_search_model.h"

#include "Widgets/Custom/video_call.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "libqml/components/communicationswindow/communications_chat_binding.h"
#include "libqml/components/communicationswindow/communications_session_state.h"
#include "libqml/components/communicationswindow/communications_window_menu_actions.h"
#include "libqml/components/communicationswindow/share_windows.h"
#include "Dialogs/message_window.h"
#include "Models/Chat/message_model.h"

#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Providers/menu_action_provider.h"
#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/chat_room_actions.h"
#include "Utils/Actions/participant_menu_actions.h"
#include "Utils/selection_handlers.h"
#include "Utils/communications_window_manager.h"
#include "Utils/window_manager_chat_helper.h"
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Data/Message.h>
#include <Vyx/Utils/Jid.h>
#include <Vyx/MyRoom/MeetMeDapiActionsHandler.h>
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/my_room_audio_hints.h"
#include "Utils/Menu/keyboard_shortcuts.h"
#include "libqml/components/calldebug/call_debug_window.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/window_geometry.h"
#include "Utils/window_growth.h"
#include "Utils/active_comms_drag_drop_handler.h"
#include "libqml/items/chat_pane.h"
#include "Providers/profile_picture_helper.h"
#include "libqml/components/mainwindow/contact_mouse_over.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "libqml/items/webview/webview_types.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Actions/ActionData.h>
#include <QStringListModel>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QShortcut>
#include <QPushButton>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeData>
#include <QTemporaryFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QShowEvent>
#include <QTimer>

namespace QML {

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
namespace L = CommsLayout;

namespace {

constexpr int StripMinimumHeight = 70;
constexpr int StripMaximumHeight = 150;

const char* const DocumentRoot = "qrc:/windows/";

} // namespace

// ---------------------------------------------------------------------------
// Construction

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
    m_Engine = new QQmlEngine(this);

    // 1. The panes, the video widget, the strip and the dial pad, with
    // their fixed sizes and own context properties; the session texts.
    makePanes();
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = sessionManager ? sessionManager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    m_UiHelper = new Utils::CommunicationSessionUiHelper(contacts, this);
    // The file chooser starts in the user's documents, then where the last
    // file came from.
    m_SendFolder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (m_SendFolder.isEmpty() || !QFileInfo(m_SendFolder).isDir())
        m_SendFolder = QDir::homePath();
    if (sessionManager && sessionManager->fileTransferController())
        CONNECT4(sessionManager->fileTransferController(), &Vyx::Controllers::FileTransferController::transferFailed,
                 this, &CommunicationsWindow::fileNotSent);

    // 2. The collaborators: the session's state, the panes' arrangement and
    // the chat binding.
    m_State = new CommsSessionState(sessionManager, session, m_UiHelper,
                                    factory ? factory->getPresenceHelper() : nullptr, this);
    m_Panes = new CommsPaneArrangement(this, theme(), this);
    const struct
    {
        L::Part part;
        QWidget* widget;
    } parts[] = {
        {L::CallPane, m_CallWidget},
        {L::ChatPane, m_ChatWidget},
        {L::Footer, m_Footer},
        {L::DetailsPane, m_DetailsPane},
        {L::ParticipantsPane, m_ParticipantsPane},
        {L::VideoHeader, m_VideoHeader},
        {L::ChatHeader, m_ChatHeader},
        {L::SecurityBar, m_SecurityBar},
        {L::SharePane, m_WebCollabWidget},
        {L::VideoWidget, m_VideoWidget},
    };
    for (const auto& p : parts)
        m_Panes->setWidget(p.part, p.widget);
    m_ChatBinding = new CommsChatBinding(this);

    // 3. Drops reach the window, not its panes.
    setAcceptDrops(true);
    // A sound file to play goes into the session's call.
    CONNECT4(this, &CommunicationsWindow::startPlayingFileIntoCall, this, [this](const QString& file) {
        const Vyx::MediaEngine::Call call = m_Session ? m_Session->getCall() : Vyx::MediaEngine::Call();
        if (!call) {
            LOG_WARNING() << "No call to play the file " << file << " into";
            return;
        }
        call->playFile(file);
    });

    // 5. Layouts: the strip, the security bar, the content row, the footer.
    QVBoxLayout* content = m_Panes->makeContent(m_NotificationsWidget);
    setProperty("contentLayout", QVariant::fromValue<QObject*>(m_Panes->contentRow()));
    setProperty("leftPaneLayout", QVariant::fromValue<QObject*>(m_Panes->leftPane()));
    // The window's own document view gives way to the panes.
    m_DeclarativeView->hide();
    Window::setLayout(content);
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow") << "CommunicationsWindow";

    // 6. The actions providers.
    makeActionsProviders();
    // 7. The call, the session's signals, the layout and the title.
    connectState();
    wireShare();
    emit sessionChanged();
    m_State->start();
    setWindowState();
    m_State->showTitle();

    // 8. Menus as far as the menu descriptions reach.
    makeMenus();
    makeParticipantActions();

    // 9. The two panel flags run the layout pass.
    CONNECT4(this, &CommunicationsWindow::videoPanelVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
    CONNECT4(this, &CommunicationsWindow::leftPaneVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
}

void CommunicationsWindow::makePanes()
{
    m_CallWidget = makePane(QStringLiteral("CallWidget"), QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_ChatWidget = makePane(QStringLiteral("ChatWidget"), QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_Footer = makePane(QStringLiteral("Footer"), QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_DetailsPane = makePane(QStringLiteral("DetailsPane"), QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    m_ParticipantsPane
        = makePane(QStringLiteral("ParticipantsPane"), QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_VideoHeader = makePane(QStringLiteral("VideoHeader"), QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    m_ChatHeader = makePane(QStringLiteral("ChatHeader"), QSizePolicy::MinimumExpanding, QSizePolicy::Minimum);
    m_SecurityBar
        = makePane(QStringLiteral("SecurityBar"), QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_WebCollabWidget
        = makePane(QStringLiteral("WebCollabWidget"), QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_VideoWidget = new Widgets::Custom::VideoCall(this);
    m_VideoWidget->setObjectName(QStringLiteral("VideoCallWidget"));
    m_VideoWidget->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_VideoWidget->setAttribute(Qt::WA_StyledBackground);
    m_VideoWidget->setStyleSheet(QStringLiteral("background-color: black;"));
    m_VideoWidget->setAcceptDrops(false);
    m_NotificationsWidget = new NotificationsWidget(m_Session.data(), theme(), m_Engine, this);
    m_NotificationsWidget->setObjectName(QStringLiteral("NotificationsWidget"));
    m_NotificationsWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_NotificationsWidget->setMinimumHeight(StripMinimumHeight);
    m_NotificationsWidget->setMaximumHeight(StripMaximumHeight);
    m_NotificationsWidget->setAcceptDrops(false);
    m_NotificationsWidget->context()->setContextProperty(QStringLiteral("rootWindow"), this);
    m_NotificationsWidget->hide();
    // The dial pad is a window of its own (no parent); the window deletes it.
    m_Dialpad = new CommunicationWindowDialpad(theme(), m_Engine, m_Session.data(), nullptr);
    m_Dialpad->setWindowTitle(tr("Dial Pad"));

    // Fixed sizes and the panes' own context properties.
    m_CallWidget->setMinimumSize(L::CallPaneMinimumWidth, L::CallPaneMinimumHeight);
    m_CallWidget->setMaximumSize(L::Unlimited, L::Unlimited);
    m_Footer->show();
    m_Footer->setMinimumHeight(L::FooterHeight);
    m_Footer->setMaximumHeight(L::FooterHeight);
    m_SecurityBar->setMinimumHeight(L::SecurityBarHeight);
    m_SecurityBar->setMaximumHeight(L::SecurityBarHeight);
    Vyx::Controllers::SecurityClassificationController* classes
        = m_SessionManager ? m_SessionManager->securityClassificationController() : nullptr;
    m_SecurityBar->context()->setContextProperty(QStringLiteral("callClassificationsModel"),
                                                 classes ? classes->getCallClassificationsModel() : nullptr);
    // The session's helpers: pictures for the panes, and the volume for the
    // footer's slider (only when the account's calls carry our own sound).
    for (View* view : {m_CallWidget, m_ParticipantsPane})
        view->context()->setContextProperty(QStringLiteral("profilePictureHelper"),
                                            m_Factory ? m_Factory->profilePictureHelper() : nullptr);
    m_Footer->context()->setContextProperty(QStringLiteral("mediaVolumeHelper"),
                                            m_Factory ? m_Factory->mediaVolumeHelper() : nullptr);
}

void CommunicationsWindow::makeActionsProviders()
{
    Providers::Factory* factory = m_Factory;
    CommunicationSession* session = m_Session;
    if (factory) {
        m_SessionActionsProvider = factory->createActionsProvider(this, false);
        using Id = Vyx::Actions::Action::Id;
        const auto ids = [](std::initializer_list<int> numbers) {
            QList<Id> out;
            for (int n : numbers)
                out << Id(n);
            return out;
        };
        QList<Id> accepted = ids({3, 4, 5, 6, 10, 21});
        if (!session || !session->getBrevHandler())
            accepted << Id(7);
        if (m_SessionActionsProvider) {
            // Only these (the toolbar's buttons).
            m_SessionActionsProvider->setAcceptedActions(accepted, true);
            // The actions act on the session's party; the window carries
            // them out on the session (sessionActionTriggered).
            if (session && session->getContact())
                m_SessionActionsProvider->setActionSource(session->getContact().data());
            CONNECT4(m_SessionActionsProvider, &Vyx::Actions::Provider::actionTriggered, this,
                     [this](Vyx::Actions::ActionData& data, Vyx::Actions::Source&) {
                         sessionActionTriggered(int(data.getId()));
                     });
        }
        m_ParticipantActionsProvider = factory->createActionsProvider(this, true);
        if (m_ParticipantActionsProvider)
            m_ParticipantActionsProvider->setAcceptedActions(ids({8, 9, 15, 16, 17, 3, 4}), true);
    }
}

void CommunicationsWindow::makeMenus()
{
    // The call's debugging window, by its shortcut.
    auto* debugShortcut = new QShortcut(
        Utils::KeyboardShortcuts::getShortcut(Utils::KeyboardShortcuts::sShowCallDebugInfoWindow), this);
    debugShortcut->setContext(Qt::WindowShortcut);
    CONNECT4(debugShortcut, &QShortcut::activated, this, &CommunicationsWindow::showCallDebugInfoWindow);
    auto* textHandler = new Utils::TextFieldActionsHandler(this);
    setTextFieldActionsHandler(textHandler);
    Utils::MenuBarLayout menuLayout(Utils::MenuBar::Context::ECommsWindow, true);
    Utils::MenuBarLayoutFilter::filter(m_SessionManager ? m_SessionManager->getConfig() : nullptr, menuLayout);
    // The window's own actions on its session, call and itself.
    Vyx::Sessions::SessionManagerBase* manager = m_SessionManager;
    m_MenuActions = new Utils::Actions::CommunicationsWindowMenuActions(
        manager ? manager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>(),
        manager ? manager->commsSessionController() : nullptr, manager ? manager->getConfig() : nullptr, this, this);
    CONNECT4(this, &CommunicationsWindow::showOwnVideoChanged, m_MenuActions,
             &Utils::Actions::CommunicationsWindowMenuActions::refreshCallSpecificActions);
    CONNECT4(m_MenuActions, &Utils::Actions::CommunicationsWindowMenuActions::deleteChatHistory, this, [this]() {
        if (m_MessageModel)
            m_MessageModel->deleteHistory();
        // The service forgets this side's messages too.
        Vyx::Controllers::ChatInterface* chat = m_Session ? m_Session->getChat() : nullptr;
        if (chat && m_SessionManager && m_SessionManager->xmppChatController())
            m_SessionManager->xmppChatController()->deleteHistory(chat->objectId());
    });
    if (m_Session && m_Session->getCall())
        m_MenuActions->activateCall();
    // The application's actions and the session's on the party.
    m_MenuBarHandler = new Utils::MenuBarHandler(menuLayout, m_SessionManager.data(), m_ApplicationActions.data(),
                                                 m_Factory.data(), m_MenuActions, nullptr, textHandler, this);
    m_Footer->context()->setContextProperty(QStringLiteral("menuBarHandler"), m_MenuBarHandler);
    m_MenuBar = m_MenuBarHandler->createMenuBar();
    setMenuBar(m_MenuBar);
    new Utils::MyRoomAudioHints(m_MenuBarHandler->getMenu(Utils::MenuBar::MenuId::ECommunication), m_Session,
                                configXML(), audioEnabled());
    CONNECT4(this, &CommunicationsWindow::sessionUpdated, this, &CommunicationsWindow::updateRoomMenu);
    updateRoomMenu();
}

void CommunicationsWindow::updateRoomMenu()
{
    Vyx::Controllers::ChatInterface* chat = m_Session ? m_Session->getChat() : nullptr;
    Vyx::Sessions::SessionManagerBase* manager = m_SessionManager;
    if (m_RoomMenu || !chat || !chat->isRoom() || !manager || !manager->xmppChatController() || !m_MenuBar)
        return;
    Utils::CommunicationsWindowManager* windows = m_Factory ? m_Factory->windowManager() : nullptr;
    auto* actions = new Utils::ChatRoomActions(manager->commsSessionController(), manager->xmppChatController(),
                                               windows ? windows->chatHelper() : nullptr, this);
    auto* xmpp = qobject_cast<Vyx::Controllers::XmppChat*>(chat);
    const QString roomJid = xmpp ? xmpp->roomJid() : chat->getRoomJid();
    QMenu* menu = actions->createMenu(roomJid, chat->getRoomName());
    menu->setParent(m_MenuBar, menu->windowFlags());
    menu->setTitle(tr("Room"));
    menu->setObjectName(QStringLiteral("roomMenu"));
    m_RoomMenu = menu;
    m_MenuBar->addMenu(menu);
    // Joining is for the rooms' list; this window is in the room already.
    // Editing and deleting are the owner's. The room's name comes with its
    // details.
    const auto follow = [this, chat]() {
        if (!m_RoomMenu)
            return;
        for (QAction* action : m_RoomMenu->actions()) {
            if (!chat->getRoomName().isEmpty())
                action->setProperty("roomName", chat->getRoomName());
            if (action->objectName() == QLatin1String("joinRoom"))
                action->setVisible(false);
            else if (!action->isSeparator())
                action->setEnabled(chat->isRoomOwner());
        }
    };
    CONNECT4(chat, &Vyx::Controllers::ChatInterface::roomDetailsChanged, m_RoomMenu.data(), follow);
    follow();
}

// The session state's signals become the window's.
void CommunicationsWindow::connectState()
{
    using S = CommsSessionState;
    CONNECT4(m_State, &S::titleChanged, this, &CommunicationsWindow::applyTitle);
    // A room's title too is held while the window is alerted: the title
    // the alert keeps is the session's latest, whichever kind it is.
    CONNECT4(m_State, &S::roomTitleChanged, this, &CommunicationsWindow::applyTitle);
    CONNECT4(m_State, &S::sessionUpdated, this, &CommunicationsWindow::sessionUpdated);
    CONNECT4(m_State, &S::chatEnded, this, &CommunicationsWindow::dropMessageModel);
    CONNECT4(m_State, &S::arrangementChanged, this, &CommunicationsWindow::setWindowState);
    CONNECT4(m_State, &S::raiseWanted, this, &CommunicationsWindow::raiseForNewMedia);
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

void CommunicationsWindow::backgroundActivateWindow()
{
    LOG_CAT_FN(0, "AppLogger", "QML::CommunicationsWindow::backgroundActivateWindow") << "backgroundActivateWindow";
    Utils::WindowGeometry::forceRaiseAllWindowsInFront(this);
}

CommunicationsWindow::~CommunicationsWindow()
{
    // An open closing question goes with the window; its answer, given
    // while the window is being taken apart, must not reach it.
    if (m_CloseQuestion) {
        disconnect(m_CloseQuestion.data(), nullptr, this, nullptr);
        m_CloseQuestion->close();
    }
    // The documents bind to this window: they go while it is whole.
    for (View* view : panes())
        delete view;
    delete m_Dialpad;
    m_Dialpad = nullptr;
    delete m_ParticipantMouseOver.data();
    // The floating share windows have no parent; they go quietly.
    for (QWidget* floating :
         {static_cast<QWidget*>(m_ShareControlPanel.data()), static_cast<QWidget*>(m_ShareSelector.data())}) {
        if (floating) {
            disconnect(floating, nullptr, this, nullptr);
            delete floating;
        }
    }
    emit windowVisible(false, this);
}

QList<View*> CommunicationsWindow::panes() const
{
    return {m_CallWidget,  m_ChatWidget, m_Footer,      m_DetailsPane,     m_ParticipantsPane,
            m_VideoHeader, m_ChatHeader, m_SecurityBar, m_WebCollabWidget, m_NotificationsWidget};
}

View* CommunicationsWindow::makePane(const QString& name, QSizePolicy::Policy horizontal, QSizePolicy::Policy vertical)
{
    auto* view = new View(theme(), m_Engine, this);
    view->setObjectName(name);
    view->setResizeMode(QQuickWidget::SizeRootObjectToView);
    view->setSizePolicy(horizontal, vertical);
    view->setAcceptDrops(false);
    view->context()->setContextProperty(QStringLiteral("rootWindow"), this);
    view->context()->setContextProperty(QStringLiteral("commsSessionUiHelper"), nullptr);
    view->hide();
    return view;
}

View* CommunicationsWindow::pane(const QString& objectName) const
{
    for (View* view : panes()) {
        if (view && view->objectName() == objectName)
            return view;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// Activation

bool CommunicationsWindow::Activate()
{
    if (m_Activated)
        return true;
    m_Activated = true;
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::Activate") << "CommunicationsWindow::Activate";
    makeContactModel();
    QList<View*> views = panes();
    views << m_Dialpad;
    for (View* view : qAsConst(views)) {
        view->context()->setContextProperty(QStringLiteral("commsSessionUiHelper"), m_UiHelper);
        view->context()->setContextProperty(QStringLiteral("commsWindow"), this);
    }
    const QString root = QString::fromLatin1(DocumentRoot);
    const struct
    {
        View* view;
        const char* document;
    } documents[] = {
        {m_Dialpad, "CommunicationsWindow/Dialpad/Dialpad.qml"},
        {m_CallWidget, "CommunicationsWindow/AudioCall/CallWidget.qml"},
        {m_ChatWidget, "CommunicationsWindow/Chat/ChatWidget.qml"},
        {m_Footer, "CommunicationsWindow/Footer.qml"},
        {m_SecurityBar, "CommunicationsWindow/SecurityBar.qml"},
        {m_WebCollabWidget, "CommunicationsWindow/WebCollab/WebCollabWidget.qml"},
        {m_DetailsPane, "CommunicationsWindow/LeftPane/DetailsPane.qml"},
        {m_VideoHeader, "CommunicationsWindow/LeftPane/VideoHeader.qml"},
        {m_ChatHeader, "CommunicationsWindow/LeftPane/ChatHeader.qml"},
        {m_NotificationsWidget, "Notifications/NotificationsWidget.qml"},
        // The participants list comes with the participants (setParticipants)
        // in the full window; the least one loads it with the others.
        {m_ParticipantsPane, "CommunicationsWindow/LeftPane/ParticipantsPane.qml"},
    };
    for (const auto& d : documents) {
        if (!d.view->load(QUrl(root + QLatin1String(d.document))))
            LOG_ERROR() << "CommunicationsWindow: " << d.document << " did not load: " << d.view->errorText();
    }
    CONNECT4(m_Dialpad, &View::visibleChanged, this, &CommunicationsWindow::dialpadVisibleChanged);
    CONNECT4(m_Dialpad, &CommunicationWindowDialpad::dialpadVisibleChanged, this,
             &CommunicationsWindow::dialpadVisibleChanged);
    CONNECT4(m_VideoWidget, &Widgets::Custom::VideoCall::videoDoubleClicked, this,
             &CommunicationsWindow::toggleFullScreen);
    CONNECT4(m_VideoWidget, &Widgets::Custom::VideoCall::videoEscapePressed, this,
             &CommunicationsWindow::exitFullScreen);
    // By signature: the documents' root signals are known by name only.
    if (QQuickItem* share = m_WebCollabWidget->rootObject()) {
        if (share->metaObject()->indexOfSignal("doubleClicked()") >= 0)
            connect(share, SIGNAL(doubleClicked()), this, SLOT(toggleFullScreen()));
    }
    if (QQuickItem* chat = m_ChatWidget->rootObject()) {
        if (chat->metaObject()->indexOfSignal("preferenceActivated()") >= 0)
            connect(chat, SIGNAL(preferenceActivated()), this, SLOT(openPreferences()));
    }
    // The strip works out whether it is needed once now, again whenever the
    // window shows or hides (queued: after the window is laid out), and
    // asks for a new layout when it shows.
    m_NotificationsWidget->checkIfNeedsToBeVisible();
    CONNECT5(this, &CommunicationsWindow::windowVisible, m_NotificationsWidget,
             &NotificationsWidget::checkIfNeedsToBeVisible, Qt::QueuedConnection);
    CONNECT4(m_NotificationsWidget, &NotificationsWidget::resizeWindow, this,
             &CommunicationsWindow::onUpdateWindowState);
    onUpdateWindowState();
    Utils::WindowGeometry::positionCascadingWindow(this);
    return true;
}

bool CommunicationsWindow::ActivateCall()
{
    note(QStringLiteral("ActivateCall"));
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::ActivateCall") << "CommunicationsWindow::ActivateCall";
    m_State->activateCall();
    if (m_MenuActions)
        m_MenuActions->activateCall();
    makeContactModel();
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

void CommunicationsWindow::addParticipantsFromChatHistory()
{
    if (!m_Session || !m_Session->isGroup())
        return;
    // A conference's chat may become a group before its transcript's model
    // is given to the window: the model's first page calls again.
    if (!m_MessageModel)
        return;
    if (!m_Participants) {
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::addParticipantsFromChatHistory")
            << "m_Participants failed. Returning from failed assertion";
        return;
    }
    const QString own = m_SessionManager ? Vyx::Utils::Jid::fromAddress(m_SessionManager->getUsername()) : QString();
    // A room's own messages come from "<room>/<nick>": the room is no person.
    const QString room = Vyx::Utils::Jid::fromAddress(m_Session->getPeerAddress());
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = m_SessionManager ? m_SessionManager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    QSet<QString> seen;
    for (const Vyx::Data::Message::Data& message : m_MessageModel->getMessages()) {
        if (message.getDirection() != Vyx::Data::Message::Received)
            continue;
        const QString jid = Vyx::Utils::Jid::fromAddress(message.getSender());
        if (jid.isEmpty() || jid == own || jid == room || seen.contains(jid))
            continue;
        seen.insert(jid);
        if (m_Participants->find(jid))
            continue;
        const Vyx::Contacts::ContactPtr contact
            = contacts ? contacts->getMatchingContact(jid, true, false) : Vyx::Contacts::ContactPtr();
        const QString name = contact && !contact->getDisplayName().isEmpty() ? contact->getDisplayName() : jid;
        m_Participants->add(jid, name, contact ? contact->getId() : -1);
        if (Vyx::Data::CommsSessionParticipant* participant = m_Participants->find(jid))
            participant->setState(participant->getState() | Vyx::Data::CommsSessionParticipant::Chat);
    }
}

void CommunicationsWindow::updateSession()
{
    note(QStringLiteral("updateSession"));
    emit sessionUpdated();
}

void CommunicationsWindow::showAndActivate()
{
    note(QStringLiteral("showAndActivate"));
    Window::showAndActivate();
}

// ---------------------------------------------------------------------------
// The session's state, as the session state tells it

void CommunicationsWindow::sessionStateChanged(CommunicationSession* session, unsigned int oldState,
                                               unsigned int newState, bool incoming)
{
    m_State->sessionStateChanged(session, oldState, newState, incoming);
}

void CommunicationsWindow::dropMessageModel()
{
    if (!m_MessageModel)
        return;
    disconnect(m_MessageModel, nullptr, this, nullptr);
    m_MessageModel = nullptr;
    m_ChatBinding->setModel(nullptr);
    emit messageModelChanged();
}

void CommunicationsWindow::raiseForNewMedia()
{
    if (!isActiveWindow() && isVisible()) {
        raise();
        activateWindow();
    }
}

void CommunicationsWindow::callChanged()
{
    m_State->callChanged();
}

void CommunicationsWindow::videoStateChanged(CallBasePtr* call)
{
    Q_UNUSED(call)
    m_State->videoStateChanged();
}

void CommunicationsWindow::chatActiveChanged()
{
    m_State->chatActiveChanged();
}

void CommunicationsWindow::contactChanged()
{
    m_State->contactChanged();
}

void CommunicationsWindow::contactNameOrPresenceChanged()
{
    m_State->contactNameOrPresenceChanged();
}

void CommunicationsWindow::setRoomTitle()
{
    m_State->setRoomTitle();
}

// ---------------------------------------------------------------------------
// Layout pass

L::Inputs CommunicationsWindow::readInputs() const
{
    L::Inputs in = m_State->layoutInputs();
    if (!m_Session)
        return in;
    in.leftPane = m_LeftPaneVisible;
    in.videoPanelVisible = m_VideoPanelVisible;
    in.stripHeight = stripHeight();
    return in;
}

int CommunicationsWindow::stripHeight() const
{
    return m_NotificationsWidget && !m_NotificationsWidget->isHidden() ? m_NotificationsWidget->height() : 0;
}

int CommunicationsWindow::baseHeight(bool security) const
{
    const QSize menu = Window::minimumWindowSize();
    return qMax(0, menu.height()) + m_Footer->minimumHeight() + (security ? m_SecurityBar->height() : 0);
}

void CommunicationsWindow::onUpdateWindowState()
{
    setWindowState();
}

void CommunicationsWindow::setWindowState()
{
    CommunicationSession* session = m_Session;
    if (!session || m_InPass)
        return;
    // 1. The values.
    const L::Inputs in = readInputs();
    const uint state = session->getState();
    const bool wasFullScreen = isFullScreen();
    const bool videoVisibilityChanged = L::isVisible(L::VideoWidget, in) && m_VideoWidget->isHidden();
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::setWindowState")
        << "state: " << state << ", audioCall: " << in.audioCall << ", videoCall: " << in.videoCall
        << ", chat: " << in.chatVisible << ", group: " << bool(state & CommunicationSession::GroupMedia);
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::setWindowState")
        << "webcollab: " << in.share << ", webcollabParticipant: " << in.participant
        << ", chatVisible: " << in.chatVisible;
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::setWindowState")
        << "security: " << in.security << ", wasFullScreen: " << wasFullScreen
        << ", videoVisibilityChanged: " << videoVisibilityChanged;

    // 2. Groups open the left pane (the change signal runs the pass again).
    if (!m_LeftPaneVisible && m_State->wantsLeftPane(in)) {
        setLeftPaneVisible(true);
        return;
    }
    m_InPass = true;

    // 3. The base height, then the panes: visibility, sizes, arrangement,
    // headers and dividers.
    const int base = baseHeight(in.security);
    if (!m_Panes->apply(in))
        m_VideoPanelVisible = true;

    // 4. The window's minimum size.
    int width = 0;
    int height = base;
    if (in.videoCall || in.audioCall || in.leftPane || in.chatVisible || in.share) {
        const QSize row = m_Panes->minimumOf(m_Panes->contentRow());
        height = base + row.height();
        width = row.width();
        if (in.audioCall && in.leftPane)
            width = qMax(width, m_CallWidget->minimumWidth());
        if (in.audioCall && in.stripHeight > 0)
            m_NotificationsWidget->setFocus();
    }
    if (!in.videoCall && !in.share && wantsFullscreen())
        setWantsFullscreen(false);
    height += in.stripHeight;
    if (width == 0)
        width = m_Footer->width();

    // 5. Minimum size, unless maximized or full screen.
    const QSize current = minimumSize();
    const bool wasMinimumSized = this->width() <= current.width() + 10 && this->height() <= current.height() + 10;
    bool changed = false;
    const bool free = !m_RestoredFromMaximized && !isMaximized() && !m_WasMaximized && !wantsFullscreen();
    if (width >= 0 && height >= 0 && QSize(width, height) != current && free) {
        Utils::WindowGrowth::setMinimumSizeAwayFrom(this, QSize(width, height), Utils::WindowGeometry::mainWindow());
        changed = true;
    }
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::setWindowState")
        << "visible: " << isVisible() << ", minSize: (" << width << ", " << height << "), "
        << "fullscreen: " << wantsFullscreen() << ", wasMinimumSized" << wasMinimumSized
        << ", wasFullScreen: " << wasFullScreen;
    // 6. Grow or shrink to the new minimum where the user left the size alone.
    if (free && (isHidden() || wasMinimumSized || wasFullScreen)) {
        LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::setWindowState") << "Adapting to new minimum size";
        resize(minimumSize());
        Utils::WindowGeometry::keepOnScreen(this, minimumWidth(), minimumHeight());
    } else {
        LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::setWindowState")
            << "Not changing window size or location";
        if (changed && !m_RestoredFromMaximized)
            Utils::WindowGeometry::keepOnScreen(this, minimumWidth(), minimumHeight());
    }
    if (videoVisibilityChanged)
        m_VideoWidget->update();
    m_InPass = false;
    emit sessionUpdated();
}

QSize CommunicationsWindow::getLayoutMinimumSize(QBoxLayout* layout) const
{
    return m_Panes->minimumOf(layout);
}

BorderWidgetHandler* CommunicationsWindow::borderHandler() const
{
    return m_Panes->borders();
}

L::Boxes CommunicationsWindow::boxes() const
{
    return m_Panes->boxes();
}

L::Inputs CommunicationsWindow::layoutInputs() const
{
    return m_Panes->inputs();
}

QSize CommunicationsWindow::minimumWindowSize() const
{
    const QSize base = Window::minimumWindowSize();
    return QSize(420, qMax(0, base.height()) + 310);
}

void CommunicationsWindow::keyPressEvent(QKeyEvent* event)
{
    // Digits typed into the window itself send tones.
    if (m_Dialpad && !event->isAutoRepeat())
        m_Dialpad->handleKeyPress(event);
    Window::keyPressEvent(event);
}

void CommunicationsWindow::changeEvent(QEvent* event)
{
    // The user came to the window: what waited for that (a title kept while
    // the window was alerted, the unread messages) is taken up.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        if (m_MessageModel && m_Session && m_Session->chatActive())
            if (Vyx::Controllers::ChatInterface* chat = m_Session->getChat())
                if (Vyx::Models::ChatModel* model = chat->getChatModel())
                    model->setMessagesRead();
        if (m_AlertMask & ShareAlert)
            showMaximized();
        setAlerted(false);
    }
    if (event->type() == QEvent::WindowStateChange) {
        if (m_Dialpad && m_Dialpad->isVisible())
            m_Dialpad->hideDialpad();
        const bool maximized = isMaximized();
        if (maximized != m_WasMaximized) {
            m_WasMaximized = maximized;
            if (!maximized)
                m_RestoredFromMaximized = true;
        }
    }
    Window::changeEvent(event);
}

void CommunicationsWindow::resizeEvent(QResizeEvent* event)
{
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::resizeEvent")
        << "event->size(): (" << event->size().width() << ", " << event->size().height() << "), window minimum size: ("
        << minimumWidth() << "," << minimumHeight() << ")";
    Window::resizeEvent(event);
    if (QQuickItem* footer = m_Footer ? m_Footer->rootObject() : nullptr) {
        if (footer->metaObject()->indexOfMethod("parentResized()") >= 0)
            QMetaObject::invokeMethod(footer, "parentResized");
    }
    if (m_RestoredFromMaximized) {
        const QRect area = Utils::WindowGeometry::availableGeometry();
        if (event->size().width() < area.width() && event->size().height() < area.height()) {
            m_RestoredFromMaximized = false;
            QMetaObject::invokeMethod(this, &CommunicationsWindow::setWindowState, Qt::QueuedConnection);
        }
    }
}

void CommunicationsWindow::setChatWindowFocus()
{
    if (m_NotificationsWidget->hasFocus() || !m_ChatWidget->rootObject())
        return;
    m_ChatWidget->setFocus();
    if (!QMetaObject::invokeMethod(m_ChatWidget->rootObject(), "setForceFocus"))
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::setChatWindowFocus")
            << "QMetaObject::invokeMethod( m_ChatWidget->rootObject(), \"setForceFocus\" )"
            << " failed";
}

void CommunicationsWindow::toggleShowOwnVideo()
{
    setShowOwnVideo(!m_ShowOwnVideo);
}

void CommunicationsWindow::toggleFullScreen()
{
    setWantsFullscreen(!isFullScreen());
}

void CommunicationsWindow::exitFullScreen()
{
    if (isFullScreen())
        setWantsFullscreen(false);
}

// ---------------------------------------------------------------------------
// Title

void CommunicationsWindow::applyTitle(const QString& title)
{
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::applyTitle") << title;
    if (m_Alerted) {
        m_SavedTitle = title;
        emit windowTitle2Changed();
    } else {
        setWindowTitle2(title);
        m_SavedTitle.clear();
    }
}

QString CommunicationsWindow::windowTitle2() const
{
    return m_Alerted && !m_SavedTitle.isEmpty() ? m_SavedTitle : Window::windowTitle2();
}

// ---------------------------------------------------------------------------
// Properties

QObject* CommunicationsWindow::ownContact() const
{
    return m_State->ownContact();
}

QAbstractItemModel* CommunicationsWindow::actionsProviderModel() const
{
    return m_SessionActionsProvider;
}

QObject* CommunicationsWindow::sessionObject() const
{
    return m_Session.data();
}

QObject* CommunicationsWindow::configXML() const
{
    return m_Factory ? m_Factory->configXML() : nullptr;
}

QAbstractItemModel* CommunicationsWindow::contactModel() const
{
    return m_ContactModel.data();
}

QObject* CommunicationsWindow::messageModelObject() const
{
    return m_MessageModel.data();
}

QAbstractItemModel* CommunicationsWindow::participantsModel() const
{
    return m_Participants.data();
}

QObject* CommunicationsWindow::textFieldActionsHandlerObject() const
{
    return textFieldActionsHandler();
}

QObject* CommunicationsWindow::commsSessionUiHelperObject() const
{
    return m_UiHelper;
}

int CommunicationsWindow::newMessageCount() const
{
    return m_State->newMessageCount();
}

void CommunicationsWindow::setShowOwnVideo(bool show)
{
    if (!m_VideoWidget || show == m_ShowOwnVideo)
        return;
    m_ShowOwnVideo = show;
    m_VideoWidget->setPreviewVisible(show);
    emit showOwnVideoChanged();
}

bool CommunicationsWindow::audioEnabled() const
{
    return m_State->audioEnabled();
}

QObject* CommunicationsWindow::notificationsWidget() const
{
    return m_NotificationsWidget;
}

QObject* CommunicationsWindow::dialpadRoot() const
{
    return m_Dialpad ? m_Dialpad->rootObject() : nullptr;
}

bool CommunicationsWindow::dialpadVisible() const
{
    return m_Dialpad && m_Dialpad->isVisible();
}

void CommunicationsWindow::setDialpadVisible(bool visible)
{
    if (!m_Dialpad || visible == m_Dialpad->isVisible())
        return;
    if (!visible) {
        m_Dialpad->hideDialpad();
        return;
    }
    m_Dialpad->adjustSize();
    // Beside the cursor, on the cursor's screen.
    const QPoint cursor = QCursor::pos();
    QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = this->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(), size());
    m_Dialpad->move(CommsPaneArrangement::dialpadAtCursor(cursor, available, m_Dialpad->size()));
    m_Dialpad->setAlwaysOnTop(isAlwaysOnTop());
    m_Dialpad->show();
    m_Dialpad->raise();
    m_Dialpad->activateWindow();
}

void CommunicationsWindow::setBrevError(const QString& error)
{
    if (error == m_BrevError)
        return;
    m_BrevError = error;
    emit brevErrorChanged();
}

bool CommunicationsWindow::xmppConnected() const
{
    return m_State->xmppConnected();
}

QString CommunicationsWindow::ownName() const
{
    return m_State->ownName();
}

QString CommunicationsWindow::meetMeError() const
{
    return m_State->meetMeError();
}

void CommunicationsWindow::setMeetMeError(const QString& ignored)
{
    Q_UNUSED(ignored)
    m_State->clearMeetMeError();
}

void CommunicationsWindow::onMeetMeErrorReceived(int kind)
{
    m_State->setMeetMeError(kind);
}

void CommunicationsWindow::setVideoPanelVisible(bool visible)
{
    if (visible == m_VideoPanelVisible)
        return;
    m_VideoPanelVisible = visible;
    emit videoPanelVisibleChanged(visible);
}

void CommunicationsWindow::setLeftPaneVisible(bool visible)
{
    if (visible == m_LeftPaneVisible)
        return;
    m_LeftPaneVisible = visible;
    emit leftPaneVisibleChanged(visible);
}

// ---------------------------------------------------------------------------
// The rest

CommunicationSession* CommunicationsWindow::getSession() const
{
    return m_Session.data();
}

void CommunicationsWindow::setParticipants(Vyx::Data::CommsSessionParticipants* participants)
{
    if (m_Participants == participants)
        return;
    m_Participants = participants;
    // A selection over the new list; the old one goes after the documents
    // have let go of it.
    if (m_ParticipantSelection)
        m_ParticipantSelection->deleteLater();
    m_ParticipantSelection = nullptr;
    if (participants) {
        auto* selectionModel = new QItemSelectionModel(participants, this);
        m_ParticipantSelection = new Utils::ParticipantSelectionHandler(participants, selectionModel, this);
        selectionModel->setParent(m_ParticipantSelection);
    }
    if (m_ParticipantMenuActions)
        m_ParticipantMenuActions->setParticipantsModel(participants);
    emit participantsChanged();
}

QObject* CommunicationsWindow::participantSelectionHandler() const
{
    return m_ParticipantSelection.data();
}

void CommunicationsWindow::makeParticipantActions()
{
    // The menus' own provider: the participant's contact becomes its source
    // while a menu is made.
    Vyx::Actions::Provider* menuProvider = m_Factory ? m_Factory->createActionsProvider(this, true) : nullptr;
    if (menuProvider) {
        using Id = Vyx::Actions::Action::Id;
        menuProvider->setAcceptedActions({Id::Chat, Id::ViewProfile, Id::EditProfile, Id::AddContact}, true);
    }
    m_ParticipantMenuActions = new Utils::Actions::ParticipantMenuActions(m_SessionManager, menuProvider, this);
    m_ParticipantMenuActions->setParticipantsModel(m_Participants);
    QPointer<Providers::MenuActionProvider> application = m_ApplicationActions;
    m_ParticipantMenuActions->setApplicationActions(
        [application](int id) { return application ? application->getAction(id) : nullptr; });
    m_ParticipantsPane->context()->setContextProperty(QStringLiteral("participantActions"), m_ParticipantMenuActions);
    // A conference the user holds in the session: its moderator controls.
    if (m_Session) {
        QPointer<Utils::Actions::ParticipantMenuActions> actions = m_ParticipantMenuActions;
        QPointer<CommunicationSession> session = m_Session;
        const auto giveControls = [actions, session]() {
            if (actions && session && session->meetMeConferenceStarted())
                actions->setMeetMeDapiActionsHandler(session->getMeetMeDapiActionsHandler());
        };
        giveControls();
        CONNECT4(m_Session.data(), &CommunicationSession::meetMeConferenceChanged, m_ParticipantMenuActions,
                 giveControls);
    }
    // A pending guest of a room let in or turned away from its row.
    if (m_Session)
        CONNECT4(m_Session.data(), &CommunicationSession::guestRequestAnswered, this,
                 [this](const QString& jid, bool admitted) {
                     Vyx::Controllers::XmppChatController* chats
                         = m_SessionManager ? m_SessionManager->xmppChatController() : nullptr;
                     if (!chats || !m_Session || !qobject_cast<Vyx::Controllers::XmppChat*>(m_Session->getChat()))
                         return;
                     const QString room = m_Session->getPeerAddress();
                     if (admitted)
                         chats->admitParticipant(room, jid);
                     else
                         chats->kickParticipant(room, jid);
                 });
}

int CommunicationsWindow::ownAffiliation() const
{
    auto* chat = m_Session ? qobject_cast<Vyx::Controllers::XmppChat*>(m_Session->getChat()) : nullptr;
    if (chat && chat->isRoom())
        return chat->getOwnAffiliation();
    // The conference the user holds: the owner's place.
    if (m_Session && m_Session->meetMeConferenceStarted())
        return Vyx::Data::CommsSessionParticipant::Owner;
    return chat ? chat->getOwnAffiliation() : 0;
}

void CommunicationsWindow::showParticipantPopupMenu(QList<QObject*> participants)
{
    if (!m_Session || !m_ParticipantMenuActions)
        return;
    QList<Vyx::Data::CommsSessionParticipant*> selected;
    for (QObject* object : participants) {
        if (auto* participant = qobject_cast<Vyx::Data::CommsSessionParticipant*>(object))
            selected.append(participant);
    }
    if (selected.isEmpty())
        return;
    m_ParticipantMenuActions->setOwnAffiliation(ownAffiliation());
    QMenu* menu = m_ParticipantMenuActions->createParticipantMenu(m_Session, selected);
    if (!menu)
        return;
    if (menu->actions().isEmpty()) {
        LOG_DEBUG() << "CommunicationsWindow: nothing to offer for the participants selected";
        menu->deleteLater();
        return;
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setObjectName(QStringLiteral("participantMenu"));
    m_ParticipantMenu = menu;
    menu->popup(QCursor::pos());
}

void CommunicationsWindow::showOwnParticipantPopupMenu(QString selectedText)
{
    if (!m_Session || !m_ParticipantMenuActions)
        return;
    if (m_OwnParticipantMenu)
        m_OwnParticipantMenu->close();
    auto* menu = new QMenu;
    menu->setObjectName(QStringLiteral("ownParticipantMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    m_ParticipantMenuActions->setOwnAffiliation(ownAffiliation());
    m_ParticipantMenuActions->addOwnParticipantMenuActions(menu, m_Session, selectedText);
    if (menu->actions().isEmpty()) {
        menu->deleteLater();
        return;
    }
    m_OwnParticipantMenu = menu;
    if (!connect(menu, &QObject::destroyed, this, &CommunicationsWindow::ownParticipantMenuVisibleChanged,
                 Qt::QueuedConnection))
        LOG_ERROR() << "___connect5_check___"
                    << " failed";
    emit ownParticipantMenuVisibleChanged();
    menu->popup(QCursor::pos());
}

void CommunicationsWindow::triggerParticipantAction(QVariant participant, int actionId)
{
    auto* party = qobject_cast<Vyx::Data::CommsSessionParticipant*>(participant.value<QObject*>());
    if (!party || !m_Session || !m_ParticipantActionsProvider || !m_SessionManager)
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = m_SessionManager->contactsManager();
    Vyx::Contacts::ContactPtr contact;
    if (contacts) {
        contact = party->contactId() >= 0 ? contacts->getContact(party->contactId()) : Vyx::Contacts::ContactPtr();
        if (!contact)
            contact = contacts->getMatchingContact(party->address(), true, false);
    }
    if (!contact) {
        LOG_INFO() << "CommunicationsWindow: participant " << party->address() << " has no contact to act on";
        return;
    }
    m_ParticipantActionsProvider->setActionSource(contact.data());
    Vyx::Actions::Action* action = m_ParticipantActionsProvider->getActionById(actionId);
    if (action && action->isEnabled())
        action->trigger();
}

void CommunicationsWindow::alert(int kind)
{
    m_AlertMask |= kind;
    // The task-bar entry flashes until the user comes to the window (an
    // active window is not flashed); only an inactive one holds its title.
    QApplication::alert(this, 0);
    if (!isActiveWindow())
        m_Alerted = true;
    if (kind & MessageAlert)
        emit playIncomingMessageSound();
}

void CommunicationsWindow::setAlerted(bool alerted)
{
    m_Alerted = alerted;
    if (!alerted) {
        m_AlertMask = 0;
        if (!m_SavedTitle.isEmpty()) {
            setWindowTitle2(m_SavedTitle);
            m_SavedTitle.clear();
        }
    }
}

QString CommunicationsWindow::peerName() const
{
    return m_State->peerName();
}

bool CommunicationsWindow::callOngoing() const
{
    return m_State->callOngoing();
}

QString CommunicationsWindow::stateText() const
{
    return m_State->stateText();
}

void CommunicationsWindow::accept()
{
    m_State->acceptCall();
}

void CommunicationsWindow::end()
{
    if (!m_State->endCall())
        close();
}

void CommunicationsWindow::primarySortFieldChanged() {}

void CommunicationsWindow::messageSendingFailed()
{
    LOG_WARNING() << "CommunicationsWindow: a message could not be sent";
    auto* box = new QMessageBox(QMessageBox::Warning, tr("Error Sending Message"),
                                tr("Your message could not be sent due to a network issue. Because of this some chat "
                                   "messages might not be visible in the history."),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("sendingFailedBox"));
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void CommunicationsWindow::onKickedFromChat(const QString& kickerName)
{
    if (m_NotificationsWidget && m_NotificationsWidget->isVisible())
        m_NotificationsWidget->hide();
    if (!m_MessageBox) {
        m_MessageBox = new QMessageBox(QMessageBox::Information, QString(), QString(), QMessageBox::Ok, this);
        m_MessageBox->setObjectName(QStringLiteral("dismissedBox"));
        m_MessageBox->setTextFormat(Qt::PlainText);
        m_MessageBox->setWindowModality(Qt::WindowModal);
        m_MessageBox->setAttribute(Qt::WA_DeleteOnClose);
        // The chat ends with the box.
        QPointer<CommunicationSession> session = m_Session.data();
        QPointer<Vyx::Sessions::SessionManagerBase> manager = m_SessionManager.data();
        CONNECT4(m_MessageBox, &QObject::destroyed, this, ([session, manager] {
                     if (session && session->getChat() && manager && manager->xmppChatController())
                         manager->xmppChatController()->closeChat(session->getChat()->objectId());
                 }));
        m_MessageBox->open();
    }
    const bool share = m_Session && m_Session->webCollabActive();
    m_MessageBox->setWindowTitle(share ? tr("Dismissed from Chat and Share") : tr("Dismissed from Chat"));
    m_MessageBox->setText(share ? tr("You have been dismissed from chat and share by %1.").arg(kickerName)
                                : tr("You have been dismissed from chat by %1.").arg(kickerName));
}

void CommunicationsWindow::incomingMessage()
{
    if (!m_Session)
        return;
    if (!m_Session->chatActive())
        m_State->countNewMessage();
    if (isActiveWindow()) {
        if (m_MessageModel && m_Session->chatActive() && m_Session->getChat())
            m_Session->getChat()->getChatModel()->setMessagesRead();
    } else {
        alert(MessageAlert);
    }
}

void CommunicationsWindow::onSessionDestroyed()
{
    // The session went: so does its window (from the event loop).
    QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
}

void CommunicationsWindow::openPreferences()
{
    emit preferenceActivated(3);
}

void CommunicationsWindow::showEvent(QShowEvent* event)
{
    // Sized by its session now: it cascades from the last window of its kind
    // and keeps clear of the main and the team-telephony windows.
    if (!m_PlacedAtFirstShow && !event->spontaneous() && !isFullScreen() && !isMaximized()) {
        m_PlacedAtFirstShow = true;
        Utils::WindowGeometry::placeNewWindow(this);
    }
    Window::showEvent(event);
    emit windowVisible(true, this);
}

void CommunicationsWindow::hideEvent(QHideEvent* event)
{
    Window::hideEvent(event);
    emit windowVisible(false, this);
}

void CommunicationsWindow::closeEvent(QCloseEvent* event)
{
    Window::closeEvent(event);
}

QString CommunicationsWindow::helpContext() const
{
    return m_State->helpContext(m_VideoWidget && m_VideoWidget->isVisible());
}

QWidget* CommunicationsWindow::callDebugWindow() const
{
    return m_CallDebugWindow.data();
}

void CommunicationsWindow::showCallDebugInfoWindow()
{
    const Vyx::MediaEngine::Call call = m_Session ? m_Session->getCall() : Vyx::MediaEngine::Call();
    if (!call || call->getType() == CallBasePtr::VideoConference || call->getType() == CallBasePtr::Dapi)
        return;
    if (m_CallDebugWindow) {
        m_CallDebugWindow->show();
        m_CallDebugWindow->raise();
        m_CallDebugWindow->activateWindow();
        return;
    }
    QML::CallDebugWindow* debug = QML::CallDebugWindow::create(call.get(), windowContext());
    if (!debug)
        return;
    // It goes with this window.
    CONNECT4(this, &QObject::destroyed, debug, &QWidget::close);
    debug->activateWindow();
    m_CallDebugWindow = debug;
}

QMenu* CommunicationsWindow::optionsMenu() const
{
    return m_OptionsMenu.data();
}

Dialogs::MessageWindow* CommunicationsWindow::closeQuestion() const
{
    return m_CloseQuestion.data();
}

void CommunicationsWindow::showParticipantMouseOver(QVariant participant)
{
    auto* party = qobject_cast<Vyx::Data::CommsSessionParticipant*>(participant.value<QObject*>());
    if (!party || QApplication::activeWindow() != this)
        return;
    hideParticipantMouseOver();
    m_ParticipantMouseOver = new ContactMouseOver(m_Factory.data(), theme(), nullptr);
    ContactMouseOver* popUp = m_ParticipantMouseOver.data();
    popUp->activate();
    popUp->context()->setContextProperty(QStringLiteral("profilePictureHelper"),
                                         m_Factory ? m_Factory->profilePictureHelper() : nullptr);
    // The participant's contact: the contacts manager's, or one for its address.
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts
        = m_SessionManager ? m_SessionManager->contactsManager() : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
    Vyx::Contacts::ContactPtr contact;
    if (contacts) {
        contact = party->contactId() >= 0 ? contacts->getContact(party->contactId()) : Vyx::Contacts::ContactPtr();
        if (!contact)
            contact = contacts->getMatchingContact(party->address(), true, false);
    }
    popUp->setContact(contact.data());
    popUp->setAffiliation(party->getChatAffiliation());
    CONNECT4(party, &Vyx::Data::CommsSessionParticipant::chatAffiliationChanged, popUp,
             &ContactMouseOver::setAffiliation);
    const QPoint cursor = QCursor::pos();
    const QScreen* screen = QGuiApplication::screenAt(cursor);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    popUp->resize(popUp->sizeHint());
    popUp->move(participantMouseOverPosition(cursor, screen ? screen->availableGeometry() : QRect(), popUp->size()));
    popUp->show();
}

void CommunicationsWindow::hideParticipantMouseOver()
{
    if (m_ParticipantMouseOver) {
        m_ParticipantMouseOver->hide();
        m_ParticipantMouseOver->deleteLater();
    }
    m_ParticipantMouseOver = nullptr;
}

ContactMouseOver* CommunicationsWindow::participantMouseOver() const
{
    return m_ParticipantMouseOver.data();
}

QPoint CommunicationsWindow::participantMouseOverPosition(const QPoint& cursor, const QRect& available,
                                                          const QSize& size)
{
    int dx = 5;
    int dy = 0;
    if (available.width() < cursor.x() + size.width() + 5)
        dx = -(size.width() + 5);
    if (available.height() < cursor.y() + size.height())
        dy = -size.height();
    return cursor + QPoint(dx, dy);
}

void CommunicationsWindow::showOptionsMenu()
{
    if (!m_MenuActions)
        return;
    QMenu* menu = m_MenuActions->createMenu();
    // A sound file into a call in progress (the chooser of insertFileIntoCall).
    using CallState = Vyx::MediaEngine::CallBasePtr::CallState;
    const CallState state = m_Session && m_Session->getCall() ? m_Session->getCall()->getCallState()
                                                              : Vyx::MediaEngine::CallBasePtr::NotInACall;
    if (state == CallState::InACall || state == CallState::InConference || state == CallState::OnHold
        || state == CallState::OnHoldByPeer || state == CallState::OnHoldBoth) {
        menu->addSeparator();
        QAction* play = menu->addAction(tr("Play Sound File into Call..."));
        play->setObjectName(QStringLiteral("playSoundFileAction"));
        CONNECT4(play, &QAction::triggered, this, [this] { insertFileIntoCall(QString()); });
    }
    m_OptionsMenu = menu;
    CONNECT5(menu, &QObject::destroyed, this, &CommunicationsWindow::optionsMenuVisibleChanged, Qt::QueuedConnection);
    emit optionsMenuVisibleChanged();
    openMenu(menu);
}

void CommunicationsWindow::openTextFieldMenu()
{
    Utils::TextFieldActionsHandler* handler = textFieldActionsHandler();
    if (!handler) {
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::openTextFieldMenu") << "No text field handler!";
        return;
    }
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("textFieldMenu"));
    menu->addActions(handler->createContextMenuActions(menu, false));
    openMenu(menu);
}

bool CommunicationsWindow::canClose()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::handleClose") << "handleClose";
    CommunicationSession* session = m_Session;
    if (!session)
        return true;
    QObject* share = session->getWebCollab();
    const int shareState = share ? share->property("state").toInt() : 0;
    const bool shareBusy = share && shareState != 0 && shareState != 12
                           && !(shareState == 5 && share->property("isFloorHolder").toBool());
    const bool owner = session->isSessionOwner() && (session->isGroup() || session->isMyRoomSession());
    if ((session->callActive() || (owner && shareBusy)) && !m_CloseConfirmed) {
        LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::handleClose")
            << "We have an ongoing call, are you sure you wish to close?";
        openCloseConfirmation(owner);
        return false;
    }
    // The close goes ahead: the party's presence no longer reaches the title.
    if (session->getChat() && !session->isGroup())
        m_State->setSessionContactToPresenceController(false);
    disconnect(session, nullptr, this, nullptr);
    // Closing the window ends its session (the controller deletes the
    // session from the event loop).
    session->close();
    m_CloseConfirmed = false;
    return true;
}

void CommunicationsWindow::openCloseConfirmation(bool owner)
{
    if (m_CloseQuestion) {
        m_CloseQuestion->activateWindow();
        return;
    }
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::openCloseConfirmation") << "Querying confirmation!";
    const QString text
        = owner ? tr("Closing this window will end the communication (stop any sharing and end any call). In some "
                     "configurations closing this window will end the communication for all participants.")
                : tr("Closing this window will end the communication.");
    m_CloseQuestion = Dialogs::MessageWindow::question(windowContext(), tr("Ending Communication"), text,
                                                       m_Factory && m_Factory->isAlwaysOnTop(),
                                                       QDialogButtonBox::Cancel, false, false);
    if (!m_CloseQuestion)
        return;
    m_CloseQuestion->setObjectName(QStringLiteral("endingCommunicationQuestion"));
    if (QDialogButtonBox* buttons = m_CloseQuestion->buttonBox()) {
        QPushButton* end = buttons->addButton(tr("End"), QDialogButtonBox::AcceptRole);
        end->setObjectName(QStringLiteral("endCommunicationButton"));
        end->setDefault(false);
        end->setAutoDefault(false);
    }
    CONNECT4(m_CloseQuestion.data(), &Dialogs::MessageWindow::messageAccepted, this,
             &CommunicationsWindow::cbCloseConfirmed);
    CONNECT4(m_CloseQuestion.data(), &Dialogs::MessageWindow::messageRejected, this,
             &CommunicationsWindow::cbCloseRejected);
}

void CommunicationsWindow::cbCloseConfirmed()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::cbCloseConfirmed") << "Confirmed!";
    disconnectDialogSignaling();
    m_CloseConfirmed = true;
    close();
}

void CommunicationsWindow::cbCloseRejected()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::cbCloseRejected") << "Rejected!";
    disconnectDialogSignaling();
}

void CommunicationsWindow::disconnectDialogSignaling()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::disconnectDialogSignaling")
        << "Disconnecting dialog signaling!";
    if (m_CloseQuestion)
        disconnect(m_CloseQuestion.data(), nullptr, this, nullptr);
    m_CloseQuestion = nullptr;
}

// ---------------------------------------------------------------------------
// Chat

Models::Chat::MessageModel* CommunicationsWindow::getMessageModel() const
{
    return m_MessageModel.data();
}

void CommunicationsWindow::setMessageModel(Models::Chat::MessageModel* model)
{
    if (m_MessageModel == model)
        return;
    if (m_MessageModel) {
        disconnect(m_MessageModel, &Models::Chat::MessageModel::incomingMessage, this,
                   &CommunicationsWindow::incomingMessage);
        disconnect(m_MessageModel, &Models::Chat::MessageModel::htmlChanged, this,
                   &CommunicationsWindow::addParticipantsFromChatHistory);
    }
    m_MessageModel = model;
    if (model) {
        model->setParent(this);
        // The chat pane shows the page in a web view.
        if (!QML::ensureWebViewTypes())
            LOG_ERROR() << "No web view for the chat transcript";
    }
    m_ChatBinding->setModel(model);
    if (model) {
        connect(model, &Models::Chat::MessageModel::incomingMessage, this, &CommunicationsWindow::incomingMessage,
                Qt::UniqueConnection);
        // A group's transcript names who is in it.
        connect(model, &Models::Chat::MessageModel::htmlChanged, this,
                &CommunicationsWindow::addParticipantsFromChatHistory, Qt::UniqueConnection);
    }
    emit messageModelChanged();
    if (model && m_Session && m_Session->getChat())
        model->updateMessagesFrom(0);
}

QAbstractItemModel* CommunicationsWindow::smileys() const
{
    return m_Smileys.data();
}

void CommunicationsWindow::setSmileys(Vyx::Models::SmileysPtr* smileys)
{
    if (m_Smileys == smileys)
        return;
    m_Smileys = smileys;
    emit smileysChanged();
}

void CommunicationsWindow::setHistoryAgeSelected(int age)
{
    QQuickItem* document = m_ChatWidget ? m_ChatWidget->rootObject() : nullptr;
    if (!document || !QMetaObject::invokeMethod(document, "setHistoryAgeSelected", Q_ARG(QVariant, QVariant(age))))
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::setHistoryAgeSelected")
            << "QMetaObject::invokeMethod( m_ChatWidget->rootObject(), \"setHistoryAgeSelected\", Q_ARG( QVariant, age "
               "))"
            << " failed";
    if (!m_MessageModel) {
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::setHistoryAgeSelected")
            << "Assertion failed: m_MessageModel";
        return;
    }
    m_MessageModel->updateMessagesFrom(age);
}

void CommunicationsWindow::showProhibitedExtensionsClicked()
{
    note(QStringLiteral("showProhibitedExtensions"));
    const Vyx::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    const QStringList types = Vyx::Backend::Vocabulary::Files::forbiddenExtensions(
        config ? config->value(Vyx::Backend::Vocabulary::Files::ForbiddenExtensionsValue).toString() : QString());
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::warning(
        windowContext(), tr("File Type Not Allowed"),
        tr("Following file types are not allowed\n\n%1").arg(types.join(QStringLiteral(", "))),
        m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::Ok);
    if (box)
        box->setObjectName(QStringLiteral("prohibitedExtensionsBox"));
}

void CommunicationsWindow::chatPaneReady(QQuickItem* pane)
{
    auto* chatPane = qobject_cast<ChatPane*>(pane);
    if (pane && !chatPane)
        LOG_ERROR() << "The chat pane " << pane->metaObject()->className() << " is no chat pane";
    m_ChatBinding->setPane(chatPane);
}

void CommunicationsWindow::sendFileClicked()
{
    if (!m_Session || !m_SessionManager || !m_SessionManager->fileTransferController())
        return;
    auto* dialog = new QFileDialog(this, tr("Send File"), m_SendFolder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CommunicationsWindow> self(this);
    CONNECT4(dialog, &QFileDialog::fileSelected, this, ([self](const QString& path) {
                 if (!self || !self->m_Session || !self->m_SessionManager)
                     return;
                 self->m_SendFolder = QFileInfo(path).absolutePath();
                 QString reason;
                 if (!self->m_SessionManager->fileTransferController()->sendFile(self->m_Session->getPeerAddress(),
                                                                                 path, &reason))
                     self->fileNotSent(self->m_Session->getPeerAddress(), QFileInfo(path).fileName(), reason);
             }));
    Utils::WindowGeometry::stackAboveOnTopWindows(dialog);
    dialog->open();
}

void CommunicationsWindow::fileNotSent(const QString& peer, const QString& fileName, const QString& reason)
{
    if (!m_Session || peer != m_Session->getPeerAddress())
        return;
    LOG_WARNING() << "File not sent: " << reason;
    if (!m_MessageModel)
        return;
    // A forbidden type gets the transcript's notice with its "Read more...".
    if (reason == Vyx::Backend::Vocabulary::Files::Error::ForbiddenExtension)
        m_MessageModel->onFtRejectedByExtension();
    else
        m_MessageModel->fileNotSent(peerName(), peer, fileName, reason);
}

// ---------------------------------------------------------------------------
// Sound files into the call, and drops

void CommunicationsWindow::insertFileIntoCall(const QString& path)
{
    if (!path.isEmpty()) {
        QFile source(path);
        QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/sound_XXXXXX.") + QFileInfo(path).suffix());
        if (!QFileInfo(path).isFile() || !source.open(QIODevice::ReadOnly) || !copy.open()) {
            LOG_WARNING() << "The file " << path << " is not played into the call: it cannot be copied ("
                          << (source.isOpen() ? copy.errorString() : source.errorString()) << ")";
            return;
        }
        while (!source.atEnd()) {
            const QByteArray chunk = source.read(64 * 1024);
            if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
                LOG_WARNING() << "The file " << path << " is not played into the call: " << source.errorString();
                return;
            }
            if (copy.write(chunk) != chunk.size()) {
                LOG_WARNING() << "The file " << path << " is not played into the call: " << copy.errorString();
                return;
            }
        }
        if (!copy.flush()) {
            LOG_WARNING() << "The file " << path << " is not played into the call: " << copy.errorString();
            return;
        }
        emit startPlayingFileIntoCall(copy.fileName());
        return;
    }
    if (m_InsertFileChooser) {
        m_InsertFileChooser->raise();
        m_InsertFileChooser->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(parentWidget(), tr("Select File to Send..."), QString(), tr("*.wav *.amr"));
    dialog->setObjectName(QStringLiteral("insertFileChooser"));
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::NonModal);
    CONNECT4(dialog, &QFileDialog::fileSelected, this, &CommunicationsWindow::fileSelectedToInsert);
    // The window may go first: its chooser goes with it.
    CONNECT4(this, &QObject::destroyed, dialog, &QObject::deleteLater);
    m_InsertFileChooser = dialog;
    Utils::WindowGeometry::stackAboveOnTopWindows(dialog);
    dialog->show();
}

void CommunicationsWindow::fileSelectedToInsert(const QString& name)
{
    emit startPlayingFileIntoCall(name);
}

QWidget* CommunicationsWindow::insertFileChooser() const
{
    return m_InsertFileChooser.data();
}

bool CommunicationsWindow::filesMayBeDropped() const
{
    if (!m_Session || m_Session->isGroup() || !m_SessionManager || !m_SessionManager->fileTransferController())
        return false;
    const Vyx::Controllers::ChatInterface* chat = m_Session->getChat();
    return !(chat && chat->isRoom());
}

void CommunicationsWindow::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* mime = event->mimeData();
    if (!mime)
        return;
    if (mime->hasFormat(QStringLiteral("text/uri-list"))) {
        if (filesMayBeDropped())
            event->acceptProposedAction();
        return;
    }
    if (mime->hasFormat(QString::fromLatin1(Utils::ActiveCommsDragDropHandler::ContactMimeType))) {
        if (m_Session && m_Session->isAllowedToInvite())
            event->acceptProposedAction();
    }
}

void CommunicationsWindow::dropEvent(QDropEvent* event)
{
    if (!m_Session)
        return;
    const QMimeData* mime = event->mimeData();
    const QString contactFormat = QString::fromLatin1(Utils::ActiveCommsDragDropHandler::ContactMimeType);
    if (mime && mime->hasFormat(QStringLiteral("text/uri-list"))) {
        event->acceptProposedAction();
        if (filesMayBeDropped())
            dropFiles(mime->urls());
    } else if (mime && mime->hasFormat(contactFormat)) {
        event->acceptProposedAction();
        const QString payload = QString::fromUtf8(mime->data(contactFormat));
        QList<int> ids;
        QString error;
        if (!m_Session->isAllowedToInvite()) {
            LOG_WARNING() << "Contacts dropped on a session that takes no one more; nobody added";
        } else if (!Utils::ActiveCommsDragDropHandler::parseIds(payload, &ids, &error)) {
            LOG_WARNING() << "Contacts dropped, nobody added: " << error;
        } else {
            QStringList texts;
            for (int id : ids)
                texts << QString::number(id);
            m_Session->addParticipants(texts.join(QLatin1Char(',')), QString());
        }
    }
    if (m_Session)
        emit dropped();
}

void CommunicationsWindow::dropFiles(const QList<QUrl>& urls)
{
    Vyx::Controllers::FileTransferController* files = m_SessionManager->fileTransferController();
    int rejected = 0;
    int handled = 0;
    for (const QUrl& url : urls) {
        if (!m_Session)
            return;
        if (handled == MaxDroppedFiles) {
            LOG_WARNING() << "Dropped files: only the first " << MaxDroppedFiles << " of " << urls.size()
                          << " are sent";
            break;
        }
        ++handled;
        if (!url.isValid() || !url.isLocalFile()) {
            LOG_WARNING() << "Dropped " << url.toString().left(256) << " is no local file; not sent";
            continue;
        }
        const QString path = url.toLocalFile();
        if (!files->isAcceptedFile(path)) {
            LOG_INFO() << "Rejected sending of the file " << path << " because of a forbidden extension";
            ++rejected;
            continue;
        }
        LOG_INFO() << "File URL Path: " << url.toString();
        QString reason;
        if (!m_Session->fileDropped(url, &reason))
            fileNotSent(m_Session->getPeerAddress(), QFileInfo(path).fileName(), reason);
    }
    if (rejected > 0 && m_MessageModel)
        m_MessageModel->onFtRejectedByExtension();
}

QMenu* CommunicationsWindow::callClassificationsMenu()
{
    auto* menu = new QMenu();
    menu->setObjectName(QStringLiteral("callClassificationsMenu"));
    CONNECT4(menu, &QMenu::triggered, this, &CommunicationsWindow::callClassificationsMenuTriggered);
    // The window deletes it, not the document's garbage collector: shown by
    // the bar's item, gone once it hides.
    QQmlEngine::setObjectOwnership(menu, QQmlEngine::CppOwnership);
    CONNECT5(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater, Qt::QueuedConnection);
    return menu;
}

void CommunicationsWindow::callClassificationsMenuTriggered(QAction* action)
{
    CommunicationSession* session = m_Session.data();
    if (!action || !session)
        return;
    const QString data = action->data().toString();
    session->setCurrentCallSecurityClassification(data.isEmpty() ? action->text() : data);
}

void CommunicationsWindow::sessionActionTriggered(int actionId)
{
    using Vyx::Actions::Action;
    CommunicationSession* session = m_Session.data();
    Vyx::Controllers::CommsSessionController* comms
        = m_SessionManager ? m_SessionManager->commsSessionController() : nullptr;
    if (!session || !comms)
        return;
    const Vyx::MediaEngine::Call call = session->getCall();
    const bool callLive = call && call->getCallState() != CallBasePtr::NotInACall;
    switch (actionId) {
    case Action::Call:
    case Action::DapiCall:
        if (!callLive)
            comms->createCall(session->getPeerAddress(), false);
        break;
    case Action::VideoCall:
        if (callLive)
            call->setVideo(!call->isVideo());
        else
            comms->createCall(session->getPeerAddress(), true);
        break;
    case Action::Chat: session->setChatActive(true); break;
    default:
        LOG_INFO() << "CommunicationsWindow: action " << Action::enumToString(actionId) << " is not offered yet";
        break;
    }
}

} // namespace QML

namespace QML {

void CommunicationsWindow::makeContactModel()
{
    // The contacts to add to the call or transfer it to, filtered by what
    // the user types in the strip; made once.
    if (m_ContactModel || !m_SessionManager || !m_SessionManager->contactsManager())
        return;
    auto* filter = new ContactSearchModel(this);
    filter->setSourceModel(m_SessionManager->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel));
    filter->sort(0, Qt::AscendingOrder);
    m_ContactModel = filter;
    emit contactModelChanged();
}

void CommunicationsWindow::searchTextChanged(const QString& text)
{
    if (auto* model = qobject_cast<ContactSearchModel*>(m_ContactModel.data()))
        model->setSearchText(text);
}

void CommunicationsWindow::addParticipantClicked(const QString& uri, int contactId)
{
    if (!m_Session || (uri.trimmed().isEmpty() && contactId < 0))
        return;
    emit addParticipant(m_Session.data(), uri.trimmed(), contactId);
}

} // namespace QML
