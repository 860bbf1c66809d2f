#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace MediaEngine {

class IMediaHandlerVideo;

// The session's device watcher: hands the cameras the service reports
// plugged in and unplugged to the media engine's video handler. Controller
// of the area "media".
class MediaDevices : public Backend::AreaController
{
    Q_OBJECT

public:
    MediaDevices(IMediaHandlerVideo* video, QObject* parent = nullptr);

    void handleEvent(const Backend::Event& event) override;

private:
    void add(const QVariantMap& camera);

    QPointer<IMediaHandlerVideo> m_Video;
};

} // namespace MediaEngine
} // namespace Vyx
