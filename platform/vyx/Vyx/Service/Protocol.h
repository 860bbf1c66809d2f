#pragma once

#include <Vyx/Backend/Protocol.h>

namespace Vyx {
namespace Service {

// The service speaks the back ends' vocabulary for the life of a sign-in
// (Vyx::Backend::Protocol: steps, failures, links and their states).
namespace Protocol = Vyx::Backend::Protocol;

} // namespace Service
} // namespace Vyx
