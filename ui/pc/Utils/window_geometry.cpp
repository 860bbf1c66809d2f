/*
 * Places, centres, cascades and raises the application's top-level windows within the screens'
 * available areas. Pure calculations take rectangles and return positions: placeInArea,
 * restoredGeometry, cascadePosition, keepOnScreenPosition, centredOver and areaClearOf. The widget
 * methods gather screen areas, frame sizes and other windows, call those calculations and move the
 * window. Screens are numbered by their index in QGuiApplication::screens(). The main window,
 * found by class among the top-level widgets, decides the default screen. Frames of windows not
 * yet shown are estimated from a visible framed window, so placement works before the first show.
 */
#include "Utils/window_geometry.h"

#include "Utils/window_keep_clear.h"
#include "Utils/window_utils.h"

#include <Hyl/Core/Logging/Log.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>

// The records of the placement operations name the window manager's
// operation they belong to.
#define GEOMETRY_TRACE(function)                                                                                       \
    LOG_CAT_FN(::Hyl::Core::Logging::ApacheLogger::ETrace, "AppLogger", "Utils::WindowManager::" function)

namespace {

// How long the window system gets to hand a raised window the focus before
// the window asks for attention instead.
constexpr int kActivationCheckMs = 250;

// The cascade's step, right and down, from a window found at the candidate.
constexpr int kCascadeStep = 20;

// The application's main window, or null while nobody is signed in. The
// application holds at most one; it is the top-level widget of that class.
QWidget* applicationMainWindow()
{
    // Scanned on every call, so a main window made or closed later is seen at once.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window && window->inherits("QML::MainWindow"))
            return window;
    }
    return nullptr;
}

// The top-left that keeps rect inside area; a rectangle larger than the area
// starts at the area's left or top edge.
QPoint keptInside(const QRect& area, const QRect& rect)
{
    // Shifts by the overhang, then clamps to the left and top edges, so those edges win for an
    // oversized rect. Example: area (0,0,1920x1080), rect left 1800, width 200 (right 1999): x
    // becomes 1800 - 80 = 1720.
    int x = rect.left();
    int y = rect.top();
    if (rect.right() > area.right())
        x -= rect.right() - area.right();
    if (rect.bottom() > area.bottom())
        y -= rect.bottom() - area.bottom();
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    return QPoint(x, y);
}

// The offset of the client area inside the frame of a window, and whether
// the window system told it yet; before that, the offset of a shown framed
// window stands in.
QPoint frameOffsetOf(const QWidget* window, bool* known)
{
    *known = window->testAttribute(Qt::WA_Mapped) || window->frameSize() != window->size();
    if (*known)
        return window->geometry().topLeft() - window->frameGeometry().topLeft();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* other : windows) {
        if (other && other != window && other->isVisible() && other->frameSize() != other->size())
            return other->geometry().topLeft() - other->frameGeometry().topLeft();
    }
    return QPoint();
}

// Moves a window's frame to position. A window whose native window exists
// but whose frame the window system has not told yet is moved by its client
// area (Qt has no frame to add), so the frame's expected offset is added.
// Returns what pos() reads afterwards.
QPoint moveFrameTo(QWidget* window, const QPoint& position)
{
    bool known = false;
    const QPoint offset = frameOffsetOf(window, &known);
    if (window->testAttribute(Qt::WA_WState_Created) && !known)
        window->move(position + offset);
    else
        window->move(position);
    return window->pos();
}

// The frame size of a window; before its first show the window has no frame
// yet, and the decoration of the main window (or of any shown framed window)
// stands in for it.
QSize frameSizeOf(const QWidget* window)
{
    // Example: a hidden 400x300 window, with a shown window whose frame is 810x630 around an
    // 800x600 client, gives 410x330.
    if (window->testAttribute(Qt::WA_Mapped) || window->frameSize() != window->size())
        return window->frameSize();
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* other : windows) {
        if (other && other != window && other->isVisible() && other->frameSize() != other->size())
            return window->size() + (other->frameSize() - other->size());
    }
    return window->size();
}

// Strips every "QML::" so that class names with and without that prefix compare equal.
QString classNameWithoutQmlPrefix(const QMetaObject* metaObject)
{
    QString name = QString::fromLatin1(metaObject->className());
    name.remove(QStringLiteral("QML::"));
    return name;
}

} // namespace

