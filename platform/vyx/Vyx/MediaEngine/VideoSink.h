#pragma once

#include <QImage>
#include <QObject>
#include <QSizeF>

namespace Vyx {
namespace MediaEngine {

// What a video item shows of a video message and hears of its full-screen
// widget, both made by the media library (MediaModule): the last frame kept
// as an image, the video's own size, and the full-screen widget's requests.
class VideoSink : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The last frame presented, null before the first.
    QImage frame() const { return m_Frame; }
    // Keeps the frame and says so. (Inline: the media library calls it, and
    // a program that never does need not link it.)
    void present(const QImage& frame)
    {
        m_Frame = frame;
        emit frameReady();
    }

signals:
    void frameReady();
    // The video's own size, empty when it stops.
    void nativeSizeChanged(const QSizeF& size);
    // The full-screen widget was left (and hid).
    void exitFullScreen();
    // Space in the full-screen widget: play or pause.
    void spacePressed();

private:
    QImage m_Frame;
};

} // namespace MediaEngine
} // namespace Vyx
