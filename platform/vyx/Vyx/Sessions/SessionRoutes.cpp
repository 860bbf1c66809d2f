/*
 * Static helpers that wire a back-end session into the application's settings. links() and
 * subSessions() decide which link kinds exist and build one SubSession per kind, each started and
 * stopped through the connection. route() wraps the back end's channel first in the SIP calls
 * layer and then in the directory layer, returning the outermost. The two follow* functions
 * connect preference changes of credentials to that channel so later queries or registrations use
 * them.
 */
#include "SessionRoutes.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Ldap/SessionDirectory.h>
#include <Vyx/Sessions/SessionCalls.h>
#include <Vyx/Sessions/SubSession.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QPointer>

namespace Vyx {
namespace Sessions {

QList<int> SessionRoutes::links(const Backend::Session& connection)
{
    QList<int> used = connection.subSessionTypes();
    // SIP counts as a link when the calls go over SIP by these settings, even if the back end did
    // not list it.
    if (SessionCalls::serves(Settings(Settings::Application), used))
        used.append(SubSession::Sip);
    return used;
}

QList<SubSession*> SessionRoutes::subSessions(Backend::Session* connection, QObject* parent)
{
    QList<SubSession*> made;
    // A null connection gives no sub-sessions at all.
    if (!connection)
        return made;
    const QList<int> used = links(*connection);
    // Always exactly three sub-sessions, in the order SIP, XMPP, Dapi; only the ones in the used
    // list are enabled.
    for (int type : {SubSession::Sip, SubSession::Xmpp, SubSession::Dapi}) {
        auto* sub = new SubSession(type, used.contains(type), parent);
        QPointer<Backend::Session> link = connection;
        // The QPointer makes the starter return false once the connection is destroyed, instead of
        // calling into it.
        sub->setStarter([link](int kind, bool started) { return link && link->setLinkStarted(kind, started); });
        sub->setCurrentHost(connection->serviceAddress());
        made.append(sub);
    }
    return made;
}

Backend::Channel* SessionRoutes::route(Backend::Channel* inner, const Backend::Session& connection,
                                       std::function<void(int state, const QString& reason)> sipState, QObject* parent)
{
    // Calls over SIP beside a server that has no calls of its own; the
    // registration is the session's SIP link.
    Backend::Channel* channel = SessionCalls::serve(
        inner, Settings(Settings::Application), connection.signIn(), connection.subSessionTypes(),
        [sipState](int state, const QString& reason) {
            // sipState may be an empty std::function; calling it unchecked would throw
            // std::bad_function_call.
            if (sipState)
                sipState(state, reason);
        },
        parent);
    // The directory layer wraps the channel that already carries the calls layer, so it is the one
    // returned.
    return Ldap::SessionDirectory::serve(channel, Settings(Settings::Application), connection.signIn(), parent);
}

void SessionRoutes::followDirectoryCredentials(Dapi::DapiCredentialsControl* control,
                                               Utils::Credentials::CredentialsManager* credentials,
                                               Backend::Channel* channel)
{
    // Nothing is connected without a control or a channel; a null credentials manager still
    // connects, but each change is then ignored.
    if (!control || !channel)
        return;
    QPointer<Utils::Credentials::CredentialsManager> store(credentials);
    // The channel as context object disconnects the lambda when the channel is destroyed, so its
    // captured raw pointer is used only while alive.
    QObject::connect(control, &Dapi::DapiCredentialsControl::credentialsChanged, channel, [store, channel](int type) {
        Utils::Credentials::CredentialsData directory;
        // Only directory credential changes count; when none can be read, the channel keeps what
        // it had.
        if (type != Utils::Credentials::Ldap || !store
            || !store->getCurrentCredentials(Utils::Credentials::Ldap, directory))
            return;
        Ldap::SessionDirectory::useCredentials(channel, Settings(Settings::Application),
                                               directory.getUsername().trimmed(), directory.getPassword());
    });
}

void SessionRoutes::followCallsCredentials(Dapi::DapiCredentialsControl* control,
                                           Utils::Credentials::CredentialsManager* credentials,
                                           Backend::Channel* channel, const Backend::SignIn& signIn)
{
    // No following is set up when the login itself is of the Sip type or when any of the pointers
    // is missing.
    if (!control || !channel || !credentials || credentials->loginType() == Utils::Credentials::Sip)
        return;
    QPointer<Utils::Credentials::CredentialsManager> store(credentials);
    QObject::connect(control, &Dapi::DapiCredentialsControl::credentialsChanged, channel,
                     [store, channel, signIn](int type) {
                         if (type != Utils::Credentials::Sip || !store)
                             return;
                         Utils::Credentials::CredentialsData calls;
                         // Each change starts again from the captured sign-in copy, so an earlier
                         // calls account never leaks into the next registration.
                         Backend::SignIn account = signIn;
                         if (store->getCurrentCredentials(Utils::Credentials::Sip, calls)) {
                             account.callsUser = calls.getUsername().trimmed();
                             account.callsPassword = calls.getPassword();
                         } else {
                             // With the calls account removed, both fields are emptied and the
                             // registration gets the sign-in without a separate calls account.
                             account.callsUser.clear();
                             account.callsPassword.clear();
                         }
                         SessionCalls::useCredentials(channel, Settings(Settings::Application), account);
                     });
}

} // namespace Sessions
} // namespace Vyx
