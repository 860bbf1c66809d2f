/*
 * A video widget for full-screen playback: Space emits spacePressed(), while Escape, F11 and a
 * double click emit exitFullScreen() and hide the widget.
 */
#include "FullScreenVideo.h"

#include <QKeyEvent>

namespace Vyx {
namespace MediaEngine {

FullScreenVideo::FullScreenVideo(QWidget* parent)
    : QVideoWidget(parent)
{
    setObjectName(QStringLiteral("FullScreenVideo"));
    setAspectRatioMode(Qt::KeepAspectRatio);
    // Strong focus lets the widget take keyboard focus, so it receives the key presses.
    setFocusPolicy(Qt::StrongFocus);
}

void FullScreenVideo::leave()
{
    emit exitFullScreen();
    hide();
}

void FullScreenVideo::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space)
        emit spacePressed();
    else if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_F11)
        leave();
    QVideoWidget::keyPressEvent(event);
}

void FullScreenVideo::mouseDoubleClickEvent(QMouseEvent* event)
{
    leave();
    QVideoWidget::mouseDoubleClickEvent(event);
}

} // namespace MediaEngine
} // namespace Vyx
