#pragma once

#include <Vyx/Backend/SipModule.h>

#include <QList>

#include <functional>

class QObject;
class QSettings;

namespace Vyx {
namespace Backend {
class Channel;
struct SignIn;
} // namespace Backend
namespace Sessions {

// What a session takes from the SIP registrar the application settings name
// ("sip/registrar" and the other "sip/*" keys): the calls area over SIP,
// routed beside the session's own channel, for a session whose back end
// has no calls link of its own (a real XMPP server). The account is the
// calls account the user keeps beside the sign-in (SignIn::callsUser, the
// preferences' Credentials page) where there is one, else the sign-in's
// address and password. Without a registrar such a session keeps
// no calls area, and nothing is loaded.
class SessionCalls
{
public:
    // Makes the SIP module's object, or null (the library "vyxsip" unless a
    // test gives its own).
    using ModuleSource = std::function<Backend::SipModule*()>;

    // Whether `settings` name a registrar.
    static bool isNamed(const QSettings& settings);
    // Whether a session whose back end uses `links` (Protocol::LinkKind)
    // gets its calls over SIP: a registrar is named and the back end has no
    // SIP link of its own.
    static bool serves(const QSettings& settings, const QList<int>& links);
    // The SIP account of a sign-in under `settings`.
    static Backend::SipAccount accountOf(const QSettings& settings, const Backend::SignIn& signIn);

    // The session's channel: a RoutedChannel with the calls area over SIP
    // (and the areas beside it the SIP channel carries: history, timeline,
    // message-waiting) and everything else through `inner` (which it then
    // owns), or `inner` itself when the session is not served or the module
    // cannot be loaded (logged). The registration's states go to `linkState`.
    static Backend::Channel* serve(Backend::Channel* inner, const QSettings& settings, const Backend::SignIn& signIn,
                                   const QList<int>& links, Backend::SipModule::LinkStateSink linkState,
                                   QObject* parent, ModuleSource module = ModuleSource());

    // Registers the calls over SIP of the session's `channel` (serve()'s)
    // again with the account of `signIn` (its calls account, or its own)
    // under `settings`; false when the channel has no calls over SIP.
    static bool useCredentials(Backend::Channel* channel, const QSettings& settings, const Backend::SignIn& signIn,
                               ModuleSource module = ModuleSource());

    // The SIP module of the program's library folder (loaded once).
    static Backend::SipModule* loadModule();
};

} // namespace Sessions
} // namespace Vyx
