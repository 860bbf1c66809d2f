/*
 * Assembles the main window from its collaborators and routes work to them. The constructor
 * creates the collaborators in dependency order and records each step name in m_ConstructionSteps;
 * connectCollaborators then wires their signals to this window and to each other. activate() hands
 * models and handlers to the document and loads it in passes. finishActivation then follows the
 * QML activeView item's state, restores the geometry and emits activated. The remaining methods
 * pass view changes, window events and preference changes on to the collaborators.
 */
#include "libqml/components/mainwindow/main_window.h"

#include "Utils/kept_connection.h"

#include "Models/Banners/error_info_model.h"
#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Windows/active_comms_drag_drop_handler.h"
#include "Utils/Windows/menu_handler.h"
#include "Utils/guest_helper.h"
#include "Utils/presence_helper.h"
#include "Utils/qml_helper.h"
#include "Utils/selection_handlers.h"
#include "Utils/window_geometry.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Client.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QCoreApplication>
#include <QQmlEngine>
#include <QQuickItem>

namespace QML {

// Both the hover popup and m_Session come from client->currentSession(). A null client leaves the
// session null, and each collaborator below then receives a null session.
MainWindow::MainWindow(Vyx::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
                       Vyx::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* commsManager,
                       bool alwaysOnTop, Utils::WindowOwner parent, ViewTimer* searchTimer)
    : Window(alwaysOnTop, parent)
    , m_HoverPopup(new ContactHoverPopup(factory, theme(), client ? client->currentSession() : nullptr, this))
    , m_ProvidersFactory(factory)
    , m_CommsWindowManager(commsManager)
    , m_Session(client ? client->currentSession() : nullptr)
    , m_CommsDatabase(commsDatabase)
{
    // Each step name is appended in order; constructionSteps() returns the list.
    step("base window");
    setObjectName(QStringLiteral("MainWindow"));
    // Closing therefore doesn't delete the window; cbSessionClosed deletes it with deleteLater.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_Closing = new MainWindowClosing(this);
    // The document records its own steps into the same list through this lambda, so the window's
    // and the document's steps interleave in the order they happen.
    m_Document = new MainWindowDocument(this, [this](const QString& name) { m_ConstructionSteps.append(name); });
    Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    const Vyx::Configuration::Config* config = client ? client->getConfig() : nullptr;
    // Collaborators get this lambda to add their own step names to the same list.
    const auto steps = [this](const char* name) { step(name); };
    step("settings");
    m_Presence = new OwnPresenceBlock(client, s, factory, windowContext(), this);
    setWindowTitle(QCoreApplication::applicationName());
    step("relays");
    m_Relays = new MainWindowRelays(commsManager, s ? s->messageWaiting() : nullptr, view(), this);
    m_Relays->followBackgroundActivation(s ? s->commsSessionController() : nullptr, config, this);
    // Made before the contact list, search, history, menus, dial pad and active communications,
    // each of which takes it in its constructor.
    m_Selections = new ListSelections(s, this);
    // The dial pad doesn't exist yet, so the lambda defers the lookup: triggerDialpadAction
    // returns false until m_DialPad is created.
    m_ContactList = new MainWindowContactList(
        s, factory, m_Selections, [this](int id) { return triggerDialpadAction(id); }, steps, this);
    // The search reads the view through a lambda, so it always sees the current name that
    // activeViewChanged stores.
    m_Search = new MainWindowSearch(
        m_ContactList, m_Selections, m_HoverPopup, s, [this] { return m_ActiveView; }, this);
    m_History = new MainWindowHistory(s, config, factory, m_Selections, windowContext(), steps, this);
    step("badge handler");
    // Needs the history's timeline, so it is created after m_History.
    m_Badges = new UnreadBadges(theme(), m_History->timeline(), s ? s->messageWaiting() : nullptr, this);
    m_Menus = new MainWindowMenus(this, client, s, factory, menuActions, commsManager, m_Selections, m_History,
                                  m_Presence, steps);
    m_DialPad = new MainWindowDialPad(s, factory, m_Selections, steps, this);
    m_Views = new MainWindowViews(config, s, view(), steps, this);
    m_WebButton = new MainWindowWebButton(s, config, &CallSettingsHost::activeLanguage, steps, this);
    m_Active = new ActiveCommunications(s, config, m_Selections, windowContext(), steps, this);
    m_Active->uiHelper()->setCallServicesEnabler(factory ? factory->getCallServicesEnabler() : nullptr);
    step("search");
    // Needs the dial pad's dial contact, so it waits until m_DialPad exists.
    m_Search->makeDirectorySearch(searchTimer, m_DialPad->dialContact());
    m_Banners = new MainWindowBanners(s, factory, windowContext(), steps, this);
    m_Shortcuts = new MainWindowShortcuts(this, steps);
    step("contact commands");
    // Sort changes also reach the BLF window through sortBlfWindow. That method checks
    // m_TeamTelephony because the host is only created further down.
    m_Commands = new ContactListCommands(
        s, factory, menuActions, m_Menus->menuHandler(), m_ContactList, m_Presence,
        [this](int field) { sortBlfWindow(field); }, windowContext(), this);
    step("executive menus");
    m_Executives = new Utils::ExecutiveCallMenus(s, this);
    step("secondary windows");
    m_Secondary = new SecondaryWindows(this, s, config, factory, menuActions, windowContext());
    step("team telephony");
    m_TeamTelephony = new TeamTelephonyHost(this, client, s, m_Menus->menuHandler(), factory, commsManager,
                                            m_Menus->menuBar(), windowContext());
    step("call settings");
    m_Calls = new CallSettingsHost(client, s, factory, menuActions, windowContext(), this);
    step("my room");
    m_MyRoom = new MyRoomHost(client, s, m_Menus->menuBar(), this);
    // Runs last because the connections name every collaborator made above.
    connectCollaborators();
}

MainWindow::~MainWindow()
{
    // Where the window was, for the next sign-in.
    MainWindowGeometry::saveGeometry(pos(), geometry().size());
    // The document binds to this object: let it go while the object is whole.
    if (view())
        view()->setSource(QUrl());
    // These deletions run after the document has been unloaded above; the hover popup's popup goes
    // between them.
    delete m_TeamTelephony;
    delete m_Secondary;
    m_HoverPopup->deletePopup();
    delete m_Executives;
}

void MainWindow::connectCollaborators()
{
    m_Presence->relayTo(this);
    CONNECT4(this, &MainWindow::checkVoiceMails, m_Relays, &MainWindowRelays::checkVoiceMails);
    // Sort changes travel from the commands (connected below) through this window's signal to the
    // relays.
    CONNECT4(this, &MainWindow::primarySortFieldChanged, m_Relays, &MainWindowRelays::primarySortFieldChanged);
    CONNECT4(m_Relays, &MainWindowRelays::roomsListRequested, this, &MainWindow::showRoomsList);
    m_ContactList->relayTo(this);
    CONNECT4(m_ContactList, &MainWindowContactList::actionTriggered, this, &MainWindow::commActionTriggered);
    CONNECT4(m_History, &MainWindowHistory::filterFlagChanged, this, &MainWindow::timelineFilterFlagChanged);
    CONNECT4(m_History, &MainWindowHistory::fetchCallLogs, this, &MainWindow::fetchCallLogs);
    CONNECT4(m_Menus, &MainWindowMenus::openMenu, this, &MainWindow::openMenu);
    // startMyRoom has two overloads, so qOverload picks the one without arguments; the pair is
    // passed on to MyRoomHost further down.
    CONNECT4(m_Menus, &MainWindowMenus::startMyRoom, this, qOverload<>(&MainWindow::startMyRoom));
    CONNECT4(m_DialPad, &MainWindowDialPad::actionTriggered, this, &MainWindow::commActionTriggered);
    CONNECT4(m_WebButton, &MainWindowWebButton::tavoLinkClicked, this, &MainWindow::tavoLinkClicked);
    CONNECT4(m_Active, &ActiveCommunications::activeCallChanged, this, &MainWindow::activeCallChanged);
    CONNECT4(m_Shortcuts, &MainWindowShortcuts::showSessionDebugWindow, this, &MainWindow::showSessionDebugWindow);
    CONNECT4(m_Commands, &ContactListCommands::primarySortFieldChanged, this, &MainWindow::primarySortFieldChanged);
    // The search follows the sort field the commands set.
    m_Search->followSortOf(m_Commands);
    CONNECT4(m_Executives, &Utils::ExecutiveCallMenus::executiveCallContactChanged, this,
             &MainWindow::executiveCallContactChanged);
    CONNECT4(m_MyRoom, &MyRoomHost::myRoomReadyChanged, this, &MainWindow::myRoomReadyChanged);
    CONNECT4(m_Menus, &MainWindowMenus::copyMyRoomInvitation, m_MyRoom, &MyRoomHost::copyInvitation);
    CONNECT4(m_Menus, &MainWindowMenus::emailMyRoomInvitation, m_MyRoom, &MyRoomHost::sendInvitation);
    CONNECT4(this, qOverload<>(&MainWindow::startMyRoom), m_MyRoom, &MyRoomHost::startMyRoom);
    CONNECT4(this, QOverload<QString>::of(&MainWindow::startMyRoom), m_MyRoom, &MyRoomHost::startRoom);
}

bool MainWindow::activate()
{
    CHECK_RETURN_VALUE(!m_Activated, false);
    // Setting this at once also freezes the active comms model: from here on setActiveCommsModel
    // does nothing.
    m_Activated = true;
    // Every name the document reads is set before it loads (null ones too).
    Providers::Factory* factory = m_ProvidersFactory.data();
    // Without a factory, the profile picture, media volume and presence helpers go in as null.
    m_Document->setContext(
        {m_Active->model(), m_Selections->activeHandler(), m_ContactList->listModel(), m_Selections->contactHandler(),
         m_ContactList->actionsProvider(), m_History->selectionHandler(), m_History->timeline(), m_History->filter(),
         m_Badges->badgeHandler(), m_Banners->errorInfoModel(), m_Search->chatRoomsFilter(), m_Menus->menuHandler(),
         m_ContactList->favoriteModel(), factory ? factory->profilePictureHelper() : nullptr,
         factory ? factory->mediaVolumeHelper() : nullptr, m_Active->guestHelper(), m_Active->dragDropHandler(),
         factory ? factory->getPresenceHelper() : nullptr, new FocusHelper(this)});
    // The step is recorded only when the badges hand over their image provider.
    if (m_Badges->giveTo(view()->engine()))
        step("badge image provider");
    // The window is finished (and shown by its owner) once the passes are.
    step("document");
    // Connected before loading, so the pass that finishes the document reaches finishActivation.
    // When loading cannot start, finishActivation(false) runs directly and activate returns false.
    CONNECT4(this, &Window::documentReady, this, &MainWindow::finishActivation);
    if (loadQMLInPasses(QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml")))
        return true;
    finishActivation(false);
    return false;
}

void MainWindow::finishActivation(bool loaded)
{
    QQuickItem* root = view()->rootObject();
    QQuickItem* activeView = root ? root->findChild<QQuickItem*>(QStringLiteral("activeView")) : nullptr;
    bool connected = false;
    if (activeView) {
        // Seeded with the current state, so helpContext and the search have a view name before the
        // first change.
        m_ActiveView = activeView->state();
        connected = CONNECTION4(activeView, &QQuickItem::stateChanged, this, &MainWindow::activeViewChanged);
    }
    step("geometry");
    Utils::WindowGeometry::restoreGeometry(this, MainWindowGeometry::savedGeometry());
    m_ActivationDone = true;
    // With an activeView item, the result is whether its state could be followed; without one, it
    // is whether the document loaded. For example, a loaded document that lacks activeView still
    // yields true.
    emit activated(activeView ? connected : loaded);
}

void MainWindow::showRoomsList()
{
    LOG_INFO() << "Rooms list";
    m_Views->showView(QStringLiteral("roomsView"), 1);
}

// For a direct call sender() is null, and the history gets an invalid QVariant as its filter.
void MainWindow::showHistory()
{
    m_Views->showView(QStringLiteral("historyView"), 2);
    // History > Show Calls, Show Chats, Show Voicemails name their tab.
    m_History->showFilterOf(sender() ? sender()->property("timelineFilterType") : QVariant());
}

void MainWindow::activeViewChanged(const QString& view)
{
    // A new view starts without a selection, and shows the current search.
    m_Selections->clearForNewView();
    m_ActiveView = view;
    m_Active->viewChanged(view);
    m_Search->viewChanged(view);
    m_History->viewChanged(view);
    emit selectActiveSession();
}

void MainWindow::setSearchFieldFocused()
{
    showContactList();
    m_Document->invoke("setSearchFieldFocused");
}

// Only communication actions clear the search field, and not while confirmation is still required,
// so the text stays in place during the confirmation.
void MainWindow::commActionTriggered(Vyx::Actions::ActionData& data)
{
    // Queued: the action's receivers first read the selection the text decides.
    if (Vyx::Actions::Action::isCommunicationAction(data.getId())
        && data.getConfirmState() != Vyx::Actions::ActionData::ConfirmationRequired)
        QMetaObject::invokeMethod(this, &MainWindow::clearSearchField, Qt::QueuedConnection);
}

void MainWindow::changeEvent(QEvent* event)
{
    // m_Search is checked because it stays null until the constructor creates it.
    if (event->type() == QEvent::LanguageChange && m_Search)
        m_Search->retitle();
    // Losing activation hides the contact hover popup.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        hideContactMouseOver();
    // The menu bar's contact entries follow the window in use.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && menuBarHandler())
        m_Menus->menuBar()->setWindow(this);
    Window::changeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event)
{
    Window::showEvent(event);
    // The team telephony host is told after the base class has shown the window.
    m_TeamTelephony->mainWindowShown();
}

void MainWindow::resizeEvent(QResizeEvent* event)
{
    // Skipped while no document is loaded. The QML root's windowResized runs before the base class
    // handles the event.
    if (QQuickItem* root = view() ? view()->rootObject() : nullptr)
        QMetaObject::invokeMethod(root, "windowResized");
    Window::resizeEvent(event);
}

QSize MainWindow::minimumWindowSize() const
{
    const Vyx::Sessions::SessionManagerBase* s = m_Session.data();
    // A null session gives MainWindowGeometry a null config.
    return MainWindowGeometry::minimumSize(s ? s->getConfig() : nullptr, Window::minimumWindowSize());
}

void MainWindow::preferencesChanged()
{
    m_Calls->preferencesChanged();
    // The language may have changed: the web links' group names follow.
    m_WebButton->languageChanged();
    // The BLF window is placed again after every preference change.
    m_TeamTelephony->placeBlfWindow();
}

void MainWindow::cbSessionClosed()
{
    LOG_INFO() << "cbSessionClosed";
    // The session's signal may come from inside the document's handlers.
    deleteLater();
}

} // namespace QML
