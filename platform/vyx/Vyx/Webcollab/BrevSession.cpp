/*
 * Stores the share's connection state and signals only when it actually changes.
 */
#include "BrevSession.h"

namespace Vyx {
namespace Webcollab {

void BrevSession::setState(int state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit stateChanged();
}

} // namespace Webcollab
} // namespace Vyx
