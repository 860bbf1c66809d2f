/*
 * Carries out the application's menu commands and dialogs, reaching the session, client,
 * configuration, windows and start-up objects only through ApplicationCommandsContext and the menu
 * actions through the MenuActionProvider. Each window it opens is kept in a guarded pointer, made
 * on first use and reused after. The emergency-address verification is made per session by
 * initExternalServiceVerification and dropped by sessionClosed; while it lives, its failures sign
 * the user out unless the user started the update. Several commands end the run with
 * QCoreApplication::quit: a refused mandatory update, an accepted update, and a rejected
 * disclaimer in "exit" mode.
 */
#include "application/application_commands.h"

#include "Utils/kept_connection.h"

#include "Dialogs/message_window.h"
#include "Dialogs/password_change_notification.h"
#include "Dialogs/preferences_window.h"
#include "Widgets/Preferences/logging_handler.h"
#include "Dialogs/simple_credentials_dialog.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/desktop_opener.h"
#include "Utils/Windows/external_service_verification.h"
#include "Utils/help_interface.h"
#include "application/logging_setup.h"
#include "application/shell_log.h"
#include "application/tls_report.h"
#include "libqml/components/about/about.h"
#include "libqml/components/sessiondebug/session_debug_window.h"
#include "libqml/components/styleview/style_view.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/ConfigurationIds.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Path.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSessionsModel.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QAction>
#include <QApplication>

namespace {

// Text: the web services' profile path; the password change needs it.
constexpr int DapiProfilePath = 387;

} // namespace

// The context is held by reference, so it must outlive this object; the menu provider is
// dereferenced without a check by several commands, so it is expected to be non-null.
ApplicationCommands::ApplicationCommands(ApplicationCommandsContext& context, Providers::MenuActionProvider* menus,
                                         QObject* parent)
    : QObject(parent)
    , m_Context(context)
    , m_Menus(menus)
{}

// These windows are deleted here explicitly; a QPointer whose window is already gone gives null,
// and deleting null does nothing.
ApplicationCommands::~ApplicationCommands()
{
    delete m_AboutWindow.data();
    delete m_PreferencesWindow.data();
    delete m_StyleView.data();
    delete m_SessionDebugWindow.data();
}

// The window takes the on-top choice only when it is made, so later calls just show and raise the
// existing one.
void ApplicationCommands::about()
{
    APP_LOG(EInfo, "cbActionAbout") << "About";
    if (!m_AboutWindow)
        m_AboutWindow = new QML::About(m_Context.isMessageOnTop(), m_Context.windowContext());
    m_AboutWindow->show();
    m_AboutWindow->raise();
}

