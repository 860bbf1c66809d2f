#include "SessionProblems.h"

#include <Hyl/Core/Logging/Log.h>

#include <QMetaObject>

namespace Vyx {
namespace Sessions {

// 401: the directory refused the user's credentials; any answer after
// that says they work again.
void SessionProblems::directoryQueryEnded(int code)
{
    if (code == 401) {
        m_LdapLoginFailed = true;
        tell("ldapQueryAuthenticationFailed");
    } else if (code == 0 && m_LdapLoginFailed) {
        m_LdapLoginFailed = false;
        tell("ldapQueryAuthenticationFixed");
    }
}

void SessionProblems::outlookAvailabilityChanged(bool available)
{
    if (m_OutlookAvailable == available)
        return;
    m_OutlookAvailable = available;
    tell("outlookFeatureChanged");
}

void SessionProblems::tell(const char* slot)
{
    if (QObject* handler = m_Handler.data()) {
        if (!QMetaObject::invokeMethod(handler, slot))
            LOG_WARNING() << "The error-info handler has no slot " << slot;
    }
}

} // namespace Sessions
} // namespace Vyx
