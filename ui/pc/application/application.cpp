#include "application.h"
#include "application/url_protocols.h"
#include "application/instance_message.h"

#include "application/ApplicationInfo.h"
#include "Notifications/notification_manager.h"
#include "Providers/menu_action_provider.h"
#include "Tray/tray.h"
#include "Utils/help_interface.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Settings.h>
#include <Vyx/Sessions/SessionModel.h>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QTranslator>
#include <QWidget>

Application::Application(int& argc, char** argv)
    : SingleApplication(QStringLiteral("TAVO"), argc, argv)
{
    ApplicationInfo::initResources();
    createMenuProviderAndActions();
    handleCommandLine(UrlProtocols::linkArguments(QCoreApplication::arguments()));
    QCoreApplication::setApplicationVersion(QStringLiteral("21.3.0.1347"));
    qRegisterMetaType<Vyx::Sessions::SessionModel*>("Vyx::Sessions::SessionModel*");
    Vyx::Contacts::registerContactPtrMetaType();
}

Application::~Application()
{
    LOG_DEBUG() << (m_Client != nullptr);
    const bool hadClient = m_Client != nullptr;

    for (const QPointer<QTranslator>& translator : qAsConst(m_Translators))
        QCoreApplication::removeTranslator(translator.data());

    // The session's objects are gone by now when the session closed in
    // order; what is left goes first, then the managers of the whole run.
    delete m_NotificationManager;
    m_NotificationManager = nullptr;
    delete m_Tray;
    m_Tray = nullptr;

    delete m_LoginWindow.data();

    delete m_Client;
    m_Client = nullptr;

    if (!m_ConnectorNotification.isNull())
        delete topLevelWindow("QML::ConnectorNotification");
    if (!m_SessionDebugWindow.isNull())
        delete topLevelWindow("QML::SessionDebugWindow");

    if (hadClient)
        Utils::QObjectLanguageChange::destroyInstance();
}

Application* Application::instance()
{
    return qobject_cast<Application*>(QCoreApplication::instance());
}

// --- accessors ---------------------------------------------------------------

const Vyx::Configuration::Config* Application::config() const
{
    return m_Client ? m_Client->getConfig() : nullptr;
}

Providers::MenuActionProvider* Application::menuActionProvider() const
{
    return m_MenuActionProvider;
}

Providers::DefaultCallActionProvider* Application::defaultCallActionProvider() const
{
    return m_DefaultCallActionProvider;
}

QPointer<QML::MainWindow> Application::mainWindow() const
{
    return m_MainWindow;
}

bool Application::isMessageOnTop() const
{
    // Only while a session's action-provider factory exists; its answer is
    // the user's always-on-top choice (settings type 0), which the
    // communications windows of the session extend once they exist.
    if (!m_ProvidersFactory)
        return false;
    Vyx::Settings userSettings(Vyx::Settings::User);
    return userSettings.value(QStringLiteral("mainWindow/alwaysontop"), false).toBool();
}

Utils::WindowManager& Application::windowManager()
{
    return m_WindowManager;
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
    // Out and Exit startingLogout() runs ahead of every other receiver.
    static const Wiring wiring[] = {
        {Providers::MenuActionProvider::About, &Application::cbActionAbout, Qt::DirectConnection},
        {Providers::MenuActionProvider::Help, &Application::cbActionHelp, Qt::QueuedConnection},
        {Providers::MenuActionProvider::AddContact, &Application::cbActionAddContact, Qt::DirectConnection},
        {Providers::MenuActionProvider::SignOut, &Application::startingLogout, Qt::DirectConnection},
        {Providers::MenuActionProvider::Exit, &Application::startingLogout, Qt::DirectConnection},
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
    for (const QString& link : tavoLinksFromArguments(arguments))
        openTavoLink(link);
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
        if (m_LoginWindow && m_LoginWindow->isVisible())
            m_LoginWindow->showAndActivate();
        else if (m_MainWindow)
            m_MainWindow->showAndActivate();
    }
    for (const QString& link : request.links)
        openTavoLink(link);
}

// --- room links ----------------------------------------------------------------------

void Application::openTavoLink(const QString& link)
{
    // The room-link handler comes with rooms; until then the last link is
    // kept here for the session that will open it.
    LOG_INFO() << "Room link: " << link << (m_Session.isNull() ? " (kept until a session opens)" : "");
    m_TavoLink = link;
}

QML::LoginWindow* Application::loginWindow() const
{
    return m_LoginWindow.data();
}

QString Application::pendingTavoLink() const
{
    return m_TavoLink;
}

void Application::cbTavoLinkClicked(QString link)
{
    openTavoLink(link);
}

// --- events ------------------------------------------------------------------------------

bool Application::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::LanguageChange:
        if (m_MenuActionProvider)
            m_MenuActionProvider->retranslate();
        if (m_ApiController)
            m_ApiController->languageChanged();
        if (m_Tray)
            m_Tray->updateToolTip();
        break;
    case QEvent::StyleChange:
        if (m_Tray)
            m_Tray->updateIcon();
        break;
    default:
        break;
    }
    return SingleApplication::event(e);
}

// --- helpers -------------------------------------------------------------------------------

QWidget* Application::topLevelWindow(const char* className)
{
    const QWidgetList widgets = QApplication::topLevelWidgets();
    for (QWidget* widget : widgets) {
        if (widget->inherits(className))
            return widget;
    }
    return nullptr;
}
