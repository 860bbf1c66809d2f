#pragma once

#include <QRect>
#include <QSize>
#include <QStringList>

namespace Vyx {
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace QML {

// The main window's own size and place: its limits from the session's
// configuration and the width of its menu bar, and where it was at the end
// of the last sign-in (application settings "mainwindowpos/x", "/y" and
// "mainwindowsize/w", "/h"). The limits are asked for while the window is
// built (its menu bar is set then), so they are worked out from what is
// handed in, with no state of their own.
class MainWindowGeometry
{
public:
    // At least 245 wide (plus the call buttons of the active communications
    // the configuration offers: values 162 to 164, the widths of `images`,
    // transfer, conference and park; a picture that does not load adds
    // nothing) and `baseHeight` + 425 high (+ value 404 with value 402).
    static QSize minimumSizeFor(const Vyx::Configuration::Config* config, int baseHeight,
                                const QStringList& images = callButtonImages());
    static QStringList callButtonImages();
    // The least size for the session's configuration, never narrower than
    // `frame`, the frame's own least size (its menu bar): a narrower window
    // would fold the menus out of reach.
    static QSize minimumSize(const Vyx::Configuration::Config* config, const QSize& frame);
    // At most the desktop's height; the width is left open (the menu bar
    // needs more than 400 pixels before it folds its menus away).
    static QSize maximumSize();

    // Where the window was (zeros for what was never saved).
    static QRect savedGeometry();
    static void saveGeometry(const QPoint& position, const QSize& size);
};

} // namespace QML
