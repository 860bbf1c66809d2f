/*
 * Builds the program's icons from PNG resources read with format detection off; for the
 * application icon it falls back to an .ico resource.
 */
#include "Utils/app_icon.h"

#include <Hyl/Core/Logging/Log.h>

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace Utils {

namespace {

QImage readPng(const QString& path)
{
    // Fixed to "png" with auto-detection off, so only the PNG handler is tried.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

} // namespace

QIcon pngIcon(const QString& path)
{
    const QImage picture = readPng(path);
    if (picture.isNull()) {
        LOG_WARNING() << "The picture " << path << " cannot be read as PNG";
        return QIcon();
    }
    return QIcon(QPixmap::fromImage(picture));
}

QIcon applicationIcon()
{
    QIcon icon;
    // Each size is added as its own pixmap; a missing one is skipped silently.
    for (const char* path : {":/images/app_icon-16.png", ":/images/app_icon-32.png"}) {
        const QImage picture = readPng(QString::fromLatin1(path));
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    if (!icon.isNull())
        return icon;
    // QPixmap::load detects the format itself, unlike readPng.
    QPixmap fallback;
    if (fallback.load(QStringLiteral(":/app_icon.ico")))
        return QIcon(fallback);
    LOG_WARNING() << "The theme has no program icon";
    return QIcon();
}

} // namespace Utils
