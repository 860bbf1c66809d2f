// Sign-in, the session's life cycle and sign-out.

#include "application.h"
#include "application/url_protocols.h"

#include "Dialogs/message_window.h"
#include "Notifications/notification_manager.h"
#include "Preferences/preferences_watcher.h"
#include "Providers/menu_action_provider.h"
#include "Tray/tray.h"
#include "Utils/window_utils.h"
#include "application/settings_folders.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/TraceScope.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>
#include <Vyx/Utils/Path.h>

#include <QAction>
#include <QCoreApplication>
#include <QMetaEnum>

#include <memory>

using Vyx::Sessions::SessionManagerBase;

namespace {

// Lets go of a window of the session: the pointer is null at once, the
// window leaves the screen at once and is deleted when the event loop runs
// again. Sign Out and Exit come from buttons and shortcuts of the very
// windows they take away.
template <class W>
void releaseWindow(QPointer<W>& pointer)
{
    // The raw pointer is read before clear() so there is still a window to hand to
    // deleteWindowLater; clearing first means any code reached later in the same event already
    // finds the member null.
    W* window = pointer.data();
    pointer.clear();
    Utils::deleteWindowLater(window);
}

} // namespace

// Returns an empty string when the name may be used, else a translated reason for the login
// window: "a@b@c" has two "@" and is refused, "a@" ends with one and is refused, while "a", "a@b"
// and an empty name all pass.
QString Application::userNameProblem(const QString& typed)
{
    // A typed name is "user" or "user@domain": a second "@" would silently
    // cut the name, and a trailing one would sign in to an empty domain.
    if (typed.count(QLatin1Char('@')) > 1)
        return tr("The user name may contain only one \"@\".");
    if (typed.endsWith(QLatin1Char('@')))
        return tr("Enter the domain after \"@\", or leave out the \"@\".");
    return QString();
}

// Without "@" the name comes back as typed and *noDomain is set true; with one it is rebuilt from
// the first two parts of the split, e.g. "bob@corp" gives "bob@corp" and "bob@" gives "bob" with
// *noDomain false. A third part would be dropped, which userNameProblem refuses first. noDomain
// may be null.
QString Application::fullUserName(const QString& typed, bool* noDomain)
{
    const bool hasDomain = typed.contains(QLatin1Char('@'));
    if (noDomain)
        *noDomain = !hasDomain;
    if (!hasDomain)
        return typed;
    const QStringList parts = typed.split(QLatin1Char('@'));
    const QString user = parts.value(0);
    const QString domain = parts.value(1);
    return domain.isEmpty() ? user : user + QLatin1Char('@') + domain;
}

// A refused name shows its reason in the login window and never reaches the client. Otherwise the
// typed password and address are merged into the stored credentials for this login type and full
// name, saved with the manager, and handed to the client, which does the sign-in itself.
void Application::signin(QString username, QString password, const Vyx::Configuration::Config* configuration,
                         QString dapiAddress)
{
    Hyl::Core::Logging::CTraceScope scope("Application::signin", __FILE__, __LINE__, false, "AppLogger");
    CHECK_RETURN(m_Client);

    const QString problem = userNameProblem(username);
    if (!problem.isEmpty()) {
        LOG_WARNING() << "Sign-in refused: " << problem;
        if (m_LoginWindow)
            m_LoginWindow->showSigninError(problem);
        return;
    }

    Vyx::Utils::Credentials::CredentialsManager* manager = m_Client->getCredentialsManager();
    CHECK_RETURN(manager);
    const int type = manager->loginType();

    // The start value is never read: a non-null pointer is passed, so fullUserName always
    // overwrites it.
    bool noDomain = true;
    QString full = fullUserName(username, &noDomain);
    // From here on `full`, after toFullUri, is the key for the stored credentials and the saved
    // login name; Settings below gets the name as typed instead.
    Vyx::Utils::Credentials::CredentialsManager::toFullUri(full);

    Vyx::Utils::Credentials::UserCredentials credentials;
    Vyx::Utils::Credentials::CredentialsData data;
    // Credentials already stored for this name keep their other fields, and only the
    // default-domain flag, password and address are replaced; a new name starts from
    // CredentialsData built from the full name.
    if (manager->getCredentials(type, full, credentials))
        data = credentials.getCredentials(type);
    else
        data = Vyx::Utils::Credentials::CredentialsData(full);
    data.setDefaultDomain(noDomain);
    data.setPassword(password);
    data.setDmUrl(dapiAddress);
    credentials.setCredentials(type, data);

    // The remember-password choice comes from the login window and is off when there is none.
    manager->setSavePassword(m_LoginWindow ? m_LoginWindow->rememberPasswordChecked() : false);
    manager->setLoginUsername(full);
    manager->addCredentials(credentials);
    // Read back after adding, so `credentials` holds what the manager stored when it reaches the
    // client.
    manager->getCredentials(type, full, credentials);
    manager->setConfiguration(configuration);

    Vyx::Settings::setLoginUsername(manager, username);
    // The chosen configuration's name is kept under login/config only when one was chosen; a null
    // configuration leaves the earlier value.
    if (configuration) {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QStringLiteral("login/config"), configuration->getName());
    }

    // The client gets the same cipher object that initialize() keyed and set as the configuration
    // file cipher.
    m_Client->signin(credentials, configuration, dapiAddress, &m_Blowfish);
}

