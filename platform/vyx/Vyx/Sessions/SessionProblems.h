#pragma once

#include <QPointer>

namespace Vyx {
namespace Sessions {

// The session's problems that have no signal of their own: the corporate
// directory refusing the user's credentials (and taking them again), and
// the desktop's mail and calendar program coming or going. Each change is
// told to the error-info handler through its slot
// (ldapQueryAuthenticationFailed(), ldapQueryAuthenticationFixed(),
// outlookFeatureChanged()).
class SessionProblems
{
public:
    // Not owned; null: nobody is told.
    void setHandler(QObject* handler) { m_Handler = handler; }
    QObject* handler() const { return m_Handler.data(); }

    // False once a directory query was refused for the credentials (401)
    // until one is answered again; then `loginFailed` is true.
    bool isLdapAuthenticated(bool& loginFailed) const
    {
        loginFailed = m_LdapLoginFailed;
        return !m_LdapLoginFailed;
    }
    bool isOutlookAvailable() const { return m_OutlookAvailable; }

    // A directory query ended: 0 answered, else the refusal's code.
    void directoryQueryEnded(int code);
    void outlookAvailabilityChanged(bool available);

private:
    void tell(const char* slot);

    QPointer<QObject> m_Handler;
    bool m_LdapLoginFailed = false;
    bool m_OutlookAvailable = true;
};

} // namespace Sessions
} // namespace Vyx
