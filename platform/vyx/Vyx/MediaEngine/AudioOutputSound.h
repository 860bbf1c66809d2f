#pragma once

#include <Vyx/MediaEngine/Sound.h>
#include <Vyx/MediaEngine/WaveFile.h>

#include <QAudio>
#include <QPointer>

class QAudioOutput;

namespace Vyx {
namespace MediaEngine {

class PcmSource;

// A sound played through QtMultimedia's audio output (PulseAudio or ALSA on
// Linux). The file is read once, when the sound is made; start() opens the
// default output device. Without a device, or with a file that is not a
// PCM WAVE file, start() logs why and answers false, and nothing plays.
class AudioOutputSound : public ISound
{
    Q_OBJECT

public:
    explicit AudioOutputSound(const QString& file, QObject* parent = nullptr);
    ~AudioOutputSound() override;

    bool start(bool repeat) override;
    bool isPlaying() const override { return m_Playing; }
    void stop() override;

    QString file() const { return m_File; }

private:
    void onStateChanged(QAudio::State state);
    void release();

    QString m_File;
    WaveFile m_Wave;
    QAudioOutput* m_Output = nullptr;
    PcmSource* m_Source = nullptr;
    bool m_Playing = false;
};

class AudioOutputSoundFactory : public ISoundFactory
{
public:
    ISound* createSound(const QString& file) override { return new AudioOutputSound(file); }
};

} // namespace MediaEngine
} // namespace Vyx
