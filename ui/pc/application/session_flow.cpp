#include "application/session_flow.h"

#include "application/session_error_text.h"

#include "Utils/presence_helper.h"
#include "application/url_protocols.h"

#include "application/shell_log.h"

#include "Dialogs/message_window.h"
#include "Models/Banners/error_info_model.h"
#include "Notifications/notification_manager.h"
#include "Preferences/preferences_watcher.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Providers/default_call_action_provider.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Tray/tray.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/Sounds/contact_notification.h"
#include "Utils/Services/window_manager.h"
#include "Utils/window_utils.h"
#include "application/settings_folders.h"
#include "libqml/components/callsettings/call_settings.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "media_engine_configurator.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/TraceScope.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>
#include <Vyx/Utils/ConfigurationIds.h>
#include <Vyx/Utils/Path.h>

#include <QAction>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QTimer>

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
    , m_ConfiguratorOwner(runOwner)
    , m_Menus(menus)
    , m_WindowManager(windowManager)
    , m_Windows(windows)
    , m_Cipher(cipher)
    , m_PreferencesWatcher(preferencesWatcher)
    , m_ApiController(apiController)
{
    // A timer of its own, not a queued call: queued calls run in the pass
    // that queued them, a timer's time-out in the next one.
    m_OpeningStep = new QTimer(this);
    m_OpeningStep->setSingleShot(true);
    m_OpeningStep->setInterval(0);
    CONNECT4(m_OpeningStep, &QTimer::timeout, this, &SessionFlow::nextOpeningStep);
}

void SessionFlow::nextOpeningStep()
{
    SessionManagerBase* session = m_Opening.data();
    if (!session)
        return;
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
    m_LoginWindow = createLoginWindow();
    return !m_LoginWindow.isNull();
}

void SessionFlow::deleteLoginWindow()
{
    delete m_LoginWindow.data();
}

QString SessionFlow::userNameProblem(const QString& typed)
{
    // A typed name is "user" or "user@domain": a second "@" would silently
    // cut the name, and a trailing one would sign in to an empty domain.
    if (typed.count(QLatin1Char('@')) > 1)
        return QCoreApplication::translate("Application", "The user name may contain only one \"@\".");
    if (typed.endsWith(QLatin1Char('@')))
        return QCoreApplication::translate("Application", "Enter the domain after \"@\", or leave out the \"@\".");
    return QString();
}

QString SessionFlow::fullUserName(const QString& typed, bool* noDomain)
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

void SessionFlow::signin(const QString& username, const QString& password,
                         const Vyx::Configuration::Config* configuration, const QString& dapiAddress)
{
    Hyl::Core::Logging::CTraceScope scope("Application::signin", __FILE__, __LINE__, false, "AppLogger");
    APP_CHECK_RETURN(m_Client, "signin");

    const QString problem = userNameProblem(username);
    if (!problem.isEmpty()) {
        APP_LOG(EWarning, "signin") << "Sign-in refused: " << problem;
        if (m_LoginWindow)
            m_LoginWindow->showSigninError(problem);
        return;
    }

    Vyx::Utils::Credentials::CredentialsManager* manager = m_Client->getCredentialsManager();
    APP_CHECK_RETURN(manager, "signin");
    const int type = manager->loginType();

    bool noDomain = true;
    QString full = fullUserName(username, &noDomain);
    Vyx::Utils::Credentials::CredentialsManager::toFullUri(full);

    Vyx::Utils::Credentials::UserCredentials credentials;
    Vyx::Utils::Credentials::CredentialsData data;
    const bool known = manager->getCredentials(type, full, credentials);
    if (known)
        data = credentials.getCredentials(type);
    else
        data = Vyx::Utils::Credentials::CredentialsData(full);
    m_UnprovenAccount = known ? QString() : full;
    m_UnprovenAccountType = type;
    data.setDefaultDomain(noDomain);
    data.setPassword(password);
    data.setDmUrl(dapiAddress);
    credentials.setCredentials(type, data);

    manager->setSavePassword(m_LoginWindow ? m_LoginWindow->rememberPasswordChecked() : false);
    manager->setLoginUsername(full);
    manager->addCredentials(credentials);
    manager->getCredentials(type, full, credentials);
    manager->setConfiguration(configuration);

    Vyx::Settings::setLoginUsername(manager, username);
    if (configuration) {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QString(Vyx::SettingsKey::LoginConfig), configuration->getName());
    }

    // Sign Out now cancels the sign-in, and later ends the session.
    if (m_Menus)
        m_Menus->setSignOutAvailable(true);
    m_Client->signin(credentials, configuration, dapiAddress, &m_Cipher);
}

