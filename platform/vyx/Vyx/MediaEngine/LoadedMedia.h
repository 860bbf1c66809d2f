#pragma once

#include <Vyx/MediaEngine/IMediaPlayer.h>

class QWidget;

namespace Vyx {
namespace MediaEngine {

class MediaModule;
class VideoSink;

// The history's media through the media library (MediaModule.h), loaded
// with the first of them from the program's library folders
// (QCoreApplication::libraryPaths(): the program's own folder first).
// Without the library a player plays nothing and says what is missing
// (IMediaPlayer::missing), and there is no video surface or full-screen
// widget (null).
class LoadedMedia
{
public:
    // Players for Timeline::setMediaPlayerFactory; the library is loaded
    // when the first one is made.
    static MediaPlayerFactory playerFactory();
    static IMediaPlayer* createPlayer(QObject* parent);
    static QObject* createVideoSurface(VideoSink* sink);
    static QWidget* createFullScreenVideo(VideoSink* sink);

    // The loaded library's plug-in, null when it cannot be loaded (tried
    // once per process).
    static MediaModule* module();
};

} // namespace MediaEngine
} // namespace Vyx
