#pragma once

#include <Vyx/Backend/Session.h>

#include <functional>

namespace Vyx {
namespace Xmpp {

class ServiceLookup;
class SystemAuthorities;

// The back end for XMPP servers: a session per sign-in.
// Its sign-ins share the system's authorities, whose loading starts as the
// back end is made, and the look-up of service records.
class XmppConnector : public Backend::Connector
{
    Q_OBJECT

public:
    explicit XmppConnector(QObject* parent = nullptr);

    Backend::Session* open(const Backend::SignIn& signIn, QObject* parent) override;
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        QObject* context, PasswordChangeDone done) override;
    void post(int delayMs, QObject* context, std::function<void()> work) override;
    // An account with a domain ("user@host").
    bool serves(const Backend::SignIn& signIn) const override;

    SystemAuthorities* authorities() const { return m_Authorities; }

private:
    SystemAuthorities* m_Authorities = nullptr;
    ServiceLookup* m_Lookup = nullptr;
};

} // namespace Xmpp
} // namespace Vyx
