#pragma once

#include <Vyx/MediaEngine/IMediaHandlerVideo.h>

#include <QObject>
#include <QPointer>

namespace Preferences {
class Watcher;
}
namespace Vyx {
namespace MediaEngine {
class IMediaHandlerAudio;
}
} // namespace Vyx

// Pushes the user's audio and video preferences into the media engine: the
// capture camera and its resolution, automatic gain control and the folder
// of call recordings; at creation and whenever the preferences change. The
// preferred camera is selected again when it is plugged in. Lives from the
// opening to the closing of a session; owns none of its collaborators.
class MediaEngineConfigurator : public QObject
{
    Q_OBJECT

public:
    MediaEngineConfigurator(Preferences::Watcher* watcher, Vyx::MediaEngine::IMediaHandlerAudio* audio,
                            Vyx::MediaEngine::IMediaHandlerVideo* video, QObject* parent);

public slots:
    void configChanged();
    void cameraAdded(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera);
    void cameraRemoved(Vyx::MediaEngine::IMediaHandlerVideo::Camera camera);

private:
    QPointer<Preferences::Watcher> m_Watcher;
    QPointer<Vyx::MediaEngine::IMediaHandlerAudio> m_Audio;
    QPointer<Vyx::MediaEngine::IMediaHandlerVideo> m_Video;
};
