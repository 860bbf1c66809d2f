#pragma once

#include <Vyx/MediaEngine/Sound.h>

namespace Vyx {
namespace MediaEngine {

class SoundModule;

// The media handler's own factory: its sounds come from the audio output
// library (SoundModule.h), loaded when the first sound starts (or the first
// level meter is made) from the program's library folders
// (QCoreApplication::libraryPaths(): the program's own folder first). A
// sound made here makes its library sound at its first start. Without the
// library every sound refuses to start and says why in the log.
class LoadedSoundFactory : public ISoundFactory
{
public:
    ISound* createSound(const QString& file) override;
    ILevelMeter* createLevelMeter() override;

    // The loaded library's plug-in, null when it cannot be loaded (tried once
    // per process).
    static SoundModule* module();
};

} // namespace MediaEngine
} // namespace Vyx
