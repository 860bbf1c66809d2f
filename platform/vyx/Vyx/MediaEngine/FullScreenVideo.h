#pragma once

#include <QVideoWidget>

namespace Vyx {
namespace MediaEngine {

// The full-screen surface of a video message (a video item's
// fullScreenVideo): Space asks to play or pause, Escape, F11 and a double
// click leave full screen (the widget hides).
class FullScreenVideo : public QVideoWidget
{
    Q_OBJECT

public:
    explicit FullScreenVideo(QWidget* parent = nullptr);

signals:
    void exitFullScreen();
    void spacePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void leave();
};

} // namespace MediaEngine
} // namespace Vyx
