#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>

class QWidget;

namespace Vyx {
namespace MediaEngine {
class VideoSink;
}
} // namespace Vyx

namespace QML {

// A video message inside the history (the voice-mail player): a Qt Quick
// item that paints the frames of its surface (`video`, what the message's
// player renders into) kept in their aspect ratio, and a full-screen video
// widget (`fullScreenVideo`) for the same message. Both come from the media
// library, loaded when the first item is made (Vyx::MediaEngine::LoadedMedia);
// without it both are null and the item stays black. aspectRatio is the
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
    Vyx::MediaEngine::VideoSink* m_Sink;
    QObject* m_Surface;
    QPointer<QWidget> m_FullScreen;
    double m_AspectRatio = -1;
};

} // namespace QML
