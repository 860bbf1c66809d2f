#include "Providers/media_volume_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/IMediaHandlerAudio.h>
#include <Vyx/Settings.h>

namespace {

const char VolumeKey[] = "mediaVolume/volumelevel";

} // namespace

namespace Providers {

MediaVolumeHelper::MediaVolumeHelper(Vyx::MediaEngine::IMediaHandlerAudio* handler, QObject* parent)
    : QObject(parent)
    , m_Handler(handler)
{
    if (!m_Handler)
        return;
    const Vyx::Settings settings(Vyx::Settings::Application);
    bool ok = false;
    const int stored = settings.value(QLatin1String(VolumeKey), m_Handler->systemVolume()).toInt(&ok);
    // A damaged value leaves the handler at its own level.
    m_Handler->setSystemVolume(ok ? stored : m_Handler->systemVolume());
    CONNECT4(m_Handler.data(), &Vyx::MediaEngine::IMediaHandlerAudio::outputMuteChanged, this,
             &MediaVolumeHelper::outputMuteChanged);
    CONNECT4(m_Handler.data(), &Vyx::MediaEngine::IMediaHandlerAudio::outputVolumeChanged, this,
             &MediaVolumeHelper::outputVolumeChanged);
}

MediaVolumeHelper::~MediaVolumeHelper()
{
    // Without its handler the helper reads 0: storing that would start every
    // later session silent, so the stored level stays as the handler left it.
    if (!m_Handler)
        return;
    Vyx::Settings settings(Vyx::Settings::Application);
    settings.setValue(QLatin1String(VolumeKey), m_Handler->systemVolume());
}

int MediaVolumeHelper::systemVolume() const
{
    return m_Handler ? m_Handler->systemVolume() : 0;
}

bool MediaVolumeHelper::systemMute() const
{
    return m_Handler ? m_Handler->systemMute() : false;
}

void MediaVolumeHelper::setSystemVolume(int volume)
{
    if (m_Handler)
        m_Handler->setSystemVolume(volume);
}

void MediaVolumeHelper::setSystemMute(bool mute)
{
    if (m_Handler)
        m_Handler->setSystemMute(mute);
}

void MediaVolumeHelper::outputMuteChanged()
{
    emit systemMuteChanged(systemMute());
}

void MediaVolumeHelper::outputVolumeChanged()
{
    emit systemVolumeChanged(systemVolume());
}

} // namespace Providers
