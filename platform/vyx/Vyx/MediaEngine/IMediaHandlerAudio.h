#pragma once

#include <QObject>

namespace Vyx {
namespace MediaEngine {

// The call audio of the media engine: the output volume (0 to 100) and its
// mute state. Every change, made here or by the engine itself, is reported
// by the two signals.
class IMediaHandlerAudio : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultVolume = 80;

    explicit IMediaHandlerAudio(QObject* parent = nullptr);

    int systemVolume() const { return m_Volume; }
    bool systemMute() const { return m_Mute; }
    // Values outside 0 to 100 are brought into it.
    void setSystemVolume(int volume);
    void setSystemMute(bool mute);

signals:
    void outputVolumeChanged();
    void outputMuteChanged();

private:
    int m_Volume = DefaultVolume;
    bool m_Mute = false;
};

} // namespace MediaEngine
} // namespace Vyx
