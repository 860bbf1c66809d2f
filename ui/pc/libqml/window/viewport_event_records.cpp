/*
 * Writes the view's viewport event records to the application log under the category AppLogger.
 */
#include "libqml/window/viewport_event_records.h"

#include "Utils/window_utils.h"

#include <Hyl/Core/Logging/Log.h>

namespace QML {

using Hyl::Core::Logging::ApacheLogger;

void ViewportEventRecords::traceEvent(QEvent::Type type)
{
    // Checking the trace level first avoids naming the event type when tracing is off.
    if (ApacheLogger::isEnabled(ApacheLogger::ETrace))
        LOG_CAT_FN(ApacheLogger::ETrace, "AppLogger", "QML::View::viewportEvent")
            << "QEvent: " << Utils::eventTypeName(type);
}

void ViewportEventRecords::slowEvent(QEvent::Type type, qint64 ms)
{
    if (ms >= 1)
        LOG_CAT_FN(ApacheLogger::EInfo, "AppLogger", "QML::View::viewportEvent")
            << "viewportEvent (" << int(type) << ") took " << ms << "ms to finish";
}

} // namespace QML
