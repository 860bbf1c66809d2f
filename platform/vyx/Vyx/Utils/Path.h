#pragma once

#include <QString>

namespace Vyx {
namespace Utils {
namespace Path {

// The per-user writable data folder of the program (XDG data location of the
// application name), without a trailing "/". Created when missing.
QString writableDataPath();

} // namespace Path
} // namespace Utils
} // namespace Vyx
