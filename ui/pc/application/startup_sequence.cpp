#include "application/startup_sequence.h"

#include "Dialogs/message_window.h"
#include "Notifications/notification_manager.h"
#include "Preferences/preferences_watcher.h"
#include "Providers/menu_action_provider.h"
#include "Tray/tray.h"
#include "Utils/app_icon.h"
#include "Utils/Services/window_manager.h"
#include "application/ApplicationInfo.h"
#include "application/exit_question.h"
#include "application/logging_setup.h"
#include "application/session_flow.h"
#include "application/settings_folders.h"
#include "application/shell_log.h"
#include "application/storage_notice.h"
#include "application/theme_packages.h"
#include "application/tls_report.h"
#include "application/url_protocols.h"
#include "i18n/i18n.h"
#include "libqml/components/eula/eula_dialog.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/items/webview/webview_types.h"
#include <Vyx/Sessions/BackEndRouter.h>
#include "libqml/qml_types.h"
#include "libqml/window/qml_view.h"
#include "Utils/help_interface.h"

#include <Hyl/Bytes.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Path.h>
#include <Vyx/Utils/SystemInfo.h>

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QLocale>
#include <QPointer>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QTranslator>

namespace {

// A fatal start-up failure: a blocking critical box, one level-5 record.
bool fail(const Utils::WindowContext& windows, const QString& title, const QString& text, const QString& logText,
          bool prefixTitle = true)
{
    const QString shownTitle = prefixTitle ? QCoreApplication::applicationName() + QStringLiteral(": ") + title : title;
    Dialogs::MessageWindow::criticalExec(windows, shownTitle, text, false, QDialogButtonBox::Ok);
    APP_LOG(EFatal, "initialize") << logText;
    return false;
}

// One record per step, in the order the steps run: a start that stops or
// takes long shows where.
void logStep(const char* name)
{
    APP_LOG(EDebug, "initialize") << "Start-up step: " << name;
}

} // namespace

StartupSequence::StartupSequence(StartupHost& host, Providers::MenuActionProvider* menus,
                                 Utils::WindowManager& windowManager)
    : m_Host(host)
    , m_Menus(menus)
    , m_WindowManager(windowManager)
{}

StartupSequence::~StartupSequence()
{
    const bool hadClient = m_Client != nullptr;

    for (const QPointer<QTranslator>& translator : qAsConst(m_Translators))
        QCoreApplication::removeTranslator(translator.data());

    // The session's objects are gone by now when the session closed in
    // order; what is left goes first, then the objects of the whole run.
    delete m_NotificationManager;
    m_NotificationManager = nullptr;
    delete m_Tray;
    m_Tray = nullptr;

    if (m_SessionFlow)
        m_SessionFlow->deleteLoginWindow();

    delete m_Client;
    m_Client = nullptr;

    if (hadClient)
        Utils::QObjectLanguageChange::destroyInstance();
}

bool StartupSequence::run()
{
    m_ProgramFolder = QCoreApplication::applicationDirPath();
    nameFoldersAndStartLogging();
    prepareCipherAndEnvironment();
    if (!prepareSettingsFolders())
        return false;
    if (!createClient())
        return false;
    if (!loadTheme())
        return false;
    registerTypes();
    wireClient();
    createApiController();
    if (!openLoginWindow())
        return false;
    createTrayAndNotifications();
    loadLanguage();
    wireClientRequests();
    registerLinks();
    showLoginWindow();
    listenToLaterStarts();
    scheduleAfterFirstFrame();
    logStep("complete");
    APP_LOG(EInfo, "initialize") << "Application initialization is complete. User agent is: "
                                 << Vyx::Utils::userAgent();
    return true;
}

// The program's name, the data and log folders, logging, crash reporting.
void StartupSequence::nameFoldersAndStartLogging()
{
    logStep("application name");
    SettingsFolders::readApplicationName(m_ProgramFolder);
    // The menu actions were made before the name was known ("About %1").
    m_Menus->retranslate();
    logStep("data folder");
    m_DataFolder = Vyx::Utils::Path::writableDataPath();
    logStep("log folder");
    const QString logFolderProblem = LoggingSetup::prepareLogFolder(m_DataFolder, m_ProgramFolder);
    logStep("logging");
    LoggingSetup::setupLogging();
    // Unusable log and data folders are told to the user, once.
    auto* storageNotice = new StorageNotice(m_Host.windowContext(), &m_Host.runOwner());
    if (!logFolderProblem.isEmpty())
        storageNotice->reportLogFolder(LoggingSetup::logFolder(m_DataFolder), logFolderProblem);
    storageNotice->checkDataFolder(m_DataFolder);
    applyLogLevels();
    logStep("crash reporting");
    const bool breakpad = !LoggingSetup::isBreakpadDisabled(QCoreApplication::arguments());
    LoggingSetup::setupBreakpad(&m_Host.runOwner(), m_ProgramFolder, QCoreApplication::arguments(), breakpad);
    APP_LOG(EInfo, "initialize") << "Starting " << QCoreApplication::applicationName() << " "
                                 << QCoreApplication::applicationVersion();
}

