/*
 * Runs a sign-in, opens the signed-in session, and tears it down again on sign-out, on an error or
 * when the session closes. It moves the user from the login window to the main window, or to the
 * call-settings window alone. The opening is split into stages: sessionOpened does the quick work
 * and sets m_Opening and m_OpeningStage, then each stage runs from the single-shot m_OpeningStep
 * timer, sets the next stage and restarts the timer, or waits for a window signal that restarts
 * it. startLogout and sessionClosed clear m_Opening and stop the timer, which ends the chain. The
 * windows, the session helpers, the notices and the add-ins are handled by four child objects that
 * this class calls in order.
 */
#include "application/session_flow.h"

#include "application/session_addins.h"
#include "application/session_helpers.h"
#include "application/session_notices.h"
#include "application/session_windows.h"
#include "application/settings_folders.h"
#include "application/shell_log.h"
#include "application/url_protocols.h"

#include "Providers/Factory/factory.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_provider.h"
#include "Tray/tray.h"
#include "Utils/presence_helper.h"
#include "Utils/window_utils.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Hyl/Core/Logging/TraceScope.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Presence/LocationService.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>
#include <Vyx/Utils/ConfigurationIds.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Utils/Path.h>

#include <QAction>
#include <QMenu>
#include <QTimer>

using Vyx::Sessions::SessionManagerBase;

namespace {

// Lets go of a window of the session: the pointer is null at once, the
// window leaves the screen at once and is deleted when the event loop runs
// again. Sign Out and Exit come from buttons and shortcuts of the very
// windows they take away.
template <class W>
void releaseWindow(QPointer<W>& pointer)
{
    // The raw pointer is taken before clear() nulls the QPointer, so the member reads null at once
    // while the window itself is only scheduled for deletion.
    W* window = pointer.data();
    pointer.clear();
    Utils::deleteWindowLater(window);
}

} // namespace