void SessionFlow::prepareUserSettingsDir(QDir& dir, const QString& folder)
{
    m_UserSettingsDir = SettingsFolders::ensureUserSettingsDirExists(Vyx::Utils::Path::writableDataPath(), dir, folder);
}

void SessionFlow::step(const char* name)
{
    m_OpenedSteps << QLatin1String(name);
}

bool SessionFlow::isMessageOnTop() const
{
    return m_ProvidersFactory && m_ProvidersFactory->isAlwaysOnTop();
}

void SessionFlow::sessionOpened(SessionManagerBase& session)
{
    Hyl::Core::Logging::CTraceScope scope("Application::cbSessionOpened", __FILE__, __LINE__, false, "AppLogger");
    m_OpenedSteps.clear();
    // The service took the user name: it stays in the list.
    m_UnprovenAccount.clear();

    // Forced sign-out: the sign-out runs first, its message afterwards.
    step("forced sign-out");
    CONNECT5(&session, &SessionManagerBase::forceLogout, this, &SessionFlow::sessionForcedOut, Qt::DirectConnection);
    CONNECT5(&session, &SessionManagerBase::dapiAuthorizationFailed, this, &SessionFlow::sessionAuthorizationFailed,
             Qt::DirectConnection);

    // An account for call settings only gets the call-settings window and
    // nothing else; closing it signs out.
    const Vyx::Configuration::Config* configuration = session.getConfig();
    if (configuration && configuration->isSet(Vyx::ConfigurationId::CallSettingsOnly)) {
        step("call settings only");
        auto* callSettings = new QML::CallSettings(&session, false, m_Windows);
        m_CallSettings = callSettings;
        CONNECT4(callSettings, &QObject::destroyed, m_Menus->getAction(Providers::MenuActionProvider::SignOut),
                 &QAction::trigger);
        callSettings->show();
        if (m_LoginWindow)
            m_LoginWindow->close();
        return;
    }

    step("session");
    m_Session = &session;
    step("external service verification");
    emit externalServiceVerificationNeeded();
    // Not when the user switched click-to-call off in the preferences.
    const bool clickToCallDeclined
        = Vyx::Settings(Vyx::Settings::User).value(QString(Vyx::SettingsKey::ClickToCallDeclined), false).toBool();
    UrlProtocols::registerCalltoProtocol(true, !clickToCallDeclined && configuration
                                                   && configuration->isSet(UrlProtocols::ClickToCallConfiguration));
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session.contactsManager();

    createMediaEngineConfigurator(session);

    step("screen size");
    handScreenSize();

    // The rest comes a pass of the event loop at a time, so that no pass
    // holds the program for the whole opening; a sign-out or a closed
    // session in between ends the opening.
    m_Opening = &session;
    m_OpeningStage = OpeningHelpers;
    m_OpeningStep->start();
}

