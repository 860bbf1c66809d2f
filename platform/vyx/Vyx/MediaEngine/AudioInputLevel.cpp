/*
 * Measures a microphone's loudness by recording 16-bit mono PCM at 16 kHz and keeping the largest
 * absolute sample seen. start() picks the device and opens a QAudioInput whose IODevice feeds
 * readSamples() on each readyRead. level() drains what is pending, returns the peak and resets it,
 * so each call covers the time since the one before. stop() runs before every start and in the
 * destructor.
 */
#include "AudioInputLevel.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAudioDeviceInfo>
#include <QAudioInput>
#include <QIODevice>
#include <QtEndian>

#include <cstdlib>

namespace Vyx {
namespace MediaEngine {

AudioInputLevel::AudioInputLevel(QObject* parent)
    : ILevelMeter(parent)
{}

AudioInputLevel::~AudioInputLevel()
{
    stop();
}

bool AudioInputLevel::start(const QByteArray& device)
{
    // Restarting, on the same or another device, drops the previous input first.
    stop();
    QAudioDeviceInfo chosen = QAudioDeviceInfo::defaultInputDevice();
    if (!device.isEmpty()) {
        // A named device that matches no available input leaves a null info, which fails below
        // rather than falling back to the default.
        chosen = QAudioDeviceInfo();
        for (const QAudioDeviceInfo& each : QAudioDeviceInfo::availableDevices(QAudio::AudioInput))
            if (each.deviceName().toUtf8() == device)
                chosen = each;
    }
    if (chosen.isNull()) {
        LOG_WARNING() << "No audio input device " << device << " to measure";
        return false;
    }
    QAudioFormat format;
    format.setSampleRate(16000);
    format.setChannelCount(1);
    format.setSampleSize(16);
    format.setSampleType(QAudioFormat::SignedInt);
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setCodec(QStringLiteral("audio/pcm"));
    if (!chosen.isFormatSupported(format)) {
        LOG_WARNING() << "The audio input device " << chosen.deviceName() << " cannot record 16-bit mono samples";
        return false;
    }
    m_Input = new QAudioInput(chosen, format, this);
    m_Samples = m_Input->start();
    if (!m_Samples || m_Input->error() != QAudio::NoError) {
        LOG_WARNING() << "The audio input device " << chosen.deviceName() << " did not start";
        stop();
        return false;
    }
    connect(m_Samples.data(), &QIODevice::readyRead, this, &AudioInputLevel::readSamples);
    return true;
}

void AudioInputLevel::readSamples()
{
    if (!m_Samples)
        return;
    const QByteArray data = m_Samples->readAll();
    // Samples are two bytes, little-endian; a trailing odd byte is never taken as a sample.
    // Example: bytes 0x00 0x80 are -32768, kept as peak 32768, the largest value possible.
    for (int i = 0; i + 1 < data.size(); i += 2) {
        const long sample
            = std::labs(long(qFromLittleEndian<qint16>(reinterpret_cast<const uchar*>(data.constData() + i))));
        if (sample > m_Peak)
            m_Peak = sample;
    }
}

long AudioInputLevel::level()
{
    // Pending samples are read first so the peak includes everything recorded up to this call.
    readSamples();
    const long peak = m_Peak;
    m_Peak = 0;
    return peak;
}

void AudioInputLevel::stop()
{
    if (m_Samples)
        m_Samples->disconnect(this);
    m_Samples.clear();
    if (m_Input) {
        m_Input->stop();
        // Deleting through the QPointer clears it, so m_Input is null afterwards.
        delete m_Input.data();
    }
    m_Peak = 0;
}

} // namespace MediaEngine
} // namespace Vyx
