#pragma once

#include <QAbstractVideoSurface>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVideoFrame>

class QVideoWidget;

namespace QML {

class FullScreenVideo;

// The frames of a video message as the multimedia back end delivers them:
// the last one is kept as an image for the item to paint.
class VoiceMailVideoSurface : public QAbstractVideoSurface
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

// A video message inside the history (the voice-mail player): a Qt Quick
// item that paints the frames of its surface (`video`, what the message's
// player renders into) kept in their aspect ratio, and a full-screen video
// widget (`fullScreenVideo`) for the same message. aspectRatio is the
// video's width / height, -1 while it has no size.
class VoiceMailVideo : public QQuickPaintedItem
{
    Q_OBJECT
    Q_PROPERTY(QObject* video READ video CONSTANT)
    Q_PROPERTY(QObject* fullScreenVideo READ fullScreenVideo CONSTANT)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY aspectRatioChanged)

public:
    explicit VoiceMailVideo(QQuickItem* parent = nullptr);
    ~VoiceMailVideo() override;

    QObject* video() const;
    QObject* fullScreenVideo() const;
    double aspectRatio() const { return m_AspectRatio; }
    QImage currentFrame() const;

    void paint(QPainter* painter) override;

public slots:
    void enterFullScreen();
    void videoPlaybackEnded();
    void videoSizeChanged(const QSizeF& size);

signals:
    void aspectRatioChanged(double aspectRatio);
    void exitFullScreen();
    void spacePressed();

private:
    VoiceMailVideoSurface* m_Surface;
    FullScreenVideo* m_FullScreen;
    double m_AspectRatio = -1;
};

} // namespace QML
