#pragma once

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {
class PresenceHelper;
}

namespace Providers {

// Links the availability helper with the session's location service: the
// two sources of the own location reach the helper, and the locations the
// helper publishes reach the service. What the sources told before the
// helper existed is handed over at once (the published one first, so that
// the first decision knows it). Nothing without a location service.
class OwnLocationLink
{
public:
    static void connect(Vyx::Sessions::SessionManagerBase* session, Utils::PresenceHelper* helper);
};

} // namespace Providers