namespace Utils {

// Collects the top-left of every other top-level window of the same class on `screen`, except the
// main window; the cascade must step past these. `decoration` is filled from a match only while
// its width or height is below 1, so (-1,-1) asks for it. Returns an empty list for a null window
// or an empty class name.
QList<QPoint> windowPositions(QWidget* window, int screen, QSize* decoration)
{
    QList<QPoint> positions;
    if (!window)
        return positions;
    const QMetaObject* ownMeta = window->metaObject();
    if (!ownMeta)
        return positions;
    const QString own = classNameWithoutQmlPrefix(ownMeta);
    if (own.isEmpty())
        return positions;

    QWidget* mainWindow = applicationMainWindow();
    const QWidgetList candidates = QApplication::topLevelWidgets();
    for (QWidget* candidate : candidates) {
        if (!candidate || !candidate->isWindow() || candidate == window || candidate == mainWindow)
            continue;
        // A window whose screen is not listed reads -1 and matches no valid screen number.
        if (WindowGeometry::screenNumber(candidate) != screen)
            continue;
        const QMetaObject* otherMeta = candidate->metaObject();
        if (!otherMeta)
            continue;
        const QString other = classNameWithoutQmlPrefix(otherMeta);
        LOG_CAT_FN(::Hyl::Core::Logging::ApacheLogger::ETrace, "AppLogger", "Utils::windowPositions")
            << "Class: " << other << ", Wnd: " << own;
        if (other != own)
            continue;
        positions.append(candidate->pos());
        if (decoration && (decoration->width() < 1 || decoration->height() < 1))
            *decoration = candidate->frameSize() - candidate->size();
    }
    return positions;
}

// One entry per screen, in screens() order, with an empty rectangle for a null screen, so a screen
// number indexes its area.
QList<QRect> WindowGeometry::availableGeometries()
{
    QList<QRect> areas;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens)
        areas.append(screen ? screen->availableGeometry() : QRect());
    return areas;
}

int WindowGeometry::primaryScreenNumber()
{
    const int index = QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen());
    return std::max(index, 0);
}

int WindowGeometry::screenNumber(const QWidget* widget)
{
    if (!widget)
        return primaryScreenNumber();
    // -1 when the widget's screen is not listed.
    return QGuiApplication::screens().indexOf(widget->screen());
}

QRect WindowGeometry::availableGeometry(int* screen)
{
    // The main window's screen, when it is listed, wins over the primary one; value() below gives
    // an empty rectangle for an index with no screen.
    int chosen = primaryScreenNumber();
    if (QWidget* mainWindow = applicationMainWindow()) {
        const int n = screenNumber(mainWindow);
        if (n >= 0)
            chosen = n;
    }
    if (screen)
        *screen = chosen;
    return availableGeometries().value(chosen);
}

// Centres in `area` a rectangle at least a third of its width and height, grown to `size` and to a
// non-null `minimum`. Example: area (0,0,1920x1080), size 400x300: a 640x360 rectangle with
// top-left (639,359).
QRect WindowGeometry::placeInArea(const QRect& area, const QSize& size, const QRect& minimum)
{
    int w = size.width();
    int h = size.height();
    if (!minimum.isNull()) {
        w = std::max(w, minimum.width());
        h = std::max(h, minimum.height());
    }
    const int width = std::max(area.width() / 3, w);
    const int height = std::max(area.height() / 3, h);
    const QPoint centre = area.center();
    return QRect(QPoint(centre.x() - width / 2, centre.y() - height / 2), QSize(width, height));
}

void WindowGeometry::centerWindow(QWidget* window)
{
    if (!window)
        return;
    const QRect area = availableGeometry();
    // Only the top-left is used and the size is kept, so a 400x300 window in that 1920x1080 area
    // goes to (639,359).
    window->move(placeInArea(area, window->frameSize()).topLeft());
}