// The page comes from a "tab" property that openPreferences sets on the action: openPreferences(3)
// leaves 3 here, "abc" or 9 gives 0, and no sender gives 0.
void ApplicationCommands::preferences(QObject* sender)
{
    int tab = 0;
    if (sender) {
        bool number = false;
        const qlonglong asked = sender->property("tab").toLongLong(&number);
        // Text, negative numbers and numbers past the last page open
        // General.
        tab = (number && asked >= 0 && asked < 6) ? int(asked) : 0;
        // The next plain trigger opens the first page again.
        sender->setProperty("tab", QVariant());
    }
    // The page is recorded even when the window already exists; an existing window is shown as it
    // is and not moved to that page here.
    m_LastPreferencesPage = tab;
    APP_LOG(EInfo, "cbActionPreferences") << "Preferences, page " << tab;
    if (!m_PreferencesWindow) {
        // The controller may be null, in which case the window gets no model.
        Vyx::ApiProvider::Controller* controller = m_Context.apiController();
        m_PreferencesWindow = Dialogs::PreferencesWindow::create(
            m_Context.preferencesWatcher(), m_Context.session(), m_Context.shell(), m_Context.translators(), tab,
            controller ? controller->getModel(0) : nullptr, m_Context.isMessageOnTop(), m_Context.windowContext());
        // Signing in closes the window opened from the login window: its
        // pages were those of no session.
        if (QML::LoginWindow* login = m_Context.loginWindow())
            CONNECT4(login, &QML::LoginWindow::signin, m_PreferencesWindow.data(), &QWidget::close);
        // The logging page switches the application's logging.
        if (auto* logging = m_PreferencesWindow->findChild<Preferences::LoggingHandler*>()) {
            // These connections are made once, when the window is made, so reusing the window does
            // not duplicate them.
            CONNECT4(logging, &Preferences::LoggingHandler::enableBasicLogging, this,
                     &ApplicationCommands::enableBasicLogging);
            CONNECT4(logging, &Preferences::LoggingHandler::enableAdvancedLogging, this,
                     &ApplicationCommands::advancedLoggingSwitched);
            CONNECT4(logging, &Preferences::LoggingHandler::clearLogs, this,
                     &ApplicationCommands::logFilesDeletionRequested);
            CONNECT4(logging, &Preferences::LoggingHandler::openLogFolder, this, &ApplicationCommands::openLogFolder);
        }
    }
    // showNormal also brings the window back when it was minimised, before it is activated and
    // raised.
    m_PreferencesWindow->showNormal();
    m_PreferencesWindow->activateWindow();
    m_PreferencesWindow->raise();
}

Dialogs::PreferencesWindow* ApplicationCommands::preferencesWindow() const
{
    return m_PreferencesWindow.data();
}

// Goes through the Preferences action so the same trigger path as the menu runs, with the page in
// the action's "tab" property: openPreferences(9) stores 0. Without that action nothing happens.
void ApplicationCommands::openPreferences(int tab)
{
    QAction* preferences = m_Menus->getAction(Providers::MenuActionProvider::Preferences);
    if (!preferences)
        return;
    preferences->setProperty("tab", (tab >= 0 && tab <= 5) ? tab : 0);
    preferences->trigger();
}

// A null session returns early and leaves any earlier verification in place. Otherwise the earlier
// one is deleted first, so a session with no configuration, or one where verification is not both
// required (at sign-in or on request) and allowed, ends up with none.
void ApplicationCommands::initExternalServiceVerification(Vyx::Sessions::SessionManagerBase* session)
{
    using Verification = Utils::ExternalServiceVerification;
    if (!session)
        return;
    delete m_ExternalServiceVerification.data();
    m_ExternalServiceVerification.clear();

    const Vyx::Configuration::Config* configuration = session->getConfig();
    if (!configuration)
        return;
    const bool required
        = configuration->isSet(Verification::RequiredAtSignIn) || configuration->isSet(Verification::RequiredOnRequest);
    const bool allowed = configuration->isSet(Verification::Allowed);
    if (!required || !allowed)
        return;

    // When the session has no credentials manager, the default-constructed credentials are passed
    // on.
    Vyx::Utils::Credentials::CredentialsData credentials;
    if (Vyx::Utils::Credentials::CredentialsManager* manager = session->getCredentialsManager())
        manager->getCurrentCredentials(Vyx::Utils::Credentials::Dapi, credentials);

    // Owned by this object's parent, not by this object.
    auto* verification = new Verification(m_Context.windowContext(), parent());
    m_ExternalServiceVerification = verification;
    // The verification's network traffic is watched by the TLS report when the start-up made one.
    if (TlsReport* report = m_Context.tlsReport())
        report->watch(verification->networkAccessManager());
    verification->setUrl(configuration->getString(Verification::ServiceUrl));
    verification->setCredentials(credentials.getUsername(), credentials.getPassword());
    verification->setCredentialsInQuery(configuration->isSet(Verification::CredentialsInQuery));

    if (configuration->isSet(Verification::RequiredAtSignIn)) {
        // Clearing the flag makes a failure of this automatic check sign the user out in
        // emergencyAddressUpdateFailed.
        m_EmergencyAddressUpdateRequested = false;
        verification->start();
    }
    // Every reconnection of the session runs the verification again, whether or not it ran at
    // sign-in.
    CONNECT4(session, &Vyx::Sessions::SessionManagerBase::reconnectingFinished, verification, &Verification::start);
    CONNECT4(verification, &Verification::verificationFailed, this, &ApplicationCommands::emergencyAddressUpdateFailed);
}

