#pragma once

#include <QString>
#include <QtPlugin>

#include <functional>

class QObject;

namespace Vyx {
namespace Backend {

class Channel;

// The SIP account a session's calls go through, as the application settings
// ("sip/*") and the sign-in give it.
struct SipAccount
{
    // The registrar's host (a name or an address), and its port (0: the
    // transport's own, 5060 or 5061).
    QString registrar;
    int port = 0;
    // "udp", "tcp" or "tls".
    QString transport = QStringLiteral("udp");
    // An outbound proxy every request goes through ("host" or "host:port";
    // empty: straight to the registrar), and a STUN server ("host[:port]").
    QString proxy;
    QString stun;
    // Over TLS, a PEM file of certificate authorities trusted for the
    // registrar beside the system's (empty: the system's alone). The
    // registrar's certificate is always verified, with its name.
    QString caFile;
    // "none" or "srtp".
    QString mediaEncryption = QStringLiteral("none");
    // The account: "user@domain" (the domain of the SIP address), its
    // password; the digest user name is the part before the '@'. The
    // session's calls account where the user set one, else its sign-in.
    QString address;
    QString password;
    // The name the calls carry beside the address (empty: none).
    QString displayName;
    // Where the SIP library keeps its files (its configuration, call log
    // and keys); made when missing.
    QString dataFolder;
    // Media from and to files in place of the sound devices: the sound
    // played into calls (a WAV file; empty: silence) and where the far
    // side's sound is written (empty: nowhere). The back end also turns
    // this on by itself where its environment says so (see SipCore).
    bool mediaFiles = false;
    QString playFile;
    QString recordFile;
    // With mediaFiles, the camera is the SIP library's static picture of
    // this file (a JPEG; empty: the library's own picture).
    QString pictureFile;
};

// The back end of calls over SIP lives in a library of its own ("vyxsip",
// with the SIP library behind it), loaded with the first session whose
// settings name a registrar, so that none of it is loaded otherwise. The
// library's plug-in object implements this.
class SipModule
{
public:
    // The registration's state as a link's (Protocol::LinkState), with the
    // registrar's words when it failed.
    using LinkStateSink = std::function<void(int state, const QString& reason)>;

    // How a failed registration's reason starts when the registrar refused
    // the account's user name or password (the windows tell that apart from
    // a network that does not let calls through).
    static QString refusedCredentials()
    {
        return QStringLiteral("the registrar refused the user name or the password");
    }
    static bool isRefusal(const QString& reason) { return reason.startsWith(refusedCredentials()); }

    virtual ~SipModule() = default;
    // A channel carrying the calls area for `account`, registering at once;
    // owned by `parent`. Its registration's states go to `linkState`.
    virtual Channel* createCallsChannel(const SipAccount& account, LinkStateSink linkState, QObject* parent) = 0;
    // Registers the channel `calls` (one of createCallsChannel's) again with
    // the address and password of `account`, in place of its own; its
    // registration's states go on to its sink. False when `calls` is none
    // of this module's or the address is no SIP address (logged).
    virtual bool useCredentials(Channel* calls, const SipAccount& account)
    {
        Q_UNUSED(calls)
        Q_UNUSED(account)
        return false;
    }
};

} // namespace Backend
} // namespace Vyx

#define VYX_SIP_MODULE_IID "tavo.Vyx.Backend.SipModule/1.0"
Q_DECLARE_INTERFACE(Vyx::Backend::SipModule, VYX_SIP_MODULE_IID)
