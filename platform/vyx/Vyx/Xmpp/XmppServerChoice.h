#pragma once

#include <Vyx/Backend/Session.h>

#include <QObject>
#include <QPointer>

#include <functional>

class QXmppConfiguration;

namespace Vyx {
namespace Xmpp {

class ServiceLookup;
class SystemAuthorities;

// Where an XMPP sign-in connects and what it trusts. The sign-in's host and
// port when it names a host; otherwise the target of the domain's
// `_xmpp-client._tcp` service record (`lookup`), and without one the domain
// itself at the sign-in's port (5222 when none or out of range). It trusts
// the system's authorities (`authorities`, loaded off the event loop's
// thread; the choice waits for them without blocking it) and those of the
// sign-in's file (one that cannot be read is said in the log and left out).
class XmppServerChoice : public QObject
{
    Q_OBJECT

public:
    using Chosen = std::function<void(const QXmppConfiguration& configuration)>;

    // `lookup` and `authorities` stay their owner's; null: the choice makes
    // its own. `wanted` says whether the sign-in still waits for a server:
    // once it says no, a look-up or authorities that come late choose
    // nothing.
    XmppServerChoice(std::function<bool()> wanted, ServiceLookup* lookup = nullptr,
                     SystemAuthorities* authorities = nullptr, QObject* parent = nullptr);

    // Chooses the server of `signIn` for the account `bareJid`
    // (user@domain): `chosen` gets the configuration to connect with, once
    // per call, at once or later from the event loop.
    void choose(const Backend::SignIn& signIn, const QString& bareJid, Chosen chosen);

    // The port a sign-in asks for, 5222 for none or one out of range.
    static int portOf(int port);

private:
    void connectTo(const QString& host, int port);

    std::function<bool()> m_Wanted;
    QPointer<ServiceLookup> m_Lookup;
    QPointer<SystemAuthorities> m_Authorities;
    Backend::SignIn m_SignIn;
    QString m_Bare;
    Chosen m_Chosen;
    bool m_Done = false; // the configuration of this choice was handed on
};

} // namespace Xmpp
} // namespace Vyx