// The pointer is cleared at once, so updateEmergencyAddress falls back to opening the address page
// until a new session sets up a verification.
void ApplicationCommands::sessionClosed()
{
    // Later: a sign-out may come from the verification's own failure signal.
    if (m_ExternalServiceVerification)
        m_ExternalServiceVerification->deleteLater();
    m_ExternalServiceVerification.clear();
}

Utils::ExternalServiceVerification* ApplicationCommands::externalServiceVerification() const
{
    return m_ExternalServiceVerification.data();
}

// With a verification, the update is marked as the user's own so its failure does not sign out.
// Without one, the configured service address is opened in the browser, but only when
// addressProblem reports nothing against it.
void ApplicationCommands::updateEmergencyAddress()
{
    if (m_ExternalServiceVerification) {
        APP_LOG(EInfo, "cbActionUpdateEmergencyAddress") << "Updating of emergency address started from actions menu";
        m_EmergencyAddressUpdateRequested = true;
        m_ExternalServiceVerification->update();
        return;
    }
    // Signed out, or a session for the call settings only: there is no
    // configuration to take the address from.
    Vyx::Sessions::SessionManagerBase* session = m_Context.session();
    const Vyx::Configuration::Config* configuration = session ? session->getConfig() : nullptr;
    if (!configuration) {
        APP_LOG(EError, "cbActionUpdateEmergencyAddress") << "Cannot update the emergency address without a session";
        return;
    }
    const QString url = configuration->getString(Utils::ExternalServiceVerification::ServiceUrl);
    const QString problem = Utils::ExternalServiceVerification::addressProblem(url);
    if (!problem.isEmpty()) {
        APP_LOG(EError, "cbActionUpdateEmergencyAddress") << "Not opening the emergency address page: " << problem;
        return;
    }
    // The address goes to the log only through loggable.
    APP_LOG(EInfo, "cbActionUpdateEmergencyAddress")
        << "Opening address in default browser: " << Utils::ExternalServiceVerification::loggable(QUrl(url));
    Utils::DesktopOpener::open(QUrl(url));
}

// Ignores failures of an update the user started. The flag is reset only when a sign-in check
// starts, so after a user update, failures on later reconnections are ignored too. Otherwise the
// Sign Out action runs, taking the same path as the menu.
void ApplicationCommands::emergencyAddressUpdateFailed()
{
    if (m_EmergencyAddressUpdateRequested)
        return;
    APP_LOG(EInfo, "cbUpdateEmergencyAddressFailed")
        << "Updating of emergency address canceled and action not started by user, throwing the user away";
    if (QAction* signOut = m_Menus->getAction(Providers::MenuActionProvider::SignOut))
        signOut->trigger();
}

// Only an active window that implements Utils::HelpInterface can open help; anything else only
// logs.
void ApplicationCommands::help()
{
    auto* window = qobject_cast<Utils::HelpInterface*>(QApplication::activeWindow());
    APP_LOG(EDebug, "cbActionHelp") << "Help requested"
                                    << (window ? " for " + window->helpContext()
                                               : QStringLiteral(" with no help window active"));
    if (window)
        window->openHelp(window->helpContext());
}

void ApplicationCommands::addContact()
{
    // A card for a new contact (the main window's Add menu is the one that
    // takes a selected directory result).
    Providers::Factory* factory = m_Context.providersFactory();
    APP_LOG(EInfo, "cbActionAddContact") << "Add contact"
                                         << (factory ? ": new contact card" : " (signed out: no contact list)");
    if (factory)
        factory->showContactCard(false, nullptr, false);
}

