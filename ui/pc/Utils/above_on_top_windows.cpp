#include "Utils/above_on_top_windows.h"

#include "Utils/window_geometry.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace Utils {

AboveOnTopWindows::AboveOnTopWindows(QObject* parent)
    : QObject(parent)
{
    qApp->installEventFilter(this);
}

AboveOnTopWindows::~AboveOnTopWindows()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool AboveOnTopWindows::isOpenedWindow(const QWidget* window)
{
    if (!window || !window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint))
        return false;
    // The main and communications windows have an Always on Top switch of
    // their own: the user's choice, not taken over.
    if (window->inherits("QML::MainWindow") || window->inherits("QML::CommunicationsWindow"))
        return false;
    const Qt::WindowType type = window->windowType();
    return type == Qt::Window || type == Qt::Dialog;
}

bool AboveOnTopWindows::eventFilter(QObject* watched, QEvent* event)
{
    // Sent before the window is mapped: the window manager places it in the
    // class above the normal windows from the start.
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        auto* window = static_cast<QWidget*>(watched);
        if (isOpenedWindow(window) && WindowGeometry::stackAboveOnTopWindows(window))
            window->raise();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace Utils
