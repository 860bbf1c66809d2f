// Menu commands, dialogs and the logging switches.

#include "application.h"

#include "Dialogs/message_window.h"
#include "Providers/menu_action_provider.h"
#include "Utils/help_interface.h"
#include "application/logging_setup.h"
#include "libqml/components/about/about.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Path.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

void Application::cbActionAbout()
{
    LOG_INFO() << "About";
    if (!m_AboutWindow)
        m_AboutWindow = new QML::About(isMessageOnTop(), nullptr);
    m_AboutWindow->show();
    m_AboutWindow->raise();
}

void Application::cbActionPreferences()
{
    LOG_INFO() << "Preferences";
}

void Application::openPreferences(int tab)
{
    QAction* preferences = m_MenuActionProvider->getAction(Providers::MenuActionProvider::Preferences);
    if (!preferences)
        return;
    preferences->setProperty("tab", (tab >= 0 && tab <= 5) ? tab : 0);
    preferences->trigger();
}

void Application::cbActionUpdateEmergencyAddress()
{
    LOG_INFO() << "Update emergency address";
}

void Application::cbUpdateEmergencyAddressFailed()
{
    LOG_WARNING() << "Emergency address update failed";
}

void Application::cbActionHelp()
{
    auto* window = qobject_cast<Utils::HelpInterface*>(QApplication::activeWindow());
    LOG_DEBUG() << "Help requested" << (window ? " for " + window->helpContext() : QStringLiteral(" with no help window active"));
    if (window)
        window->openHelp(window->helpContext());
}

void Application::cbActionAddContact()
{
    LOG_INFO() << "Add contact";
}

void Application::onApplicationActivate()
{
    QWidget* window = m_LoginWindow ? static_cast<QWidget*>(m_LoginWindow.data())
                                    : static_cast<QWidget*>(m_MainWindow.data());
    LOG_TRACE() << "active window is: " << QApplication::activeWindow() << " login or main window: " << window;
    QWidget* loginOrMainWindow = window;
    CHECK_RETURN(loginOrMainWindow);
    if (QApplication::activeWindow())
        return;
    if (m_LoginWindow)
        m_LoginWindow->showAndActivate();
    else
        m_MainWindow->showAndActivate();
}

void Application::cbActionUpdatePassword()
{
    LOG_DEBUG() << "Password change requested by the user";
    checkIfPasswordUpdateNeeded(0, true);
}

void Application::cbAlwaysOnTop()
{
    LOG_INFO() << "Always on top";
}

void Application::enableBasicLogging(bool enable)
{
    LoggingSetup::enableBasicLogging(enable);
}

void Application::enableAdvancedLogging(bool enable)
{
    emit advancedLoggingEnabled(enable);
}

void Application::deleteLogFiles()
{
    LoggingSetup::deleteLogFiles(Vyx::Utils::Path::writableDataPath(), [this] {
        if (m_ApiController)
            m_ApiController->clearLogs();
    });
    emit clearLogs();
}

void Application::openLogFolder()
{
    const QString folder = Vyx::Utils::Path::writableDataPath() + QStringLiteral("/logs");
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        LOG_ERROR() << "Failed to open url " << folder;
}

void Application::checkIfPasswordUpdateNeeded(int days, bool userInitiated)
{
    LOG_INFO() << "Password expires in " << days << " days" << (userInitiated ? " (asked by the user)" : "");
}

void Application::checkIfPasswordUpdateNeeded(int days)
{
    checkIfPasswordUpdateNeeded(days, false);
}

void Application::onLicenceAccepted(bool result)
{
    LOG_INFO() << "Licence accepted: " << result;
    if (!result) {
        m_MenuActionProvider->getAction(Providers::MenuActionProvider::Exit)->trigger();
        return;
    }
    Vyx::Settings(Vyx::Settings::Application).setValue(QStringLiteral("eulaAccepted"), true);
    showLoginWindow(true);
}

void Application::onShowDisclaimerDialog()
{
    const Vyx::Configuration::Config* configuration = config();
    if (!configuration)
        LOG_INFO() << "Config is NULL";
    const QString mode = configuration ? configuration->getString(407) : QString();

    const QDialogButtonBox::StandardButtons buttons = mode == QLatin1String("disabled")
        ? QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok)
        : QDialogButtonBox::Ok | QDialogButtonBox::Cancel;
    const int accepted = Dialogs::MessageWindow::questionExec(
        tr("E911 Disclosure"),
        tr("WARNING: Do not use your soft phone to dial 911 except from your registered physical location. Use at a "
           "location other than the registered physical location may route 911 calls to an incorrect 911 dispatch "
           "center, potentially delaying or preventing emergency services. It is recommended that you maintain "
           "alternative access to 911 services."),
        true, isMessageOnTop(), buttons);
    if (accepted) {
        emit disclaimerAccepted();
        return;
    }
    if (configuration) {
        const QString more = configuration->getString(408);
        if (!more.isEmpty())
            QDesktopServices::openUrl(QUrl(more));
    }
    if (mode == QLatin1String("exit"))
        QCoreApplication::quit();
    else
        emit disclaimerRejected();
}

void Application::onRequestProxyCredentials(bool error, QString username, QString password, bool isSecured,
                                            QObject* caller, QString callback)
{
    Q_UNUSED(password)
    LOG_INFO() << "Proxy credentials requested (error " << error << ", user " << username << ", secured "
               << isSecured << ", caller " << caller << ", callback " << callback << ")";
}

void Application::showSessionDebugWindow()
{
    LOG_INFO() << "Session debug window";
}

void Application::startDrag(QString mimeType, QByteArray data, QPixmap pixmap)
{
    Q_UNUSED(pixmap)
    LOG_DEBUG() << "Drag of " << mimeType << " (" << data.size() << " bytes)";
}

void Application::newVersionFound(bool mandatory, QUrl url)
{
    LOG_INFO() << "New version at " << url.toString() << (mandatory ? " (mandatory)" : "");
}

