#pragma once

#include <QEvent>

namespace QML {

// The view's records of its viewport's events, under the name of the
// viewport's event handler ("QML::View::viewportEvent"): each event's type
// while tracing, and the events whose bookkeeping took 1 ms or more.
class ViewportEventRecords
{
public:
    static void traceEvent(QEvent::Type type);
    // Writes nothing below 1 ms.
    static void slowEvent(QEvent::Type type, qint64 ms);
};

} // namespace QML
