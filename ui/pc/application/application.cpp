#include "application.h"
#include "application/instance_message.h"

#include "Providers/default_call_action_provider.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "application/application_commands.h"
#include "application/certificate_question.h"
#include "application/exit_question.h"
#include "application/session_flow.h"
#include "application/startup_sequence.h"
#include "application/url_protocols.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/style/qml_style.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"
#include "Dialogs/message_window.h"
#include "Utils/above_on_top_windows.h"
#include "Utils/Services/drag_starter.h"
#include "Utils/Windows/tavo_url_handler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionModel.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

Application::Application(int& argc, char** argv)
    : SingleApplication(QStringLiteral("TAVO"), argc, argv)
{
    ApplicationInfo::initResources();
    createMenuProviderAndActions();
    m_Commands = new ApplicationCommands(*this, m_MenuActionProvider, this);
    m_Drags = new Utils::DragStarter(this);
    new Utils::AboveOnTopWindows(this);
    CONNECT4(m_Commands, &ApplicationCommands::disclaimerAccepted, this, &Application::disclaimerAccepted);
    CONNECT4(m_Commands, &ApplicationCommands::disclaimerRejected, this, &Application::disclaimerRejected);
    CONNECT4(m_Commands, &ApplicationCommands::advancedLoggingSwitched, this, &Application::enableAdvancedLogging);
    CONNECT4(m_Commands, &ApplicationCommands::logFilesDeletionRequested, this, &Application::deleteLogFiles);
    // The style chord of any view opens the style view.
    QML::View::setStyleEditorOpener([commands = QPointer<ApplicationCommands>(m_Commands)] {
        if (commands)
            commands->showStyleView();
    });
    // The links of the command line only for a first start within the
    // limits: a later start hands them over unread (Program::main), and a
    // start with too many refuses them all before reading any.
    const QStringList arguments = UrlProtocols::linkArguments(QCoreApplication::arguments());
    if (!isRunning() && InstanceMessage::refusal(arguments, false).isNull())
        handleCommandLine(arguments);
    QCoreApplication::setApplicationVersion(ApplicationInfo::version());
    qRegisterMetaType<Vyx::Sessions::SessionModel*>("Vyx::Sessions::SessionModel*");
    Vyx::Contacts::registerContactPtrMetaType();
    registerShell(this);
}

Application::~Application()
{
    LOG_DEBUG() << (client() != nullptr);
    unregisterShell(this);
    QML::View::setStyleEditorOpener({});
    delete m_TavoUrlHandler.data();
    // The start-up sequence takes down what it made, in order: translators,
    // notification manager, tray, login window, client.
    delete m_Startup;
    m_Startup = nullptr;
    // The commands' windows (About) are QML windows: they go while the
    // application object still stands.
    delete m_Commands;
    m_Commands = nullptr;
}

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

bool Application::initialize()
{
    if (m_Startup)
        return false;
    m_Startup = new StartupSequence(*this, m_MenuActionProvider, m_WindowManager);
    return m_Startup->run();
}

// --- the start-up sequence's host -------------------------------------------

void Application::connectClient(Vyx::Client& client)
{
    CONNECT4(this, &Application::advancedLoggingEnabled, &client, &Vyx::Client::advancedLoggingEnabled);
    CONNECT4(this, &Application::clearLogs, &client, &Vyx::Client::clearLogs);
    CONNECT4(&client, &Vyx::Client::sessionClosed, this, &Application::cbSessionClosed);
    CONNECT4(&client, &Vyx::Client::quit, this, &Application::cbQuit);
    CONNECT4(&client, &Vyx::Client::sessionOpened, this, &Application::cbSessionOpened);
    CONNECT4(&client, &Vyx::Client::sessionError, this, &Application::cbSessionError);
    CONNECT4(&client, &Vyx::Client::newVersionFound, this, &Application::newVersionFound);
    CONNECT4(&client, &Vyx::Client::ensureUserSettingsDirExists, this, &Application::ensureUserSettingsDirExists);
}

void Application::connectClientRequests(Vyx::Client& client)
{
    CONNECT4(&client, &Vyx::Client::requestProxyCredentials, this, &Application::onRequestProxyCredentials);
    // The server's certificate that no trusted authority issued.
    new CertificateQuestion(&client, windowContext(), this);
    CONNECT4(&client, &Vyx::Client::showDisclaimerDialog, this, &Application::onShowDisclaimerDialog);
    CONNECT4(this, &Application::disclaimerAccepted, &client, &Vyx::Client::disclaimerAccepted);
    CONNECT4(this, &Application::disclaimerRejected, &client, &Vyx::Client::disclaimerRejected);
    CONNECT4(&client, &Vyx::Client::credentialsUpdateNeeded, this,
             qOverload<int>(&Application::checkIfPasswordUpdateNeeded));
}

