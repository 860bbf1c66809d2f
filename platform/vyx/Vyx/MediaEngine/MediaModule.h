#pragma once

#include <QtPlugin>

class QObject;
class QWidget;

namespace Vyx {
namespace MediaEngine {

class IMediaPlayer;
class VideoSink;

// The history's media player is a library of its own ("vyxmedia", with
// QtMultimedia, its widgets and the sound server's libraries behind it),
// loaded when the first voice or video message is played or shown
// (LoadedMedia), so that none of them is loaded while the program starts.
// The library's plug-in object implements this; IMediaPlayer, VideoSink and
// the logging come from the program that loads it.
class MediaModule
{
public:
    virtual ~MediaModule() = default;
    // A new player of the multimedia back end (never null).
    virtual IMediaPlayer* createPlayer(QObject* parent) = 0;
    // A video surface for a player's setVideoOutput, child of the sink: each
    // frame it receives goes to the sink (VideoSink::present), and so does
    // the video's size when it starts and stops.
    virtual QObject* createVideoSurface(VideoSink* sink) = 0;
    // A full-screen video widget for a player's setVideoOutput, without a
    // parent (the caller owns it). Space and leaving full screen (Escape,
    // F11, a double click: the widget hides) are told through the sink.
    virtual QWidget* createFullScreenVideo(VideoSink* sink) = 0;
};

} // namespace MediaEngine
} // namespace Vyx

#define VYX_MEDIA_MODULE_IID "tavo.Vyx.MediaEngine.MediaModule/1.0"
Q_DECLARE_INTERFACE(Vyx::MediaEngine::MediaModule, VYX_MEDIA_MODULE_IID)
