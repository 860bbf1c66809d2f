/*
 * Builds and wires the windows of signing in and of a session: the login window, the main window,
 * the call settings window and the presence-request dialog. Each window is connected to the menu
 * actions, to the client's session signals and to the preferences watcher, so it follows the
 * session and the user's settings. Requests that the windows raise are passed on to this object's
 * own members: sign-in, help, preferences, password update, the debug window and link clicks.
 * makeMainWindow wires a new main window and prepareShownMainWindow adds the connections needed
 * once it shows. QPointer holds the call settings window and the presence dialog, so either reads
 * as null after it is deleted elsewhere.
 */
#include "application/session_windows.h"

#include "Models/Banners/error_info_model.h"
#include "Preferences/preferences_watcher.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Windows/communications_window_manager.h"
#include "application/shell_log.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"

#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/MyRoom/ConferenceInfo.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>

#include <QAction>

using Vyx::Sessions::SessionManagerBase;

SessionWindows::SessionWindows(Vyx::Client* client, Providers::MenuActionProvider* menus,
                               Preferences::Watcher* preferences, Vyx::ApiProvider::Controller* api,
                               const Utils::WindowContext& windows, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Menus(menus)
    , m_Preferences(preferences)
    , m_Api(api)
    , m_Windows(windows)
{}

// Only the presence dialog is deleted here; the call settings window is left as it is.
SessionWindows::~SessionWindows()
{
    closePresenceRequestDialog();
}

QAction* SessionWindows::menuAction(int id) const
{
    // Null both when there is no menu-action provider and when the provider has no action with
    // this id.
    return m_Menus ? m_Menus->getAction(id) : nullptr;
}

// Returns null, with the half-made window deleted, when the window cannot load its document.
// Otherwise the window comes back wired to the sign-in menu actions and to the client's session
// signals.
QML::LoginWindow* SessionWindows::makeLoginWindow()
{
    auto* window
        = new QML::LoginWindow(m_Client->getConfigContainer(), m_Client->getCredentialsManager(), m_Windows, m_Menus);
    if (!window->initialize()) {
        APP_LOG(EError, "createLoginWindow") << "The login window could not load its document";
        delete window;
        return nullptr;
    }
    QAction* signOut = menuAction(Providers::MenuActionProvider::SignOut);
    QAction* exitAction = menuAction(Providers::MenuActionProvider::Exit);
    QAction* open = menuAction(Providers::MenuActionProvider::OpenApplication);

    CONNECT4(window, &QML::LoginWindow::signin, this, &SessionWindows::signinRequested);
    CONNECT4(open, &QAction::triggered, window, &QML::LoginWindow::showAndActivate);
    CONNECT4(window, &QML::LoginWindow::signoutClicked, signOut, &QAction::trigger);
    // Exit from the menu leaves the stored password as it is.
    CONNECT4(exitAction, &QAction::triggered, window, [window] { window->cbActionQuit(); });
    // Closing the login window leaves it to the client whether the application quits.
    CONNECT4(window, &QML::LoginWindow::windowClosed, m_Client, &Vyx::Client::maybeQuit);
    CONNECT4(signOut, &QAction::triggered, window, &QML::LoginWindow::cbActionSignout);
    CONNECT4(m_Client, &Vyx::Client::sessionClosed, window, &QML::LoginWindow::cbSessionClosed);
    // A session error takes the login window through the same handler as a normal close.
    CONNECT4(m_Client, &Vyx::Client::sessionError, window, &QML::LoginWindow::cbSessionClosed);
    CONNECT4(m_Client, &Vyx::Client::sessionStateChange, window, &QML::LoginWindow::sessionStateChange);
    CONNECT4(window, &QML::LoginWindow::showHelpClicked, this, &SessionWindows::helpRequested);
    if (m_Preferences)
        CONNECT4(m_Preferences, &Preferences::Watcher::preferencesChanged, window,
                 &QML::LoginWindow::preferencesChanged);
    if (m_Api)
        CONNECT4(m_Api, &Vyx::ApiProvider::Controller::showClientWindowCommand, window,
                 &QML::LoginWindow::showAndActivate);
    return window;
}

// A null window is skipped, and the Preferences action is set only when the provider has one.
void SessionWindows::setLoginActions(QML::LoginWindow* login)
{
    if (!login)
        return;
    if (QAction* preferences = menuAction(Providers::MenuActionProvider::Preferences))
        login->setPreferencesAction(preferences);
}

// step() is called before the window is made and again before it is wired, so a report names the
// stage that was under way.
QML::MainWindow* SessionWindows::makeMainWindow(SessionManagerBase& session, Providers::Factory* factory,
                                                Utils::CommunicationsWindowManager* comms,
                                                Providers::DefaultCallActionProvider* defaultCall, bool onTop,
                                                const Step& step)
{
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session.contactsManager();
    step("main window");
    auto* main = new QML::MainWindow(m_Client, factory, m_Menus, session.commsDatabase(), comms, onTop, m_Windows);
    step("main window wiring");
    CONNECT4(main, &QML::MainWindow::tavoLinkClicked, this, &SessionWindows::tavoLinkClicked);
    // With default-call choices, the window starts with the current default action and follows
    // each later change. The menu bar, when the window has one, gets the same provider.
    if (defaultCall) {
        main->setDefaultAction(defaultCall->getDefaultCallAction());
        CONNECT4(defaultCall, &Providers::DefaultCallActionProvider::defaultCallActionChanged, main,
                 &QML::MainWindow::setDefaultAction);
        if (Utils::MenuBarHandler* menuBar = main->menuBarHandler())
            menuBar->setDefaultCallProvider(defaultCall);
    }
    CONNECT4(menuAction(Providers::MenuActionProvider::OpenApplication), &QAction::triggered, main,
             &QML::MainWindow::showAndActivate);
    if (m_Preferences)
        CONNECT4(m_Preferences, &Preferences::Watcher::preferencesChanged, main, &QML::MainWindow::preferencesChanged);
    CONNECT4(main, &QML::MainWindow::showSessionDebugWindow, this, &SessionWindows::sessionDebugWindowRequested);
    // A contact or a file dropped on a communication has been taken: the
    // search that found it is done.
    if (comms)
        CONNECT4(comms, &Utils::CommunicationsWindowManager::droppedOnCommunication, main,
                 &QML::MainWindow::clearSearchField);
    // Added, removed and freshly received groups all lead to the same re-check of whether the
    // roster has groups.
    if (contacts) {
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::groupAdded, main, &QML::MainWindow::hasGroupsChanged);
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::groupRemoved, main, &QML::MainWindow::hasGroupsChanged);
        // The roster's groups arrive once the window is up.
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::groupsReceived, main, &QML::MainWindow::hasGroupsChanged);
    }
    // The banners ask for the preferences' credentials and for the password
    // change.
    if (Models::ErrorInfoModel* banners = main->errorInfoModel())
        CONNECT4(banners, &Models::ErrorInfoModel::preferenceActivated, this, &SessionWindows::preferencesRequested);
    // The session's credential control may be missing; when it is present, its request for new
    // credentials becomes a password-update request.
    if (Vyx::Dapi::DapiCredentialsControl* credentials = session.credentialsControl())
        CONNECT4(credentials, &Vyx::Dapi::DapiCredentialsControl::credentialsUpdateNeeded, this,
                 &SessionWindows::passwordUpdateRequested);
    // This runs last, after all of the window's own connections.
    connectSavedPreferences(session);
    return main;
}

