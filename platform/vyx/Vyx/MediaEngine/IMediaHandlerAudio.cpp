/*
 * Holds call audio state (volume, mute, device lists, chosen devices and settings) and signals
 * each change. Level measurement makes a meter from the global engine's sound factory.
 * microphoneLevel() reads non-zero only between startLevelMeasurement() and
 * stopLevelMeasurement().
 */
#include "IMediaHandlerAudio.h"

#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/MediaEngine/Sound.h>

#include <QtGlobal>

namespace Vyx {
namespace MediaEngine {

IMediaHandlerAudio::IMediaHandlerAudio(QObject* parent)
    : QObject(parent)
{}

void IMediaHandlerAudio::setSystemVolume(int volume)
{
    // Clamping comes before the equality check, so asking for 105 while at 100 emits nothing.
    volume = qBound(0, volume, 100);
    if (volume == m_Volume)
        return;
    const int before = m_Volume;
    m_Volume = volume;
    emit outputVolumeChanged();
    // Limit signals fire only on crossing a limit: 90→100 gives volumeAtMaximum(true), 100→90
    // false, 50→60 none.
    if ((before == 100) != (volume == 100))
        emit volumeAtMaximum(volume == 100);
    if ((before == 0) != (volume == 0))
        emit volumeAtMinimum(volume == 0);
}

void IMediaHandlerAudio::volumeUp()
{
    // From 95 this asks for 105, which is clamped to 100.
    setSystemVolume(m_Volume + VolumeStep);
}

void IMediaHandlerAudio::volumeDown()
{
    setSystemVolume(m_Volume - VolumeStep);
}

void IMediaHandlerAudio::setSystemMute(bool mute)
{
    if (mute == m_Mute)
        return;
    m_Mute = mute;
    emit outputMuteChanged();
}

void IMediaHandlerAudio::reloadSettings()
{
    ++m_SettingsReloads;
}

void IMediaHandlerAudio::setAutomaticGainControl(bool enabled)
{
    m_AutomaticGainControl = enabled;
}

void IMediaHandlerAudio::setRecordingFolder(const QString& folder)
{
    m_RecordingFolder = folder;
}

void IMediaHandlerAudio::setDevices(const QList<Device>& outputs, const QList<Device>& inputs)
{
    m_Outputs = outputs;
    m_Inputs = inputs;
    emit audioDeviceAvailabilityChanged(!m_Outputs.isEmpty() || !m_Inputs.isEmpty());
}

void IMediaHandlerAudio::addDevice(bool input, const Device& device)
{
    QList<Device>& list = input ? m_Inputs : m_Outputs;
    // A known id is ignored even with another name, and then no signal is sent.
    for (const Device& known : list)
        if (known.id == device.id)
            return;
    list.append(device);
    emit audioDeviceAvailabilityChanged(true);
}

void IMediaHandlerAudio::removeDevice(bool input, const QByteArray& id)
{
    QList<Device>& list = input ? m_Inputs : m_Outputs;
    // An unknown id changes nothing and sends no signal.
    for (int i = 0; i < list.size(); ++i) {
        if (list.at(i).id == id) {
            list.removeAt(i);
            emit audioDeviceAvailabilityChanged(!m_Outputs.isEmpty() || !m_Inputs.isEmpty());
            return;
        }
    }
}

void IMediaHandlerAudio::startLevelMeasurement()
{
    // The flag is set even when no factory or meter exists, so the scripted level still counts.
    m_Measuring = true;
    // Deleting through the QPointer nulls it; on a null pointer the delete does nothing.
    delete m_Meter.data();
    MediaHandlerBase* engine = MediaHandlerBase::m_This;
    ISoundFactory* factory = engine ? engine->soundFactory() : nullptr;
    if (!factory)
        return;
    m_Meter = factory->createLevelMeter();
    if (m_Meter) {
        m_Meter->setParent(this);
        // A meter that fails to start is deleted, which leaves the QPointer null.
        if (!m_Meter->start(m_InputDevice))
            delete m_Meter.data();
    }
}

void IMediaHandlerAudio::stopLevelMeasurement()
{
    m_Measuring = false;
    delete m_Meter.data();
}

long IMediaHandlerAudio::microphoneLevel()
{
    if (!m_Measuring)
        return 0;
    // The meter's reading is capped at full scale, then the higher of it and the scripted level
    // wins.
    const long picked = m_Meter ? qMin(m_Meter->level(), MaxMicrophoneLevel) : 0;
    return qMax(picked, m_MicrophoneLevel);
}

void IMediaHandlerAudio::setPickedUpLevel(int percent)
{
    // Multiplying before dividing keeps precision: 50 gives 50 * 32768 / 100 = 16384.
    m_MicrophoneLevel = qBound(0, percent, 100) * MaxMicrophoneLevel / 100;
}

} // namespace MediaEngine
} // namespace Vyx