WindowGeometry::RestoredGeometry WindowGeometry::restoredGeometry(const QList<QRect>& screenAreas,
                                                                  const QRect& primaryArea, const QSize& frameSize,
                                                                  const QRect& saved)
{
    RestoredGeometry result;
    for (const QRect& screenArea : screenAreas) {
        // The saved rectangle must lie strictly inside a screen's area, not on its edge; the first
        // such screen ends the search.
        if (!screenArea.contains(saved, true))
            continue;
        // A top-left of (0,0) counts as no saved position and a null rectangle as no saved size;
        // either leaves the window's own value.
        if (saved.topLeft() != QPoint(0, 0)) {
            result.move = true;
            result.position = saved.topLeft();
        }
        if (!saved.isNull()) {
            result.resize = true;
            result.size = saved.size();
        }
        return result;
    }

    // No screen holds the rectangle any more: start again in the middle of
    // the primary screen.
    const QRect placed = placeInArea(primaryArea, frameSize, saved);
    result.move = true;
    result.position = placed.topLeft();
    // The saved size is kept only if, placed at the new top-left, it still lies strictly inside
    // the primary area.
    if (!saved.isNull() && primaryArea.contains(QRect(placed.topLeft(), saved.size()), true)) {
        result.resize = true;
        result.size = saved.size();
        return result;
    }

    // The position suits a window as large as the saved one; the window keeps
    // its own size, which may then start above or left of the screen with its
    // title bar out of reach. Keep it inside the area instead.
    result.position = keptInside(primaryArea, QRect(result.position, frameSize));
    return result;
}

void WindowGeometry::restoreGeometry(QWidget* window, const QRect& saved)
{
    if (!window)
        return;
    const QList<QRect> areas = availableGeometries();
    const QRect primaryArea = areas.value(primaryScreenNumber());
    const RestoredGeometry restored = restoredGeometry(areas, primaryArea, window->frameSize(), saved);
    if (restored.move)
        window->move(restored.position);
    if (restored.resize)
        window->resize(restored.size);
}

// Starts at placeInArea's top-left and steps 20 px right and down while some stored position lies
// in the 10x10 tolerance square (5 px up and left, 4 px down and right). Each match removes every
// equal copy of that position, so the passes end after at most one per position.
QPoint WindowGeometry::cascadePosition(const QRect& area, const QSize& frameSize, QList<QPoint> positions,
                                       const QSize& decoration)
{
    const QRect candidate = placeInArea(area, frameSize);
    const QPoint p = candidate.topLeft();
    QRect r(p, QSize(candidate.width() + decoration.width(), candidate.height() + decoration.height()));
    QRect tolerance(QPoint(p.x() - 5, p.y() - 5), QPoint(p.x() + 4, p.y() + 4));
    int stepX = kCascadeStep;
    int stepY = kCascadeStep;

    for (;;) {
        bool matched = false;
        // A copy is scanned because matches remove points from `positions` before the scan
        // restarts.
        const QList<QPoint> scan = positions;
        for (const QPoint& q : scan) {
            GEOMETRY_TRACE("positionCascadingWindow") << "Point of Wnd: " << q.x() << ", " << q.y();
            GEOMETRY_TRACE("positionCascadingWindow") << "Robust area: " << tolerance.left() << ", " << tolerance.top()
                                                      << ", " << tolerance.left() + 10 << ", " << tolerance.top() + 10;
            if (!tolerance.contains(q))
                continue;
            GEOMETRY_TRACE("positionCascadingWindow") << "Wnd pos inside ranges.";
            positions.removeAll(q);
            r.translate(kCascadeStep, kCascadeStep);
            if (area.contains(r, true)) {
                GEOMETRY_TRACE("positionCascadingWindow") << "Did not meet border, moving on...";
                tolerance.translate(kCascadeStep, kCascadeStep);
            } else {
                GEOMETRY_TRACE("positionCascadingWindow") << "Desk does not contain next expected.";
                int x = -1;
                int y = -1;
                // A step past the right or bottom edge restarts near the area's top-left. Example
                // in an area at (0,0): a first right wrap gives (20,20) with stepY now 40, so the
                // next right wrap gives (20,40); a bottom wrap uses x = left + stepX, then raises
                // stepX by 20.
                if (r.right() >= area.right()) {
                    GEOMETRY_TRACE("positionCascadingWindow") << "Outside to the right.";
                    x = area.left() + stepX;
                    y = area.top() + stepY;
                    stepY += kCascadeStep;
                }
                if (r.bottom() >= area.bottom()) {
                    GEOMETRY_TRACE("positionCascadingWindow") << "Outside to the bottom.";
                    x = area.left() + stepX;
                    stepX += kCascadeStep;
                    y = area.top() + stepY;
                }
                GEOMETRY_TRACE("positionCascadingWindow") << "Using x: " << x << ", y: " << y;
                r.moveTopLeft(QPoint(x, y));
                tolerance.moveTopLeft(QPoint(x - 5, y - 5));
            }
            matched = true;
            break;
        }
        if (!matched)
            break;
    }

    // The centre of the last tolerance square: for a top-left of (639,359) the square runs
    // 634..643 by 354..363, and its centre is (638,358).
    const QPoint found = tolerance.center();
    GEOMETRY_TRACE("positionCascadingWindow") << "Found possible position: " << found.x() << " and " << found.y();
    return found;
}