// Only the client's quit() ends the program; the configuration cipher; the
// environment value that tells add-ins where the program is.
void StartupSequence::prepareCipherAndEnvironment()
{
    logStep("quit only on request");
    QApplication::setQuitOnLastWindowClosed(false);
    logStep("cipher");
    m_Blowfish.Initialize(Hyl::Bytes::fromByteArray(ApplicationInfo::configurationKey()), 2);
    Vyx::Configuration::Config::setFileCipher(&m_Blowfish);
    logStep("program path");
    UrlProtocols::updateClientPathEnvironment();
}

bool StartupSequence::prepareSettingsFolders()
{
    logStep("settings folders");
    if (SettingsFolders::setupSettingsFolders(m_ProgramFolder, m_DataFolder))
        return true;
    const QString text = QCoreApplication::translate("Application", "Couldn't find UI settings file");
    return fail(m_Host.windowContext(), QCoreApplication::translate("Application", "UI setting error"), text, text);
}

// The configuration container and files, the system report, the credential
// stores, then the core client itself.
bool StartupSequence::createClient()
{
    logStep("configuration container");
    auto* configContainer = new Vyx::ConfigContainer(&m_Host.runOwner());
    logStep("configuration files");
    const QList<QFileInfo> configFiles = SettingsFolders::searchConfigFiles(m_DataFolder, m_ProgramFolder, m_Blowfish);
    APP_LOG(EInfo, "initialize") << "Configuration files found: " << configFiles.size();
    reportSystem();
    logStep("credential stores");
    const QString credentialsDatabase = SettingsFolders::credentialsDatabasePath(m_DataFolder);
    const QString credentialsFile = SettingsFolders::credentialsFilePath(m_DataFolder);

    logStep("client");
    QAction* signOut = m_Menus->getAction(Providers::MenuActionProvider::SignOut);
    QAction* exitAction = m_Menus->getAction(Providers::MenuActionProvider::Exit);
    // The one place where the program joins the client to its back end: the
    // embedded service for the accounts it serves, a real XMPP server for
    // any other "user@domain" (its library loaded then); both owned by the
    // client.
    m_Service = new Vyx::Service::Service();
    auto* router = new Vyx::Sessions::BackEndRouter(m_Service);
    m_Client = new Vyx::Client(signOut, exitAction, m_ProgramFolder, router);
    router->setParent(m_Client);
    m_Service->setParent(router);
    QPointer<Vyx::Client> client = m_Client;
    m_ExitQuestion = new ExitQuestion(
        exitAction,
        [client]() -> Vyx::MediaEngine::CallControllerBase* {
            Vyx::Sessions::SessionManagerBase* session = client ? client->currentSession() : nullptr;
            return session ? session->callController() : nullptr;
        },
        m_Host.windowContext(), &m_Host.runOwner());
    logStep("client initialisation");
    if (m_Client->Initialize(configContainer, credentialsDatabase, credentialsFile, &m_Blowfish))
        return true;
    const QString text = QCoreApplication::translate("Application", "Initialization of the application failed!");
    return fail(m_Host.windowContext(), QCoreApplication::translate("Application", "Initialization Error"), text, text);
}

// The preferences watcher, the theme package and the window icon.
bool StartupSequence::loadTheme()
{
    logStep("preferences watcher");
    m_PreferencesWatcher = Preferences::Watcher::create(&m_Host.runOwner());
    logStep("theme");
    Utils::ThemePackages themes(m_ProgramFolder, m_DataFolder);
    if (!themes.loadTheme()) {
        return fail(m_Host.windowContext(), QCoreApplication::translate("Application", "Theme Loading Error"),
                    QCoreApplication::translate(
                        "Application", "Default theme not found. Please reinstall the client.\n Looked in %1 and %2")
                        .arg(themes.programFolder(), themes.defaultThemeName()),
                    QStringLiteral("Default theme not found."), false);
    }
    logStep("window icon");
    QApplication::setWindowIcon(Utils::applicationIcon());
    return true;
}

