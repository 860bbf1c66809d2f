/*
 * Forwards the calls area's "diverted-elsewhere" events as the session's callDiverted with their
 * "from" value; other events, and all events once the session is gone, are ignored.
 */
#include "CallNotices.h"

#include <Vyx/Sessions/SessionManagerBase.h>

namespace Vyx {
namespace Sessions {

CallNotices::CallNotices(SessionManagerBase* session)
    : Backend::AreaController(QStringLiteral("calls"), session)
    , m_Session(session)
{
}

void CallNotices::handleEvent(const Backend::Event& event)
{
    if (m_Session && event.kind == QLatin1String("diverted-elsewhere"))
        emit m_Session->callDiverted(event.data.value(QStringLiteral("from")).toString());
}

} // namespace Sessions
} // namespace Vyx
