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
    // Brought back to the primary screen's centre, a window that keeps its
    // own size while the saved rectangle (or the window) is at least as
    // large as the area would start above and left of the screen, its title
    // bar out of reach: it starts at the area's edge instead.
    static RestoredGeometry restoredGeometry(const QList<QRect>& screenAreas, const QRect& primaryArea,
                                             const QSize& frameSize, const QRect& saved);

    // positionCascadingWindow's decision for a window of frameSize in area,
    // given the frame positions of its siblings and their decoration (frame
    // minus client size): the centre of the first tolerance square that
    // holds no sibling's position. Its records carry positionCascadingWindow's
    // name.
    static QPoint cascadePosition(const QRect& area, const QSize& frameSize, QList<QPoint> siblingPositions,
                                  const QSize& decoration);

    // keepOnScreen's decision: true and the new top-left in *position when
    // the frame must move.
    static bool keepOnScreenPosition(const QRect& area, const QRect& frameGeometry, const QSize& clientSize,
                                     const QSize& newClientSize, QPoint* position);

    // The application's main window while one is open, else null.
    static QWidget* mainWindow();
    // Pop-ups, tool tips and frameless notifications come and go: they own
    // no place that other windows would keep clear of or stack above.
    static bool isPassingWindow(const QWidget* window);

    // The window a dialog or message box belongs to: its parent's window
    // when that is shown; else the program's active window; else the main
    // window; else the login window; null when none of them is on screen.
    static QWidget* ownerWindow(const QWidget* window);

    // The top-left of a frame of frameSize centred over owner (a frame
    // rectangle), moved as little as needed to lie inside area; a frame
    // larger than the area starts at its left or top edge.
    static QPoint centredOver(const QRect& area, const QRect& owner, const QSize& frameSize);

    // Moves the window to the centre of its owner (ownerWindow unless one is
    // given), inside the available area of the owner's screen; without an
    // owner on screen, to the centre of the available area.
    static void centerOnOwner(QWidget* window, QWidget* owner = nullptr);

    // A window that is about to show stacks above the program's own windows
    // that stay on top (such as the team-telephony window): while one of them
    // is shown, the window gets the stays-on-top hint as well. True when it
    // got it.
    static bool stackAboveOnTopWindows(QWidget* window);

    // The part of area a stack of pop-ups may use beside an obstacle (the
    // tray's icon): area without the strip along the edge that the obstacle
    // is nearest to, choosing the cut that leaves the most room. Area itself
    // when the obstacle is null or lies outside.
    static QRect areaClearOf(const QRect& area, const QRect& obstacle);
};

} // namespace Utils