// The login window is preferred over the main window. When neither exists the check stops here;
// when any window of the program is already active nothing is brought forward.
void ApplicationCommands::activate()
{
    QML::LoginWindow* login = m_Context.loginWindow();
    QML::MainWindow* main = m_Context.mainWindow().data();
    QWidget* window = login ? static_cast<QWidget*>(login) : static_cast<QWidget*>(main);
    APP_LOG(ETrace, "onApplicationActivate")
        << "active window is: " << QApplication::activeWindow() << " login or main window: " << window;
    QWidget* loginOrMainWindow = window;
    APP_CHECK_RETURN(loginOrMainWindow, "onApplicationActivate");
    if (QApplication::activeWindow())
        return;
    if (login)
        login->showAndActivate();
    else
        main->showAndActivate();
}

// Zero days together with userInitiated makes checkPasswordUpdate show the update form, not the
// expiry notice.
void ApplicationCommands::updatePassword()
{
    APP_LOG(EDebug, "cbActionUpdatePassword") << "Password change requested by the user";
    checkPasswordUpdate(0, true);
}

// Order matters. The factory and the main window first take the action's state, then the factory
// and the action are set to whatever isMessageOnTop now reports. Example: the user checks the
// action, the factory and main window get true, and if the context then reports false the factory
// is set back to false and the action unchecked, while the main window stays on top.
void ApplicationCommands::alwaysOnTop()
{
    Providers::Factory* factory = m_Context.providersFactory();
    QAction* action = m_Menus->getAction(Providers::MenuActionProvider::AlwaysOnTop);
    // The action is checkable: its state is the user's choice, kept by the
    // session's factory for the windows and message boxes that follow.
    if (factory && action && action->isCheckable())
        factory->setAlwaysOnTop(action->isChecked());
    QPointer<QML::MainWindow> main = m_Context.mainWindow();
    if (main && action)
        main->setAlwaysOnTop(action->isChecked());
    const bool onTop = m_Context.isMessageOnTop();
    if (factory)
        factory->setAlwaysOnTop(onTop);
    if (action && action->isChecked() != onTop)
        action->setChecked(onTop);
    APP_LOG(EInfo, "cbAlwaysOnTop") << "Always on top: " << onTop;
}

void ApplicationCommands::enableBasicLogging(bool enable)
{
    LoggingSetup::enableBasicLogging(enable);
}

// The controller is held in a QPointer, so the callback calls clearLogs only if the controller
// still exists when LoggingSetup runs it.
void ApplicationCommands::deleteLogFiles(Vyx::ApiProvider::Controller* apiController)
{
    QPointer<Vyx::ApiProvider::Controller> controller(apiController);
    LoggingSetup::deleteLogFiles(Vyx::Utils::Path::writableDataPath(), [controller] {
        if (controller)
            controller->clearLogs();
    });
}

void ApplicationCommands::openLogFolder()
{
    // The logs sit in a "logs" folder under the writable data path.
    const QString folder = Vyx::Utils::Path::writableDataPath() + QStringLiteral("/logs");
    if (!Utils::DesktopOpener::openFolder(folder))
        APP_LOG(EError, "openLogFolder") << "Failed to open url " << folder;
}

