#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QTimer>

namespace Vyx {
namespace MediaEngine {

// Paints a call's video into the native windows the program hands over
// (CallBasePtr::setVideoWindowIds): the remote video into one window, the
// own camera into the small preview. Until a network sends real pictures,
// every frame is a moving test picture, so a video call shows video.
//
// On an X server the frame goes straight into the window with XCB, as a real
// engine does while the window's owner keeps its own painting off. On a
// platform without native windows to paint (offscreen) the engine only
// records the frames it would have painted; either way the last frames of
// each window are kept for inspection.
class VideoRenderer : public QObject
{
    Q_OBJECT

public:
    struct Frame
    {
        quintptr window = 0;
        bool preview = false;
        int number = 0;
        QImage image;
        // The frame reached the window (false: recorded only).
        bool painted = false;
    };

    // One frame every `intervalMs` while a window is set.
    explicit VideoRenderer(QObject* parent = nullptr, int intervalMs = 40);
    ~VideoRenderer() override;

    // The windows to paint (0: none). Equal ids change nothing; new ids
    // start the painting, zeros stop it.
    void setWindows(quintptr preview, quintptr remote);
    quintptr previewWindow() const { return m_Preview; }
    quintptr remoteWindow() const { return m_Remote; }
    bool isRendering() const { return m_Timer.isActive(); }
    // The frames painted so far, counting both windows.
    int frameCount() const { return m_Count; }
    // The last frames kept (at most 4 per window), oldest first.
    QList<Frame> frames() const { return m_Frames; }
    // What the preview shows (the capturing camera's name).
    void setPreviewLabel(const QString& label) { m_PreviewLabel = label; }

    // The test picture of frame `number`, `size` large.
    static QImage testPicture(const QSize& size, int number, bool preview, const QString& label = QString());

public slots:
    // Paints the next frame into every window now.
    void renderFrame();

signals:
    void framePainted(quintptr window, int number);

private:
    bool paintNative(quintptr window, const QImage& image);
    QSize windowSize(quintptr window, int* depth);
    void keep(const Frame& frame);

    QTimer m_Timer;
    quintptr m_Preview = 0;
    quintptr m_Remote = 0;
    int m_Count = 0;
    int m_Number = 0;
    QString m_PreviewLabel;
    QList<Frame> m_Frames;
    // The engine's own connection to the X server (null elsewhere).
    void* m_Connection = nullptr;
};

} // namespace MediaEngine
} // namespace Vyx
