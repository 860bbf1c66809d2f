#pragma once

#include <QObject>

namespace Vyx {
namespace Backend {

// The life of a sign-in as every back end reports it. The numbers are what a
// back end's session sends; the client maps them onto its own enums
// (Vyx::Sessions::SessionManagerBase, Vyx::Sessions::SubSession).
namespace Protocol {
Q_NAMESPACE

enum Step {
    Idle = 0,
    ProxyDetection = 1,
    ProxyAuthentication = 2,
    Connecting = 3,
    Authenticating = 4,
    FetchingConfiguration = 5,
    ConfigurationReceived = 6,
    PreparingSession = 7,
    WaitingForDisclaimer = 8,
    Failed = 9,
    StartingServices = 10,
    RegisteringSip = 11,
    ConnectingXmpp = 12,
    ConnectingDapi = 13,
    SignedIn = 14,
    SigningOut = 15,
    SignedOut = 16,
};
Q_ENUM_NS(Step)

enum Failure {
    NoError = 0,
    ConnectionError = 1,
    AuthenticationError = 2,
    ServerError = 3,
    ProxyError = 4,
    ConfigurationError = 5,
    DeviceConfigurationError = 6,
    SessionBusy = 7,
};
Q_ENUM_NS(Failure)

// What exactly made a sign-in fail, where a back end can tell more than the
// Failure: the user is told in plain words. NoCause leaves the Failure's own
// text.
enum FailureCause {
    NoCause = 0,
    ServerNotFound = 1,          // the server's name does not resolve
    ConnectionRefused = 2,       // nothing listens at the server's address and port
    CertificateUntrusted = 3,    // no trusted authority issued the server's certificate
    CertificateExpired = 4,      // the server's certificate has expired or is not valid yet
    CertificateNameMismatch = 5, // the server's certificate is for another name
    StreamError = 6,             // the server ended the stream, with its reason
    WrongPassword = 7,           // the server refused the user name or the password
    NoAnswer = 8,                // the server did not answer in time
    ProtocolViolation = 9,       // the server sent what a client does not take
};
Q_ENUM_NS(FailureCause)

// The links a session holds, and their states.
enum LinkKind { Sip = 0, Xmpp = 1, Dapi = 2 };
Q_ENUM_NS(LinkKind)

enum LinkState {
    LinkIdle = 0,
    LinkInitializing = 1,
    LinkConnecting = 2,
    LinkConnected = 3,
    LinkReconnecting = 4,
    LinkDisconnecting = 5,
    LinkDisconnected = 6,
    LinkFailed = 7,
};
Q_ENUM_NS(LinkState)

} // namespace Protocol
} // namespace Backend
} // namespace Vyx
