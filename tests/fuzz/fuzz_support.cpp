/*
 * Quiets logging for a fuzz run: the library echo is turned off, its minimum level is raised, and
 * Qt messages are dropped.
 */
#include "fuzz_support.h"

#include <Hyl/Core/Logging/ApacheLogger.h>

namespace FuzzSupport {

void quietLog()
{
    // Static initialisation runs this once per process.
    static const bool done = [] {
        Hyl::Core::Logging::ApacheLogger::setEchoToStderr(false);
        Hyl::Core::Logging::ApacheLogger::setMinimumLevel(5);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        return true;
    }();
    (void)done;
}

} // namespace FuzzSupport
