/*
 * Puts calls over SIP beside a session's channel when the application settings name a registrar.
 * serve wraps the inner channel in a RoutedChannel with the inner one as fallback and routes the
 * calls area to a SIP calls channel, along with whichever of the media, history, timeline and
 * message-waiting areas that channel carries. useCredentials later hands a fresh account to the
 * calls channel of such a route. accountOf turns settings and sign-in into the SIP account both
 * use, and the SIP library is looked for once per process.
 */
#include "SessionCalls.h"

#include <Vyx/Backend/AddressKey.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/MessageWaiting.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Backend/Vocabulary/Media.h>
#include <Vyx/Utils/ModuleLoader.h>
#include <Vyx/Utils/Path.h>

#include <Hyl/Core/Logging/Log.h>

#include <QSettings>
#include <QUrl>

namespace Vyx {
namespace Sessions {

namespace {

QString valueOf(const QSettings& settings, const char* key)
{
    return settings.value(QLatin1String(key)).toString().trimmed();
}

} // namespace

bool SessionCalls::isNamed(const QSettings& settings)
{
    return !valueOf(settings, "sip/registrar").isEmpty();
}

bool SessionCalls::serves(const QSettings& settings, const QList<int>& links)
{
    // A session whose links already include SIP gets no second one.
    return isNamed(settings) && !links.contains(Backend::Protocol::Sip);
}

Backend::SipAccount SessionCalls::accountOf(const QSettings& settings, const Backend::SignIn& signIn)
{
    Backend::SipAccount account;
    account.registrar = valueOf(settings, "sip/registrar");
    const QString transport = valueOf(settings, "sip/transport").toLower();
    if (!transport.isEmpty())
        account.transport = transport;
    bool given = false;
    const int port = settings.value(QStringLiteral("sip/port")).toInt(&given);
    // A port is kept only if it parses and lies between 1 and 65535; otherwise the account's port
    // is left as it was.
    if (given && port > 0 && port < 65536)
        account.port = port;
    account.proxy = valueOf(settings, "sip/proxy");
    account.stun = valueOf(settings, "sip/stun");
    account.caFile = valueOf(settings, "sip/cafile");
    const QString encryption = valueOf(settings, "sip/media-encryption").toLower();
    if (!encryption.isEmpty())
        account.mediaEncryption = encryption;
    // The calls account where the user set one, else the sign-in; a user
    // name without a domain is of the registrar's.
    const bool ownAccount = !signIn.callsUser.trimmed().isEmpty();
    QString address = ownAccount ? signIn.callsUser.trimmed() : signIn.user.trimmed();
    // Example: calls user "sip:100" and registrar "r" give the address "100@r"; a user that has a
    // domain keeps it.
    if (address.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive))
        address = address.mid(4);
    if (!address.contains(QLatin1Char('@')))
        address += QLatin1Char('@') + account.registrar;
    account.address = address;
    // The password follows the address chosen: the calls password for a calls account, else the
    // sign-in password.
    account.password = ownAccount ? signIn.callsPassword : signIn.password;
    // The SIP library's files of this account, in the user's data folder.
    account.dataFolder = Utils::Path::writableDataPath() + QStringLiteral("/sip/")
                         + QString::fromLatin1(QUrl::toPercentEncoding(Backend::addressKey(address)));
    return account;
}

bool SessionCalls::useCredentials(Backend::Channel* channel, const QSettings& settings, const Backend::SignIn& signIn,
                                  ModuleSource module)
{
    auto* routed = qobject_cast<Backend::RoutedChannel*>(channel);
    Backend::Channel* calls = routed ? routed->channelOf(Backend::Vocabulary::Calls::Area) : nullptr;
    // Only a route made by serve qualifies: the calls area must go to a channel of its own, not
    // the fallback, and a registrar must still be named.
    if (!calls || calls == routed->fallback() || !isNamed(settings))
        return false;
    // A module source that is given replaces the library, as in serve.
    Backend::SipModule* sip = module ? module() : loadModule();
    if (!sip)
        return false;
    const Backend::SipAccount account = accountOf(settings, signIn);
    LOG_INFO() << "Calls over SIP register again as " << account.address.left(256);
    // The result is the SIP module's answer; false also stands for a missing route, registrar or
    // module.
    return sip->useCredentials(calls, account);
}

Backend::SipModule* SessionCalls::loadModule()
{
#ifdef VYX_SIP_MODULE_NAME
    // Static, so the library is looked for once, and a null result is kept for the whole process.
    static Backend::SipModule* const module
        = Utils::loadModule<Backend::SipModule>(QStringLiteral(VYX_SIP_MODULE_NAME), QStringLiteral("Calls over SIP"));
    return module;
#else
    LOG_WARNING() << "Calls over SIP are not available: this program was built without the SIP library";
    return nullptr;
#endif
}

Backend::Channel* SessionCalls::serve(Backend::Channel* inner, const QSettings& settings, const Backend::SignIn& signIn,
                                      const QList<int>& links, Backend::SipModule::LinkStateSink linkState,
                                      QObject* parent, ModuleSource module)
{
    // The inner channel comes back unchanged when no SIP calls are wanted or the module cannot be
    // loaded, so callers can always use the result.
    if (!inner || !serves(settings, links))
        return inner;
    Backend::SipModule* sip = module ? module() : loadModule();
    if (!sip)
        return inner;
    const Backend::SipAccount account = accountOf(settings, signIn);
    LOG_INFO() << "Calls of " << account.address.left(256) << " over SIP through " << account.registrar.left(256)
               << " (" << account.transport.left(8) << ")";
    auto* routed = new Backend::RoutedChannel(parent);
    routed->setFallback(inner);
    // The route takes the channel (and its events) as its own, with the
    // areas beside the calls that it carries (the media area's cameras, the
    // calls' history, the timeline's count of missed calls, the mailbox's
    // waiting messages).
    if (Backend::Channel* calls = sip->createCallsChannel(account, std::move(linkState), nullptr)) {
        // The calls area is always routed; each other area only when the SIP channel reports that
        // it carries it.
        QStringList areas{Backend::Vocabulary::Calls::Area};
        for (const QString& area : {Backend::Vocabulary::Media::Area, Backend::Vocabulary::Timeline::HistoryArea,
                                    Backend::Vocabulary::Timeline::Area, Backend::Vocabulary::MessageWaiting::Area})
            if (calls->carries(area))
                areas << area;
        routed->route(areas, calls);
    }
    return routed;
}

} // namespace Sessions
} // namespace Vyx
