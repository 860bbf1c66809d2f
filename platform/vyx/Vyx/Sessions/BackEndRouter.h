#pragma once

#include <Vyx/Backend/Session.h>

#include <QPointer>

#include <functional>

namespace Vyx {
namespace Sessions {

// The program's back end as Vyx::Client sees it: the embedded service for
// the accounts it serves (the demo accounts, a user name without a domain),
// a session of calls alone where the installation names a SIP registrar and
// turns the XMPP server off (CallsOnlyConnector), and a real XMPP server for
// any other "user@domain". The XMPP back end is a
// library of its own, loaded with the first sign-in that needs it (see
// Vyx/Backend/XmppModule.h); where it cannot be loaded, such a sign-in goes
// to the embedded service, which refuses the account.
class BackEndRouter : public Backend::Connector
{
    Q_OBJECT

public:
    // Makes the XMPP back end (owned by the parent given), or null.
    using XmppFactory = std::function<Backend::Connector*(QObject* parent)>;

    // `embedded` stays the caller's; `xmpp` null: the "vyxxmpp" library.
    BackEndRouter(Backend::Connector* embedded, XmppFactory xmpp = XmppFactory(), QObject* parent = nullptr);

    Backend::Session* open(const Backend::SignIn& signIn, QObject* parent) override;
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        QObject* context, PasswordChangeDone done) override;
    void post(int delayMs, QObject* context, std::function<void()> work) override;
    bool playScenario(const QString& path, QObject* owner, QString* error) override;

    // The back end a sign-in goes to (the XMPP one is loaded on demand).
    Backend::Connector* connectorFor(const Backend::SignIn& signIn);
    Backend::Connector* embedded() const { return m_Embedded.data(); }

    // The XMPP back end of the program's library folder.
    static Backend::Connector* loadXmppModule(QObject* parent);

private:
    QPointer<Backend::Connector> m_Embedded;
    XmppFactory m_XmppFactory;
    QPointer<Backend::Connector> m_Xmpp;
    bool m_XmppTried = false;
    Backend::Connector* m_CallsOnly = nullptr;
};

} // namespace Sessions
} // namespace Vyx