// The service's forced sign-out and refused authorization sign out at once
// and tell the user afterwards.
void Application::connectSessionFlow(SessionFlow& flow)
{
    CONNECT4(&flow, &SessionFlow::signinRequested, this, &Application::signin);
    CONNECT4(&flow, &SessionFlow::helpRequested, this, &Application::cbActionHelp);
    CONNECT5(&flow, &SessionFlow::sessionForcedOut, this, &Application::showForcedLogoutDialog, Qt::QueuedConnection);
    CONNECT5(&flow, &SessionFlow::sessionForcedOut, this, &Application::startSignOut, Qt::DirectConnection);
    CONNECT5(&flow, &SessionFlow::sessionAuthorizationFailed, this, &Application::showAuthorizationFailedDialog,
             Qt::QueuedConnection);
    CONNECT5(&flow, &SessionFlow::sessionAuthorizationFailed, this, &Application::startSignOut, Qt::DirectConnection);
    CONNECT4(&flow, &SessionFlow::externalServiceVerificationNeeded, this,
             &Application::initExternalServiceVerification);
    CONNECT4(&flow, &SessionFlow::preferencesRequested, this, &Application::openPreferences);
    CONNECT4(&flow, &SessionFlow::passwordUpdateRequested, this,
             qOverload<int>(&Application::checkIfPasswordUpdateNeeded));
    CONNECT4(&flow, &SessionFlow::tavoLinkClicked, this, &Application::cbTavoLinkClicked);
    CONNECT4(&flow, &SessionFlow::sessionDebugWindowRequested, this, &Application::showSessionDebugWindow);
    CONNECT4(&flow, &SessionFlow::alwaysOnTopToggled, this, &Application::cbAlwaysOnTop);
}

void Application::listenToLaterStarts()
{
    CONNECT4(this, &SingleApplication::messageReceived, this, &Application::onMessageReceived);
}

Preferences::Watcher* Application::preferencesWatcher() const
{
    return m_Startup ? m_Startup->preferencesWatcher() : nullptr;
}

Vyx::ApiProvider::Controller* Application::apiController() const
{
    return m_Startup ? m_Startup->apiController() : nullptr;
}

QMap<int, QTranslator*> Application::translators() const
{
    return m_Startup ? m_Startup->translators() : QMap<int, QTranslator*>();
}

// --- accessors ---------------------------------------------------------------

Vyx::Client* Application::client() const
{
    return m_Startup ? m_Startup->client() : nullptr;
}

Vyx::Service::Service* Application::service() const
{
    return m_Startup ? m_Startup->service() : nullptr;
}

SessionFlow* Application::sessionFlow() const
{
    return m_Startup ? m_Startup->sessionFlow() : nullptr;
}

const Vyx::Configuration::Config* Application::config() const
{
    Vyx::Client* c = client();
    return c ? c->getConfig() : nullptr;
}

Providers::MenuActionProvider* Application::menuActionProvider() const
{
    return m_MenuActionProvider;
}

Providers::DefaultCallActionProvider* Application::defaultCallActionProvider() const
{
    SessionFlow* flow = sessionFlow();
    return flow ? flow->defaultCallActionProvider() : nullptr;
}

QPointer<QML::MainWindow> Application::mainWindow() const
{
    SessionFlow* flow = sessionFlow();
    return flow ? flow->mainWindow() : QPointer<QML::MainWindow>();
}

QML::LoginWindow* Application::loginWindow() const
{
    SessionFlow* flow = sessionFlow();
    return flow ? flow->loginWindow() : nullptr;
}

bool Application::isMessageOnTop() const
{
    // The session's action-provider factory answers this; without a
    // session messages do not stay on top.
    SessionFlow* flow = sessionFlow();
    return flow && flow->isMessageOnTop();
}

Utils::WindowManager& Application::windowManager()
{
    return m_WindowManager;
}

Utils::WindowContext Application::windowContext() const
{
    return Utils::WindowContext(const_cast<Application*>(this), m_WindowTheme.data());
}

void Application::setWindowTheme(QML::Style* theme)
{
    m_WindowTheme = theme;
}

