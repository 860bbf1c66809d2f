#include "AgentHandler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/CallCenter.h>

namespace CallCenterWords = Vyx::Backend::Vocabulary::CallCenter;

namespace Vyx {
namespace Services {
namespace CallCenter {

AgentHandler::AgentHandler(QObject* parent)
    : Backend::AreaController(CallCenterWords::Area, parent)
{}

void AgentHandler::handleEvent(const Backend::Event& event)
{
    if (event.kind != CallCenterWords::Event::Assigned) {
        LOG_WARNING() << "Call centre: event " << event.kind.left(64) << " ignored";
        return;
    }
    if (!event.data.value(CallCenterWords::Field::Assigned).toBool() || m_Assigned)
        return;
    m_Assigned = true;
    emit callCenterServiceAssigned();
}

} // namespace CallCenter
} // namespace Services
} // namespace Vyx
