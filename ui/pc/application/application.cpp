/*
 * The single-instance application object. The constructor sets up resources, menu actions,
 * commands, drags and command-line links. initialize() then creates the StartupSequence, which
 * owns the client, service, translators and the SessionFlow. Most accessors and slots forward to
 * the start-up sequence or its session flow, returning null or doing nothing before initialize()
 * has run. Messages from later starts are parsed by InstanceMessage to raise a window and open
 * links. The session callbacks keep m_RoomLinks, the commands and the session flow in step. The
 * destructor removes the start-up sequence before the commands.
 */
#include "application.h"
#include "application/instance_message.h"

#include "Providers/default_call_action_provider.h"
#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "application/ApplicationInfo.h"
#include "application/application_commands.h"
#include "application/exit_question.h"
#include "application/session_flow.h"
#include "application/startup_sequence.h"
#include "application/url_protocols.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/style/qml_style.h"
#include "libqml/components/mainwindow/main_window.h"
#include "libqml/window/qml_view.h"
#include "Utils/above_on_top_windows.h"
#include "Utils/Services/drag_starter.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SessionModel.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>

// "TAVO" is the same id that ApplicationInfo::instanceId() returns, so every start of the program
// meets the same instance.
Application::Application(int& argc, char** argv)
    : SingleApplication(QStringLiteral("TAVO"), argc, argv)
{
    // Resources are initialised first, ahead of any provider or window that might load images or
    // QML from them.
    ApplicationInfo::initResources();
    m_MenuActionProvider = Providers::MenuActionProvider::create(this);
    // The menu actions are wired as soon as the provider exists, before the commands that use it
    // are built.
    m_Wiring.connectMenuActions(*m_MenuActionProvider);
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
    // isRunning() is true when another instance already runs. A null refusal means the links are
    // within limits.
    if (!isRunning() && InstanceMessage::refusal(arguments, false).isNull())
        openTavoLinks(tavoLinksFromArguments(arguments));
    QCoreApplication::setApplicationVersion(ApplicationInfo::version());
    qRegisterMetaType<Vyx::Sessions::SessionModel*>("Vyx::Sessions::SessionModel*");
    Vyx::Contacts::registerContactPtrMetaType();
    // registerShell() is paired with unregisterShell() in the destructor.
    registerShell(this);
}

Application::~Application()
{
    LOG_DEBUG() << (client() != nullptr);
    unregisterShell(this);
    // The opener is cleared before the commands are deleted, so a style chord can no longer reach
    // them.
    QML::View::setStyleEditorOpener({});
    m_RoomLinks.dropHandler();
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
    // A second call returns false and does not run the sequence again.
    if (m_Startup)
        return false;
    // The sequence shares the wiring, the menu provider and the window manager that belong to this
    // object.
    m_Startup = new StartupSequence(m_Wiring, m_MenuActionProvider, m_WindowManager);
    return m_Startup->run();
}

// --- what the start-up made -------------------------------------------------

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

TlsReport* Application::tlsReport() const
{
    return m_Startup ? m_Startup->tlsReport() : nullptr;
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

Utils::WindowContext Application::windowContext() const
{
    // const_cast is needed because WindowContext takes a non-const application.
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
    // Reached only with a value outside the WindowAction enumerators.
    return nullptr;
}

QWidget* Application::mainWindowWidget() const
{
    return mainWindow().data();
}

void Application::loadTranslator(int kind, const QString& fileName, const QString& directory)
{
    if (m_Startup)
        m_Startup->loadTranslator(kind, fileName, directory);
}

QStringList Application::tavoLinksFromArguments(const QStringList& arguments)
{
    return RoomLinks::fromArguments(arguments);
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
    // One parse yields both the activate flag and the links.
    const InstanceMessage::Request request = InstanceMessage::parse(message);
    if (request.activate) {
        QML::LoginWindow* login = loginWindow();
        QPointer<QML::MainWindow> main = mainWindow();
        // A visible login window takes precedence over the main window. With neither, only the
        // links are opened.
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
    // True only when exactly one link opened, so for this single link, when it succeeded.
    return openTavoLinks({link}) == 1;
}

// --- events ------------------------------------------------------------------------------

bool Application::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::LanguageChange:
        // Menu actions are retranslated even before a session exists. The default-call provider is
        // retranslated only when a session flow provides one.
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
    // Every event still reaches the base class, including the two handled here.
    return SingleApplication::event(e);
}

// --- slots: short forwards, in the order of the meta-object ----------------------

void Application::startDrag(QString mimeType, QByteArray data, QPixmap pixmap)
{
    // The main window, or null before it exists, is passed to the drag starter.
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
    // The commands are told unconditionally, and the session flow only when it exists.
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
    // m_RoomLinks can keep a session pointer, but one is returned only while the flow reports an
    // open session.
    return flow && flow->hasSession() ? m_RoomLinks.session() : nullptr;
}

Providers::Factory* Application::providersFactory() const
{
    SessionFlow* flow = sessionFlow();
    return flow ? flow->providersFactory() : nullptr;
}

void Application::cbSessionOpened(Vyx::Sessions::SessionManagerBase& session)
{
    // The session is handed to the room links before the flow reacts, and the link handler is
    // bound only after the flow has handled the opening.
    m_RoomLinks.setSession(&session);
    if (SessionFlow* flow = sessionFlow())
        flow->sessionOpened(session);
    m_RoomLinks.bindHandler();
}

void Application::cbSessionClosed(Vyx::Sessions::SessionManagerBase& session)
{
    Q_UNUSED(session)
    m_RoomLinks.setSession(nullptr);
    m_Commands->sessionClosed();
    m_RoomLinks.dropHandler();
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

// onMessageReceived: above, with the messages of later starts.

void Application::cbQuit()
{
    QCoreApplication::quit();
}

void Application::cbActionPreferences()
{
    m_Commands->preferences(m_MenuActionProvider->getAction(Providers::MenuActionProvider::Preferences));
}

void Application::signin(QString username, QString password, const Vyx::Configuration::Config* config,
                         QString dapiAddress)
{
    SessionFlow* flow = sessionFlow();
    // Before initialize() there is no flow, so the sign-in is logged and ignored.
    if (!flow) {
        LOG_ERROR() << "m_Client failed. Returning from failed assertion";
        return;
    }
    flow->signin(username, password, config, dapiAddress);
}

void Application::deleteLogFiles()
{
    // With no start-up sequence, a null API controller is passed. clearLogs is emitted after the
    // deletion.
    m_Commands->deleteLogFiles(m_Startup ? m_Startup->apiController() : nullptr);
    emit clearLogs();
}

void Application::onLicenceAccepted(bool result)
{
    m_Commands->licenceAccepted(result);
    // The login window is shown only on acceptance and only once a session flow exists.
    if (result && sessionFlow())
        sessionFlow()->showLoginWindow(true);
}

void Application::onRequestProxyCredentials(bool error, QString username, QString password, bool isSecured,
                                            QObject* caller, QString callback)
{
    m_Commands->requestProxyCredentials(error, username, password, isSecured, caller, callback);
}

void Application::startSignOut()
{
    LOG_DEBUG() << "Sign Out requested";
    // false requests a sign-out that keeps the program running. startExit passes true to quit
    // after logging out.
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

// --- sign-in helpers ---------------------------------------------------------------

QString Application::userNameProblem(const QString& typed)
{
    // These static helpers forward to SessionFlow's static checks and need no instance.
    return SessionFlow::userNameProblem(typed);
}

QString Application::fullUserName(const QString& typed, bool* noDomain)
{
    return SessionFlow::fullUserName(typed, noDomain);
}
