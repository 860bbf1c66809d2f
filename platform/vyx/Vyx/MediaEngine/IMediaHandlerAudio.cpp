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

} // namespace MediaEngine
} // namespace Vyx
