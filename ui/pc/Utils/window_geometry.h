#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace Utils {

// The frame positions (top-left of the frame) of the other open top-level
// windows of the same class as window on the given screen, in the order of
// QApplication::topLevelWidgets(); the main window is never listed. While
// *decoration is smaller than one pixel in either direction, it is set to
// the first such sibling's frame size minus its client size.
QList<QPoint> windowPositions(QWidget* window, int screen, QSize* decoration);

// Where top-level windows appear: the available screen areas, centring,
// restoring a saved rectangle, cascading and keeping windows on screen.
//
// The operations that take a window do nothing when it is null. The pure
// helpers (placeInArea, restoredGeometry, cascadePosition,
// keepOnScreenPosition) take the screens' available areas as arguments and
// touch no window.
class WindowGeometry
{
public:
    // The available area (screen minus task bars) used for placement: that
    // of the main window's screen, or of the primary screen when there is no
    // main window. The chosen screen number goes to *screen (may be null).
    static QRect availableGeometry(int* screen = nullptr);

    // The available areas of all screens, in screen-number order, and the
    // number of the screen that shows widget (the primary screen for null).
    static QList<QRect> availableGeometries();
    static int primaryScreenNumber();
    static int screenNumber(const QWidget* widget);

    // A window of the given size (enlarged to the minimum when that is not
    // null) placed in the area's centre: the top-left and the size, where the
    // size is at least a third of the area in each direction.
    static QRect placeInArea(const QRect& area, const QSize& size, const QRect& minimum = QRect());

    // Moves the window to the centre of the available area (size unchanged).
    static void centerWindow(QWidget* window);

    // Moves and resizes the window to a saved rectangle when a screen still
    // properly contains it; otherwise (a monitor removed, resolution
    // changed) centres it on the primary screen.
    static void restoreGeometry(QWidget* window, const QRect& saved);

    // Moves a new window to the first cascade position not taken by a
    // sibling of the same class.
    static void positionCascadingWindow(QWidget* window);

    // Moves a visible window so that its frame stays in its screen's
    // available area once its client area gets the given size.
    static void keepOnScreen(QWidget* window, int width, int height);

    static void activateWindow(QWidget* window);

    // Shows, raises and activates the window; when the window system does
    // not hand it the focus, the window asks for the user's attention.
    static void forceRaiseAllWindowsInFront(QWidget* window);

    // When a shown window did not become the active one (the window manager
    // kept the focus elsewhere), asks for the user's attention for it
    // (QApplication::alert) and returns true.
    static bool demandAttentionUnlessActive(QWidget* window);

    // Outcome of restoring a saved rectangle.
    struct RestoredGeometry
    {
        bool move = false;
        QPoint position;
        bool resize = false;
        QSize size;
    };

    // restoreGeometry's decision. screenAreas: the available areas of all
    // screens in screen-number order; primaryArea: the primary screen's.
    static RestoredGeometry restoredGeometry(const QList<QRect>& screenAreas, const QRect& primaryArea,
                                             const QSize& frameSize, const QRect& saved);

    // positionCascadingWindow's decision for a window of frameSize in area,
    // given the frame positions of its siblings and their decoration (frame
    // minus client size).
    static QPoint cascadePosition(const QRect& area, const QSize& frameSize, QList<QPoint> siblingPositions,
                                  const QSize& decoration);

    // keepOnScreen's decision: true and the new top-left in *position when
    // the frame must move.
    static bool keepOnScreenPosition(const QRect& area, const QRect& frameGeometry, const QSize& clientSize,
                                     const QSize& newClientSize, QPoint* position);
};

} // namespace Utils
