/*
 * Replaces the icons for the toolbar extension buttons with Qt's bundled PNG pictures, loaded
 * through a reader that accepts only PNG. Every other icon, and any case where none of the
 * pictures loads, falls back to the base proxy style.
 */
#include "Widgets/program_style.h"

#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QWidget>

namespace Widgets {

namespace {

// An icon of PNG pictures of Qt's own resources, each read as PNG only.
QIcon pngIcon(const QString& stem, std::initializer_list<int> sizes)
{
    QIcon icon;
    for (const int size : sizes) {
        // With stem "toolbar-ext-h" and size 16, the path is
        // ":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-16.png". The fixed "png"
        // format, with autodetection off, keeps the reader from trying other image handlers.
        QImageReader reader(QStringLiteral(":/qt-project.org/styles/commonstyle/images/%1-%2.png").arg(stem).arg(size),
                            "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        // A missing or unreadable size is skipped. If no size loads, the icon stays null.
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    return icon;
}

} // namespace

ProgramStyle::ProgramStyle() = default;

QIcon ProgramStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption* option, const QWidget* widget) const
{
    QIcon icon;
    if (standardIcon == SP_ToolBarHorizontalExtensionButton) {
        // The widget's own direction takes precedence, and the application's direction is used
        // only when no widget is given.
        const bool rtl = widget ? widget->isRightToLeft() : QApplication::isRightToLeft();
        icon = pngIcon(rtl ? QStringLiteral("toolbar-ext-h-rtl") : QStringLiteral("toolbar-ext-h"), {8, 16, 32});
    } else if (standardIcon == SP_ToolBarVerticalExtensionButton) {
        icon = pngIcon(QStringLiteral("toolbar-ext-v"), {5, 10, 20});
    }
    return icon.isNull() ? QProxyStyle::standardIcon(standardIcon, option, widget) : icon;
}

} // namespace Widgets