// Needs a configured profile path and a client with a credentials manager, else only logs. Only
// one notification exists at a time: while one lives it is brought forward, and the new days and
// userInitiated values are ignored.
void ApplicationCommands::checkPasswordUpdate(int days, bool userInitiated)
{
    APP_LOG(EInfo, "checkIfPasswordUpdateNeeded")
        << "Password expires in " << days << " days" << (userInitiated ? " (asked by the user)" : "");
    const Vyx::Configuration::Config* configuration = m_Context.config();
    const QString profile = configuration ? configuration->getString(DapiProfilePath) : QString();
    if (profile.isEmpty()) {
        APP_LOG(EError, "checkIfPasswordUpdateNeeded") << "Dapi profile path not configured";
        return;
    }
    Vyx::Client* client = m_Context.client();
    Vyx::Utils::Credentials::CredentialsManager* manager = client ? client->getCredentialsManager() : nullptr;
    if (!manager)
        return;
    if (m_PasswordChangeNotification) {
        m_PasswordChangeNotification->showAndActivate();
        return;
    }
    Vyx::Sessions::SessionManagerBase* session = m_Context.session();
    // The last flag before the on-top choice tells the dialog whether a session is open.
    auto* window = new Dialogs::PasswordChangeNotification(client->getUserCredentials(), Vyx::Utils::Credentials::Dapi,
                                                           days, session != nullptr, m_Context.isMessageOnTop(),
                                                           m_Context.windowContext());
    m_PasswordChangeNotification = window;
    window->setUserInitiated(userInitiated);
    using Window = Dialogs::PasswordChangeNotification;
    // The dialog's results go to the credentials manager and the client, and the client's answers
    // come back to the dialog.
    CONNECT4(window, &Window::saveCredentials, manager, &Vyx::Utils::Credentials::CredentialsManager::addCredentials);
    CONNECT4(window, &Window::sendCredentials, client, &Vyx::Client::sendCredentials);
    CONNECT4(window, &Window::pwdUpdateFailedOrCancelled, client, &Vyx::Client::pwdUpdateFailedOrCancelled);
    CONNECT4(window, &Window::pwdUpdateSuccessful, client, &Vyx::Client::pwdUpdateSuccessful);
    CONNECT4(client, &Vyx::Client::passwordChangeResult, window, &Window::passwordChangeResult);
    CONNECT4(client, &Vyx::Client::pwdUpdateNetworkError, window, &Window::pwdUpdateNetworkError);
    // The session has no credentials control of its own yet: a dismissed
    // notice is not remembered beyond the session.
    if (userInitiated || days < 0)
        window->showUpdateForm();
    else
        window->showExpiryNotice();
}

Dialogs::PasswordChangeNotification* ApplicationCommands::passwordChangeNotification() const
{
    return m_PasswordChangeNotification.data();
}

// A refusal runs the Exit action; an acceptance is stored as "eulaAccepted" in the application
// settings.
void ApplicationCommands::licenceAccepted(bool result)
{
    APP_LOG(EInfo, "onLicenceAccepted") << "Licence accepted: " << result;
    if (!result) {
        if (QAction* exitAction = m_Menus->getAction(Providers::MenuActionProvider::Exit))
            exitAction->trigger();
        return;
    }
    Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("eulaAccepted"), true);
}

// In "disabled" mode only OK is offered; in any other mode, including no configuration (empty
// mode), OK and Cancel are.
void ApplicationCommands::askDisclaimer()
{
    const Vyx::Configuration::Config* configuration = m_Context.config();
    if (!configuration)
        APP_LOG(EInfo, "onShowDisclaimerDialog") << "Config is NULL";
    const QString mode = configuration ? configuration->getString(Vyx::ConfigurationId::DisclaimerMode) : QString();

    const QDialogButtonBox::StandardButtons buttons = mode == QLatin1String("disabled")
                                                          ? QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok)
                                                          : QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    // questionExec blocks until the user answers; a non-zero result counts as acceptance.
    const int accepted = Dialogs::MessageWindow::questionExec(
        m_Context.windowContext(), QCoreApplication::translate("Application", "E911 Disclosure"),
        QCoreApplication::translate(
            "Application",
            "WARNING: Do not use your soft phone to dial 911 except from your registered physical location. Use at a "
            "location other than the registered physical location may route 911 calls to an incorrect 911 dispatch "
            "center, potentially delaying or preventing emergency services. It is recommended that you maintain "
            "alternative access to 911 services."),
        true, m_Context.isMessageOnTop(), buttons);
    if (accepted) {
        emit disclaimerAccepted();
        return;
    }
    // A refusal first opens the configured information address when there is one. Then "exit" mode
    // ends the program, and any other mode emits disclaimerRejected.
    if (configuration) {
        const QString more = configuration->getString(Vyx::ConfigurationId::DisclaimerInfoUrl);
        if (!more.isEmpty())
            Utils::DesktopOpener::open(QUrl(more));
    }
    if (mode == QLatin1String("exit"))
        QCoreApplication::quit();
    else
        emit disclaimerRejected();
}

