#pragma once

#include <QList>

#include <functional>

class QObject;

namespace Vyx {
namespace Backend {
class Channel;
class Session;
struct SignIn;
} // namespace Backend
namespace Dapi {
class DapiCredentialsControl;
}
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils
namespace Sessions {
class SubSession;

// Where a session's areas go besides its back end, by the application
// settings: the calls area over SIP where a registrar is named and the back
// end has no calls of its own (SessionCalls), the directory's searches to
// the LDAP server they name (Ldap::SessionDirectory).
class SessionRoutes
{
public:
    // The links a session has: its back end's (Protocol::LinkKind), and SIP
    // where its calls go over SIP.
    static QList<int> links(const Backend::Session& connection);
    // The session's link sub-sessions, one of each kind (SIP, XMPP, web
    // services), enabled where `connection` or its routes use the link,
    // started and stopped through `connection`, children of `parent`.
    static QList<SubSession*> subSessions(Backend::Session* connection, QObject* parent);
    // The session's channel over `inner` (which it then owns when it routes
    // anything); the SIP registration's states go to `sipState`.
    static Backend::Channel* route(Backend::Channel* inner, const Backend::Session& connection,
                                   std::function<void(int state, const QString& reason)> sipState, QObject* parent);
    // Directory credentials changed in the preferences serve the next query
    // of `channel` (while it lives).
    static void followDirectoryCredentials(Dapi::DapiCredentialsControl* control,
                                           Utils::Credentials::CredentialsManager* credentials,
                                           Backend::Channel* channel);
    // Calls credentials (the calls account) changed in the preferences
    // register the calls over SIP of `channel` again (while it lives): as
    // that account, or as `signIn` itself once it is removed.
    static void followCallsCredentials(Dapi::DapiCredentialsControl* control,
                                       Utils::Credentials::CredentialsManager* credentials, Backend::Channel* channel,
                                       const Backend::SignIn& signIn);
};

} // namespace Sessions
} // namespace Vyx
