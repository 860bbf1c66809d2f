#include "application/session_error_text.h"

#include <Vyx/Sessions/SessionManagerBase.h>

#include <QCoreApplication>

SessionErrorText sessionErrorText(int error)
{
    using Vyx::Sessions::SessionManagerBase;
    switch (error) {
    case SessionManagerBase::ConnectionError:
        return {false, QCoreApplication::translate("Application", "Connection Error"),
                QCoreApplication::translate(
                    "Application",
                    "Client is unable to connect to the server. Check your internet connection. If the problem "
                    "persists please contact your service provider.")};
    case SessionManagerBase::AuthenticationError:
        return {true, QCoreApplication::translate("Application", "Invalid User"),
                QCoreApplication::translate("Application", "Authentication failed")};
    case SessionManagerBase::ServerError:
        return {false, QCoreApplication::translate("Application", "Connection Error"),
                QCoreApplication::translate(
                    "Application",
                    "Connection to server failed. Try again later. If the problem persists please contact your service "
                    "provider.")};
    case SessionManagerBase::ProxyError:
        return {false, QCoreApplication::translate("Application", "Proxy Error"),
                QCoreApplication::translate(
                    "Application",
                    "The proxy server refused the connection. Check the proxy settings, and the proxy user name and "
                    "password, or ask your system administrator.")};
    case SessionManagerBase::DeviceConfigurationError:
        return {
            false, QCoreApplication::translate("Application", "Failed to retrieve configuration"),
            QCoreApplication::translate(
                "Application", "This device is not properly registered. Please contact your system administrator.")};
    default:
        return {
            false, QCoreApplication::translate("Application", "Login Failed"),
            QCoreApplication::translate("Application", "Configuration error, please contact your service provider.")};
    }
}
