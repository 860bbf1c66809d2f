#pragma once

#include <QVideoWidget>

namespace QML {

// The full-screen surface of a video message (VoiceMailVideo's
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

} // namespace QML
