#include "libqml/components/communicationswindow/communications_window.h"

#include "Widgets/Custom/video_call.h"
#include "libqml/components/communicationswindow/communication_window_dialpad.h"
#include "Models/Chat/message_model.h"

#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Utils/string_helper.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/text_field_actions_handler.h"
#include "Utils/application_shell.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/presence_helper.h"
#include "Utils/window_geometry.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "libqml/items/webview/webview_types.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Models/ChatModel.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/ExecutiveHandler.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSortFilterProxyModel>
#include <QStandardPaths>
#include <QShowEvent>
#include <QTimer>

namespace QML {

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
namespace L = CommsLayout;

namespace {

constexpr int AudioEnabledId = 85;
constexpr int GroupLeftPaneHiddenA = 305;
constexpr int GroupLeftPaneHiddenB = 306;
constexpr int StripMinimumHeight = 70;
constexpr int StripMaximumHeight = 150;

const char* const DocumentRoot = "qrc:/windows/";

} // namespace

// ---------------------------------------------------------------------------
// BorderWidgetHandler

// Made without a window to take a theme from: the application's.
BorderWidgetHandler::BorderWidgetHandler(const QString& styleTemplate, QObject* parent)
    : BorderWidgetHandler(styleTemplate, Style::instance(), parent)
{}

BorderWidgetHandler::BorderWidgetHandler(const QString& styleTemplate, Style* theme, QObject* parent)
    : QObject(parent)
    , m_Theme(theme)
    , m_Template(styleTemplate)
{
    if (m_Theme)
        connect(m_Theme.data(), &Style::colorsChanged, this, &BorderWidgetHandler::onStyleChanged);
    onStyleChanged();
}

void BorderWidgetHandler::onStyleChanged()
{
    m_StyleSheet = m_Template;
    if (m_Theme)
        m_Theme->applyTemplate(m_StyleSheet);
    for (const QPointer<QWidget>& wp : m_Dividers) {
        if (!wp) {
            LOG_WARNING() << "Assertion failed: wp";
            continue;
        }
        wp->setStyleSheet(m_StyleSheet);
    }
}

void BorderWidgetHandler::insertWidgetToLayout(int index, QBoxLayout* layout)
{
    CHECK_RETURN(layout);
    QWidget* divider = nullptr;
    while (m_Used < m_Dividers.size() && !m_Dividers.at(m_Used))
        m_Dividers.removeAt(m_Used);
    if (m_Used < m_Dividers.size()) {
        divider = m_Dividers.at(m_Used);
    } else {
        divider = new QWidget(qobject_cast<QWidget*>(parent()));
        divider->setObjectName(QStringLiteral("Border%1").arg(m_Dividers.size() + 1));
        divider->setMinimumWidth(1);
        divider->setMaximumWidth(1);
        divider->setAttribute(Qt::WA_StyledBackground);
        divider->setStyleSheet(m_StyleSheet);
        m_Dividers.append(divider);
    }
    divider->show();
    ++m_Used;
    layout->insertWidget(index, divider);
}

void BorderWidgetHandler::resetWidgets(QBoxLayout* layout)
{
    m_Used = 0;
    for (const QPointer<QWidget>& divider : m_Dividers) {
        if (!divider)
            continue;
        if (layout)
            layout->removeWidget(divider);
        divider->hide();
        divider->setParent(qobject_cast<QWidget*>(parent()));
    }
}

bool BorderWidgetHandler::contains(QWidget* widget) const
{
    if (!widget) {
        LOG_WARNING() << "Assertion failed: w";
        return false;
    }
    for (const QPointer<QWidget>& divider : m_Dividers) {
        if (divider == widget)
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Construction

CommunicationsWindow::CommunicationsWindow(Vyx::Sessions::SessionManagerBase* sessionManager,
                                           CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
                                           QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Factory(factory)
{
    setObjectName(QStringLiteral("CommunicationsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);

    // One QML engine for every view of the window (a view per pane with
    // an engine each opens several times slower: bench_comms_window).
    m_Engine = new QQmlEngine(this);

    // 2. The panes, the video widget, the strip, the dividers, the dial pad
    // and the session texts.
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
    m_NotificationsWidget = new View(theme(), m_Engine, this);
    m_NotificationsWidget->setObjectName(QStringLiteral("NotificationsWidget"));
    m_NotificationsWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_NotificationsWidget->setMinimumHeight(StripMinimumHeight);
    m_NotificationsWidget->setMaximumHeight(StripMaximumHeight);
    m_NotificationsWidget->setAcceptDrops(false);
    m_NotificationsWidget->context()->setContextProperty(QStringLiteral("rootWindow"), this);
    m_NotificationsWidget->hide();
    m_Borders = new BorderWidgetHandler(QStringLiteral("background-color:%%colors:mediumDivider%%;"), theme(), this);
    // The dial pad is a window of its own (no parent); the window deletes it.
    m_Dialpad = new CommunicationWindowDialpad(theme(), m_Engine, m_Session.data(), nullptr);
    m_Dialpad->setWindowTitle(tr("Dial Pad"));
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

    // 3. Drops reach the window, not its panes.
    setAcceptDrops(true);

    // 4. Fixed sizes and the panes' own context properties.
    m_CallWidget->setMinimumSize(L::CallPaneMinimumWidth, L::CallPaneMinimumHeight);
    m_CallWidget->setMaximumSize(L::Unlimited, L::Unlimited);
    m_Footer->show();
    m_Footer->setMinimumHeight(L::FooterHeight);
    m_Footer->setMaximumHeight(L::FooterHeight);
    m_SecurityBar->setMinimumHeight(L::SecurityBarHeight);
    m_SecurityBar->setMaximumHeight(L::SecurityBarHeight);
    m_SecurityBar->context()->setContextProperty(QStringLiteral("callClassificationsModel"), nullptr);
    for (View* view : {m_CallWidget, m_ParticipantsPane})
        view->context()->setContextProperty(QStringLiteral("profilePictureHelper"), nullptr);
    m_Footer->context()->setContextProperty(QStringLiteral("mediaVolumeHelper"), nullptr);

    // 5. Layouts: the strip, the security bar, the content row, the footer.
    m_Content = new QVBoxLayout;
    m_ContentRow = new QHBoxLayout;
    m_LeftPane = new QVBoxLayout;
    for (QBoxLayout* box : std::initializer_list<QBoxLayout*>{m_Content, m_ContentRow, m_LeftPane}) {
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(0);
    }
    m_LeftPane->setAlignment(Qt::AlignTop);
    m_ContentRow->setAlignment(Qt::AlignLeft);
    m_Content->addWidget(m_NotificationsWidget);
    m_Content->addWidget(m_SecurityBar);
    m_Content->addLayout(m_ContentRow, 1);
    m_Content->addWidget(m_Footer);
    m_Boxes = L::initialBoxes();
    rebuildBoxes();
    setProperty("contentLayout", QVariant::fromValue<QObject*>(m_ContentRow));
    setProperty("leftPaneLayout", QVariant::fromValue<QObject*>(m_LeftPane));
    // The window's own document view gives way to the panes.
    m_DeclarativeView->hide();
    Window::setLayout(m_Content);
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow") << "CommunicationsWindow";

    // 8. The actions providers.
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
        if (m_SessionActionsProvider)
            m_SessionActionsProvider->setAcceptedActions(accepted, false);
        m_ParticipantActionsProvider = factory->createActionsProvider(this, true);
        if (m_ParticipantActionsProvider)
            m_ParticipantActionsProvider->setAcceptedActions(ids({8, 9, 15, 16, 17, 3, 4}), true);
    }

    // 9. The call, the session's signals, the layout and the title.
    callChanged();
    connectCommSessionSignals();
    setWindowState();
    if (session && (session->getState() & CommunicationSession::GroupMedia))
        setRoomTitle();
    else
        contactChanged();

    // 10. Menus as far as the menu descriptions reach.
    auto* textHandler = new Utils::TextFieldActionsHandler(this);
    setTextFieldActionsHandler(textHandler);
    Utils::ApplicationShell* shell = Utils::ApplicationShell::instance();
    Utils::MenuBarLayout menuLayout(Utils::MenuBar::Context::ECommsWindow, true);
    Utils::MenuBarLayoutFilter::filter(sessionManager ? sessionManager->getConfig() : nullptr, menuLayout);
    // The application's actions and the session's on the party.
    m_MenuBarHandler
        = new Utils::MenuBarHandler(menuLayout, sessionManager, shell ? shell->menuActionProvider() : nullptr, factory,
                                    nullptr, nullptr, textHandler, this);
    m_Footer->context()->setContextProperty(QStringLiteral("menuBarHandler"), m_MenuBarHandler);
    setMenuBar(m_MenuBarHandler->createMenuBar());

    // 11. The chat service's state.
    if (sessionManager) {
        if (Vyx::Sessions::SubSession* xmpp = sessionManager->xmppSession())
            connect(xmpp, &Vyx::Sessions::SubSession::stateChanged, this, &CommunicationsWindow::xmppConnectedChanged);
    }

    // 12. The two panel flags run the layout pass.
    connect(this, &CommunicationsWindow::videoPanelVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
    connect(this, &CommunicationsWindow::leftPaneVisibleChanged, this, &CommunicationsWindow::onUpdateWindowState);
}

CommunicationsWindow::~CommunicationsWindow()
{
    // The documents bind to this window: they go while it is whole.
    for (View* view : std::initializer_list<View*>{m_CallWidget, m_ChatWidget, m_Footer, m_DetailsPane,
                                                   m_ParticipantsPane, m_VideoHeader, m_ChatHeader, m_SecurityBar, m_WebCollabWidget, m_NotificationsWidget}) {
        delete view;
    }
    delete m_Dialpad;
    m_Dialpad = nullptr;
    emit windowVisible(false, this);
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
    for (View* view : std::initializer_list<View*>{m_CallWidget, m_ChatWidget, m_Footer, m_DetailsPane,
                                                   m_ParticipantsPane, m_VideoHeader, m_ChatHeader, m_SecurityBar, m_WebCollabWidget, m_NotificationsWidget}) {
        if (view && view->objectName() == objectName)
            return view;
    }
    return nullptr;
}

void CommunicationsWindow::connectCommSessionSignals()
{
    emit sessionChanged();
    CommunicationSession* session = m_Session;
    if (!session)
        return;
    connect(session, &QObject::destroyed, this, &CommunicationsWindow::onSessionDestroyed);
    connect(session, &CommunicationSession::sessionStateChanged, this, &CommunicationsWindow::sessionStateChanged);
    connect(session, &CommunicationSession::stateChanged, this, &CommunicationsWindow::sessionUpdated);
    connect(session, &CommunicationSession::callChanged, this, &CommunicationsWindow::callChanged);
    connect(session, &CommunicationSession::chatActiveChanged, this, &CommunicationsWindow::chatActiveChanged);
    connect(session, &CommunicationSession::videoStateChanged, this,
            [this](CallBasePtr* call, CallBasePtr::CallState) { videoStateChanged(call); });
    connect(session, &CommunicationSession::hasAssociatedFirstCallChanged, this,
            &CommunicationsWindow::contactNameOrPresenceChanged);
}

void CommunicationsWindow::connectCall()
{
    if (m_Session && m_Session->getCall())
        connect(m_Session->getCall().get(), &CallBasePtr::stateChanged, this, &CommunicationsWindow::sessionUpdated,
                Qt::UniqueConnection);
}

// ---------------------------------------------------------------------------
// Activation

bool CommunicationsWindow::Activate()
{
    if (m_Activated)
        return true;
    m_Activated = true;
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::Activate") << "CommunicationsWindow::Activate";
    for (View* view : std::initializer_list<View*>{m_CallWidget, m_ChatWidget, m_Footer, m_DetailsPane,
                                                   m_ParticipantsPane, m_VideoHeader, m_ChatHeader, m_SecurityBar, m_WebCollabWidget, m_NotificationsWidget, m_Dialpad}) {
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
    connect(m_Dialpad, &View::visibleChanged, this, &CommunicationsWindow::dialpadVisibleChanged);
    connect(m_Dialpad, &CommunicationWindowDialpad::dialpadVisibleChanged, this,
            &CommunicationsWindow::dialpadVisibleChanged);
    connect(m_VideoWidget, &Widgets::Custom::VideoCall::videoDoubleClicked, this,
            &CommunicationsWindow::toggleFullScreen);
    connect(m_VideoWidget, &Widgets::Custom::VideoCall::videoEscapePressed, this,
            &CommunicationsWindow::exitFullScreen);
    if (QQuickItem* share = m_WebCollabWidget->rootObject()) {
        if (share->metaObject()->indexOfSignal("doubleClicked()") >= 0)
            connect(share, SIGNAL(doubleClicked()), this, SLOT(toggleFullScreen()));
    }
    if (QQuickItem* chat = m_ChatWidget->rootObject()) {
        if (chat->metaObject()->indexOfSignal("preferenceActivated()") >= 0)
            connect(chat, SIGNAL(preferenceActivated()), this, SLOT(openPreferences()));
    }
    onUpdateWindowState();
    Utils::WindowGeometry::positionCascadingWindow(this);
    return true;
}

bool CommunicationsWindow::ActivateCall()
{
    note(QStringLiteral("ActivateCall"));
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::ActivateCall") << "CommunicationsWindow::ActivateCall";
    connectCall();
    if (m_ContactModel)
        m_ContactModel->deleteLater();
    // The contacts to add to the call, filtered by what the user types.
    if (m_SessionManager && m_SessionManager->contactsManager()) {
        auto* filter = new QSortFilterProxyModel(this);
        filter->setSourceModel(m_SessionManager->contactsManager()->getModel(257));
        filter->setFilterCaseSensitivity(Qt::CaseInsensitive);
        filter->setDynamicSortFilter(true);
        filter->sort(0, Qt::AscendingOrder);
        m_ContactModel = filter;
    } else {
        m_ContactModel = nullptr;
    }
    emit contactModelChanged();
    emit sessionUpdated();
    return true;
}

bool CommunicationsWindow::ActivateChat()
{
    note(QStringLiteral("ActivateChat"));
    if (!m_Session)
        return true;
    if (Vyx::Controllers::ChatInterface* chat = m_Session->getChat()) {
        if (chat->isGroupChat())
            connect(chat, &Vyx::Controllers::ChatInterface::subjectChanged, this, &CommunicationsWindow::setRoomTitle,
                    Qt::UniqueConnection);
    }
    setChatWindowFocus();
    return true;
}

void CommunicationsWindow::AddShareNotifications(bool isOwner)
{
    note(isOwner ? QStringLiteral("AddShareNotifications(owner)") : QStringLiteral("AddShareNotifications"));
    m_Sharing = true;
}

void CommunicationsWindow::RemoveShareNotifications()
{
    note(QStringLiteral("RemoveShareNotifications"));
    m_Sharing = false;
}

void CommunicationsWindow::chatBecameGroup()
{
    note(QStringLiteral("chatBecameGroup"));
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
// Session state and layout

void CommunicationsWindow::sessionStateChanged(CommunicationSession* session, unsigned int oldState,
                                               unsigned int newState, bool incoming)
{
    Q_UNUSED(session)
    if (newState == 0 || !m_Session)
        return;
    if (newState & CommunicationSession::GroupMedia)
        setRoomTitle();
    else if (m_Session->getContact())
        contactNameOrPresenceChanged();
    if ((oldState & CommunicationSession::ChatMedia) && !(newState & CommunicationSession::ChatMedia)
        && m_MessageModel) {
        disconnect(m_MessageModel, nullptr, this, nullptr);
        m_MessageModel = nullptr;
        emit messageModelChanged();
    }
    setWindowState();
    if (!isActiveWindow() && !incoming && newState >= oldState && isVisible()) {
        raise();
        activateWindow();
    }
}

L::Inputs CommunicationsWindow::readInputs() const
{
    L::Inputs in;
    CommunicationSession* session = m_Session;
    if (!session)
        return in;
    const uint state = session->getState();
    const Vyx::MediaEngine::Call call = session->getCall();
    const int kind = call ? call->getType() : -1;
    in.videoCall
        = (state & CommunicationSession::CallMedia) && call && (kind == 1 || kind == 4) && call->getVideoState() != 0;
    in.audioCall = (state & CommunicationSession::CallMedia) && !in.videoCall;
    in.chatVisible = session->chatActive();
    in.chatActivated = session->chatActivated();
    in.share = (state & CommunicationSession::ShareMedia) || session->webCollabActive();
    in.brev = session->getBrevHandler() != nullptr;
    if (const QObject* share = session->getWebCollab()) {
        const int shareState = share->property("state").toInt();
        if (in.brev) {
            in.share = in.participant = shareState == 9;
        } else {
            in.share = in.share && shareState != 4;
            in.participant = !share->property("isFloorHolder").toBool();
        }
    }
    in.security = (session->getChatSecurityClassificationsEnabled() && in.chatVisible)
                  || (session->getCallSecurityClassificationsEnabled() && (in.audioCall || in.videoCall));
    in.leftPane = m_LeftPaneVisible;
    in.myRoom = session->isMyRoomSession();
    in.ownMyRoom = session->isOwnMyRoomSession();
    in.videoPanelVisible = m_VideoPanelVisible;
    in.stripHeight = stripHeight();
    return in;
}

int CommunicationsWindow::stripHeight() const
{
    return m_NotificationsWidget && !m_NotificationsWidget->isHidden() ? m_NotificationsWidget->height() : 0;
}

QWidget* CommunicationsWindow::widgetOf(L::Part part) const
{
    switch (part) {
    case L::CallPane: return m_CallWidget;
    case L::ChatPane: return m_ChatWidget;
    case L::Footer: return m_Footer;
    case L::DetailsPane: return m_DetailsPane;
    case L::ParticipantsPane: return m_ParticipantsPane;
    case L::VideoHeader: return m_VideoHeader;
    case L::ChatHeader: return m_ChatHeader;
    case L::SecurityBar: return m_SecurityBar;
    case L::SharePane: return m_WebCollabWidget;
    case L::VideoWidget: return m_VideoWidget;
    case L::LeftPaneBox:
    case L::Divider: return nullptr;
    }
    return nullptr;
}

void CommunicationsWindow::applyLimits(L::Part part, const L::Limits& limits)
{
    QWidget* widget = widgetOf(part);
    if (!widget)
        return;
    auto* view = qobject_cast<View*>(widget);
    const bool headerOnly = limits.minimum.width() < 0;
    if (headerOnly) {
        widget->setMaximumWidth(limits.maximum.width());
        return;
    }
    const QSize maximum(limits.maximum.width(), L::Unlimited);
    if (view && (part == L::ChatPane || part == L::ParticipantsPane)) {
        view->setPreferredMinSize(limits.minimum);
        view->setPreferredMaxSize(maximum);
    }
    if (part == L::ParticipantsPane && view && view->rootObject()) {
        const QVariant show = view->rootObject()->property("showParticipants");
        if (show.isValid() && !show.toBool()) {
            widget->setMinimumWidth(limits.minimum.width());
            widget->setMaximumWidth(limits.maximum.width());
            return;
        }
    }
    widget->setMinimumSize(limits.minimum);
    if (part == L::ParticipantsPane || part == L::VideoWidget)
        widget->setMaximumSize(limits.maximum);
    else
        widget->setMaximumSize(maximum);
}

void CommunicationsWindow::rebuildBoxes()
{
    // Take everything out, then put it back in the computed order.
    for (QBoxLayout* box : std::initializer_list<QBoxLayout*>{m_ContentRow, m_LeftPane}) {
        while (QLayoutItem* item = box->takeAt(0)) {
            if (item->layout() == m_LeftPane)
                continue; // the left pane box is owned by the row it sits in
            delete item;
        }
    }
    for (L::Part part : m_Boxes.contentRow) {
        if (part == L::LeftPaneBox)
            m_ContentRow->addLayout(m_LeftPane);
        else if (QWidget* widget = widgetOf(part))
            m_ContentRow->addWidget(widget);
    }
    for (L::Part part : m_Boxes.leftPane) {
        if (QWidget* widget = widgetOf(part))
            m_LeftPane->addWidget(widget);
    }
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
    if (!m_LeftPaneVisible && (state & CommunicationSession::GroupMedia)) {
        const Vyx::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
        const bool hideA = config && config->isSet(GroupLeftPaneHiddenA);
        const bool hideB = config && config->isSet(GroupLeftPaneHiddenB);
        if (in.chatVisible || in.brev || !hideA || !hideB) {
            setLeftPaneVisible(true);
            return;
        }
    }
    m_InPass = true;
    m_Inputs = in;

    // 3. Visibility.
    for (L::Part part :
         {L::ChatPane, L::CallPane, L::VideoWidget, L::SharePane, L::DetailsPane, L::ParticipantsPane, L::SecurityBar})
        widgetOf(part)->setVisible(L::isVisible(part, in));

    // 4. Sizes.
    const QMap<L::Part, L::Limits> limits = L::sizes(in);
    for (auto it = limits.begin(); it != limits.end(); ++it)
        applyLimits(it.key(), it.value());

    // 5. Base height.
    const int base = baseHeight(in.security);

    // 6. Arrangement; 7. dividers.
    L::arrange(in, m_Boxes);
    m_Borders->resetWidgets(m_ContentRow);
    rebuildBoxes();
    // 8. Headers (before the dividers: they decide what counts as visible).
    const bool videoHeader = L::videoHeaderVisible(in, m_Boxes);
    m_VideoHeader->setVisible(videoHeader);
    if (!videoHeader)
        m_VideoPanelVisible = true;
    m_ChatHeader->setVisible(L::chatHeaderVisible(in, m_Boxes));
    bool earlier = false;
    for (int index = 0; index < m_ContentRow->count(); ++index) {
        QLayoutItem* item = m_ContentRow->itemAt(index);
        QWidget* widget = item->widget();
        const bool visible = widget ? (!m_Borders->contains(widget) && !widget->isHidden())
                                    : (item->layout() == m_LeftPane && m_LeftPaneVisible);
        if (!visible)
            continue;
        if (earlier) {
            m_Borders->insertWidgetToLayout(index, m_ContentRow);
            ++index;
        }
        earlier = true;
    }

    // 9. The window's minimum size.
    int width = 0;
    int height = base;
    if (in.videoCall || in.audioCall || in.leftPane || in.chatVisible || in.share) {
        const QSize row = getLayoutMinimumSize(m_ContentRow);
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

    // 10. Minimum size, unless maximized or full screen.
    const QSize current = minimumSize();
    const bool wasMinimumSized = this->width() <= current.width() + 10 && this->height() <= current.height() + 10;
    bool changed = false;
    const bool free = !m_RestoredFromMaximized && !isMaximized() && !m_WasMaximized && !wantsFullscreen();
    if (width >= 0 && height >= 0 && QSize(width, height) != current && free) {
        setMinimumSize(width, height);
        changed = true;
    }
    // 11.
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::setWindowState")
        << "visible: " << isVisible() << ", minSize: (" << width << ", " << height << "), "
        << "fullscreen: " << wantsFullscreen() << ", wasMinimumSized" << wasMinimumSized
        << ", wasFullScreen: " << wasFullScreen;
    // 12. Grow or shrink to the new minimum where the user left the size alone.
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
    // 13.
    if (videoVisibilityChanged)
        m_VideoWidget->update();
    m_InPass = false;
    emit sessionUpdated();
}

QSize CommunicationsWindow::getLayoutMinimumSize(QBoxLayout* layout) const
{
    if (!layout) {
        LOG_WARNING() << "Assertion failed: layout";
        return QSize(-1, -1);
    }
    const bool horizontal
        = layout->direction() == QBoxLayout::LeftToRight || layout->direction() == QBoxLayout::RightToLeft;
    int along = 0;
    int across = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        QSize size(-1, -1);
        if (QWidget* widget = item->widget()) {
            if (!widget->isHidden()) {
                auto* view = qobject_cast<View*>(widget);
                size = view && view->preferredMinSize().width() >= 0 && view->preferredMinSize().height() >= 0
                           ? view->preferredMinSize()
                           : widget->minimumSize();
            }
            LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::getLayoutMinimumSize")
                << widget->objectName() << ": visible: " << !widget->isHidden() << ", minSize: (" << size.width()
                << ", " << size.height() << ")";
        } else if (auto* box = qobject_cast<QBoxLayout*>(item->layout())) {
            size = getLayoutMinimumSize(box);
            LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::getLayoutMinimumSize")
                << "minSize: (" << size.width() << ", " << size.height() << ")";
        }
        if (size.width() < 0 || size.height() < 0)
            continue;
        along += horizontal ? size.width() : size.height();
        across = qMax(across, horizontal ? size.height() : size.width());
    }
    LOG_CAT_FN(1, "AppLogger", "QML::CommunicationsWindow::getLayoutMinimumSize")
        << "minWidth: " << (horizontal ? along : across) << ", minHeight: " << (horizontal ? across : along);
    return horizontal ? QSize(along, across) : QSize(across, along);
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

void CommunicationsWindow::callChanged()
{
    if (m_Session && !m_Session->getCall())
        setDialpadVisible(false);
    connectCall();
    emit sessionUpdated();
}

void CommunicationsWindow::videoStateChanged(CallBasePtr* call)
{
    Q_UNUSED(call)
    if (!m_Session)
        return;
    setWindowState();
}

void CommunicationsWindow::chatActiveChanged()
{
    if (m_Session && m_Session->chatActive()) {
        if (m_NewMessageCount != 0) {
            m_NewMessageCount = 0;
            emit newMessageCountChanged();
        }
        setChatWindowFocus();
    }
    setWindowState();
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

void CommunicationsWindow::contactChanged()
{
    if (!m_Session)
        return;
    const Vyx::Contacts::ContactPtr contact = m_Session->getContact();
    if (contact) {
        connect(contact.data(), &Vyx::Contacts::IContact::nameChanged, this,
                &CommunicationsWindow::contactNameOrPresenceChanged, Qt::UniqueConnection);
        if (!m_Session->isGroup() && contact->getPresence())
            connect(contact->getPresence(), &Vyx::Presence::PresenceData::presenceChanged, this,
                    &CommunicationsWindow::contactNameOrPresenceChanged, Qt::UniqueConnection);
    }
    if (!m_Session->isGroup())
        contactNameOrPresenceChanged();
}

void CommunicationsWindow::contactNameOrPresenceChanged()
{
    CommunicationSession* session = m_Session;
    if (!session) {
        LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::contactNameOrPresenceChanged") << "No session!";
        return;
    }
    if (session->isMyRoomSession() || session->isGroup()) {
        setRoomTitle();
        return;
    }
    const Vyx::Contacts::ContactPtr contact = session->getContact();
    if (!contact)
        return;
    const Vyx::MediaEngine::Call call = session->getCall();
    const bool executive = call && call->isExecutiveCall();
    QString name;
    if (executive && call->isIncoming()) {
        if (const CallBasePtr::Uri remote = call->getFromUri()) {
            name = QString::fromUtf8(remote->DisplayName().toByteArray());
            if (name.isEmpty())
                name = QString::fromUtf8(remote->Username().toByteArray());
        }
    } else {
        name = contact->getName();
    }
    // The party's name among the title's words is isolated: a name from
    // outside with bidirectional controls cannot turn the words around it.
    const QString shownName = Utils::StringHelper::isolate(name);
    QString title = name;
    Vyx::Presence::PresenceData* presence = contact->getPresence();
    if (presence && !contact->getPrimaryText().isEmpty() && !executive) {
        Utils::PresenceHelper* helper = m_Factory ? m_Factory->getPresenceHelper() : nullptr;
        QString text = helper ? helper->availabilityText(presence->internalPresence(), false, false) : QString();
        if (text.isEmpty())
            text = tr("Unknown");
        title = tr("%1 (%2)").arg(shownName, text);
    } else if (executive) {
        title = executiveTitle(title);
    }
    if (session->getHasAssociatedFirstCall())
        title = tr("%1: %2").arg(tr("Transfer Call"), title == name ? shownName : title);
    applyTitle(title);
}

QString CommunicationsWindow::executiveTitle(const QString& title) const
{
    Vyx::Controllers::ExecutiveHandler* handler = m_SessionManager ? m_SessionManager->getExecutiveHandler() : nullptr;
    CommunicationSession* session = m_Session;
    if (!handler || !session || !session->getCall())
        return title;
    const Vyx::MediaEngine::Call call = session->getCall();
    if (!call->isIncoming())
        return title;
    const CallBasePtr::Uri called = call->getExecutiveUri();
    if (!called || !m_SessionManager->contactsManager())
        return title;
    const QString user = QString::fromUtf8(called->Username().toByteArray());
    const Vyx::Contacts::ContactPtr executive = m_SessionManager->contactsManager()->getContactByAddress(
        QString::fromUtf8(called->toString(false).toByteArray()), true, false);
    if (!executive || user.isEmpty())
        return title;
    const QString nameMode = handler->getNameMode(executive->getId());
    const QString numberMode = handler->getNumberMode(executive->getId());
    QString callerUser;
    if (const CallBasePtr::Uri from = call->getFromUri())
        callerUser = QString::fromUtf8(from->Username().toByteArray());
    const bool executiveNumber = numberMode == QLatin1String("Executive");
    if (nameMode == QLatin1String("Originator")) {
        const QString number = executiveNumber ? QString() : QStringLiteral("(") + callerUser + QStringLiteral(")");
        return tr("%1 %2 is calling for %3")
            .arg(Utils::StringHelper::isolate(title), number, Utils::StringHelper::isolate(executive->getName()));
    }
    if (!executiveNumber)
        return Utils::StringHelper::isolate(title) + tr(" (%1)").arg(callerUser);
    return title;
}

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

void CommunicationsWindow::setRoomTitle()
{
    setWindowTitle2(m_UiHelper->getFormCommunicationTitle(m_Session.data()));
}

// ---------------------------------------------------------------------------
// Properties

QObject* CommunicationsWindow::ownContact() const
{
    if (!m_SessionManager || !m_SessionManager->contactsManager())
        return nullptr;
    return m_SessionManager->contactsManager()->ownContact().data();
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
    const Vyx::Configuration::Config* config = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    return config && config->isSet(AudioEnabledId);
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
    // Over the window's bottom-right corner, above the footer.
    m_Dialpad->adjustSize();
    const QSize size = m_Dialpad->size();
    const int footer = m_Footer && m_Footer->isVisible() ? m_Footer->height() : 0;
    m_Dialpad->move(mapToGlobal(QPoint(qMax(0, width() - size.width() - 12), qMax(0, height() - footer - size.height()))));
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
    const Vyx::Sessions::SubSession* xmpp = m_SessionManager ? m_SessionManager->xmppSession() : nullptr;
    return xmpp && xmpp->getState() == Vyx::Sessions::SubSession::Connected;
}

QString CommunicationsWindow::ownName() const
{
    const QObject* own = ownContact();
    const auto* contact = qobject_cast<const Vyx::Contacts::IContact*>(own);
    return contact ? contact->getDisplayName() : QString();
}

QString CommunicationsWindow::meetMeError() const
{
    if (!m_MeetMeError.isValid())
        return QString();
    switch (m_MeetMeError.toInt()) {
    case 0: return tr("Dismiss participant failed");
    case 1: return tr("Lock conference failed");
    case 2: return tr("Unlock conference failed");
    case 3: return tr("Mute participant failed");
    case 4: return tr("Unmute participant failed");
    default: return QString();
    }
}

void CommunicationsWindow::setMeetMeError(const QString& ignored)
{
    Q_UNUSED(ignored)
    m_MeetMeError = QVariant();
    emit meetMeErrorChanged();
}

void CommunicationsWindow::onMeetMeErrorReceived(int kind)
{
    m_MeetMeError = kind;
    emit meetMeErrorChanged();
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
    emit participantsChanged();
}

void CommunicationsWindow::alert(int kind)
{
    m_AlertMask |= kind;
    if (!isActiveWindow()) {
        QApplication::alert(this);
        m_Alerted = true;
    }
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
    if (!m_Session)
        return QString();
    const QString title = m_UiHelper->getFormCommunicationTitle(m_Session.data());
    return title.isEmpty() ? m_Session->getPeerName() : title;
}

bool CommunicationsWindow::callOngoing() const
{
    return m_Session && m_Session->getCall() && m_Session->getCall()->getCallState() != CallBasePtr::NotInACall;
}

QString CommunicationsWindow::stateText() const
{
    if (!m_Session)
        return tr("Ended");
    const Vyx::MediaEngine::Call call = m_Session->getCall();
    if (call) {
        switch (call->getCallState()) {
        case CallBasePtr::Calling:
        case CallBasePtr::WaitingForThem: return tr("Calling...");
        case CallBasePtr::Incoming:
        case CallBasePtr::WaitingForUs: return call->isVideo() ? tr("Incoming video call") : tr("Incoming call");
        case CallBasePtr::InACall:
        case CallBasePtr::InConference:
        case CallBasePtr::UpdatingVideo: return tr("In call");
        case CallBasePtr::OnHold:
        case CallBasePtr::OnHoldBoth:
        case CallBasePtr::OnHoldElsewhere: return tr("On hold");
        case CallBasePtr::OnHoldByPeer: return tr("Held by the other party");
        case CallBasePtr::NotInACall: break;
        }
        const QString reason = call->getEndReason();
        if (reason == QLatin1String("busy"))
            return tr("Busy");
        if (reason == QLatin1String("declined"))
            return tr("Call declined");
        if (reason == QLatin1String("unreachable"))
            return tr("Not reachable");
        if (reason == QLatin1String("no-answer"))
            return tr("No answer");
        if (!(m_Session->getState() & CommunicationSession::ChatMedia))
            return tr("Call ended");
    }
    return m_Session->chatActive() ? tr("Chat") : QString();
}

void CommunicationsWindow::accept()
{
    if (m_Session)
        m_Session->acceptCall();
}

void CommunicationsWindow::end()
{
    if (callOngoing())
        m_Session->endCall();
    else
        close();
}

void CommunicationsWindow::primarySortFieldChanged() {}

void CommunicationsWindow::messageSendingFailed()
{
    LOG_WARNING() << "CommunicationsWindow: a message could not be sent";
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
    if (!event->isAccepted())
        return;
    // Closing the window ends its session (the controller deletes the
    // session from the event loop).
    if (m_Session)
        m_Session->close();
}

Models::Chat::MessageModel* CommunicationsWindow::getMessageModel() const
{
    return m_MessageModel.data();
}

void CommunicationsWindow::setMessageModel(Models::Chat::MessageModel* model)
{
    if (m_MessageModel == model)
        return;
    m_MessageModel = model;
    if (model) {
        model->setParent(this);
        // The chat pane shows the page in a web view.
        if (!QML::ensureWebViewTypes())
            LOG_ERROR() << "No web view for the chat transcript";
    }
    wireChatPane();
    emit messageModelChanged();
    if (model && m_Session && m_Session->getChat())
        model->updateMessagesFrom(0);
}

void CommunicationsWindow::showProhibitedExtensionsClicked()
{
    note(QStringLiteral("showProhibitedExtensions"));
}

void CommunicationsWindow::chatPaneReady(QQuickItem* pane)
{
    if (m_ChatPane == pane)
        return;
    m_ChatPane = pane;
    wireChatPane();
}

void CommunicationsWindow::sendFileClicked()
{
    if (!m_Session || !m_SessionManager || !m_SessionManager->fileTransferController())
        return;
    auto* dialog = new QFileDialog(this, tr("Send File"), m_SendFolder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<CommunicationsWindow> self(this);
    connect(dialog, &QFileDialog::fileSelected, this, [self](const QString& path) {
        if (!self || !self->m_Session || !self->m_SessionManager)
            return;
        self->m_SendFolder = QFileInfo(path).absolutePath();
        QString reason;
        if (!self->m_SessionManager->fileTransferController()->sendFile(self->m_Session->getPeerAddress(), path,
                                                                         &reason))
            self->fileNotSent(self->m_Session->getPeerAddress(), QFileInfo(path).fileName(), reason);
    });
    Utils::WindowGeometry::stackAboveOnTopWindows(dialog);
    dialog->open();
}

void CommunicationsWindow::fileNotSent(const QString& peer, const QString& fileName, const QString& reason)
{
    if (!m_Session || peer != m_Session->getPeerAddress())
        return;
    LOG_WARNING() << "File not sent: " << reason;
    if (m_MessageModel)
        m_MessageModel->fileNotSent(peerName(), peer, fileName, reason);
}

// The model's four page signals reach the chat pane's functions of the same
// purpose; nothing else of the model is called from the page but through
// the pane's "qml" object.
void CommunicationsWindow::wireChatPane()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_ChatPaneConnections))
        disconnect(connection);
    m_ChatPaneConnections.clear();
    if (!m_MessageModel || !m_ChatPane)
        return;
    m_ChatPaneConnections = Models::Chat::MessageModel::connectToPane(m_MessageModel.data(), m_ChatPane.data());
}

} // namespace QML
