#include "MediaDevices.h"

#include <Vyx/MediaEngine/IMediaHandlerVideo.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Media.h>

namespace MediaWords = Vyx::Backend::Vocabulary::Media;

namespace Vyx {
namespace MediaEngine {

namespace {

// Longer device names than this are refused.
constexpr int MaxNameLength = 1024;

} // namespace

MediaDevices::MediaDevices(IMediaHandlerVideo* video, QObject* parent)
    : Backend::AreaController(MediaWords::Area, parent)
    , m_Video(video)
{}

void MediaDevices::add(const QVariantMap& camera)
{
    const QString name = camera.value(MediaWords::Field::Name).toString();
    if (name.isEmpty() || name.size() > MaxNameLength) {
        LOG_WARNING() << "MediaDevices: refused camera name";
        return;
    }
    QString display = camera.value(MediaWords::Field::Display).toString();
    if (display.size() > MaxNameLength)
        display.truncate(MaxNameLength);
    m_Video->addCamera(name.toUtf8(), display);
}

void MediaDevices::handleEvent(const Backend::Event& event)
{
    CHECK_RETURN(m_Video);
    if (event.kind == MediaWords::Event::Cameras) {
        for (const QVariant& camera : event.data.value(MediaWords::Field::Cameras).toList())
            add(camera.toMap());
    } else if (event.kind == MediaWords::Event::CameraAdded) {
        add(event.data);
    } else if (event.kind == MediaWords::Event::CameraRemoved) {
        m_Video->removeCamera(event.data.value(MediaWords::Field::Name).toString().toUtf8());
    } else {
        LOG_WARNING() << "MediaDevices: unknown event " << event.kind;
    }
}

} // namespace MediaEngine
} // namespace Vyx
