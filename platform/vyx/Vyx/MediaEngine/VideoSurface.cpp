/*
 * A video surface that accepts only handle-free RGB frames, reports the frame size when a stream
 * starts, and keeps each presented frame as a copied image before signalling.
 */
#include "VideoSurface.h"

#include <QVideoSurfaceFormat>

namespace Vyx {
namespace MediaEngine {

QList<QVideoFrame::PixelFormat> VideoSurface::supportedPixelFormats(QAbstractVideoBuffer::HandleType type) const
{
    if (type != QAbstractVideoBuffer::NoHandle)
        return {};
    return {QVideoFrame::Format_RGB32, QVideoFrame::Format_ARGB32, QVideoFrame::Format_ARGB32_Premultiplied,
            QVideoFrame::Format_RGB24};
}

bool VideoSurface::start(const QVideoSurfaceFormat& format)
{
    // Pixel formats that QImage cannot represent are refused before the stream starts.
    if (QVideoFrame::imageFormatFromPixelFormat(format.pixelFormat()) == QImage::Format_Invalid)
        return false;
    const bool started = QAbstractVideoSurface::start(format);
    if (started)
        emit nativeSizeChanged(QSizeF(format.frameSize()));
    return started;
}

bool VideoSurface::present(const QVideoFrame& frame)
{
    QVideoFrame copy(frame);
    if (!copy.map(QAbstractVideoBuffer::ReadOnly))
        return false;
    const QImage::Format format = QVideoFrame::imageFormatFromPixelFormat(copy.pixelFormat());
    // The copy detaches the image from the mapped buffer, which unmap releases right after.
    m_Frame = QImage(copy.bits(), copy.width(), copy.height(), copy.bytesPerLine(), format).copy();
    copy.unmap();
    emit frameReady();
    return true;
}

} // namespace MediaEngine
} // namespace Vyx
