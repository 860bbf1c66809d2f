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
