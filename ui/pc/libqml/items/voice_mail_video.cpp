/*
 * Paints the latest frame of a media-engine video sink inside a Qt Quick item and tracks the
 * video's aspect ratio. The sink is made first, and both the surface handed to the player and the
 * full-screen widget are built from it, so all three show the same frames. Sink signals drive the
 * item: a new frame schedules a repaint through paint(), a size change recomputes aspectRatio, and
 * the full-screen and space-key signals are passed on unchanged.
 */
#include "voice_mail_video.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MediaEngine/LoadedMedia.h>
#include <Vyx/MediaEngine/VideoSink.h>

#include <QPainter>
#include <QWidget>

namespace QML {

VoiceMailVideo::VoiceMailVideo(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_Sink(new Vyx::MediaEngine::VideoSink(this))
    , m_Surface(Vyx::MediaEngine::LoadedMedia::createVideoSurface(m_Sink))
    , m_FullScreen(Vyx::MediaEngine::LoadedMedia::createFullScreenVideo(m_Sink))
{
    using Vyx::MediaEngine::VideoSink;
    setFillColor(Qt::black);
    // update() only schedules a repaint; paint() then reads the sink's current frame.
    CONNECT4(m_Sink, &VideoSink::frameReady, this, [this] { update(); });
    CONNECT4(m_Sink, &VideoSink::nativeSizeChanged, this, &VoiceMailVideo::videoSizeChanged);
    CONNECT4(m_Sink, &VideoSink::exitFullScreen, this, &VoiceMailVideo::exitFullScreen);
    CONNECT4(m_Sink, &VideoSink::spacePressed, this, &VoiceMailVideo::spacePressed);
}

VoiceMailVideo::~VoiceMailVideo()
{
    // The full-screen widget has no parent: the item owns it.
    delete m_FullScreen.data();
}

QObject* VoiceMailVideo::video() const
{
    return m_Surface;
}

QObject* VoiceMailVideo::fullScreenVideo() const
{
    return m_FullScreen.data();
}

QImage VoiceMailVideo::currentFrame() const
{
    return m_Sink->frame();
}

void VoiceMailVideo::paint(QPainter* painter)
{
    // With no frame yet, paint draws nothing and only the black fill shows.
    const QImage frame = m_Sink->frame();
    if (frame.isNull())
        return;
    QSizeF size = frame.size();
    // The frame is fitted inside the item and centred. For example, a 640x480 frame in a 300x300
    // item scales to 300x225 and is drawn at y = 37.5.
    size.scale(width(), height(), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter->drawImage(target, frame);
}

void VoiceMailVideo::enterFullScreen()
{
    if (!m_FullScreen)
        return;
    m_FullScreen->showFullScreen();
    m_FullScreen->activateWindow();
    m_FullScreen->setFocus();
}

void VoiceMailVideo::videoPlaybackEnded()
{
    // The exit signal goes out before the widget hides, so listeners see it while full screen is
    // still showing.
    if (m_FullScreen && m_FullScreen->isVisible()) {
        emit exitFullScreen();
        m_FullScreen->hide();
    }
    m_AspectRatio = -1;
    emit aspectRatioChanged(m_AspectRatio);
}

void VoiceMailVideo::videoSizeChanged(const QSizeF& size)
{
    // Any size that has no positive width and height gives -1. For example, 1280x720 gives about
    // 1.78.
    m_AspectRatio = !size.isNull() && size.width() > 0 && size.height() > 0 ? size.width() / size.height() : -1;
    emit aspectRatioChanged(m_AspectRatio);
}

} // namespace QML
