// The start-up sequence: folders, logging, cipher, settings, theme, the core
// client and the objects that live for the whole run, then the login window.

#include "application.h"

#include "Dialogs/message_window.h"
#include "Notifications/notification_manager.h"
#include "Preferences/preferences_watcher.h"
#include "Providers/menu_action_provider.h"
#include "Tray/tray.h"
#include "application/ApplicationInfo.h"
#include "application/logging_setup.h"
#include "application/settings_folders.h"
#include "application/storage_notice.h"
#include "application/theme_packages.h"
#include "application/url_protocols.h"
#include "i18n/i18n.h"
#include "libqml/components/eula/eula_dialog.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/qml_types.h"

#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/Path.h>
#include <Vyx/Utils/SystemInfo.h>

#include <QAction>
#include <QCoreApplication>
#include <QDesktopWidget>
#include <QDir>
#include <QIcon>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

namespace {

// A fatal start-up failure: a blocking critical box, one level-5 record.
bool fail(const QString& title, const QString& text, const QString& logText, bool prefixTitle = true)
{
    // A false prefixTitle keeps the title as given, which the theme failure uses; the return is
    // always false so callers can write return fail(...).
    const QString shownTitle = prefixTitle ? QCoreApplication::applicationName() + QStringLiteral(": ") + title : title;
    Dialogs::MessageWindow::criticalExec(shownTitle, text, false, QDialogButtonBox::Ok);
    LOG_FATAL() << logText;
    return false;
}

} // namespace

