#include "Utils/app_icon.h"

#include <Hyl/Core/Logging/Log.h>

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace Utils {

QIcon applicationIcon()
{
    QIcon icon;
    for (const char* path : {":/images/app_icon-16.png", ":/images/app_icon-32.png"}) {
        QImageReader reader(QString::fromLatin1(path), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage picture = reader.read();
        if (!picture.isNull())
            icon.addPixmap(QPixmap::fromImage(picture));
    }
    if (!icon.isNull())
        return icon;
    QPixmap fallback;
    if (fallback.load(QStringLiteral(":/app_icon.ico")))
        return QIcon(fallback);
    LOG_WARNING() << "The theme has no program icon";
    return QIcon();
}

} // namespace Utils
