#pragma once

#include <QString>

namespace Vyx {
namespace Utils {

namespace SystemInfo {
// Writes one level-2 record describing the system: operating system,
// kernel, CPU architecture, Qt version, program name and version, locale.
void logSystemData();
// The same text, for tests and the session debug window.
QString systemData();
} // namespace SystemInfo

// The program's user agent for web requests:
// "<application name>/<version> (<os>; <architecture>) Vyx/<library version>".
QString userAgent();

} // namespace Utils
} // namespace Vyx
