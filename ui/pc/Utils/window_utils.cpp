#include "Utils/window_utils.h"

#include <QEvent>
#include <QMetaEnum>
#include <QWindow>

namespace Utils {

QString eventTypeName(int type)
{
    const QMetaObject& meta = QEvent::staticMetaObject;
    if (meta.enumeratorCount() < 1)
        return QString();
    const char* name = meta.enumerator(0).valueToKey(type);
    return name ? QString::fromLatin1(name) : QString();
}

void applyWindowFlags(QWidget* window, Qt::WindowFlags flags)
{
    if (!window)
        return;
    QWindow* handle = window->windowHandle();
    if (!window->isWindow() || !handle) {
        window->setWindowFlags(flags);
        return;
    }
    // Only hints change here, never the window type, so the native window
    // can take them as it is: the widget is told the new flags and the
    // window system gets them without an unmap and re-creation.
    window->overrideWindowFlags(flags);
    handle->setFlags(flags);
}

bool setTopmost(WId window, bool onTop)
{
    QWidget* widget = QWidget::find(window);
    if (!widget || !widget->isWindow())
        return false;
    Qt::WindowFlags flags = widget->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, onTop);
    applyWindowFlags(widget, flags);
    return true;
}

void deleteWindowLater(QWidget* window)
{
    if (!window)
        return;
    window->hide();
    window->deleteLater();
}

} // namespace Utils