void SessionFlow::openSessionHelpers(SessionManagerBase& session)
{
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session.contactsManager();
    // The communications windows of the session and its action-provider
    // factory; the windows manager is initialised once the factory exists.
    step("communications window manager");
    delete m_CommsWindowManager;
    m_CommsWindowManager = new Utils::CommunicationsWindowManager(
        m_NotificationManager, contacts, m_PreferencesWatcher, m_Windows, m_Menus,
        [flow = QPointer<SessionFlow>(this)]() -> QWidget* { return flow ? flow->mainWindow().data() : nullptr; });
    CONNECT4(m_CommsWindowManager, &Utils::CommunicationsWindowManager::preferenceActivated, this,
             &SessionFlow::preferencesRequested);
    if (session.getSessionType() == 1) {
        step("contact presence sound");
        delete m_ContactOnlinePlayer;
        m_ContactOnlinePlayer = new Utils::ContactNotification::ContactOnlinePlayer(contacts, nullptr);
    }
    step("action-provider factory");
    delete m_ProvidersFactory;
    m_ProvidersFactory
        = new Providers::Factory(&session, contacts, m_CommsWindowManager, session.fileTransferController(), m_Windows);
    CONNECT4(m_ProvidersFactory->getCommsSessionWatcherEnabler(),
             &Vyx::Actions::CommsSessionWatcherEnabler::commsSessionsLimitExceeded, m_CommsWindowManager,
             &Utils::CommunicationsWindowManager::closeLastSessionWithChatOnly);
    // The application's menu actions follow the session: what it shows,
    // and the core actions behind some of them.
    step("menu actions of the session");
    if (m_Menus) {
        m_Menus->updateSessionActions(&session);
        m_Menus->updateContactListActions(&session);
        m_Menus->setSessionActive(true);
        m_Menus->setProviderFactory(m_ProvidersFactory);
        // "Call Settings..." follows the factory's decision.
        if (QAction* callSettings = m_Menus->getAction(Providers::MenuActionProvider::CallSettings))
            m_ProvidersFactory->getCallSettingsEnabler()->aggregate(callSettings);
    }
    createDefaultCallProvider(session);
    step("communications windows initialised");
    m_CommsWindowManager->Initialize(&session, m_ProvidersFactory);

    m_OpeningStage = OpeningReleaseLogin;
    m_OpeningStep->start();
}

Providers::DefaultCallActionProvider* SessionFlow::defaultCallActionProvider() const
{
    return m_DefaultCall.data();
}

void SessionFlow::createDefaultCallProvider(SessionManagerBase& session)
{
    delete m_DefaultCall.data();
    const Vyx::Configuration::Config* configuration = session.getConfig();
    // Configuration value 5: the account chooses its default kind of call.
    constexpr int DefaultCallTypeValue = 5;
    if (!configuration || !configuration->isSet(DefaultCallTypeValue))
        return;
    m_DefaultCall = new Providers::DefaultCallActionProvider(this);
    m_DefaultCall->initialize(m_ProvidersFactory);
    // Elsewhere the choice also goes to an external meeting program; this
    // platform has none to tell.
    if (!m_NoMeetingProgramLogged) {
        m_NoMeetingProgramLogged = true;
        LOG_DEBUG() << "Default call type: no external meeting program on this platform to hand it to";
    }
}

void SessionFlow::releaseLoginWindow()
{
    step("login window deleted");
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
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session.contactsManager();
    step("main window");
    m_MainWindow = new QML::MainWindow(m_Client, m_ProvidersFactory, m_Menus, nullptr, m_CommsWindowManager,
                                       isMessageOnTop(), m_Windows);
    step("main window wiring");
    QML::MainWindow* main = m_MainWindow.data();
    CONNECT4(main, &QML::MainWindow::tavoLinkClicked, this, &SessionFlow::tavoLinkClicked);
    if (Providers::DefaultCallActionProvider* defaultCall = m_DefaultCall.data()) {
        main->setDefaultAction(defaultCall->getDefaultCallAction());
        CONNECT4(defaultCall, &Providers::DefaultCallActionProvider::defaultCallActionChanged, main,
                 &QML::MainWindow::setDefaultAction);
        if (Utils::MenuBarHandler* menuBar = main->menuBarHandler())
            menuBar->setDefaultCallProvider(defaultCall);
    }
    CONNECT4(m_Menus->getAction(Providers::MenuActionProvider::OpenApplication), &QAction::triggered, main,
             &QML::MainWindow::showAndActivate);
    if (m_PreferencesWatcher)
        CONNECT4(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, main,
                 &QML::MainWindow::preferencesChanged);
    CONNECT4(main, &QML::MainWindow::showSessionDebugWindow, this, &SessionFlow::sessionDebugWindowRequested);
    // A contact or a file dropped on a communication has been taken: the
    // search that found it is done.
    if (m_CommsWindowManager)
        CONNECT4(m_CommsWindowManager, &Utils::CommunicationsWindowManager::droppedOnCommunication, main,
                 &QML::MainWindow::clearSearchField);
    if (contacts) {
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::groupAdded, main, &QML::MainWindow::hasGroupsChanged);
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::groupRemoved, main, &QML::MainWindow::hasGroupsChanged);
        // The roster's groups arrive once the window is up.
        CONNECT4(contacts.data(), &Vyx::Contacts::Contacts::groupsReceived, main, &QML::MainWindow::hasGroupsChanged);
    }
    // The banners ask for the preferences' credentials and for the password
    // change.
    if (Models::ErrorInfoModel* banners = main->errorInfoModel())
        CONNECT4(banners, &Models::ErrorInfoModel::preferenceActivated, this, &SessionFlow::preferencesRequested);
    if (Vyx::Dapi::DapiCredentialsControl* credentials = session.credentialsControl())
        CONNECT4(credentials, &Vyx::Dapi::DapiCredentialsControl::credentialsUpdateNeeded, this,
                 &SessionFlow::passwordUpdateRequested);
    if (m_PreferencesWatcher)
        CONNECT4(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, &session,
                 &SessionManagerBase::preferencesChanged);
    // The document is made over the next passes; the showing waits for it.
    step("main window activated");
    m_OpeningStage = OpeningShow;
    CONNECT4(main, &QML::MainWindow::activated, m_OpeningStep, qOverload<>(&QTimer::start));
    main->activate();
    if (main->isActivationDone())
        m_OpeningStep->start();
}

