// The plug-in object of the media library (see MediaModule.h).

#include <Vyx/MediaEngine/FullScreenVideo.h>
#include <Vyx/MediaEngine/MediaModule.h>
#include <Vyx/MediaEngine/MultimediaPlayer.h>
#include <Vyx/MediaEngine/VideoSink.h>
#include <Vyx/MediaEngine/VideoSurface.h>

#include <QObject>

namespace Vyx {
namespace MediaEngine {

// Qt's plug-in loader instantiates this class from the media library; each method returns a new
// object with its signals already wired to the sink.
class MediaPlayerModule : public QObject, public MediaModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID VYX_MEDIA_MODULE_IID)
    Q_INTERFACES(Vyx::MediaEngine::MediaModule)

public:
    IMediaPlayer* createPlayer(QObject* parent) override { return new MultimediaPlayer(parent); }

    QObject* createVideoSurface(VideoSink* sink) override
    {
        auto* surface = new VideoSurface(sink);
        // The frame is read from the surface once it is ready and handed to the sink; the sink is
        // the connection context, so these connections end when the sink is destroyed.
        connect(surface, &VideoSurface::frameReady, sink, [sink, surface] { sink->present(surface->frame()); });
        connect(surface, &VideoSurface::nativeSizeChanged, sink, &VideoSink::nativeSizeChanged);
        return surface;
    }

    QWidget* createFullScreenVideo(VideoSink* sink) override
    {
        // The widget has no parent, so the caller owns it along with its connections to the sink.
        auto* widget = new FullScreenVideo();
        connect(widget, &FullScreenVideo::exitFullScreen, sink, &VideoSink::exitFullScreen);
        connect(widget, &FullScreenVideo::spacePressed, sink, &VideoSink::spacePressed);
        return widget;
    }
};

} // namespace MediaEngine
} // namespace Vyx

#include "MediaPlayerModule.moc"
