#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Utils {

// A window that must grow (a communications window making room for a share
// pane) grows away from the window it stands beside (the main window): the
// edge nearest that window stays, the far edge moves; then the whole frame
// is kept inside the screen's available area, shifted back from an edge it
// would pass. Where the area is too small to keep clear, it covers the other
// window as little as the area allows.
class WindowGrowth
{
public:
    // The new top-left of a frame `frame` that grows to `newFrameSize`
    // inside `area`, away from `beside` (an empty rectangle: the top-left
    // stays, then the frame is kept inside the area).
    static QPoint position(const QRect& area, const QRect& frame, const QSize& newFrameSize, const QRect& beside);

    // Resizes `window` (a top-level) to `clientSize` and, when it is on
    // screen (shown and mapped by the window system), moves it by position() with its screen's available area and the frame
    // of `beside` (when that is shown and not the window itself). Nothing for
    // a null window.
    static void resizeAwayFrom(QWidget* window, const QSize& clientSize, const QWidget* beside);

    // Sets the minimum size of `window`; where it is bigger than the window,
    // the window first grows to it by resizeAwayFrom (rather than down and
    // to the right, where the window system would put it back on the
    // screen as it pleases).
    static void setMinimumSizeAwayFrom(QWidget* window, const QSize& minimum, const QWidget* beside);
};

} // namespace Utils
