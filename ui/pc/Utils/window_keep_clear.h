#pragma once

// What a window keeps clear of as it is kept on screen and as it grows,
// besides the panels the screen's available area leaves out: the tray's
// icon, where the desktop tells its place but its tray host reserves no strip
// of the screen for it (then the available area still holds the icon's spot,
// and a window put in the corner would lie under the icon). Whoever makes the
// window attaches the source of that rectangle to it; keeping on screen and
// growing read it.

#include <QRect>

#include <functional>

class QWidget;

namespace Utils {

class WindowKeepClear
{
public:
    using Source = std::function<QRect()>;

    // The window keeps clear of what the source gives (a null rectangle:
    // nothing) from now on; a later call replaces the source. Nothing for a
    // null window or an empty source.
    static void attach(QWidget* window, Source source);

    // The part of `area` the window may take: `area` without the strip along
    // the edge the window's rectangle to keep clear of is nearest to
    // (WindowGeometry::areaClearOf); `area` itself when the window has no
    // source, the rectangle is null or lies outside the area.
    static QRect clearArea(const QWidget* window, const QRect& area);

    // The clear area of the available area of the window's screen, where it
    // is kept on screen and grows.
    static QRect screenArea(const QWidget* window);
};

} // namespace Utils
