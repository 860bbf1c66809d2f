#include "LoadedSoundFactory.h"

#include <Vyx/MediaEngine/SoundModule.h>

#include <Vyx/Utils/ModuleLoader.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace MediaEngine {

namespace {

// A sound of a process without the audio output library.
class SilentSound : public ISound
{
public:
    explicit SilentSound(const QString& file)
        : m_File(file)
    {}

    bool start(bool) override
    {
        LOG_WARNING() << "Sound file " << m_File << " cannot be played: the audio output library "
                      << VYX_SOUND_MODULE_NAME << " is not loaded";
        return false;
    }
    bool isPlaying() const override { return false; }
    void stop() override {}

private:
    QString m_File;
};

SoundModule* loadModule();

// A sound whose library sound is made when it first starts: making a
// session's players (the ringer, the message and ring-back sounds) then
// loads neither the audio output library nor the sound system's client,
// which the first sound played does instead.
class DeferredSound : public ISound
{
public:
    explicit DeferredSound(const QString& file)
        : m_File(file)
    {}

    bool start(bool repeat) override
    {
        if (!m_Sound && !m_Tried) {
            m_Tried = true;
            if (SoundModule* loaded = LoadedSoundFactory::module()) {
                m_Sound = loaded->createSound(m_File);
                m_Sound->setParent(this);
                QObject::connect(m_Sound, &ISound::finished, this, &ISound::finished);
            }
        }
        if (!m_Sound)
            return SilentSound(m_File).start(repeat);
        m_Sound->setDevice(m_Device);
        return m_Sound->start(repeat);
    }
    bool isPlaying() const override { return m_Sound && m_Sound->isPlaying(); }
    void stop() override
    {
        if (m_Sound)
            m_Sound->stop();
    }

private:
    QString m_File;
    ISound* m_Sound = nullptr;
    bool m_Tried = false;
};

SoundModule* loadModule()
{
    return Vyx::Utils::loadModule<SoundModule>(QStringLiteral(VYX_SOUND_MODULE_NAME), QStringLiteral("Sounds"));
}

} // namespace

SoundModule* LoadedSoundFactory::module()
{
    static SoundModule* const loaded = loadModule();
    return loaded;
}

ISound* LoadedSoundFactory::createSound(const QString& file)
{
    return new DeferredSound(file);
}

ILevelMeter* LoadedSoundFactory::createLevelMeter()
{
    SoundModule* loaded = module();
    return loaded ? loaded->createLevelMeter() : nullptr;
}

} // namespace MediaEngine
} // namespace Vyx
