#pragma once

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace MediaEngine {
class IMediaHandlerAudio;
}
} // namespace Vyx

namespace Providers {

// The call audio's volume and mute for the volume sliders of the windows
// (context property "mediaVolumeHelper"). The user's level is kept in the
// application settings ("mediaVolume/volumelevel") and given to the audio
// handler at every sign-in.
class MediaVolumeHelper : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int systemVolume READ systemVolume NOTIFY systemVolumeChanged)
    Q_PROPERTY(bool systemMute READ systemMute NOTIFY systemMuteChanged)

public:
    // The handler is not owned; it may be null or go before the helper.
    MediaVolumeHelper(Vyx::MediaEngine::IMediaHandlerAudio* handler, QObject* parent);
    ~MediaVolumeHelper() override;

    // The handler's volume; 0 without a handler.
    int systemVolume() const;
    // The handler's mute state; false without a handler.
    bool systemMute() const;

signals:
    void systemVolumeChanged(int volume);
    void systemMuteChanged(bool mute);

public slots:
    void setSystemVolume(int volume);
    void setSystemMute(bool mute);

private slots:
    void outputMuteChanged();
    void outputVolumeChanged();

private:
    QPointer<Vyx::MediaEngine::IMediaHandlerAudio> m_Handler;
};

} // namespace Providers
