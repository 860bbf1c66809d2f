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
    if (SoundModule* loaded = module())
        return loaded->createSound(file);
    return new SilentSound(file);
}

ILevelMeter* LoadedSoundFactory::createLevelMeter()
{
    SoundModule* loaded = module();
    return loaded ? loaded->createLevelMeter() : nullptr;
}

} // namespace MediaEngine
} // namespace Vyx