QAction* Application::windowAction(WindowAction action) const
{
    switch (action) {
    case WindowAction::SignOut: return m_MenuActionProvider->getAction(Providers::MenuActionProvider::SignOut);
    case WindowAction::Exit: // the user's Exit asks first while calls go on
        return m_Startup && m_Startup->exitQuestion()
                   ? m_Startup->exitQuestion()->action()
                   : m_MenuActionProvider->getAction(Providers::MenuActionProvider::Exit);
    case WindowAction::Help: return m_MenuActionProvider->getAction(Providers::MenuActionProvider::Help);
    }
    return nullptr;
}

QWidget* Application::mainWindowWidget() const
{
    return mainWindow().data();
}

void Application::registerWindow(QWidget* window)
{
    m_WindowManager.registerWindow(window);
}

void Application::loadTranslator(int kind, const QString& fileName, const QString& directory)
{
    if (m_Startup)
        m_Startup->loadTranslator(kind, fileName, directory);
}

// --- construction --------------------------------------------------------------

void Application::createMenuProviderAndActions()
{
    m_MenuActionProvider = Providers::MenuActionProvider::create(this);

    struct Wiring
    {
        int id;
        void (Application::*slot)();
        Qt::ConnectionType type;
    };
    // Made before anything else connects to these actions, so that at Sign
    // Out and Exit startSignOut() and startExit() run ahead of every other receiver.
    static const Wiring wiring[] = {
        {Providers::MenuActionProvider::About, &Application::cbActionAbout, Qt::DirectConnection},
        {Providers::MenuActionProvider::Help, &Application::cbActionHelp, Qt::QueuedConnection},
        {Providers::MenuActionProvider::AddContact, &Application::cbActionAddContact, Qt::DirectConnection},
        {Providers::MenuActionProvider::SignOut, &Application::startSignOut, Qt::DirectConnection},
        {Providers::MenuActionProvider::Exit, &Application::startExit, Qt::DirectConnection},
        {Providers::MenuActionProvider::Preferences, &Application::cbActionPreferences, Qt::DirectConnection},
        {Providers::MenuActionProvider::UpdateEmergencyAddress, &Application::cbActionUpdateEmergencyAddress,
         Qt::QueuedConnection},
        {Providers::MenuActionProvider::UpdatePassword, &Application::cbActionUpdatePassword, Qt::QueuedConnection},
    };
    for (const Wiring& w : wiring) {
        QAction* action = m_MenuActionProvider->getAction(w.id);
        CONNECT5(action, &QAction::triggered, this, w.slot, w.type);
    }
}

void Application::handleCommandLine(const QStringList& arguments)
{
    openTavoLinks(tavoLinksFromArguments(arguments));
}

QStringList Application::tavoLinksFromArguments(const QStringList& arguments)
{
    static const QString callto = QStringLiteral("--callto:");
    static const QString tavo = QStringLiteral("--tavo:");
    QStringList links;
    for (const QString& argument : arguments) {
        if (argument.startsWith(callto))
            continue; // recognised; calls from the command line are not offered
        if (argument.startsWith(tavo))
            links << argument.mid(tavo.size()).trimmed();
    }
    return links;
}

QString Application::messageForArguments(const QStringList& arguments)
{
    return InstanceMessage::forArguments(arguments);
}

// --- messages of later starts ----------------------------------------------------

bool Application::isActivateMessage(const QString& message)
{
    return InstanceMessage::parse(message).activate;
}

QStringList Application::tavoLinksFromMessage(const QString& message)
{
    return InstanceMessage::parse(message).links;
}

void Application::onMessageReceived(QString message)
{
    const InstanceMessage::Request request = InstanceMessage::parse(message);
    if (request.activate) {
        QML::LoginWindow* login = loginWindow();
        QPointer<QML::MainWindow> main = mainWindow();
        if (login && login->isVisible())
            login->showAndActivate();
        else if (main)
            main->showAndActivate();
    }
    openTavoLinks(request.links);
}

QString Application::refusalOf(const QString& message) const
{
    return InstanceMessage::refusalOfMessage(message);
}

// --- room links ----------------------------------------------------------------------

bool Application::openTavoLink(const QString& link)
{
    return openTavoLinks({link}) == 1;
}

