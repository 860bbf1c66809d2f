#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QVideoFrame>

namespace Vyx {
namespace MediaEngine {

// The frames of a video message as the multimedia back end delivers them:
// the last one is kept as an image for an item to paint.
class VideoSurface : public QAbstractVideoSurface
{
    Q_OBJECT

public:
    using QAbstractVideoSurface::QAbstractVideoSurface;
    QList<QVideoFrame::PixelFormat> supportedPixelFormats(QAbstractVideoBuffer::HandleType type
                                                          = QAbstractVideoBuffer::NoHandle) const override;
    bool start(const QVideoSurfaceFormat& format) override;
    bool present(const QVideoFrame& frame) override;
    QImage frame() const { return m_Frame; }

signals:
    void frameReady();
    // The video's own size, empty when it stops.
    void nativeSizeChanged(const QSizeF& size);

private:
    QImage m_Frame;
};

} // namespace MediaEngine
} // namespace Vyx