// Each optional receiver is skipped when the session has none, while the session itself is always
// connected. Qt calls slots connected to one signal in the order they were connected.
void SessionWindows::connectSavedPreferences(SessionManagerBase& session)
{
    // Saved preferences reach the session's own room, its communications,
    // the session itself and its receiver of preferences, in that order.
    Preferences::Watcher* saved = m_Preferences;
    // Without a preferences watcher there is nothing to pass on.
    if (!saved)
        return;
    using Changed = void (Preferences::Watcher::*)();
    // Kept once as a member pointer and reused for all four connections.
    const Changed changed = &Preferences::Watcher::preferencesChanged;
    if (Vyx::MyRoom::Controller* rooms = session.myroomController())
        CONNECT4(saved, changed, rooms, &Vyx::MyRoom::Controller::preferencesChanged);
    if (Vyx::Controllers::CommsSessionController* comms = session.commsSessionController())
        CONNECT4(saved, changed, comms, &Vyx::Controllers::CommsSessionController::preferencesChanged);
    CONNECT4(saved, changed, &session, &SessionManagerBase::preferencesChanged);
    if (Vyx::MyRoom::ConferenceInfo* receiver = session.preferencesReceiver())
        CONNECT4(saved, changed, receiver, &Vyx::MyRoom::ConferenceInfo::preferencesChanged);
}