int Application::openTavoLinks(const QStringList& links)
{
    QStringList refusals; // each reason once, in the order met
    int refused = 0;
    int opened = 0;
    for (const QString& link : links) {
        QString reason;
        if (openTavoLink(link, &reason)) {
            ++opened;
            continue;
        }
        ++refused;
        if (!refusals.contains(reason))
            refusals << reason;
    }
    if (refused == 0)
        return opened;
    // One box for all the links refused at once.
    QString text = refusals.join(QLatin1Char('\n'));
    if (refused > 1)
        text += QLatin1Char('\n') + tr("Room links refused: %1").arg(refused);
    Dialogs::MessageWindow::information(windowContext(), tr("Room Link"), text, isMessageOnTop());
    return opened;
}

bool Application::openTavoLink(const QString& link, QString* refusal)
{
    Utils::TavoLink decoded;
    const Utils::TavoUrlHandler::DecodeError error = Utils::TavoUrlHandler::decode(link, &decoded);
    if (error != Utils::TavoUrlHandler::NoDecodeError) {
        // The link came from outside: logged (escaped by the logger), and
        // the handler of an earlier link stays as it is.
        *refusal = Utils::TavoUrlHandler::decodeErrorText(error);
        LOG_WARNING() << "Room link: " << link << " (refused: " << *refusal << ")";
        return false;
    }
    LOG_INFO() << "Room link: " << link << (m_Session ? "" : " (kept until a session opens)");
    delete m_TavoUrlHandler.data();
    m_TavoUrlHandler = new Utils::TavoUrlHandler(link, windowContext());
    m_TavoUrlHandler->initialize(m_Session.data());
    return true;
}

QString Application::pendingTavoLink() const
{
    return m_TavoUrlHandler ? m_TavoUrlHandler->payload() : QString();
}

Utils::TavoUrlHandler* Application::tavoUrlHandler() const
{
    return m_TavoUrlHandler.data();
}

void Application::cbTavoLinkClicked(QString link)
{
    // A room link clicked in a window ("tavo:" and the payload) opens only
    // while the session's rooms are ready.
    Vyx::MyRoom::Controller* rooms = m_Session ? m_Session->myroomController() : nullptr;
    if (!rooms || !rooms->isReady()) {
        LOG_WARNING() << "Room link not opened: "
                      << (rooms ? "the session's room data have not arrived yet" : "the session offers no rooms")
                      << " (" << link.left(200) << ")";
        return;
    }
    static const QString scheme = QStringLiteral("tavo:");
    openTavoLink(link.startsWith(scheme) ? link.mid(scheme.size()) : link);
}

// --- events ------------------------------------------------------------------------------

bool Application::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::LanguageChange:
        m_MenuActionProvider->retranslate();
        if (Providers::DefaultCallActionProvider* defaultCall = defaultCallActionProvider())
            defaultCall->retranslate();
        if (m_Startup)
            m_Startup->languageChanged();
        break;
    case QEvent::StyleChange:
        if (m_Startup)
            m_Startup->styleChanged();
        break;
    default: break;
    }
    return SingleApplication::event(e);
}

// --- slots: short forwards, in the order of the meta-object ----------------------

void Application::startDrag(QString mimeType, QByteArray data, QPixmap pixmap)
{
    m_Drags->startDrag(mimeType, data, pixmap, mainWindowWidget());
}

bool Application::isClickToCallHandler() const
{
    return UrlProtocols::isCalltoHandler();
}

void Application::setClickToCallHandler(bool enable)
{
    UrlProtocols::setCalltoHandler(enable);
}

void Application::screenResized(int n)
{
    m_Commands->screenResized(n);
    if (SessionFlow* flow = sessionFlow())
        flow->screenResized();
}

void Application::ensureUserSettingsDirExists(QDir& dir, QString folder)
{
    if (SessionFlow* flow = sessionFlow())
        flow->prepareUserSettingsDir(dir, folder);
}

QStringList Application::sessionOpenedSteps() const
{
    SessionFlow* flow = sessionFlow();
    return flow ? flow->openedSteps() : QStringList();
}

Vyx::Sessions::SessionManagerBase* Application::session() const
{
    SessionFlow* flow = sessionFlow();
    return flow && flow->hasSession() ? m_Session.data() : nullptr;
}

Providers::Factory* Application::providersFactory() const
{
    SessionFlow* flow = sessionFlow();
    return flow ? flow->providersFactory() : nullptr;
}

void Application::initExternalServiceVerification()
{
    m_Commands->initExternalServiceVerification(session());
}

void Application::cbSessionOpened(Vyx::Sessions::SessionManagerBase& session)
{
    m_Session = &session;
    if (SessionFlow* flow = sessionFlow())
        flow->sessionOpened(session);
    if (m_TavoUrlHandler)
        m_TavoUrlHandler->initialize(&session);
}