SessionFlow::SessionFlow(Vyx::Client* client, Providers::MenuActionProvider* menus, Utils::WindowManager& windowManager,
                         Hyl::Crypto::Blowfish& cipher, Preferences::Watcher* preferencesWatcher,
                         Vyx::ApiProvider::Controller* apiController, const Utils::WindowContext& windows,
                         QObject* runOwner, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Menus(menus)
    , m_Cipher(cipher)
    , m_SessionWindows(new SessionWindows(client, menus, preferencesWatcher, apiController, windows, this))
    , m_Helpers(new SessionHelpers(preferencesWatcher, menus, windows, runOwner, this))
    , m_Notices(new SessionNotices(
          client, windowManager, windows, [this] { return isMessageOnTop(); }, this))
    , m_Addins(new SessionAddins(apiController, menus, windows, this))
{
    // Requests from the helpers and the session windows are re-emitted as this object's own
    // signals, so the application connects only to the flow.
    CONNECT4(m_Helpers, &SessionHelpers::preferencesRequested, this, &SessionFlow::preferencesRequested);
    SessionWindows* made = m_SessionWindows;
    CONNECT4(made, &SessionWindows::signinRequested, this, &SessionFlow::signinRequested);
    CONNECT4(made, &SessionWindows::helpRequested, this, &SessionFlow::helpRequested);
    CONNECT4(made, &SessionWindows::preferencesRequested, this, &SessionFlow::preferencesRequested);
    CONNECT4(made, &SessionWindows::passwordUpdateRequested, this, &SessionFlow::passwordUpdateRequested);
    CONNECT4(made, &SessionWindows::tavoLinkClicked, this, &SessionFlow::tavoLinkClicked);
    CONNECT4(made, &SessionWindows::sessionDebugWindowRequested, this, &SessionFlow::sessionDebugWindowRequested);
    CONNECT4(made, &SessionWindows::alwaysOnTopToggled, this, &SessionFlow::alwaysOnTopToggled);
    // A timer of its own, not a queued call: queued calls run in the pass
    // that queued them, a timer's time-out in the next one.
    m_OpeningStep = new QTimer(this);
    // Single-shot with a zero interval, each start() runs nextOpeningStep once in a later pass;
    // restarting a running timer only restarts it, so two starts in one pass still give one step.
    m_OpeningStep->setSingleShot(true);
    m_OpeningStep->setInterval(0);
    CONNECT4(m_OpeningStep, &QTimer::timeout, this, &SessionFlow::nextOpeningStep);
}

SessionFlow::~SessionFlow() = default;

QML::ConnectorNotification* SessionFlow::connectorNotification() const
{
    return m_Addins->connectorNotification();
}

QML::PresenceRequestDialog* SessionFlow::presenceRequestDialog() const
{
    return m_SessionWindows->presenceRequestDialog();
}

void SessionFlow::screenResized()
{
    if (m_Session)
        SessionHelpers::handScreenSize(m_Session.data());
}

void SessionFlow::openConnectorNotification()
{
    m_Addins->openConnectorNotification();
}

void SessionFlow::nextOpeningStep()
{
    // m_Opening is null when a sign-out or close cleared it, or when the session object was
    // deleted (it is a QPointer); either way the chain stops here.
    SessionManagerBase* session = m_Opening.data();
    if (!session)
        return;
    // Each handler sets the next stage before the timer fires again, so the stages run in order
    // from OpeningHelpers through OpeningShown.
    switch (m_OpeningStage) {
    case OpeningHelpers: openSessionHelpers(*session); break;
    case OpeningReleaseLogin: releaseLoginWindow(); break;
    case OpeningMainWindow: createMainWindow(*session); break;
    case OpeningShow: showMainWindow(*session); break;
    case OpeningFirstFrame: prepareMainWindowFrame(); break;
    case OpeningShown: finishOpening(*session); break;
    }
}

void SessionFlow::setTray(Tray* tray)
{
    m_Tray = tray;
}

void SessionFlow::setNotificationManager(NotificationManager* notifications)
{
    m_NotificationManager = notifications;
}

QML::LoginWindow* SessionFlow::loginWindow() const
{
    return m_LoginWindow.data();
}

QPointer<QML::MainWindow> SessionFlow::mainWindow() const
{
    return m_MainWindow;
}

bool SessionFlow::hasSession() const
{
    return !m_Session.isNull();
}

bool SessionFlow::openLoginWindow()
{
    // Null when the login window could not be made, which this reports as false.
    m_LoginWindow = createLoginWindow();
    return !m_LoginWindow.isNull();
}

void SessionFlow::deleteLoginWindow()
{
    // delete on a null pointer does nothing; once the window is deleted, the QPointer becomes null
    // by itself.
    delete m_LoginWindow.data();
}

void SessionFlow::signin(const QString& username, const QString& password,
                         const Vyx::Configuration::Config* configuration, const QString& dapiAddress)
{
    Hyl::Core::Logging::CTraceScope scope("Application::signin", __FILE__, __LINE__, false, "AppLogger");
    APP_CHECK_RETURN(m_Client, "signin");

    // The typed name is checked before anything is stored or sent; a refused name shows its reason
    // in the login window, if there is one.
    const QString problem = userNameProblem(username);
    if (!problem.isEmpty()) {
        APP_LOG(EWarning, "signin") << "Sign-in refused: " << problem;
        if (m_LoginWindow)
            m_LoginWindow->showSigninError(problem);
        return;
    }

    Vyx::Utils::Credentials::CredentialsManager* manager = m_Client->getCredentialsManager();
    APP_CHECK_RETURN(manager, "signin");
    // Without a login window the password is not remembered.
    const bool remember = m_LoginWindow ? m_LoginWindow->rememberPasswordChecked() : false;
    // The sign-in keeps what it stored, so that sessionOpened can mark the account proven and a
    // failure or cancel can forget it again.
    Vyx::Utils::Credentials::UserCredentials credentials
        = m_Signin.store(*manager, username, password, configuration, dapiAddress, remember);

    // Sign Out now cancels the sign-in, and later ends the session.
    if (m_Menus)
        m_Menus->setSignOutAvailable(true);
    // The cipher is passed by address; the flow holds only a reference to it, so it must outlive
    // the flow.
    m_Client->signin(credentials, configuration, dapiAddress, &m_Cipher);
}

void SessionFlow::prepareUserSettingsDir(QDir& dir, const QString& folder)
{
    // sessionOpened opens the communications database under this path, so it stays empty until
    // this has run.
    m_UserSettingsDir = SettingsFolders::ensureUserSettingsDirExists(Vyx::Utils::Path::writableDataPath(), dir, folder);
}

void SessionFlow::step(const char* name)
{
    // Names are appended in call order; sessionOpened clears the list, so openedSteps shows only
    // the last opening.
    m_OpenedSteps << QLatin1String(name);
}

bool SessionFlow::isMessageOnTop() const
{
    Providers::Factory* factory = m_Helpers->providersFactory();
    // False while no session helpers have made a factory.
    return factory && factory->isAlwaysOnTop();
}

void SessionFlow::sessionOpened(SessionManagerBase& session)
{
    Hyl::Core::Logging::CTraceScope scope("Application::cbSessionOpened", __FILE__, __LINE__, false, "AppLogger");
    m_OpenedSteps.clear();
    // The service took the user name: it stays in the list.
    m_Signin.proven();

    // Forced sign-out: the sign-out runs first, its message afterwards.
    step("forced sign-out");
    // Direct connections re-emit the flow's signals during the session's own emission, not in a
    // later pass.
    CONNECT5(&session, &SessionManagerBase::forceLogout, this, &SessionFlow::sessionForcedOut, Qt::DirectConnection);
    CONNECT5(&session, &SessionManagerBase::dapiAuthorizationFailed, this, &SessionFlow::sessionAuthorizationFailed,
             Qt::DirectConnection);

    // An account for call settings only gets the call-settings window and
    // nothing else; closing it signs out.
    const Vyx::Configuration::Config* configuration = session.getConfig();
    // This branch returns before m_Session is set, so hasSession stays false and the staged
    // opening never starts for such an account.
    if (configuration && configuration->isSet(Vyx::ConfigurationId::CallSettingsOnly)) {
        step("call settings only");
        m_SessionWindows->openCallSettings(session);
        if (m_LoginWindow)
            m_LoginWindow->close();
        return;
    }

    step("session");
    // Set before the helpers run, since handScreenSize and later stages read m_Session.
    m_Session = &session;
    step("external service verification");
    emit externalServiceVerificationNeeded();
    // Where the account's rooms use the service's bridge, the numbers the
    // user typed for the own room no longer apply.
    step("manual room numbers");
    session.clearManualMyRoomConfigIfZelt();
    // The location service ends with the session.
    if (Vyx::Presence::LocationService* location = session.locationService()) {
        step("location service");
        // One connection per opening; it goes away by itself when the location service object is
        // destroyed.
        CONNECT4(m_Client, &Vyx::Client::sessionClosed, location, &Vyx::Presence::LocationService::uninitialize);
    }
    // Not when the user switched click-to-call off in the preferences.
    const bool clickToCallDeclined
        = Vyx::Settings(Vyx::Settings::User).value(QString(Vyx::SettingsKey::ClickToCallDeclined), false).toBool();
    // The protocol is always registered; the second argument is true only when the user has not
    // declined, a configuration exists and it sets the click-to-call value.
    UrlProtocols::registerCalltoProtocol(true, !clickToCallDeclined && configuration
                                                   && configuration->isSet(UrlProtocols::ClickToCallConfiguration));

    // The step callbacks let the helpers record their own sub-steps in m_OpenedSteps, between the
    // flow's own steps.
    m_Helpers->createMediaEngineConfigurator(session, [this](const char* name) { step(name); });
    SessionHelpers::openCommsDatabase(session, m_UserSettingsDir.path(), [this](const char* name) { step(name); });
    m_Helpers->createEmoticonModel([this](const char* name) { step(name); });

    step("screen size");
    SessionHelpers::handScreenSize(m_Session.data());

    // The rest comes a pass of the event loop at a time, so that no pass
    // holds the program for the whole opening; a sign-out or a closed
    // session in between ends the opening.
    m_Opening = &session;
    // From here the remaining stages run from the timer; the first one runs in the next pass.
    m_OpeningStage = OpeningHelpers;
    m_OpeningStep->start();
}

void SessionFlow::openSessionHelpers(SessionManagerBase& session)
{
    m_Helpers->open(
        session, m_NotificationManager,
        [flow = QPointer<SessionFlow>(this)]() -> QWidget* { return flow ? flow->mainWindow().data() : nullptr; },
        [this](const char* name) { step(name); });
    m_OpeningStage = OpeningReleaseLogin;
    m_OpeningStep->start();
}

Utils::CommunicationsWindowManager* SessionFlow::commsWindowManager() const
{
    return m_Helpers->commsWindowManager();
}

MediaEngineConfigurator* SessionFlow::mediaEngineConfigurator() const
{
    return m_Helpers->mediaEngineConfigurator();
}

Utils::ContactNotification::ContactOnlinePlayer* SessionFlow::contactOnlinePlayer() const
{
    return m_Helpers->contactOnlinePlayer();
}

Providers::Factory* SessionFlow::providersFactory() const
{
    return m_Helpers->providersFactory();
}

Providers::DefaultCallActionProvider* SessionFlow::defaultCallActionProvider() const
{
    return m_Helpers->defaultCallActionProvider();
}

void SessionFlow::releaseLoginWindow()
{
    step("login window deleted");
    // The stage is set before the release, so that the restart triggered by the window's
    // destruction lands on createMainWindow.
    m_OpeningStage = OpeningMainWindow;
    QML::LoginWindow* login = m_LoginWindow.data();
    if (!login) {
        m_OpeningStep->start();
        return;
    }
    // Its deletion (its document and engine, its settings written) and the
    // main window's making would otherwise share one pass of the event loop.
    CONNECT4(login, &QObject::destroyed, m_OpeningStep, qOverload<>(&QTimer::start));
    releaseWindow(m_LoginWindow);
}

void SessionFlow::createMainWindow(SessionManagerBase& session)
{
    m_MainWindow = m_SessionWindows->makeMainWindow(session, providersFactory(), commsWindowManager(),
                                                    defaultCallActionProvider(), isMessageOnTop(),
                                                    [this](const char* name) { step(name); });
    QML::MainWindow* main = m_MainWindow.data();
    // The document is made over the next passes; the showing waits for it.
    step("main window activated");
    m_OpeningStage = OpeningShow;
    // The connection is made before activate(), and isActivationDone covers an activation that
    // finished during the call; if both happen, the single-shot restart still gives one step.
    CONNECT4(main, &QML::MainWindow::activated, m_OpeningStep, qOverload<>(&QTimer::start));
    main->activate();
    if (main->isActivationDone())
        m_OpeningStep->start();
}

void SessionFlow::showMainWindow(SessionManagerBase& session)
{
    QML::MainWindow* main = m_MainWindow.data();
    // The main window is gone, for example released by a sign-out between passes, so the opening
    // ends without showing anything.
    if (!main) {
        m_Opening.clear();
        return;
    }

    step("presence-request window");
    m_SessionWindows->openPresenceRequestDialog(session, isMessageOnTop());

    step("on top, close and preferences");
    m_SessionWindows->prepareShownMainWindow(session, main);

    m_OpeningStage = OpeningFirstFrame;
    m_OpeningStep->start();
}

void SessionFlow::prepareMainWindowFrame()
{
    // The document laid out and drawn at the window's size, in a pass
    // before the one that shows it.
    step("main window laid out");
    if (QML::MainWindow* main = m_MainWindow.data())
        main->prepareFirstFrame();
    m_OpeningStage = OpeningShown;
    m_OpeningStep->start();
}

void SessionFlow::finishOpening(SessionManagerBase& session)
{
    // Cleared first, so the opening counts as ended even when there is no main window to show.
    m_Opening.clear();
    QML::MainWindow* main = m_MainWindow.data();
    if (!main)
        return;
    const Vyx::Configuration::Config* configuration = session.getConfig();

    step("main window shown");
    // The configuration's StartMinimised value decides between a minimized and a normal show.
    if (configuration && configuration->isSet(Vyx::ConfigurationId::StartMinimised))
        main->showMinimized();
    else
        main->show();

    m_Addins->sessionShown(session, commsWindowManager(), [this](const char* name) { step(name); });

    m_Helpers->sessionShown(m_Tray, [this](const char* name) { step(name); });
}

void SessionFlow::sessionError(SessionManagerBase* session, SessionManagerBase::State state,
                               SessionManagerBase::Error error)
{
    // Errors from any session other than the current one are ignored; while no session is held, as
    // during a sign-in, every error passes.
    if (m_Session && session != m_Session.data())
        return;
    if (m_Menus)
        m_Menus->setSignOutAvailable(false);
    // An account added by this sign-in and never taken by the service leaves the login list again.
    forgetUnprovenAccount();

    m_Notices->sessionError(session, state, error);
}

void SessionFlow::startLogout(bool exiting)
{
    // The opening chain stops before the session's windows are released, so no stage runs on a
    // half-closed session.
    m_Opening.clear();
    m_OpeningStep->stop();
    if (m_Menus)
        m_Menus->setSessionActive(false);
    if (m_Tray)
        m_Tray->clearMenus();
    releaseWindow(m_MainWindow);
    m_SessionWindows->closeCallSettings();

    // Whether a login window existed before this call is passed on to the quit action.
    const bool hadLoginWindow = !m_LoginWindow.isNull();
    if (!hadLoginWindow)
        m_LoginWindow = createLoginWindow();

    if (m_LoginWindow) {
        // Exit calls the login window's quit action, Sign Out its sign-out action.
        if (exiting)
            m_LoginWindow->cbActionQuit(hadLoginWindow);
        else
            m_LoginWindow->cbActionSignout();
        // The session's close follows from the event loop, and the client
        // refuses a sign-in until then: the window shows it is signing out.
        if (!exiting && m_Client && m_Client->holdsOpenedSession())
            m_LoginWindow->showSessionClosing();
    }

    m_Addins->signingOut();
}

void SessionFlow::sessionClosed()
{
    APP_LOG(EInfo, "cbSessionClosed") << "Session closed";
    m_Opening.clear();
    m_OpeningStep->stop();
    if (m_Menus)
        m_Menus->setSignOutAvailable(false);
    // A session that closes before it was proven also drops the account that this sign-in added.
    forgetUnprovenAccount();

    releaseWindow(m_MainWindow);
    m_SessionWindows->closeCallSettings();

    // The add-ins receive the login window, which may be null at this point.
    m_Addins->sessionClosed(m_LoginWindow.data());

    m_Helpers->close();

    // m_Session is cleared only after the add-ins and the helpers have closed.
    m_Session.clear();
    m_SessionWindows->closePresenceRequestDialog();

    // A login window made by startLogout only has its actions rewired; otherwise a new one is made
    // and shown without automatic sign-in.
    if (m_LoginWindow) {
        m_SessionWindows->setLoginActions(m_LoginWindow.data());
    } else {
        m_LoginWindow = createLoginWindow();
        showLoginWindow(false);
    }
}

void SessionFlow::showLoginWindow(bool autoSignin)
{
    if (m_LoginWindow.isNull()) {
        // Reached when creating the login window failed.
        APP_LOG(EError, "showLoginWindow") << "m_LoginWindow is null";
        return;
    }
    m_SessionWindows->setLoginActions(m_LoginWindow.data());
    m_LoginWindow->showWindow(autoSignin, false);
}

void SessionFlow::forgetUnprovenAccount()
{
    // Without a client a null credentials manager is passed.
    m_Signin.forgetUnproven(m_Client ? m_Client->getCredentialsManager() : nullptr);
}

void SessionFlow::forcedLogout()
{
    m_Notices->forcedLogout();
}

void SessionFlow::authorizationFailed()
{
    m_Notices->authorizationFailed();
}

QML::LoginWindow* SessionFlow::createLoginWindow()
{
    return m_SessionWindows->makeLoginWindow();
}
