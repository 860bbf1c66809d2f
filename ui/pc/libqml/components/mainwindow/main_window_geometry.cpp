/*
 * Works out the main window's size limits and keeps its place between sign-ins, using only static
 * methods and no state of its own. minimumSizeFor adds fixed base sizes to a banner height and to
 * the widths of the call-button pictures whose configuration values are set. minimumSize widens
 * that to the frame's least width, and maximumSize caps only the height. savedGeometry reads back
 * the same four application-settings keys that saveGeometry writes.
 */
#include "libqml/components/mainwindow/main_window_geometry.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QDesktopWidget>
#include <QImage>
#include <QWidget>

namespace QML {

QStringList MainWindowGeometry::callButtonImages()
{
    return {QStringLiteral(":/windows/MainWindow/ActiveCommunications/activecommunication_transfer_normal.png"),
            QStringLiteral(":/windows/MainWindow/ActiveCommunications/activecommunication_conference_normal.png"),
            QStringLiteral(":/windows/MainWindow/ActiveCommunications/activecommunication_park_normal.png")};
}

QSize MainWindowGeometry::minimumSizeFor(const Vyx::Configuration::Config* config, int baseHeight,
                                         const QStringList& images)
{
    // A negative base height counts as zero. For example, baseHeight 30 with the banner set and a
    // banner height of 60 gives 30 + 425 + 60 = 515; without a config the banner is skipped.
    int height = qMax(0, baseHeight) + 425;
    if (config && config->isSet(MainWindowConfig::Banner))
        height += config->getInt(MainWindowConfig::BannerHeight, 0);
    int width = 245;
    const int values[] = {162, 163, 164};
    // Picture i goes with values[i], so `images` must list its pictures in that order. An index
    // past its end gives an empty path, hence a null image that adds nothing.
    for (int i = 0; i < 3; ++i) {
        if (!config || !config->isSet(values[i]))
            continue;
        const QImage image(images.value(i));
        if (!image.isNull())
            width += image.width();
    }
    return QSize(width, height);
}

// Never narrower than the menu bar: this build's menu bar is wider than 245
// pixels, and a narrower window would fold its menus out of reach.
QSize MainWindowGeometry::minimumSize(const Vyx::Configuration::Config* config, const QSize& frame)
{
    const QSize size = minimumSizeFor(config, frame.height());
    // The frame's height feeds the base height, while its width only sets a floor. For example, a
    // 300-wide frame over a computed 245 gives 300.
    return QSize(qMax(size.width(), frame.width()), size.height());
}

// At most the desktop's height. The width is left open: the menu bar of
// this build needs more than 400 pixels before it folds its menus away.
QSize MainWindowGeometry::maximumSize()
{
    const QDesktopWidget* desktop = QApplication::desktop();
    // Without a desktop widget, neither side is limited.
    return QSize(QWIDGETSIZE_MAX, desktop ? desktop->height() : QWIDGETSIZE_MAX);
}

QRect MainWindowGeometry::savedGeometry()
{
    const Vyx::Settings app(Vyx::Settings::Application);
    // A key that was never saved reads as 0, so a first run yields an empty rectangle at the
    // origin.
    const int x = app.value(QStringLiteral("mainwindowpos/x"), 0).toInt();
    const int y = app.value(QStringLiteral("mainwindowpos/y"), 0).toInt();
    const int w = app.value(QStringLiteral("mainwindowsize/w"), 0).toInt();
    const int h = app.value(QStringLiteral("mainwindowsize/h"), 0).toInt();
    LOG_INFO() << "x:" << x << ", y:" << y << ", w:" << w << ", h:" << h;
    return QRect(x, y, w, h);
}

void MainWindowGeometry::saveGeometry(const QPoint& position, const QSize& size)
{
    Vyx::Settings app(Vyx::Settings::Application);
    app.setValue(QStringLiteral("mainwindowpos/x"), position.x());
    app.setValue(QStringLiteral("mainwindowpos/y"), position.y());
    app.setValue(QStringLiteral("mainwindowsize/w"), size.width());
    app.setValue(QStringLiteral("mainwindowsize/h"), size.height());
}

} // namespace QML
