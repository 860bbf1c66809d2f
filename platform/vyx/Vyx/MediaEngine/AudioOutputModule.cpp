// The plug-in object of the audio output library (see SoundModule.h).

#include <Vyx/MediaEngine/AudioInputLevel.h>
#include <Vyx/MediaEngine/AudioOutputSound.h>
#include <Vyx/MediaEngine/SoundModule.h>

#include <QObject>

namespace Vyx {
namespace MediaEngine {

class AudioOutputModule : public QObject, public SoundModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VYX_SOUND_MODULE_IID)
    Q_INTERFACES(Vyx::MediaEngine::SoundModule)

public:
    ISound* createSound(const QString& file) override { return new AudioOutputSound(file); }
    ILevelMeter* createLevelMeter() override { return new AudioInputLevel(); }
};

} // namespace MediaEngine
} // namespace Vyx

#include "AudioOutputModule.moc"