bool Application::initialize()
{
    // Runs the start-up steps in order and returns false at the first fatal failure (settings
    // folders, client, theme or login window), after a blocking critical box. Later steps need
    // earlier ones: the cipher before configuration files and client, the client and controller
    // before the login window.
    const QString programFolder = QCoreApplication::applicationDirPath();

    // 1-5: names, data and log folders, logging, crash reporting.
    SettingsFolders::readApplicationName(programFolder);
    // The menu actions were made before the name was known ("About %1").
    m_MenuActionProvider->retranslate();
    const QString dataFolder = Vyx::Utils::Path::writableDataPath();
    // The log folder is checked before logging starts, so its problem is kept and reported by the
    // storage notice once logging is up.
    const QString logFolderProblem = LoggingSetup::prepareLogFolder(dataFolder, programFolder);
    LoggingSetup::setupLogging();
    // Unusable log and data folders are told to the user, once.
    auto* storageNotice = new StorageNotice(this);
    if (!logFolderProblem.isEmpty())
        storageNotice->reportLogFolder(LoggingSetup::logFolder(dataFolder), logFolderProblem);
    storageNotice->checkDataFolder(dataFolder);
    applyLogLevels();
    // Breakpad is set up either way; the flag says whether the command-line arguments turned it
    // off.
    const bool breakpad = !LoggingSetup::isBreakpadDisabled(QCoreApplication::arguments());
    LoggingSetup::setupBreakpad(this, programFolder, QCoreApplication::arguments(), breakpad);
    LOG_INFO() << "Starting " << QCoreApplication::applicationName() << " " << QCoreApplication::applicationVersion();

    // 6-8: only the client's quit() ends the program; the cipher; the
    // environment value that tells add-ins where the program is.
    QApplication::setQuitOnLastWindowClosed(false);
    // The cipher is keyed and set as the configuration file cipher before any configuration file
    // is searched or read; the same object later goes to the client and to each sign-in.
    m_Blowfish.Initialize(Hyl::Bytes::fromByteArray(ApplicationInfo::configurationKey()), 2);
    Vyx::Configuration::Config::setFileCipher(&m_Blowfish);
    UrlProtocols::updateClientPathEnvironment();

    // 9: settings folders.
    if (!SettingsFolders::setupSettingsFolders(programFolder, dataFolder)) {
        const QString text = tr("Couldn't find UI settings file");
        return fail(tr("UI setting error"), text, text);
    }

    // 10-13: configuration container and files, system report, credential stores.
    auto* configContainer = new Vyx::ConfigContainer(this);
    // The search takes the cipher set above; only the count of files is used here.
    const QList<QFileInfo> configFiles = SettingsFolders::searchConfigFiles(dataFolder, programFolder, m_Blowfish);
    LOG_INFO() << "Configuration files found: " << configFiles.size();
    Vyx::Utils::SystemInfo::logSystemData();
    SettingsFolders::log_SSL_TLS_SupportedCiphers();
    const QString credentialsDatabase = SettingsFolders::credentialsDatabasePath(dataFolder);
    const QString credentialsFile = SettingsFolders::credentialsFilePath(dataFolder);

    // 14-15: the core client.
    QAction* signOut = m_MenuActionProvider->getAction(Providers::MenuActionProvider::SignOut);
    QAction* exitAction = m_MenuActionProvider->getAction(Providers::MenuActionProvider::Exit);
    m_Client = new Vyx::Client(signOut, exitAction, programFolder);
    // These forwards let this object's logging signals reach the client's own signals.
    CONNECT4(this, SIGNAL(advancedLoggingEnabled(bool)), m_Client, SIGNAL(advancedLoggingEnabled(bool)));
    CONNECT4(this, SIGNAL(clearLogs()), m_Client, SIGNAL(clearLogs()));
    // On failure start-up stops with m_Client still set.
    if (!m_Client->Initialize(configContainer, credentialsDatabase, credentialsFile, &m_Blowfish)) {
        const QString text = tr("Initialization of the application failed!");
        return fail(tr("Initialization Error"), text, text);
    }

    // 16-18: preferences watcher, theme, icon.
    m_PreferencesWatcher = Preferences::Watcher::create(this);
    Utils::ThemePackages themes(programFolder, dataFolder);
    // The shown text names the program folder and the default theme; the log gets a shorter fixed
    // line, and the title is not prefixed.
    if (!themes.loadTheme()) {
        return fail(tr("Theme Loading Error"),
                    tr("Default theme not found. Please reinstall the client.\n Looked in %1 and %2")
                        .arg(themes.programFolder(), themes.defaultThemeName()),
                    QStringLiteral("Default theme not found."), false);
    }
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/app_icon.ico")));

    // 19-21: QML types, configuration names. The web plug-in attribute is
    // set when the first web view is made (QML::ensureWebViewTypes()), so
    // that WebKit stays out of the start-up.
    registerQmlTypes();
    m_Client->getConfigContainer()->configNames();

    // 22: client wiring; the order fixes the order of the receivers.
    CONNECT4(m_Client, SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)), this,
             SLOT(cbSessionClosed(Vyx::Sessions::SessionManagerBase&)));
    // Made after this object's own connection, so on a close this object's handler runs before the
    // window manager's.
    CONNECT4(m_Client, SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)), &m_WindowManager,
             SLOT(cbSessionClosed()));
    CONNECT4(signOut, SIGNAL(triggered()), &m_WindowManager, SLOT(cbSigningOut()));
    CONNECT4(exitAction, SIGNAL(triggered()), &m_WindowManager, SLOT(cbSigningOut()));
    CONNECT4(m_Client, SIGNAL(quit()), this, SLOT(cbQuit()));
    CONNECT4(m_Client, SIGNAL(sessionOpened(Vyx::Sessions::SessionManagerBase&)), this,
             SLOT(cbSessionOpened(Vyx::Sessions::SessionManagerBase&)));
    CONNECT4(m_Client,
             SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State,
                                 Vyx::Sessions::SessionManagerBase::Error)),
             this,
             SLOT(cbSessionError(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State,
                                 Vyx::Sessions::SessionManagerBase::Error)));
    CONNECT4(m_Client, SIGNAL(newVersionFound(bool, const QUrl&)), this, SLOT(newVersionFound(bool, QUrl)));
    CONNECT4(m_Client, SIGNAL(ensureUserSettingsDirExists(QDir&, const QString&)), this,
             SLOT(ensureUserSettingsDirExists(QDir&, QString)));

    // 23: add-in API.
    m_ApiController = new Vyx::ApiProvider::Controller(this);
    m_ApiController->InitializeController();
    CONNECT4(m_PreferencesWatcher, SIGNAL(preferencesChanged()), m_ApiController, SLOT(preferencesChanged()));

    // 24: login window.
    m_LoginWindow = createLoginWindow();
    if (m_LoginWindow.isNull()) {
        const QString text = tr("Unable to initialize login window!");
        return fail(tr("Initialization error"), text, text);
    }

    // 25-27: tray, notification manager, screen size.
    m_Tray = new Tray(signOut, exitAction, m_MenuActionProvider->getAction(Providers::MenuActionProvider::About),
                      m_MenuActionProvider->getAction(Providers::MenuActionProvider::OpenApplication), this);
    // The notification manager has no parent; its notifications go on each session close and on
    // Sign Out or Exit.
    m_NotificationManager = new NotificationManager();
    CONNECT4(m_Client, SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)), m_NotificationManager,
             SLOT(removeNotifications()));
    CONNECT4(signOut, SIGNAL(triggered()), m_NotificationManager, SLOT(removeNotifications()));
    CONNECT4(exitAction, SIGNAL(triggered()), m_NotificationManager, SLOT(removeNotifications()));
    CONNECT4(QApplication::desktop(), SIGNAL(resized(int)), this, SLOT(screenResized(int)));

    // 28: language and translators.
    loadLanguage(programFolder);

    // 29: more client wiring.
    CONNECT4(m_Client,
             SIGNAL(requestProxyCredentials(bool, const QString&, const QString&, bool, QObject*, const QString&)),
             this, SLOT(onRequestProxyCredentials(bool, QString, QString, bool, QObject*, QString)));
    CONNECT4(m_Client, SIGNAL(showDisclaimerDialog()), this, SLOT(onShowDisclaimerDialog()));
    CONNECT4(this, SIGNAL(disclaimerAccepted()), m_Client, SIGNAL(disclaimerAccepted()));
    CONNECT4(this, SIGNAL(disclaimerRejected()), m_Client, SIGNAL(disclaimerRejected()));
    CONNECT4(m_Client, SIGNAL(credentialsUpdateNeeded(int)), this, SLOT(checkIfPasswordUpdateNeeded(int)));

    // 30-32: URL protocol, login window, later starts.
    UrlProtocols::registerTavoProtocol(true);
    if (QML::EulaDialog::isAgreementNeeded()) {
        // The agreement comes first; agreeing shows the login window.
        QML::EulaDialog* agreement = QML::EulaDialog::instance();
        CONNECT4(agreement, SIGNAL(licenceAccepted(bool)), this, SLOT(onLicenceAccepted(bool)));
        agreement->showAndActivate();
    } else {
        showLoginWindow(true);
    }
    CONNECT4(this, SIGNAL(messageReceived(const QString&)), this, SLOT(onMessageReceived(QString)));

    LOG_INFO() << "Application initialization is complete. User agent is: " << Vyx::Utils::userAgent();
    return true;
}