void Application::ensureUserSettingsDirExists(QDir& dir, QString folder)
{
    // Answers the client's ensureUserSettingsDirExists signal, connected in initialize(); the
    // folder SettingsFolders picks under the writable data path is kept in m_UserSettingsDir.
    m_UserSettingsDir = SettingsFolders::ensureUserSettingsDirExists(Vyx::Utils::Path::writableDataPath(), dir, folder);
}

void Application::cbSessionOpened(SessionManagerBase& session)
{
    // Runs on the client's sessionOpened signal. Either shows only the call-settings window, or
    // replaces the login window with a main window and wires it, the menus, notifications and the
    // add-in controller to this session.
    Hyl::Core::Logging::CTraceScope scope("Application::cbSessionOpened", __FILE__, __LINE__, false, "AppLogger");

    // Forced sign-out: the sign-out runs first, its message afterwards.
    CONNECT5(&session, SIGNAL(forceLogout()), this, SLOT(showForcedLogoutDialog()), Qt::QueuedConnection);
    // These pairs are made for each opened session; the order holds because Qt runs the direct
    // slot inside the emit and the queued one only once control is back in the event loop.
    CONNECT5(&session, SIGNAL(forceLogout()), this, SLOT(startingLogout()), Qt::DirectConnection);
    CONNECT5(&session, SIGNAL(dapiAuthorizationFailed()), this, SLOT(showAuthorizationFailedDialog()),
             Qt::QueuedConnection);
    CONNECT5(&session, SIGNAL(dapiAuthorizationFailed()), this, SLOT(startingLogout()), Qt::DirectConnection);

    // An account for call settings only gets the call-settings window and
    // nothing else; closing it signs out.
    const Vyx::Configuration::Config* configuration = session.getConfig();
    // On this path m_Session stays unset and no main window is made; the login window is only
    // closed, not released, so it still exists for the sign-out that closing the call settings
    // brings.
    if (configuration && configuration->isSet(0)) {
        auto* callSettings = new QML::CallSettings(&session, 0, nullptr);
        m_CallSettings = callSettings;
        CONNECT4(callSettings, SIGNAL(destroyed(QObject*)),
                 m_MenuActionProvider->getAction(Providers::MenuActionProvider::SignOut), SLOT(trigger()));
        callSettings->show();
        if (m_LoginWindow)
            m_LoginWindow->close();
        return;
    }

    m_Session = &session;
    // The second argument follows configuration value 397 and is false when there is no
    // configuration.
    UrlProtocols::registerCalltoProtocol(true, configuration && configuration->isSet(397));

    // The login window gives way to the main window.
    releaseWindow(m_LoginWindow);

    // The main window has no parent; releaseWindow in startingLogout or cbSessionClosed is what
    // deletes it.
    m_MainWindow = new QML::MainWindow(m_Client, nullptr, m_MenuActionProvider, nullptr, nullptr, isMessageOnTop(),
                                       nullptr);
    CONNECT4(m_MainWindow.data(), SIGNAL(tavoLinkClicked(const QString&)), this, SLOT(cbTavoLinkClicked(QString)));
    CONNECT4(m_MenuActionProvider->getAction(Providers::MenuActionProvider::OpenApplication), SIGNAL(triggered()),
             m_MainWindow.data(), SLOT(showAndActivate()));
    if (m_PreferencesWatcher)
        CONNECT4(m_PreferencesWatcher, SIGNAL(preferencesChanged()), m_MainWindow.data(), SLOT(preferencesChanged()));
    CONNECT4(m_MainWindow.data(), SIGNAL(showSessionDebugWindow()), this, SLOT(showSessionDebugWindow()));
    // A diverted call shows as a text notification (the communications
    // window manager takes this over when it comes).
    if (m_NotificationManager) {
        NotificationManager* notifications = m_NotificationManager;
        // The lambda captures the manager pointer, not the member, and with a context object Qt
        // drops the connection when the session or the manager is destroyed.
        connect(&session, &SessionManagerBase::callDiverted, notifications, [notifications](const QString& from) {
            LOG_INFO() << "A call was diverted; caller: " << from;
            notifications->addNotification(tr("a call was diverted"));
        });
    }
    m_MainWindow->activate();
    CONNECT4(m_MenuActionProvider->getAction(Providers::MenuActionProvider::AlwaysOnTop), SIGNAL(triggered()), this,
             SLOT(cbAlwaysOnTop()));
    CONNECT4(m_Client, SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)), m_MainWindow.data(),
             SLOT(cbSessionClosed()));

    // With configuration value 4 set the main window starts minimized; otherwise it is shown
    // normally.
    if (configuration && configuration->isSet(4))
        m_MainWindow->showMinimized();
    else
        m_MainWindow->show();

    if (m_ApiController) {
        // Initialize runs before the disconnect, and its result alone decides whether
        // showClientWindowCommand is wired again, now to the OpenApplication action, whose
        // triggered signal shows the main window.
        const bool ok = m_ApiController->Initialize(nullptr, &session, configuration);
        // Drops the connections to the deleted login window and those of a
        // previous session.
        QObject::disconnect(m_ApiController, nullptr, nullptr, nullptr);
        if (ok)
            CONNECT4(m_ApiController, SIGNAL(showClientWindowCommand()),
                     m_MenuActionProvider->getAction(Providers::MenuActionProvider::OpenApplication),
                     SIGNAL(triggered()));
    }
}

