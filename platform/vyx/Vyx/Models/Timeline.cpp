#include "Timeline.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>

namespace TimelineWords = Vyx::Backend::Vocabulary::Timeline;

namespace Vyx {
namespace Models {

Timeline::Timeline(QObject* parent)
    : Backend::AreaController(TimelineWords::Area, parent)
{}

void Timeline::markAllRead()
{
    request(TimelineWords::Verb::MarkRead);
}

void Timeline::handleEvent(const Backend::Event& event)
{
    if (event.kind != TimelineWords::Event::NewComms) {
        LOG_WARNING() << "Timeline: unknown event " << event.kind;
        return;
    }
    bool ok = false;
    const int count = event.data.value(TimelineWords::Field::Count).toInt(&ok);
    if (!ok || count < 0) {
        LOG_WARNING() << "Timeline: refused count " << event.data.value(QStringLiteral("count")).toString();
        return;
    }
    if (count == m_NewComms)
        return;
    m_NewComms = count;
    emit newCommsCountChanged();
}

} // namespace Models
} // namespace Vyx
