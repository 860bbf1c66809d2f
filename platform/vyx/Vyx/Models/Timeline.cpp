#include "Timeline.h"

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Models {

Timeline::Timeline(QObject* parent)
    : Backend::AreaController(QStringLiteral("timeline"), parent)
{}

void Timeline::markAllRead()
{
    request(QStringLiteral("mark-read"));
}

void Timeline::handleEvent(const Backend::Event& event)
{
    if (event.kind != QLatin1String("new-comms")) {
        LOG_WARNING() << "Timeline: unknown event " << event.kind;
        return;
    }
    bool ok = false;
    const int count = event.data.value(QStringLiteral("count")).toInt(&ok);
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