void Application::cbSessionClosed(Vyx::Sessions::SessionManagerBase& session)
{
    Q_UNUSED(session)
    m_Session.clear();
    m_Commands->sessionClosed();
    delete m_TavoUrlHandler.data();
    if (SessionFlow* flow = sessionFlow())
        flow->sessionClosed();
}

void Application::cbSessionError(Vyx::Sessions::SessionManagerBase* session,
                                 Vyx::Sessions::SessionManagerBase::State state,
                                 Vyx::Sessions::SessionManagerBase::Error error)
{
    if (SessionFlow* flow = sessionFlow())
        flow->sessionError(session, state, error);
}

// onMessageReceived and cbTavoLinkClicked: above, with the room links.

void Application::newVersionFound(bool mandatory, QUrl url)
{
    m_Commands->newVersionFound(mandatory, url);
}

void Application::cbQuit()
{
    QCoreApplication::quit();
}

void Application::cbActionAbout()
{
    m_Commands->about();
}

void Application::cbActionPreferences()
{
    m_Commands->preferences(m_MenuActionProvider->getAction(Providers::MenuActionProvider::Preferences));
}

void Application::cbActionUpdateEmergencyAddress()
{
    m_Commands->updateEmergencyAddress();
}

void Application::cbUpdateEmergencyAddressFailed()
{
    m_Commands->emergencyAddressUpdateFailed();
}

void Application::cbActionHelp()
{
    m_Commands->help();
}

void Application::cbActionAddContact()
{
    m_Commands->addContact();
}

void Application::onApplicationActivate()
{
    m_Commands->activate();
}

void Application::cbActionUpdatePassword()
{
    m_Commands->updatePassword();
}

void Application::signin(QString username, QString password, const Vyx::Configuration::Config* config,
                         QString dapiAddress)
{
    SessionFlow* flow = sessionFlow();
    if (!flow) {
        LOG_ERROR() << "m_Client failed. Returning from failed assertion";
        return;
    }
    flow->signin(username, password, config, dapiAddress);
}

void Application::cbAlwaysOnTop()
{
    m_Commands->alwaysOnTop();
}

void Application::enableBasicLogging(bool enable)
{
    m_Commands->enableBasicLogging(enable);
}

void Application::enableAdvancedLogging(bool enable)
{
    emit advancedLoggingEnabled(enable);
}

void Application::deleteLogFiles()
{
    m_Commands->deleteLogFiles(m_Startup ? m_Startup->apiController() : nullptr);
    emit clearLogs();
}

void Application::openLogFolder()
{
    m_Commands->openLogFolder();
}

void Application::checkIfPasswordUpdateNeeded(int days, bool userInitiated)
{
    m_Commands->checkPasswordUpdate(days, userInitiated);
}

void Application::checkIfPasswordUpdateNeeded(int days)
{
    checkIfPasswordUpdateNeeded(days, false);
}

void Application::onLicenceAccepted(bool result)
{
    m_Commands->licenceAccepted(result);
    if (result && sessionFlow())
        sessionFlow()->showLoginWindow(true);
}

void Application::onShowDisclaimerDialog()
{
    m_Commands->askDisclaimer();
}

void Application::onRequestProxyCredentials(bool error, QString username, QString password, bool isSecured,
                                            QObject* caller, QString callback)
{
    m_Commands->requestProxyCredentials(error, username, password, isSecured, caller, callback);
}

void Application::startSignOut()
{
    LOG_DEBUG() << "Sign Out requested";
    if (SessionFlow* flow = sessionFlow())
        flow->startLogout(false);
}

void Application::startExit()
{
    LOG_DEBUG() << "Exit requested";
    if (SessionFlow* flow = sessionFlow())
        flow->startLogout(true);
}

void Application::showForcedLogoutDialog()
{
    if (SessionFlow* flow = sessionFlow())
        flow->forcedLogout();
}

void Application::showAuthorizationFailedDialog()
{
    if (SessionFlow* flow = sessionFlow())
        flow->authorizationFailed();
}

void Application::openPreferences(int tab)
{
    m_Commands->openPreferences(tab);
}

void Application::showSessionDebugWindow()
{
    m_Commands->showSessionDebugWindow();
}

// --- sign-in helpers ---------------------------------------------------------------

QString Application::userNameProblem(const QString& typed)
{
    return SessionFlow::userNameProblem(typed);
}

QString Application::fullUserName(const QString& typed, bool* noDomain)
{
    return SessionFlow::fullUserName(typed, noDomain);
}