// Example: TAVO_LOG_LEVEL=2 sets the file minimum to 2, while an unset, non-numeric or
// out-of-range value such as 9 falls back to debug; the range is checked against ETrace and
// EFatal.
void Application::applyLogLevels()
{
    // The log file takes debug records and above, the terminal warnings and
    // above; TAVO_LOG_LEVEL and TAVO_LOG_STDERR_LEVEL (0 trace to 5 fatal)
    // choose otherwise.
    using Hyl::Core::Logging::ApacheLogger;
    const auto level = [](const char* name, quint16 fallback) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok && value >= ApacheLogger::ETrace && value <= ApacheLogger::EFatal ? quint16(value) : fallback;
    };
    ApacheLogger::setMinimumLevel(level("TAVO_LOG_LEVEL", ApacheLogger::EDebug));
    ApacheLogger::setStderrLevel(level("TAVO_LOG_STDERR_LEVEL", ApacheLogger::EWarning));
}

QML::LoginWindow* Application::createLoginWindow()
{
    // Returns null without a client, or when the document fails to load, after deleting the
    // window, so callers must check the result.
    CHECK_RETURN_VALUE(m_Client, nullptr);
    auto* window = new QML::LoginWindow(m_Client->getConfigContainer(), m_Client->getCredentialsManager(), nullptr,
                                        m_MenuActionProvider);
    if (!window->initialize()) {
        LOG_ERROR() << "The login window could not load its document";
        delete window;
        return nullptr;
    }
    QAction* signOut = m_MenuActionProvider->getAction(Providers::MenuActionProvider::SignOut);
    QAction* exitAction = m_MenuActionProvider->getAction(Providers::MenuActionProvider::Exit);
    QAction* open = m_MenuActionProvider->getAction(Providers::MenuActionProvider::OpenApplication);

    CONNECT4(window, SIGNAL(signin(const QString&, const QString&, const Vyx::Configuration::Config*, QString)), this,
             SLOT(signin(QString, QString, const Vyx::Configuration::Config*, QString)));
    CONNECT4(open, SIGNAL(triggered()), window, SLOT(showAndActivate()));
    CONNECT4(window, SIGNAL(signoutClicked()), signOut, SLOT(trigger()));
    CONNECT4(exitAction, SIGNAL(triggered()), window, SLOT(cbActionQuit()));
    // Closing the login window asks the client whether to quit, since initialize() turned off
    // quitting on the last window closed.
    CONNECT4(window, SIGNAL(windowClosed()), m_Client, SLOT(maybeQuit()));
    CONNECT4(signOut, SIGNAL(triggered()), window, SLOT(cbActionSignout()));
    // A closed session and a session error both reset the login window through its
    // cbSessionClosed.
    CONNECT4(m_Client, SIGNAL(sessionClosed(Vyx::Sessions::SessionManagerBase&)), window, SLOT(cbSessionClosed()));
    CONNECT4(m_Client,
             SIGNAL(sessionError(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State,
                                 Vyx::Sessions::SessionManagerBase::Error)),
             window, SLOT(cbSessionClosed()));
    CONNECT4(m_Client,
             SIGNAL(sessionStateChange(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State)),
             window,
             SLOT(sessionStateChange(Vyx::Sessions::SessionManagerBase*, Vyx::Sessions::SessionManagerBase::State)));
    CONNECT4(window, SIGNAL(showHelpClicked()), this, SLOT(cbActionHelp()));
    if (m_PreferencesWatcher)
        CONNECT4(m_PreferencesWatcher, SIGNAL(preferencesChanged()), window, SLOT(preferencesChanged()));
    // The controller's show-window command brings this login window forward while no session holds
    // it.
    if (m_ApiController)
        CONNECT4(m_ApiController, SIGNAL(showClientWindowCommand()), window, SLOT(showAndActivate()));
    return window;
}

void Application::loadLanguage(const QString& programFolder)
{
    const QString language = I18N::chooseStartLanguage();
    const QString folder = I18N::translationFolder(programFolder);
    // Slots 0, 1 and 2 take the program's, Qt's and the custom translation file, each named by its
    // prefix followed by the chosen language.
    loadTranslator(0, QStringLiteral("ui_") + language, folder);
    loadTranslator(1, QStringLiteral("qt_") + language, folder);
    loadTranslator(2, QStringLiteral("ui_custom_") + language, folder);
}

void Application::loadTranslator(int kind, const QString& fileName, const QString& directory)
{
    // kind is the key the translator is kept under in m_Translators.
    I18N::loadTranslator(m_Translators, this, kind, fileName, directory);
}