void SessionFlow::showMainWindow(SessionManagerBase& session)
{
    QML::MainWindow* main = m_MainWindow.data();
    if (!main) {
        m_Opening.clear();
        return;
    }

    step("presence-request window");
    openPresenceRequestDialog(session);

    step("on top, close and preferences");
    // The action and the application outlive the session: the connection of
    // an earlier session is replaced, or Always on Top would toggle once per
    // sign-in of the run.
    QAction* onTop = m_Menus->getAction(Providers::MenuActionProvider::AlwaysOnTop);
    QObject::disconnect(onTop, &QAction::triggered, this, &SessionFlow::alwaysOnTopToggled);
    CONNECT4(onTop, &QAction::triggered, this, &SessionFlow::alwaysOnTopToggled);
    CONNECT4(m_Client, &Vyx::Client::sessionClosed, main, &QML::MainWindow::cbSessionClosed);
    // The team-telephony window (a document of its own) is placed beside
    // the main window, in a pass before the one that shows it.
    connectTeamTelephony(session, main);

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
    m_Opening.clear();
    QML::MainWindow* main = m_MainWindow.data();
    if (!main)
        return;
    const Vyx::Configuration::Config* configuration = session.getConfig();
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session.contactsManager();

    step("main window shown");
    if (configuration && configuration->isSet(Vyx::ConfigurationId::StartMinimised))
        main->showMinimized();
    else
        main->show();

    if (m_ApiController) {
        step("add-in API");
        const bool ok = m_ApiController->Initialize(contacts, &session, configuration);
        // Drops the connections to the deleted login window and those of a
        // previous session.
        QObject::disconnect(m_ApiController, nullptr, nullptr, nullptr);
        if (ok) {
            step("connector notification");
            openConnectorNotification();
            QAction* open = m_Menus->getAction(Providers::MenuActionProvider::OpenApplication);
            CONNECT4(m_ApiController, &Vyx::ApiProvider::Controller::showClientWindowCommand, open,
                     [open] { emit open->triggered(); });
            // Calls, chats, rooms and sharing go to the communication-session
            // controller once the session has one.
            using Comms = Vyx::Controllers::CommsSessionController;
            using Api = Vyx::ApiProvider::Controller;
            using Contacts = QList<Vyx::Contacts::ContactPtr>;
            if (Comms* comms = session.commsSessionController()) {
                CONNECT4(m_ApiController, &Api::createCall, comms,
                         (qOverload<const Contacts&, Vyx::Contacts::Properties::Key, Vyx::Actions::Action::Id>(
                             &Comms::createCall)));
                CONNECT4(m_ApiController, &Api::createChat, comms, qOverload<const Contacts&>(&Comms::createChat));
                CONNECT4(m_ApiController, &Api::createMyRoomSession, comms,
                         (qOverload<Vyx::Contacts::Const::ContactPtr, const QString&>(&Comms::createMyRoomSession)));
                CONNECT4(m_ApiController, &Api::createWebCollabSession, comms, &Comms::createWebCollabSession);
                CONNECT4(m_ApiController, &Api::activateSession, comms, &Comms::handleActivateSessionOfCall);
            }
        }

        // The add-in's presence and status text go to the own contact's
        // presence data (through the presence helper's gate once the
        // action-provider factory has one).
        step("add-in presence");
        const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
        if (own && own->getPresence()) {
            Vyx::Presence::PresenceData* presence = own->getPresence();
            CONNECT4(m_ApiController, &Vyx::ApiProvider::Controller::setPresence, presence,
                     &Vyx::Presence::PresenceData::publishInternalPresence);
            CONNECT4(m_ApiController, &Vyx::ApiProvider::Controller::setFreeText, presence,
                     &Vyx::Presence::PresenceData::setStatusText);
        }

        // The add-in's voice-mail command.
        step("voice mails");
        CONNECT4(m_ApiController, &Vyx::ApiProvider::Controller::callVoicemail, m_CommsWindowManager,
                 &Utils::CommunicationsWindowManager::checkVoiceMails);
    }

    // The "Default Call Type" menu sits in the tray's menu too.
    if (QMenu* defaultCall = m_DefaultCall ? m_DefaultCall->getMenu() : nullptr) {
        if (m_Tray)
            m_Tray->addMenu(defaultCall);
    }
    // The availability menu also sits in the tray's menu.
    if (Utils::PresenceHelper* presence = m_ProvidersFactory->getPresenceHelper()) {
        step("availability menu in the tray");
        if (m_Tray)
            m_Tray->addMenu(presence->menu());
    }
    // Last: the desktop mail integration's first-run question, when a
    // setting it decides is still missing.
    step("mail integration question");
    m_ProvidersFactory->showOutlookFirstRunDialog();
}

