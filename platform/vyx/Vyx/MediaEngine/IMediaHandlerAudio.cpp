#include "IMediaHandlerAudio.h"

#include <QtGlobal>

namespace Vyx {
namespace MediaEngine {

IMediaHandlerAudio::IMediaHandlerAudio(QObject* parent)
    : QObject(parent)
{}

void IMediaHandlerAudio::setSystemVolume(int volume)
{
    volume = qBound(0, volume, 100);
    if (volume == m_Volume)
        return;
    m_Volume = volume;
    emit outputVolumeChanged();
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
    for (const Device& known : list)
        if (known.id == device.id)
            return;
    list.append(device);
    emit audioDeviceAvailabilityChanged(true);
}

void IMediaHandlerAudio::removeDevice(bool input, const QByteArray& id)
{
    QList<Device>& list = input ? m_Inputs : m_Outputs;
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
    m_Measuring = true;
}

void IMediaHandlerAudio::stopLevelMeasurement()
{
    m_Measuring = false;
}

void IMediaHandlerAudio::setPickedUpLevel(int percent)
{
    m_MicrophoneLevel = qBound(0, percent, 100) * MaxMicrophoneLevel / 100;
}

} // namespace MediaEngine
} // namespace Vyx