void Application::cbSessionError(SessionManagerBase* session, SessionManagerBase::State state,
                                 SessionManagerBase::Error error)
{
    // Errors of a session other than the current one are ignored; while m_Session is null, as
    // after cbSessionClosed, every error is shown.
    if (m_Session && session != m_Session.data())
        return;

    const QMetaObject& meta = SessionManagerBase::staticMetaObject;
    const QMetaEnum states = meta.enumerator(meta.indexOfEnumerator("State"));
    const QMetaEnum errors = meta.enumerator(meta.indexOfEnumerator("Error"));
    // Qt's meta-object turns the enum values into their key names for the log; a value without a
    // key logs no name.
    LOG_ERROR() << "Session error. State=" << states.valueToKey(state) << ", Error=" << errors.valueToKey(error);

    const bool onTop = isMessageOnTop();
    const QDialogButtonBox::StandardButtons ok = QDialogButtonBox::Ok;
    Dialogs::MessageWindow* box = nullptr;
    // Error values 1, 2, 3 and 6 get their own text; any other value gets the generic
    // login-failure box.
    switch (int(error)) {
    case 1:
        box = Dialogs::MessageWindow::warning(
            tr("Connection Error"),
            tr("Client is unable to connect to the server. Check your internet connection. If the problem persists "
               "please contact your service provider."),
            onTop, ok);
        break;
    case 2:
        box = Dialogs::MessageWindow::critical(tr("Invalid User"), tr("Authentication failed"), onTop, ok);
        break;
    case 3:
        box = Dialogs::MessageWindow::warning(
            tr("Connection Error"),
            tr("Connection to server failed. Try again later. If the problem persists please contact your service "
               "provider."),
            onTop, ok);
        break;
    case 6:
        box = Dialogs::MessageWindow::warning(
            tr("Failed to retrieve configuration"),
            tr("This device is not properly registered. Please contact your system administrator."), onTop, ok);
        break;
    default:
        box = Dialogs::MessageWindow::warning(tr("Login Failed"),
                                              tr("Configuration error, please contact your service provider."), onTop,
                                              ok);
        break;
    }
    // Only a null from a MessageWindow factory skips the naming and detaching below.
    if (!box)
        return;
    box->setObjectName(QStringLiteral("sessionErrorMessage"));
    // The box tells why the session ended, and a session that fails often
    // closes in the same breath: neither that close nor a sign-out takes it
    // off the screen before the user has answered it.
    QObject::disconnect(&m_WindowManager, nullptr, box, nullptr);
}

void Application::startingLogout()
{
    // Sign Out, Exit, a forced sign-out and an authorization failure all end here; only the Exit
    // action as sender makes it quit, so a call through a session's signal, whose sender is the
    // session, signs out.
    const bool exiting = sender() && sender() == m_MenuActionProvider->getAction(Providers::MenuActionProvider::Exit);
    LOG_DEBUG() << (exiting ? "Exit" : "Sign Out") << " requested";
    if (m_Tray)
        m_Tray->clearMenus();
    releaseWindow(m_MainWindow);
    closeCallSettingsWindow();

    // A missing login window is made first so the quit or sign-out action has a window to run on;
    // hadLoginWindow tells cbActionQuit whether one was already there.
    const bool hadLoginWindow = !m_LoginWindow.isNull();
    if (!hadLoginWindow)
        m_LoginWindow = createLoginWindow();

    if (m_LoginWindow) {
        if (exiting)
            m_LoginWindow->cbActionQuit(hadLoginWindow);
        else
            m_LoginWindow->cbActionSignout();
    }

    if (m_ApiController) {
        LOG_INFO() << "Uninitializing API provider controller";
        m_ApiController->Uninitialize();
    }
}