void SessionWindows::prepareShownMainWindow(SessionManagerBase& session, QML::MainWindow* main)
{
    // The action and the application outlive the session: the connection of
    // an earlier session is replaced, or Always on Top would toggle once per
    // sign-in of the run.
    QAction* onTop = menuAction(Providers::MenuActionProvider::AlwaysOnTop);
    // On the first sign-in there is no connection yet, and this disconnect simply finds nothing to
    // remove.
    QObject::disconnect(onTop, &QAction::triggered, this, &SessionWindows::alwaysOnTopToggled);
    CONNECT4(onTop, &QAction::triggered, this, &SessionWindows::alwaysOnTopToggled);
    CONNECT4(m_Client, &Vyx::Client::sessionClosed, main, &QML::MainWindow::cbSessionClosed);
    // The team-telephony window (a document of its own) is placed beside
    // the main window, in a pass before the one that shows it: the main
    // window makes it once the service has told the session which lines the
    // user watches.
    Vyx::Sessions::Sip::Utils::IServiceHolder* blf = session.blfServiceHolder();
    // Without the service holder, or with the service disabled, no team-telephony window is wired.
    if (!blf || !blf->enabled())
        return;
    CONNECT4(blf, &Vyx::Sessions::Sip::Utils::IServiceHolder::blfControllerAvailable, main,
             &QML::MainWindow::createBlfWindow);
    // The controller may already have arrived before this connection was made, and its signal
    // would then be missed, so the window is made at once.
    if (blf->available())
        main->createBlfWindow(true);
}

// Destroying this window triggers Sign Out, so closing it by hand ends the session.
// closeCallSettings() removes that link first.
void SessionWindows::openCallSettings(SessionManagerBase& session)
{
    auto* callSettings = new QML::CallSettings(&session, false, m_Windows);
    m_CallSettings = callSettings;
    CONNECT4(callSettings, &QObject::destroyed, menuAction(Providers::MenuActionProvider::SignOut), &QAction::trigger);
    callSettings->show();
}

void SessionWindows::closeCallSettings()
{
    // Nothing is open, or the window is already gone.
    if (m_CallSettings.isNull())
        return;
    QML::CallSettings* window = m_CallSettings.data();
    // Cleared before the close, so the pointer never refers to a window that is being taken down.
    m_CallSettings.clear();
    // The session ends already: the window's going must not sign out again.
    QObject::disconnect(window, &QObject::destroyed, menuAction(Providers::MenuActionProvider::SignOut),
                        &QAction::trigger);
    window->close();
}

void SessionWindows::openPresenceRequestDialog(SessionManagerBase& session, bool onTop)
{
    // Any earlier dialog is deleted before the new one is made; deleting a null pointer does
    // nothing.
    delete m_PresenceRequestDialog.data();
    m_PresenceRequestDialog = new QML::PresenceRequestDialog(&session, session.contactsManager(), onTop, m_Windows);
}

void SessionWindows::closePresenceRequestDialog()
{
    // The QPointer then reads null, so a later call, including the one in the destructor, deletes
    // nothing.
    delete m_PresenceRequestDialog.data();
}

QML::PresenceRequestDialog* SessionWindows::presenceRequestDialog() const
{
    return m_PresenceRequestDialog.data();
}