// Plug-ins for every web view, the QML types and the configuration names.
// The plug-ins' wish waits for the web view library, which is loaded when a
// window first needs a web view: WebKit stays out of the start-up.
void StartupSequence::registerTypes()
{
    logStep("web plug-ins");
    QML::setWebPluginsEnabled(true);
    logStep("QML types");
    registerQmlTypes();
    logStep("configuration names");
    m_Client->getConfigContainer()->configNames();
}

// The client's session signals; the order fixes the order of the receivers.
void StartupSequence::wireClient()
{
    logStep("client wiring");
    QAction* signOut = m_Menus->getAction(Providers::MenuActionProvider::SignOut);
    QAction* exitAction = m_Menus->getAction(Providers::MenuActionProvider::Exit);
    m_Host.connectClient(*m_Client);
    CONNECT4(m_Client, &Vyx::Client::sessionClosed, &m_WindowManager, &Utils::WindowManager::cbSessionClosed);
    CONNECT4(signOut, &QAction::triggered, &m_WindowManager, &Utils::WindowManager::cbSigningOut);
    CONNECT4(exitAction, &QAction::triggered, &m_WindowManager, &Utils::WindowManager::cbSigningOut);
}

// The local API for add-ins, and the session flow that the login window
// and every session go through.
void StartupSequence::createApiController()
{
    logStep("add-in controller");
    m_ApiController = new Vyx::ApiProvider::Controller(&m_Host.runOwner());
    m_ApiController->InitializeController();
    CONNECT4(m_PreferencesWatcher, &Preferences::Watcher::preferencesChanged, m_ApiController,
             &Vyx::ApiProvider::Controller::preferencesChanged);
    m_SessionFlow = new SessionFlow(m_Client, m_Menus, m_WindowManager, m_Blowfish, m_PreferencesWatcher,
                                    m_ApiController, m_Host.windowContext(), &m_Host.runOwner(), this);
    m_Host.connectSessionFlow(*m_SessionFlow);
}

bool StartupSequence::openLoginWindow()
{
    logStep("login window");
    if (m_SessionFlow->openLoginWindow())
        return true;
    const QString text = QCoreApplication::translate("Application", "Unable to initialize login window!");
    return fail(m_Host.windowContext(), QCoreApplication::translate("Application", "Initialization error"), text, text);
}

// The tray icon, the notification manager and the screen-size watch.
void StartupSequence::createTrayAndNotifications()
{
    QAction* signOut = m_Menus->getAction(Providers::MenuActionProvider::SignOut);
    QAction* exitAction = m_Menus->getAction(Providers::MenuActionProvider::Exit);
    logStep("tray");
    m_Tray = new Tray(signOut, m_ExitQuestion->action(), m_Menus->getAction(Providers::MenuActionProvider::About),
                      m_Menus->getAction(Providers::MenuActionProvider::OpenApplication), &m_Host.runOwner());
    m_SessionFlow->setTray(m_Tray);
    logStep("notification manager");
    // The pop-ups take the theme the login window, made just before, was given.
    QML::LoginWindow* login = m_SessionFlow->loginWindow();
    m_NotificationManager = new NotificationManager(login ? login->theme() : nullptr);
    // The pop-ups stack clear of the tray's icon where the desktop tells its place.
    const QPointer<QSystemTrayIcon> trayIcon = m_Tray->icon();
    m_NotificationManager->setKeepClearSource(
        [trayIcon] { return trayIcon && trayIcon->isVisible() ? trayIcon->geometry() : QRect(); });
    m_SessionFlow->setNotificationManager(m_NotificationManager);
    CONNECT4(m_Client, &Vyx::Client::sessionClosed, m_NotificationManager, &NotificationManager::removeNotifications);
    CONNECT4(signOut, &QAction::triggered, m_NotificationManager, &NotificationManager::removeNotifications);
    CONNECT4(exitAction, &QAction::triggered, m_NotificationManager, &NotificationManager::removeNotifications);
    // Every screen's size change, with the screen's place in the list.
    logStep("screen sizes");
    const auto watchScreen = [this](QScreen* screen) {
        CONNECT4(screen, &QScreen::geometryChanged, &m_Host.runOwner(),
                 ([this, screen] { m_Host.screenResized(QGuiApplication::screens().indexOf(screen)); }));
    };
    for (QScreen* screen : QGuiApplication::screens())
        watchScreen(screen);
    CONNECT4(qApp, &QGuiApplication::screenAdded, &m_Host.runOwner(), watchScreen);
}