void Application::cbSessionClosed(SessionManagerBase& session)
{
    // Runs on the client's sessionClosed signal before the window manager's handler, because
    // initialize() connects this object first.
    Q_UNUSED(session)
    LOG_INFO() << "Session closed";

    m_TavoLink.clear();
    // closeCallSettingsWindow returns at once if startingLogout already closed the window.
    releaseWindow(m_MainWindow);
    closeCallSettingsWindow();

    // While signed out, the controller's show-window command goes to the login window; the next
    // cbSessionOpened disconnects it again.
    if (m_ApiController) {
        if (m_LoginWindow)
            CONNECT4(m_ApiController, SIGNAL(showClientWindowCommand()), m_LoginWindow.data(), SLOT(showAndActivate()));
        m_ApiController->Uninitialize();
    }

    m_Session.clear();

    // An existing login window, kept or made by startingLogout, only gets its Preferences action
    // again; otherwise a new one is made and shown without automatic sign-in.
    if (m_LoginWindow) {
        updateLoginWindowActions();
    } else {
        m_LoginWindow = createLoginWindow();
        showLoginWindow(false);
    }
}

void Application::closeCallSettingsWindow()
{
    // Returns at once when no call-settings window is open, so both the sign-out and the
    // session-closed path may call it.
    if (m_CallSettings.isNull())
        return;
    QML::CallSettings* window = m_CallSettings.data();
    m_CallSettings.clear();
    // The session ends already: the window's going must not sign out again.
    QObject::disconnect(window, SIGNAL(destroyed(QObject*)),
                        m_MenuActionProvider->getAction(Providers::MenuActionProvider::SignOut), SLOT(trigger()));
    window->close();
}

void Application::cbQuit()
{
    QCoreApplication::quit();
}

void Application::showLoginWindow(bool autoSignin)
{
    // Logs and returns when there is no login window, as after createLoginWindow failed to load
    // its document; initialize() passes true and cbSessionClosed false.
    if (m_LoginWindow.isNull()) {
        LOG_ERROR() << "m_LoginWindow is null";
        return;
    }
    updateLoginWindowActions();
    m_LoginWindow->showWindow(autoSignin, false);
}

void Application::updateLoginWindowActions()
{
    if (m_LoginWindow.isNull())
        return;
    // The Preferences action goes to the login window only when both exist.
    if (QAction* preferences = m_MenuActionProvider->getAction(Providers::MenuActionProvider::Preferences))
        m_LoginWindow->setPreferencesAction(preferences);
}

void Application::screenResized(int n)
{
    // Only logs; initialize() connects it to the desktop's resized signal.
    LOG_DEBUG() << "Screen " << n << " resized";
}

void Application::afterSessionClosed(void (Application::*notice)())
{
    // The close of a session deletes every window registered with the window
    // manager, message windows included: a notice about the sign-out waits
    // for the close, or it would vanish as soon as it appeared.
    if (!m_Client || !m_Client->currentSession()) {
        (this->*notice)();
        return;
    }
    // The connection handle sits in a shared_ptr captured by the lambda because it exists only
    // after connect returns; the lambda disconnects itself on the first close, making it one-shot.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_Client, &Vyx::Client::sessionClosed, this, [this, notice, connection] {
        QObject::disconnect(*connection);
        // Queued, so the notice runs only after every sessionClosed receiver, the window manager
        // included, has finished.
        QMetaObject::invokeMethod(this, notice, Qt::QueuedConnection);
    });
}

void Application::showForcedLogoutDialog()
{
    LOG_INFO() << "Signed out by the service";
    // Connected queued to forceLogout, so startingLogout has already run by now.
    afterSessionClosed(&Application::forcedLogoutNotice);
}

void Application::forcedLogoutNotice()
{
    Dialogs::MessageWindow::informationExec(
        tr("Forced Logout"),
        tr("You have been signed out due to signing in from another %1 client.").arg(QCoreApplication::applicationName()),
        isMessageOnTop(), QDialogButtonBox::Ok);
}

void Application::showAuthorizationFailedDialog()
{
    LOG_INFO() << "Signed out: the service no longer accepts the credentials";
    // Connected queued to dapiAuthorizationFailed, so startingLogout has already run by now.
    afterSessionClosed(&Application::authorizationFailedNotice);
}

void Application::authorizationFailedNotice()
{
    Dialogs::MessageWindow::informationExec(tr("Credentials Changed"),
                                            tr("Your credentials have been changed and the client was forced to sign "
                                               "out. Please add your new credentials and sign in again."),
                                            isMessageOnTop(), QDialogButtonBox::Ok);
}
