#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace MediaEngine {

class IMediaHandlerAudio;
class IMediaHandlerVideo;

// The session's device watcher: hands the cameras and audio devices the
// service reports plugged in and unplugged to the media engine's video and
// audio handlers, and the level the microphone picks up to the audio
// handler. Controller of the area "media".
class MediaDevices : public Backend::AreaController
{
    Q_OBJECT

public:
    MediaDevices(IMediaHandlerVideo* video, QObject* parent = nullptr);
    MediaDevices(IMediaHandlerVideo* video, IMediaHandlerAudio* audio, QObject* parent);

    // A device name as the user may see it: control characters removed,
    // at most MaxShownNameLength characters.
    static QString plainName(const QString& name);
    static constexpr int MaxShownNameLength = 256;

    void handleEvent(const Backend::Event& event) override;

private:
    void add(const QVariantMap& camera);
    void handleAudioEvent(const Backend::Event& event);

    QPointer<IMediaHandlerVideo> m_Video;
    QPointer<IMediaHandlerAudio> m_Audio;
};

} // namespace MediaEngine
} // namespace Vyx
