/*
 * Counts publications of the own location while the service is initialized. uninitialize() ends
 * this only once: it drops the source, so source() then returns null, and later location changes
 * are logged and ignored.
 */
#include "LocationService.h"

#include "PresenceController.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Presence {

LocationService::LocationService(PresenceController* source, QObject* parent)
    : QObject(parent)
    , m_Source(source)
{}

PresenceController* LocationService::source() const
{
    return m_Source.data();
}

void LocationService::ownLocationChanged()
{
    if (!m_Initialized) {
        LOG_DEBUG() << "Location service: an own location after the session's end ignored";
        return;
    }
    ++m_OwnLocationChanges;
    LOG_DEBUG() << "The own location was published";
}

void LocationService::uninitialize()
{
    // A second call emits uninitialized() no more.
    if (!m_Initialized)
        return;
    m_Initialized = false;
    m_Source.clear();
    LOG_DEBUG() << "Location service: ended with the session";
    emit uninitialized();
}

} // namespace Presence
} // namespace Vyx