// The language of the table (installer's choice, setting, locale, "en")
// and its translators; missing translation files leave the English texts.
void StartupSequence::loadLanguage()
{
    logStep("language");
    const QString language = I18N::chooseStartLanguage();
    const QString folder = I18N::translationFolder(m_ProgramFolder);
    loadTranslator(UserInterfaceTexts, QStringLiteral("ui_") + language, folder);
    loadTranslator(QtTexts, QStringLiteral("qt_") + language, folder);
    loadTranslator(CustomTexts, QStringLiteral("ui_custom_") + language, folder);
}

// The client's questions to the user, and the password-expiry news.
void StartupSequence::wireClientRequests()
{
    logStep("client requests");
    m_Host.connectClientRequests(*m_Client);
}

// The room-link protocol: the desktop starts this program for "tavo:" links.
void StartupSequence::registerLinks()
{
    logStep("room links");
    UrlProtocols::registerTavoProtocol(true);
}

// The login window on screen (after the agreement, when one is needed).
void StartupSequence::showLoginWindow()
{
    logStep("login window shown");
    if (QML::EulaDialog::isAgreementNeeded()) {
        // The agreement comes first; agreeing shows the login window.
        QML::EulaDialog* agreement = QML::EulaDialog::instance(m_Host.windowContext());
        CONNECT4(agreement, &QML::EulaDialog::licenceAccepted, &m_Host.runOwner(),
                 [this](bool accepted) { m_Host.agreementAnswered(accepted); });
        agreement->showAndActivate();
    } else {
        m_SessionFlow->showLoginWindow(true);
    }
}

// The messages of later starts of the program.
void StartupSequence::listenToLaterStarts()
{
    logStep("later starts");
    m_Host.listenToLaterStarts();
}

// The add-ins' window (made once an add-in waits) waits for the login
// window's first frame; when no frame comes (the window hidden or not
// drawn), a timer runs it. The TLS back end's cipher list waits for the
// first encrypted connection (TlsReport), the QML type whose library brings
// QXmpp in for the XMPP console (QML::ensureXmppTypes()).
void StartupSequence::scheduleAfterFirstFrame()
{
    static constexpr int LongestWait = 3000;
    m_AfterFirstFramePending = true;
    QML::LoginWindow* login = m_SessionFlow->loginWindow();
    if (login && login->isVisible() && login->view())
        CONNECT5(login->view(), &QML::View::firstFrameDrawn, this, &StartupSequence::afterFirstFrame,
                 Qt::QueuedConnection);
    QTimer::singleShot(login && login->isVisible() ? LongestWait : 0, this, &StartupSequence::afterFirstFrame);
}

void StartupSequence::afterFirstFrame()
{
    if (!m_AfterFirstFramePending)
        return;
    m_AfterFirstFramePending = false;
    // Add-ins may ask to connect before anyone signs in.
    if (m_SessionFlow)
        m_SessionFlow->openConnectorNotification();
    emit afterFirstFrameDone();
}

// The system report: the system's data now; the TLS back end's cipher list
// at the first encrypted connection, as loading the back end only to list
// its ciphers would hold the start.
void StartupSequence::reportSystem()
{
    logStep("system report");
    Vyx::Utils::SystemInfo::logSystemData();
    m_TlsReport = new TlsReport(&SettingsFolders::log_SSL_TLS_SupportedCiphers, this);
}

void StartupSequence::applyLogLevels()
{
    LoggingSetup::applyLevels();
}

QMap<int, QTranslator*> StartupSequence::translators() const
{
    QMap<int, QTranslator*> loaded;
    for (auto it = m_Translators.cbegin(); it != m_Translators.cend(); ++it) {
        if (it.value())
            loaded.insert(it.key(), it.value().data());
    }
    return loaded;
}

void StartupSequence::loadTranslator(int kind, const QString& fileName, const QString& directory)
{
    I18N::loadTranslator(m_Translators, &m_Host.runOwner(), kind, fileName, directory);
}

void StartupSequence::languageChanged()
{
    if (m_ApiController)
        m_ApiController->languageChanged();
    if (m_Tray)
        m_Tray->updateToolTip();
}

void StartupSequence::styleChanged()
{
    if (m_Tray)
        m_Tray->updateIcon();
}
