#include "Utils/window_growth.h"

#include "Utils/window_keep_clear.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace Utils {

namespace {

// The start of a span of `length` that grows from [start, start + old) away
// from [avoidStart, avoidEnd), kept inside [areaStart, areaEnd).
int grownStart(int start, int old, int length, int avoidStart, int avoidEnd, bool avoid, int areaStart, int areaEnd)
{
    int result = start;
    // Before the other window's middle: the near edge is the right (lower)
    // one, which stays; the span grows towards the start.
    if (avoid && start + old / 2 < avoidStart + (avoidEnd - avoidStart) / 2)
        result = start + old - length;
    if (result + length > areaEnd)
        result = areaEnd - length;
    if (result < areaStart)
        result = areaStart;
    return result;
}

} // namespace

QPoint WindowGrowth::position(const QRect& area, const QRect& frame, const QSize& newFrameSize, const QRect& beside)
{
    if (area.isEmpty())
        return frame.topLeft();
    const bool avoid = !beside.isEmpty();
    // Side by side (the frames share rows): the width grows away from the
    // other window; one above the other: the height.
    const bool sideBySide = frame.top() <= beside.bottom() && beside.top() <= frame.bottom();
    const int x = grownStart(frame.left(), frame.width(), newFrameSize.width(), beside.left(), beside.right() + 1,
                             avoid && sideBySide, area.left(), area.right() + 1);
    const int y = grownStart(frame.top(), frame.height(), newFrameSize.height(), beside.top(), beside.bottom() + 1,
                             avoid && !sideBySide, area.top(), area.bottom() + 1);
    return QPoint(x, y);
}

void WindowGrowth::resizeAwayFrom(QWidget* window, const QSize& clientSize, const QWidget* beside)
{
    if (!window)
        return;
    // A window the window system has not shown yet has no frame to measure
    // (its client area would stand for it, and the title bar would land
    // above where the frame was meant to go): it only takes the size, and
    // its first placement puts it where it fits.
    if (!window->isVisible() || !window->testAttribute(Qt::WA_Mapped)) {
        window->resize(clientSize);
        return;
    }
    const QRect frame = window->frameGeometry();
    const QSize decoration = frame.size() - window->size();
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    const QRect area = WindowKeepClear::clearArea(window, screen ? screen->availableGeometry() : QRect());
    const bool besideShown = beside && beside != window && beside->isVisible() && !beside->isMinimized();
    const QPoint at = position(area, frame, clientSize + decoration, besideShown ? beside->frameGeometry() : QRect());
    window->resize(clientSize);
    if (at != frame.topLeft())
        window->move(at);
}

void WindowGrowth::setMinimumSizeAwayFrom(QWidget* window, const QSize& minimum, const QWidget* beside)
{
    if (!window)
        return;
    const QSize grown = window->size().expandedTo(minimum);
    if (grown != window->size())
        resizeAwayFrom(window, grown, beside);
    window->setMinimumSize(minimum);
}

} // namespace Utils