// Team telephony: the main window makes its window once the service has
// told the session which lines the user watches.
void SessionFlow::connectTeamTelephony(SessionManagerBase& session, QML::MainWindow* main)
{
    Vyx::Sessions::Sip::Utils::IServiceHolder* blf = session.blfServiceHolder();
    if (!blf || !blf->enabled())
        return;
    CONNECT4(blf, &Vyx::Sessions::Sip::Utils::IServiceHolder::blfControllerAvailable, main,
             &QML::MainWindow::createBlfWindow);
    if (blf->available())
        main->createBlfWindow(true);
}

// The user's audio and video preferences reach the media engine while the
// session lives; without the preferences watcher or either media handler
// there is nothing to configure.
void SessionFlow::createMediaEngineConfigurator(SessionManagerBase& session)
{
    Vyx::MediaEngine::CallControllerBase* calls = session.callController();
    if (!m_PreferencesWatcher || !calls)
        return;
    Vyx::MediaEngine::IMediaHandlerAudio* audio = calls->GetMediaHandlerAudio();
    Vyx::MediaEngine::IMediaHandlerVideo* video = calls->GetMediaHandlerVideo();
    if (!audio || !video)
        return;
    step("media engine configurator");
    delete m_MediaEngineConfigurator;
    m_MediaEngineConfigurator = new MediaEngineConfigurator(m_PreferencesWatcher, audio, video, m_ConfiguratorOwner);
}

void SessionFlow::sessionError(SessionManagerBase* session, SessionManagerBase::State state,
                               SessionManagerBase::Error error)
{
    if (m_Session && session != m_Session.data())
        return;
    if (m_Menus)
        m_Menus->setSignOutAvailable(false);
    forgetUnprovenAccount();

    const QMetaObject& meta = SessionManagerBase::staticMetaObject;
    const QMetaEnum states = meta.enumerator(meta.indexOfEnumerator("State"));
    const QMetaEnum errors = meta.enumerator(meta.indexOfEnumerator("Error"));
    APP_LOG(EError, "cbSessionError") << "Session error. State=" << states.valueToKey(state)
                                      << ", Error=" << errors.valueToKey(error);

    const bool onTop = isMessageOnTop();
    const QDialogButtonBox::StandardButtons ok = QDialogButtonBox::Ok;
    // What the back end told of the failure, where it told more.
    const Vyx::Backend::Session* failed = session ? session->backendSession() : nullptr;
    const SessionErrorText message
        = failed ? sessionErrorText(error, failed->failureCause(), failed->failureReason()) : sessionErrorText(error);
    Dialogs::MessageWindow* box
        = message.critical ? Dialogs::MessageWindow::critical(m_Windows, message.title, message.text, onTop, ok)
                           : Dialogs::MessageWindow::warning(m_Windows, message.title, message.text, onTop, ok);
    if (!box)
        return;
    box->setObjectName(QStringLiteral("sessionErrorMessage"));
    // The box tells why the session ended, and a session that fails often
    // closes in the same breath: neither that close nor a sign-out takes it
    // off the screen before the user has answered it.
    QObject::disconnect(&m_WindowManager, nullptr, box, nullptr);
}

