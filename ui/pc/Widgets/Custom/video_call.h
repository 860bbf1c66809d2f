#pragma once

#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace Widgets {
namespace Custom {

// A plain widget the media engine paints the own camera into.
class VideoPreview : public QWidget
{
    Q_OBJECT

public:
    explicit VideoPreview(QWidget* parent = nullptr);
};

// The video area of a call: the media engine paints the remote video into
// a native surface that fills the widget and the own camera into the small
// preview in its bottom-right corner. Only those two are native windows:
// the area itself and its ancestors stay alien, so that no window around it
// (the QML panes beside it) is made native with them. Escape and a double
// click ask the window to leave or toggle full screen.
class VideoCall : public VideoPreview
{
    Q_OBJECT

public:
    static constexpr int PreviewWidth = 96;
    static constexpr int PreviewHeight = 72;

    explicit VideoCall(QWidget* parent = nullptr);
    ~VideoCall() override;

    // The native window handles (as void*) handed to the media engine; the
    // preview's is an empty QVariant when there is no preview.
    QVariant getVideoWindowId() const;
    QVariant getPreviewWindowId() const;
    VideoPreview* preview() const { return m_Preview; }
    // The native surface the remote video is painted into.
    QWidget* surface() const { return m_Surface; }

    bool isPreviewVisible() const;
    void setPreviewVisible(bool visible);
    // Fits the own video's size into 96 x 72, keeping its aspect ratio.
    void setPreviewSize(const QSize& localVideoSize);

signals:
    void videoDoubleClicked();
    void videoEscapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    // Puts the surface's and the preview's own windows where their widgets
    // are, after this widget moved in its window.
    void placeNativeChildren();

    QWidget* m_Surface;
    QPointer<VideoPreview> m_Preview;
};

} // namespace Custom
} // namespace Widgets
