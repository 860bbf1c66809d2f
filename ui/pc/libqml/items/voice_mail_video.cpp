#include "voice_mail_video.h"

#include "full_screen_video.h"

#include <QPainter>
#include <QVideoSurfaceFormat>

namespace QML {

QList<QVideoFrame::PixelFormat>
VoiceMailVideoSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_RGB24};
}

bool VoiceMailVideoSurface::start(const QVideoSurfaceFormat& format)
{
    if (QVideoFrame::imageFormatFromPixelFormat(format.pixelFormat()) == QImage::Format_Invalid)
        return false;
    const bool started = QAbstractVideoSurface::start(format);
    if (started)
        emit nativeSizeChanged(QSizeF(format.frameSize()));
    return started;
}

bool VoiceMailVideoSurface::present(const QVideoFrame& frame)
{
    QVideoFrame copy(frame);
    if (!copy.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(copy.pixelFormat());
    m_Frame = QImage(copy.bits(), copy.width(), copy.height(), copy.bytesPerLine(), format).copy();
    copy.unmap();
    emit frameReady();
    return true;
}

VoiceMailVideo::VoiceMailVideo(QQuickItem* parent)
    : QQuickPaintedItem(parent)
    , m_Surface(new VoiceMailVideoSurface(this))
    , m_FullScreen(new FullScreenVideo())
{
    setFillColor(Qt::black);
    connect(m_Surface, &VoiceMailVideoSurface::frameReady, this, [this] { update(); });
    connect(m_Surface, &VoiceMailVideoSurface::nativeSizeChanged, this, &VoiceMailVideo::videoSizeChanged);
    connect(m_FullScreen, &FullScreenVideo::exitFullScreen, this, &VoiceMailVideo::exitFullScreen);
    connect(m_FullScreen, &FullScreenVideo::spacePressed, this, &VoiceMailVideo::spacePressed);
}

VoiceMailVideo::~VoiceMailVideo()
{
    // The full-screen widget has no parent: the item owns it.
    delete m_FullScreen;
}

QObject* VoiceMailVideo::video() const
{
    return m_Surface;
}

QObject* VoiceMailVideo::fullScreenVideo() const
{
    return m_FullScreen;
}

QImage VoiceMailVideo::currentFrame() const
{
    return m_Surface->frame();
}

void VoiceMailVideo::paint(QPainter* painter)
{
    const QImage frame = m_Surface->frame();
    if (frame.isNull())
        return;
    QSizeF size = frame.size();
    size.scale(width(), height(), Qt::KeepAspectRatio);
    const QRectF target((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(), size.height());
    painter->drawImage(target, frame);
}

void VoiceMailVideo::enterFullScreen()
{
    m_FullScreen->showFullScreen();
    m_FullScreen->activateWindow();
    m_FullScreen->setFocus();
}

void VoiceMailVideo::videoPlaybackEnded()
{
    if (m_FullScreen->isVisible()) {
        emit exitFullScreen();
        m_FullScreen->hide();
    }
    m_AspectRatio = -1;
    emit aspectRatioChanged(m_AspectRatio);
}

void VoiceMailVideo::videoSizeChanged(const QSizeF& size)
{
    m_AspectRatio = !size.isNull() && size.width() > 0 && size.height() > 0 ? size.width() / size.height() : -1;
    emit aspectRatioChanged(m_AspectRatio);
}

} // namespace QML
