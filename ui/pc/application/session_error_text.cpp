/*
 * Maps a session failure to the contents of a message: a flag, a title and a body, all translated
 * under the "Application" context. The one-argument form chooses by the session manager's error
 * code and falls back to a generic configuration text. The three-argument form first chooses by
 * the backend protocol cause. For causes it does not list, it passes the error code to the
 * one-argument form. The flag is true only in the AuthenticationError and WrongPassword cases.
 */
#include "application/session_error_text.h"

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QCoreApplication>

SessionErrorText sessionErrorText(int error)
{
    using Vyx::Sessions::SessionManagerBase;
    // ConnectionError and ServerError share the title "Connection Error" but give different
    // advice. Every code not listed gets "Login Failed".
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

namespace {

// Outside text in a message: one line, cut short.
QString shown(const QString& text)
{
    // simplified turns newlines and runs of whitespace into single spaces and trims both ends, so
    // outside text cannot break the message into lines. A 250-character text becomes its first 200
    // characters plus an ellipsis, 201 characters in all. Empty text stays empty.
    QString line = text.simplified();
    if (line.size() > 200)
        line = line.left(200) + QChar(0x2026);
    return line;
}

} // namespace

// The cause is checked before the error code; the code matters only in the default case. The
// cleaned-up `reason` is placed in quotes as the server's name for the name, port and certificate
// causes. For StreamError and ProtocolViolation it is shown as the server's own words.
SessionErrorText sessionErrorText(int error, int cause, const QString& reason)
{
    namespace Protocol = Vyx::Backend::Protocol;
    const QString server = shown(reason);
    switch (cause) {
    case Protocol::ServerNotFound:
        return {false, QCoreApplication::translate("Application", "Server Not Found"),
                QCoreApplication::translate(
                    "Application",
                    "The server \"%1\" cannot be found. Check the server's name and your internet connection.")
                    .arg(server)};
    case Protocol::ConnectionRefused:
        return {false, QCoreApplication::translate("Application", "Connection Refused"),
                QCoreApplication::translate(
                    "Application",
                    "The server \"%1\" refused the connection: no service answers there. Check the server's port, "
                    "or try again later.")
                    .arg(server)};
    case Protocol::CertificateUntrusted:
        return {false, QCoreApplication::translate("Application", "Certificate Not Trusted"),
                QCoreApplication::translate(
                    "Application",
                    "The certificate of the server \"%1\" is not trusted: no authority this computer trusts issued "
                    "it. The sign-in was stopped to keep your password safe.")
                    .arg(server)};
    case Protocol::CertificateExpired:
        return {false, QCoreApplication::translate("Application", "Certificate Expired"),
                QCoreApplication::translate(
                    "Application",
                    "The certificate of the server \"%1\" has expired or is not valid yet. The sign-in was stopped "
                    "to keep your password safe. Ask your service provider to renew the certificate.")
                    .arg(server)};
    case Protocol::CertificateNameMismatch:
        return {false, QCoreApplication::translate("Application", "Certificate for Another Server"),
                QCoreApplication::translate(
                    "Application",
                    "The server's certificate is not for \"%1\": it was issued for another name. The sign-in was "
                    "stopped to keep your password safe. Check the server's name, or ask your service provider.")
                    .arg(server)};
    // Text that is empty after cleanup, including whitespace only, selects the wording without the
    // server's words, so no "said:" appears with nothing after it.
    case Protocol::StreamError:
        return {false, QCoreApplication::translate("Application", "Connection Error"),
                server.isEmpty()
                    ? QCoreApplication::translate("Application", "The server ended the connection without saying why.")
                    : QCoreApplication::translate("Application", "The server ended the connection. The server said: %1")
                          .arg(server)};
    // `reason` is not used here, and the flag is set to true, as for AuthenticationError.
    case Protocol::WrongPassword:
        return {true, QCoreApplication::translate("Application", "Invalid User"),
                QCoreApplication::translate(
                    "Application",
                    "Authentication failed: the server refused the user name or the password. Check both and try "
                    "again.")};
    case Protocol::NoAnswer:
        return {false, QCoreApplication::translate("Application", "Connection Error"),
                QCoreApplication::translate(
                    "Application",
                    "The server did not answer in time. Try again later. If the problem persists please contact "
                    "your service provider.")};
    case Protocol::ProtocolViolation:
        return {false, QCoreApplication::translate("Application", "Connection Error"),
                QCoreApplication::translate(
                    "Application",
                    "The server sent data that this program does not accept (%1), so the connection was closed. "
                    "Please contact your service provider.")
                    .arg(server)};
    // For a cause not listed, `reason` is dropped and only the error code picks the text.
    default: return sessionErrorText(error);
    }
}