void SessionFlow::startLogout(bool exiting)
{
    m_Opening.clear();
    m_OpeningStep->stop();
    if (m_Menus)
        m_Menus->setSessionActive(false);
    if (m_Tray)
        m_Tray->clearMenus();
    releaseWindow(m_MainWindow);
    closeCallSettingsWindow();

    const bool hadLoginWindow = !m_LoginWindow.isNull();
    if (!hadLoginWindow)
        m_LoginWindow = createLoginWindow();

    if (m_LoginWindow) {
        if (exiting)
            m_LoginWindow->cbActionQuit(hadLoginWindow);
        else
            m_LoginWindow->cbActionSignout();
        // The session's close follows from the event loop, and the client
        // refuses a sign-in until then: the window shows it is signing out.
        if (!exiting && m_Client && m_Client->holdsOpenedSession())
            m_LoginWindow->showSessionClosing();
    }

    if (m_ApiController) {
        APP_LOG(EInfo, "startingLogout") << "Uninitializing API provider controller";
        m_ApiController->Uninitialize();
    }
}

void SessionFlow::sessionClosed()
{
    APP_LOG(EInfo, "cbSessionClosed") << "Session closed";
    m_Opening.clear();
    m_OpeningStep->stop();
    if (m_Menus)
        m_Menus->setSignOutAvailable(false);
    forgetUnprovenAccount();

    releaseWindow(m_MainWindow);
    closeCallSettingsWindow();

    if (m_ApiController) {
        if (m_LoginWindow)
            CONNECT4(m_ApiController, &Vyx::ApiProvider::Controller::showClientWindowCommand, m_LoginWindow.data(),
                     &QML::LoginWindow::showAndActivate);
        m_ApiController->Uninitialize();
    }

    // The default-call choices go with the session (their menu with them).
    delete m_DefaultCall.data();
    // The factory first, then the windows manager with its windows.
    delete m_ProvidersFactory;
    m_ProvidersFactory = nullptr;
    delete m_CommsWindowManager;
    m_CommsWindowManager = nullptr;
    delete m_ContactOnlinePlayer;
    m_ContactOnlinePlayer = nullptr;
    delete m_MediaEngineConfigurator;

    m_Session.clear();
    closePresenceRequestDialog();

    if (m_LoginWindow) {
        updateLoginWindowActions();
    } else {
        m_LoginWindow = createLoginWindow();
        showLoginWindow(false);
    }
}

void SessionFlow::closeCallSettingsWindow()
{
    if (m_CallSettings.isNull())
        return;
    QML::CallSettings* window = m_CallSettings.data();
    m_CallSettings.clear();
    // The session ends already: the window's going must not sign out again.
    QObject::disconnect(window, &QObject::destroyed, m_Menus->getAction(Providers::MenuActionProvider::SignOut),
                        &QAction::trigger);
    window->close();
}

void SessionFlow::showLoginWindow(bool autoSignin)
{
    if (m_LoginWindow.isNull()) {
        APP_LOG(EError, "showLoginWindow") << "m_LoginWindow is null";
        return;
    }
    updateLoginWindowActions();
    m_LoginWindow->showWindow(autoSignin, false);
}

void SessionFlow::updateLoginWindowActions()
{
    if (m_LoginWindow.isNull())
        return;
    if (QAction* preferences = m_Menus->getAction(Providers::MenuActionProvider::Preferences))
        m_LoginWindow->setPreferencesAction(preferences);
}

