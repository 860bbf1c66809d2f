#pragma once

#include <QtPlugin>

class QString;

namespace Vyx {
namespace MediaEngine {

class ILevelMeter;
class ISound;

// The audio output is a library of its own ("vyxaudio", with QtMultimedia
// and the sound server's libraries behind it), loaded when the first sound
// is made, so that none of them is loaded while the program starts. The
// library's plug-in object implements this; ISound and the logging come
// from the program that loads it.
class SoundModule
{
public:
    virtual ~SoundModule() = default;
    // A new sound of the file, owned by the caller (never null).
    virtual ISound* createSound(const QString& file) = 0;
    // A new level meter of the input devices, owned by the caller.
    virtual ILevelMeter* createLevelMeter() = 0;
};

} // namespace MediaEngine
} // namespace Vyx

#define VYX_SOUND_MODULE_IID "tavo.Vyx.MediaEngine.SoundModule/1.2"
Q_DECLARE_INTERFACE(Vyx::MediaEngine::SoundModule, VYX_SOUND_MODULE_IID)
