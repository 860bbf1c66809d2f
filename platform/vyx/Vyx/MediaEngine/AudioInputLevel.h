#pragma once

#include <Vyx/MediaEngine/Sound.h>

#include <QPointer>

class QAudioInput;
class QIODevice;

namespace Vyx {
namespace MediaEngine {

// The level of an input device through QtMultimedia's audio input: 16-bit
// mono samples at 16 kHz, the peak of those that came since the last read.
class AudioInputLevel : public ILevelMeter
{
    Q_OBJECT

public:
    explicit AudioInputLevel(QObject* parent = nullptr);
    ~AudioInputLevel() override;

    bool start(const QByteArray& device) override;
    void stop() override;
    long level() override;

private:
    void readSamples();

    QPointer<QAudioInput> m_Input;
    QPointer<QIODevice> m_Samples;
    long m_Peak = 0;
};

} // namespace MediaEngine
} // namespace Vyx