// With error set, the caller's method is invoked queued with two empty strings and no dialog is
// shown. Otherwise a credentials dialog is made and its answer goes to the callback.
void ApplicationCommands::requestProxyCredentials(bool error, const QString& username, const QString& password,
                                                  bool isSecured, QObject* caller, const QString& callback)
{
    APP_LOG(EInfo, "onRequestProxyCredentials")
        << "Proxy credentials requested (error " << error << ", user " << username << ", secured " << isSecured
        << ", caller " << caller << ", callback " << callback << ")";
    // The callback comes as SLOT() gives it: a code digit, the name, the
    // argument list.
    const int parenthesis = callback.indexOf(QLatin1Char('('));
    // Needs a caller and a '(' at index 2 or later, which leaves room for the code digit and at
    // least one name character.
    if (!caller || callback.size() < 2 || parenthesis < 2) {
        APP_LOG(EError, "onRequestProxyCredentials") << "No caller to answer: " << callback;
        return;
    }
    if (error) {
        // Strips the code digit and the argument list: "1onCredentials(QString,QString)" gives
        // "onCredentials".
        const QByteArray method = callback.left(parenthesis).mid(1).toLatin1();
        if (!QMetaObject::invokeMethod(caller, method.constData(), Qt::QueuedConnection, Q_ARG(QString, QString()),
                                       Q_ARG(QString, QString())))
            APP_LOG(EError, "onRequestProxyCredentials") << "The caller has no " << callback;
        return;
    }
    const QString protocol = isSecured ? QStringLiteral("HTTPS") : QStringLiteral("HTTP");
    const QString title
        = QCoreApplication::translate("Application", "%1 Connectivity", "%1 is HTTP or HTTPS").arg(protocol);
    const QString message
        = QCoreApplication::translate(
              "Application",
              "Secured %1 proxy was detected during %1 connectivity test. Ask system administrator for "
              "valid credentials in order to access the network. If credentials are not provided, some "
              "of the application's features may be unavailable.",
              "%1 is HTTP or HTTPS")
              .arg(protocol);
    // The dialog's credentialsProvided signal is connected by string signature to the callback; if
    // the connection fails, the dialog is deleted without being shown.
    auto* dialog = new Dialogs::SimpleCredentialsDialog(title, message, username, password, m_Context.windowContext());
    // By signature: the caller and its callback are known only at run time.
    if (!CONNECTION4(dialog, SIGNAL(credentialsProvided(const QString&, const QString&)), caller,
                     callback.toLatin1().constData())) {
        APP_LOG(EError, "onRequestProxyCredentials") << "The caller cannot take the answer " << callback;
        delete dialog;
        return;
    }
    dialog->show();
}

// Needs an open session. The window is kept only once its document loads, so after a failed load
// the next call tries again. The model is set from the current session on every call.
void ApplicationCommands::showSessionDebugWindow()
{
    if (!m_Context.session()) {
        APP_LOG(EError, "showSessionDebugWindow") << "Session not set!";
        return;
    }
    APP_LOG(EInfo, "showSessionDebugWindow") << "Session debug window";
    if (!m_SessionDebugWindow) {
        auto* window = new QML::SessionDebugWindow(m_Context.windowContext());
        if (!window->loadQml()) {
            APP_LOG(EError, "showSessionDebugWindow")
                << "m_SessionDebugWindow->loadQML(\"qrc:/windows/SessionDebugWindow/SessionDebugWindow.qml\")"
                << " "
                << "failed. Returning from failed assertion";
            delete window;
            return;
        }
        m_SessionDebugWindow = window;
    }
    m_SessionDebugWindow->setModel(m_Context.session()->subSessionsModel());
    m_SessionDebugWindow->showAndActivate();
}