void WindowGeometry::positionCascadingWindow(QWidget* window)
{
    if (!window)
        return;
    int screen = 0;
    const QRect area = availableGeometry(&screen);
    // (-1,-1) asks windowPositions for a decoration; if no window of the class is found it stays,
    // and the cascade rectangle is one pixel smaller each way.
    QSize decoration(-1, -1);
    const QList<QPoint> positions = windowPositions(window, screen, &decoration);
    window->move(cascadePosition(area, window->frameSize(), positions, decoration));
}

// Builds the frame as it would be once the client changes from clientSize to newClientSize with
// the same decoration. False when that frame lies strictly inside the area or is exactly the
// area's size. Otherwise each crossed axis moves 5 px inside the crossed edge, left and top
// checked first. Example: area x 0..1919, frame left 1700, width 310 around a 300 client, new
// client 400: right 2109, x = 1700 - 190 - 5 = 1505.
bool WindowGeometry::keepOnScreenPosition(const QRect& area, const QRect& frameGeometry, const QSize& clientSize,
                                          const QSize& newClientSize, QPoint* position)
{
    QRect f = frameGeometry;
    f.setRight(f.left() + frameGeometry.width() - clientSize.width() + newClientSize.width() - 1);
    f.setBottom(f.top() + frameGeometry.height() - clientSize.height() + newClientSize.height() - 1);
    if (f.size() == area.size() || area.contains(f, true))
        return false;

    int x = f.left();
    if (f.left() < area.left())
        x = area.left() + 5;
    else if (f.right() > area.right())
        x = f.left() - (f.right() - area.right()) - 5;
    int y = f.top();
    if (f.top() < area.top())
        y = area.top() + 5;
    else if (f.bottom() > area.bottom())
        y = f.top() - (f.bottom() - area.bottom()) - 5;
    if (position)
        *position = QPoint(x, y);
    return true;
}

void WindowGeometry::keepOnScreen(QWidget* window, int width, int height)
{
    if (!window || !window->testAttribute(Qt::WA_WState_Visible))
        return;
    const QRect area = WindowKeepClear::screenArea(window);
    QPoint position;
    if (keepOnScreenPosition(area, window->frameGeometry(), window->size(), QSize(width, height), &position))
        window->move(position);
}

QWidget* WindowGeometry::mainWindow()
{
    return applicationMainWindow();
}

// Popups, tooltips, splash screens and frameless windows are passing: never chosen as owners and
// never a reason to stay on top.
bool WindowGeometry::isPassingWindow(const QWidget* window)
{
    const Qt::WindowFlags flags = window->windowFlags();
    const Qt::WindowType type = window->windowType();
    return type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen
           || flags.testFlag(Qt::FramelessWindowHint);
}

QWidget* WindowGeometry::ownerWindow(const QWidget* window)
{
    // Tries, in order: the parent's top-level window, the active window, the main window, then the
    // first login window. Each must be shown, not minimised, not passing and not the window
    // itself. Null when none qualifies.
    const auto usable = [window](QWidget* candidate) {
        return candidate && candidate != window && candidate->isVisible() && !candidate->isMinimized()
               && !isPassingWindow(candidate);
    };
    if (window && window->parentWidget()) {
        QWidget* parent = window->parentWidget()->window();
        if (usable(parent))
            return parent;
    }
    QWidget* active = QApplication::activeWindow();
    if (usable(active))
        return active;
    QWidget* main = applicationMainWindow();
    if (usable(main))
        return main;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* candidate : windows) {
        if (candidate && candidate->inherits("QML::LoginWindow") && usable(candidate))
            return candidate;
    }
    return nullptr;
}

// Offsets by half of width-1 and height-1, so the placed centre equals the owner's. Example: owner
// (100,100,800x600), centre (499,399), frame 400x300: top-left (300,250). An invalid area leaves
// it unclamped.
QPoint WindowGeometry::centredOver(const QRect& area, const QRect& owner, const QSize& frameSize)
{
    const QPoint centre = owner.center();
    const QRect placed(QPoint(centre.x() - (frameSize.width() - 1) / 2, centre.y() - (frameSize.height() - 1) / 2),
                       frameSize);
    return area.isValid() ? keptInside(area, placed) : placed.topLeft();
}

