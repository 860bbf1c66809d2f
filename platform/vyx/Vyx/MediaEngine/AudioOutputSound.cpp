/*
 * Plays a WAVE file's PCM samples once or in a loop through a QAudioOutput. The file is decoded
 * once in the constructor; start() releases any earlier playback, picks the named output device or
 * the default, and lets the output pull samples from a PcmSource built over the decoded bytes.
 * onStateChanged() turns an idle-at-end or stopped-with-error state into finished(), while
 * release() is where the output and source are destroyed.
 */
#include "AudioOutputSound.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QIODevice>

#include <cstring>

namespace Vyx {
namespace MediaEngine {

// Hands the samples to the audio output, from the start again at the end
// when the sound repeats; a sound played once ends with the samples.
class PcmSource : public QIODevice
{
public:
    PcmSource(const QByteArray& samples, bool repeat, QObject* parent)
        : QIODevice(parent)
        , m_Samples(samples)
        , m_Repeat(repeat)
    {
        // Opened at once so the audio output can read from it with no further setup.
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return !m_Repeat && m_Position >= m_Samples.size(); }
    qint64 bytesAvailable() const override
    {
        // A repeating source reports its whole length as available at all times, since it never
        // runs dry.
        return (m_Repeat ? qint64(m_Samples.size()) : qint64(m_Samples.size()) - m_Position)
               + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        qint64 done = 0;
        // An empty sample buffer returns 0 at once rather than looping when repeating. Example
        // with 10 bytes of samples and maxSize 25: repeating reads 10, wraps, 10, wraps, 5,
        // leaving the position at 5; played once it reads 10 and stops.
        while (done < maxSize && !m_Samples.isEmpty()) {
            if (m_Position >= m_Samples.size()) {
                if (!m_Repeat)
                    break;
                m_Position = 0;
            }
            const qint64 chunk = qMin(maxSize - done, qint64(m_Samples.size()) - m_Position);
            std::memcpy(data + done, m_Samples.constData() + m_Position, size_t(chunk));
            m_Position += chunk;
            done += chunk;
        }
        return done;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_Samples;
    bool m_Repeat;
    qint64 m_Position = 0;
};

AudioOutputSound::AudioOutputSound(const QString& file, QObject* parent)
    : ISound(parent)
    , m_File(file)
    , m_Wave(WaveFile::read(file))
{
    if (!m_Wave.isValid())
        LOG_WARNING() << "Sound file " << file << " cannot be played: " << m_Wave.error();
}

AudioOutputSound::~AudioOutputSound()
{
    release();
}

bool AudioOutputSound::start(bool repeat)
{
    release();
    if (!m_Wave.isValid()) {
        LOG_WARNING() << "Sound file " << m_File << " cannot be played: " << m_Wave.error();
        return false;
    }
    QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    // An unknown device name is not fatal: the sound plays on the default device.
    if (!m_Device.isEmpty()) {
        bool found = false;
        for (const QAudioDeviceInfo& each : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput)) {
            if (each.deviceName().toUtf8() == m_Device) {
                device = each;
                found = true;
                break;
            }
        }
        if (!found)
            LOG_INFO() << "The audio output device " << m_Device << " is not there: " << m_File
                       << " plays on the default device";
    }
    if (device.isNull()) {
        LOG_WARNING() << "No audio output device for " << m_File;
        return false;
    }
    if (!device.isFormatSupported(m_Wave.format())) {
        LOG_WARNING() << "The audio output device " << device.deviceName() << " cannot play the format of " << m_File;
        return false;
    }
    m_Output = new QAudioOutput(device, m_Wave.format(), this);
    m_Source = new PcmSource(m_Wave.samples(), repeat, this);
    connect(m_Output, &QAudioOutput::stateChanged, this, &AudioOutputSound::onStateChanged);
    m_Output->start(m_Source);
    // A stopped state right after start() counts as a failure just like a reported error.
    if (m_Output->error() != QAudio::NoError || m_Output->state() == QAudio::StoppedState) {
        LOG_WARNING() << "The audio output device " << device.deviceName() << " did not start for " << m_File
                      << " (error " << int(m_Output->error()) << ")";
        release();
        return false;
    }
    m_Playing = true;
    return true;
}

void AudioOutputSound::stop()
{
    release();
}

void AudioOutputSound::onStateChanged(QAudio::State state)
{
    if (!m_Output || sender() != m_Output)
        return;
    // A repeating source is never at its end, so an idle state from an underrun does not finish a
    // looping sound.
    const bool ended = state == QAudio::IdleState && m_Source && m_Source->atEnd();
    const bool failed = state == QAudio::StoppedState && m_Output->error() != QAudio::NoError;
    if (!ended && !failed)
        return;
    if (failed)
        LOG_WARNING() << "Playing " << m_File << " stopped with error " << int(m_Output->error());
    // The output stays until the next start or the end of the sound: the
    // sound server's stream must not be torn down from a posted deletion
    // while the server may still call it back.
    m_Playing = false;
    emit finished();
}

void AudioOutputSound::release()
{
    m_Playing = false;
    if (m_Output) {
        // Disconnecting first keeps the stateChanged that stop() causes from emitting finished()
        // for a sound stopped on purpose.
        m_Output->disconnect(this);
        m_Output->stop();
        delete m_Output;
        m_Output = nullptr;
    }
    // The source goes after the output, which reads from it until stopped.
    delete m_Source;
    m_Source = nullptr;
}

} // namespace MediaEngine
} // namespace Vyx