void ApplicationCommands::showStyleView()
{
    if (!m_StyleView)
        m_StyleView = new QML::StyleView(m_Context.windowContext());
    // loadQml runs on every showing, not only when the window is made.
    m_StyleView->loadQml();
    m_StyleView->showAndActivate();
}

QML::SessionDebugWindow* ApplicationCommands::sessionDebugWindow() const
{
    return m_SessionDebugWindow.data();
}

QML::StyleView* ApplicationCommands::styleView() const
{
    return m_StyleView.data();
}

// refusal gives an empty text for an address that may be opened. A mandatory version answered with
// Close quits without opening anything; an optional one answered with No returns and the program
// keeps running. Any acceptance shows the notice, opens the address, reports a failed launch, and
// then always quits.
void ApplicationCommands::newVersionFound(bool mandatory, const QUrl& url)
{
    // Only a web address is offered: anything else (a file the desktop would
    // run, another program's scheme) is logged and the notice is not shown.
    const QString refused = Utils::DesktopOpener::refusal(url);
    if (!refused.isEmpty()) {
        APP_LOG(EError, "newVersionFound")
            << "A new version was announced at an address that is not opened (" << refused << "): " << url.toString();
        return;
    }
    APP_LOG(EInfo, "newVersionFound") << "New version at " << url.toString() << (mandatory ? " (mandatory)" : "");
    const bool onTop = m_Context.isMessageOnTop();
    if (mandatory) {
        const int accepted = Dialogs::MessageWindow::questionExec(
            m_Context.windowContext(), QCoreApplication::translate("Application", "New Mandatory Version Available"),
            QCoreApplication::translate(
                "Application", "New mandatory version available. You have to update in order to continue using the "
                               "application."),
            false, onTop, QDialogButtonBox::Yes | QDialogButtonBox::Close);
        if (!accepted) {
            QCoreApplication::quit();
            return;
        }
    } else if (!Dialogs::MessageWindow::questionExec(
                   m_Context.windowContext(), QCoreApplication::translate("Application", "New Version Available"),
                   QCoreApplication::translate("Application", "New version available, would you like to "
                                                              "upgrade now?"),
                   false, onTop, QDialogButtonBox::Yes | QDialogButtonBox::No)) {
        return;
    }

    Dialogs::MessageWindow::informationExec(
        m_Context.windowContext(), QCoreApplication::translate("Application", "New Version"),
        QCoreApplication::translate(
            "Application", "A new version is available and must be installed to proceed. Select OK to shut down %1 and "
                           "download the new version. After the download is complete, please install the new version.")
            .arg(QCoreApplication::applicationName()),
        onTop, QDialogButtonBox::Ok);
    if (!Utils::DesktopOpener::open(url)) {
        APP_LOG(EWarning, "newVersionFound") << "Could not open " << url.toString();
        Dialogs::MessageWindow::informationExec(
            m_Context.windowContext(), QCoreApplication::translate("Application", "Error Downloading New Version"),
            QCoreApplication::translate("Application",
                                        "Failed to launch default web browser with the following address: %1")
                .arg(url.toString()),
            onTop, QDialogButtonBox::Ok);
    }
    QCoreApplication::quit();
}

// Only logs the screen number; nothing is resized here.
void ApplicationCommands::screenResized(int n)
{
    APP_LOG(EDebug, "screenResized") << "Screen " << n << " resized";
}