void WindowGeometry::centerOnOwner(QWidget* window, QWidget* owner)
{
    if (!window)
        return;
    // A missing, hidden or self owner is replaced by ownerWindow's choice; with none, the window
    // is centred in the default screen area.
    if (!owner || owner == window || !owner->isVisible())
        owner = ownerWindow(window);
    if (!owner) {
        const QRect area = availableGeometry();
        moveFrameTo(window, centredOver(area, area, frameSizeOf(window)));
        return;
    }
    const int screen = screenNumber(owner);
    // An owner on an unlisted screen (-1) falls back to the default area.
    const QRect area = screen >= 0 ? availableGeometries().value(screen) : availableGeometry();
    const QPoint position = centredOver(area, owner->frameGeometry(), frameSizeOf(window));
    GEOMETRY_TRACE("centerOnOwner") << "Centring " << window << " on " << owner << " at " << position.x() << ", "
                                    << position.y();
    moveFrameTo(window, position);
}

bool WindowGeometry::stackAboveOnTopWindows(QWidget* window)
{
    if (!window || !window->isWindow() || window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return false;
    const QWidgetList windows = QApplication::topLevelWidgets();
    const bool onTopShown = std::any_of(windows.begin(), windows.end(), [window](QWidget* other) {
        return other && other != window && other->isVisible() && !isPassingWindow(other)
               && other->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    // The hint is set only while another shown, non-passing window stays on top; true means it was
    // set.
    if (!onTopShown)
        return false;
    Qt::WindowFlags flags = window->windowFlags();
    flags.setFlag(Qt::WindowStaysOnTopHint, true);
    applyWindowFlags(window, flags);
    GEOMETRY_TRACE("stackAboveOnTopWindows") << "Keeping " << window << " above the windows on top";
    return true;
}

// Returns the largest of the strips right of, below, left of and above the obstacle; on a tie, the
// earlier in that order wins. Example: area (0,0,1920x1080) with a 1920x100 obstacle at its top
// leaves only the 1920x980 strip from y 100. The whole area comes back for an invalid or missing
// obstacle, or one that leaves no strip.
QRect WindowGeometry::areaClearOf(const QRect& area, const QRect& obstacle)
{
    if (!obstacle.isValid() || !area.intersects(obstacle))
        return area;
    QRect left = area;
    left.setRight(obstacle.left() - 1);
    QRect right = area;
    right.setLeft(obstacle.right() + 1);
    QRect top = area;
    top.setBottom(obstacle.top() - 1);
    QRect bottom = area;
    bottom.setTop(obstacle.bottom() + 1);
    QRect best;
    qint64 bestRoom = -1;
    for (const QRect& candidate : {right, bottom, left, top}) {
        const qint64 room = candidate.isValid() ? qint64(candidate.width()) * candidate.height() : 0;
        if (room > bestRoom) {
            best = candidate;
            bestRoom = room;
        }
    }
    return bestRoom > 0 ? best : area;
}

void WindowGeometry::activateWindow(QWidget* window)
{
    if (window)
        window->activateWindow();
}

void WindowGeometry::forceRaiseAllWindowsInFront(QWidget* window)
{
    // winId() creates the native window if there is none yet, so the steps below act on a real
    // window.
    if (!window || !window->isWindow() || !window->winId())
        return;

    // Window managers apply focus-stealing prevention to windows that
    // activate themselves; raising and asking for activation is all a client
    // may do. When the window manager keeps the focus elsewhere, the window
    // demands attention instead (task bar flashing, urgency hint).
    if (window->isMinimized())
        window->showNormal();
    else
        window->show();
    window->raise();
    window->activateWindow();
    GEOMETRY_TRACE("forceRaiseAllWindowsInFront") << "Raised and asked to activate " << window;

    // With the window as the timer's context, the check is dropped if the window is destroyed
    // within the 250 ms.
    QTimer::singleShot(kActivationCheckMs, window, [window]() { demandAttentionUnlessActive(window); });
}

bool WindowGeometry::demandAttentionUnlessActive(QWidget* window)
{
    // True only when an alert was raised; hidden windows and windows that got the focus get none.
    if (!window || !window->isVisible() || window->isActiveWindow())
        return false;
    GEOMETRY_TRACE("demandAttentionUnlessActive")
        << "Window manager kept the focus elsewhere, demanding attention for " << window;
    QApplication::alert(window);
    return true;
}

} // namespace Utils
