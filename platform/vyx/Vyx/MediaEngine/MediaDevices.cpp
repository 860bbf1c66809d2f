#include "MediaDevices.h"

#include <Vyx/MediaEngine/IMediaHandlerVideo.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace MediaEngine {

namespace {

// Longer device names than this are refused.
constexpr int MaxNameLength = 1024;

} // namespace

MediaDevices::MediaDevices(IMediaHandlerVideo* video, QObject* parent)
    : Backend::AreaController(QStringLiteral("media"), parent)
    , m_Video(video)
{}

void MediaDevices::add(const QVariantMap& camera)
{
    const QString name = camera.value(QStringLiteral("name")).toString();
    if (name.isEmpty() || name.size() > MaxNameLength) {
        LOG_WARNING() << "MediaDevices: refused camera name";
        return;
    }
    QString display = camera.value(QStringLiteral("display")).toString();
    if (display.size() > MaxNameLength)
        display.truncate(MaxNameLength);
    m_Video->addCamera(name.toUtf8(), display);
}

void MediaDevices::handleEvent(const Backend::Event& event)
{
    CHECK_RETURN(m_Video);
    if (event.kind == QLatin1String("cameras")) {
        for (const QVariant& camera : event.data.value(QStringLiteral("cameras")).toList())
            add(camera.toMap());
    } else if (event.kind == QLatin1String("camera-added")) {
        add(event.data);
    } else if (event.kind == QLatin1String("camera-removed")) {
        m_Video->removeCamera(event.data.value(QStringLiteral("name")).toString().toUtf8());
    } else {
        LOG_WARNING() << "MediaDevices: unknown event " << event.kind;
    }
}

} // namespace MediaEngine
} // namespace Vyx
