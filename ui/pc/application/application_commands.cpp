// Menu commands, dialogs and the logging switches.

#include "application.h"

#include <Hyl/Core/Logging/Log.h>

void Application::cbActionAbout()
{
    LOG_INFO() << "About";
}

void Application::cbActionPreferences()
{
    LOG_INFO() << "Preferences";
}

void Application::openPreferences(int tab)
{
    LOG_INFO() << "Preferences page " << tab;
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
    LOG_INFO() << "Help";
}

void Application::cbActionAddContact()
{
    LOG_INFO() << "Add contact";
}

void Application::onApplicationActivate()
{
    LOG_INFO() << "Activate";
}

void Application::cbActionUpdatePassword()
{
    LOG_INFO() << "Update password";
}

void Application::cbAlwaysOnTop()
{
    LOG_INFO() << "Always on top";
}

void Application::enableBasicLogging(bool enable)
{
    LOG_INFO() << "Basic logging " << enable;
}

void Application::enableAdvancedLogging(bool enable)
{
    LOG_INFO() << "Advanced logging " << enable;
}

void Application::deleteLogFiles()
{
    LOG_INFO() << "Delete log files";
}

void Application::openLogFolder()
{
    LOG_INFO() << "Open log folder";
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
}

void Application::onShowDisclaimerDialog()
{
    LOG_INFO() << "Emergency-call disclosure";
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