void SessionFlow::afterSessionClosed(void (SessionFlow::*notice)())
{
    // The close of a session deletes every window registered with the window
    // manager, message windows included: a notice about the sign-out waits
    // for the close, or it would vanish as soon as it appeared.
    if (!m_Client || !m_Client->currentSession()) {
        (this->*notice)();
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(m_Client, &Vyx::Client::sessionClosed, this, [this, notice, connection] {
        QObject::disconnect(*connection);
        QMetaObject::invokeMethod(this, notice, Qt::QueuedConnection);
    });
}

void SessionFlow::forgetUnprovenAccount()
{
    const QString account = m_UnprovenAccount;
    m_UnprovenAccount.clear();
    Vyx::Utils::Credentials::CredentialsManager* manager = m_Client ? m_Client->getCredentialsManager() : nullptr;
    if (account.isEmpty() || !manager)
        return;
    Vyx::Utils::Credentials::UserCredentials credentials;
    if (!manager->getCredentials(m_UnprovenAccountType, account, credentials))
        return;
    APP_LOG(EInfo, "signin") << "The user name of a sign-in that did not succeed is not kept";
    manager->removeCredentials(credentials);
}

void SessionFlow::forcedLogout()
{
    APP_LOG(EInfo, "showForcedLogoutDialog") << "Signed out by the service";
    afterSessionClosed(&SessionFlow::forcedLogoutNotice);
}

void SessionFlow::forcedLogoutNotice()
{
    Dialogs::MessageWindow::informationExec(
        m_Windows, QCoreApplication::translate("Application", "Forced Logout"),
        QCoreApplication::translate("Application", "You have been signed out due to signing in from another %1 client.")
            .arg(QCoreApplication::applicationName()),
        isMessageOnTop(), QDialogButtonBox::Ok);
}

void SessionFlow::authorizationFailed()
{
    APP_LOG(EInfo, "showAuthorizationFailedDialog") << "Signed out: the service no longer accepts the credentials";
    afterSessionClosed(&SessionFlow::authorizationFailedNotice);
}

void SessionFlow::authorizationFailedNotice()
{
    Dialogs::MessageWindow::informationExec(
        m_Windows, QCoreApplication::translate("Application", "Credentials Changed"),
        QCoreApplication::translate("Application",
                                    "Your credentials have been changed and the client was forced to sign "
                                    "out. Please add your new credentials and sign in again."),
        isMessageOnTop(), QDialogButtonBox::Ok);
}

QML::LoginWindow* SessionFlow::createLoginWindow()
{
    auto* window
        = new QML::LoginWindow(m_Client->getConfigContainer(), m_Client->getCredentialsManager(), m_Windows, m_Menus);
    if (!window->initialize()) {
        APP_LOG(EError, "createLoginWindow") << "The login window could not load its document";
        delete window;
        return nullptr;
    }
    QAction* signOut = m_Menus->getAction(Providers::MenuActionProvider::SignOut);
    QAction* exitAction = m_Menus->getAction(Providers::MenuActionProvider::Exit);
    QAction* open = m_Menus->getAction(Providers::MenuActionProvider::OpenApplication);

    CONNECT4(window, &QML::LoginWindow::signin, this, &SessionFlow::signinRequested);
    CONNECT4(open, &QAction::triggered, window, &QML::LoginWindow::showAndActivate);
    CONNECT4(window, &QML::LoginWindow::signoutClicked, signOut, &QAction::trigger);
    // Exit from the menu leaves the stored password as it is.
    CONNECT4(exitAction, &QAction::triggered, window, [window] { window->cbActionQuit(); });
    CONNECT4(window, &QML::LoginWindow::windowClosed, m_Client, &Vyx::Client::maybeQuit);
    CONNECT4(signOut, &QAction::triggered, window, &QML::LoginWindow::cbActionSignout);
    CONNECT4(m_Client, &Vyx::Client::sessionClosed, window, &QML::LoginWindow::cbSessionClosed);
    CONNECT4(m_Client, &Vyx::Client::sessionError, window, &QML::LoginWindow::cbSessionClosed);
    CONNECT4(m_Client, &Vyx::Client::sessionStateChange, window, &QML::LoginWindow::sessionStateChange);
    CONNECT4(window, &QML::LoginWindow::showHelpClicked, this, &SessionFlow::helpRequested);
    if (m_PreferencesWatcher)
        CONNECT4(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, window,
                 &QML::LoginWindow::preferencesChanged);
    if (m_ApiController)
        CONNECT4(m_ApiController, &Vyx::ApiProvider::Controller::showClientWindowCommand, window,
                 &QML::LoginWindow::showAndActivate);
    return window;
}
