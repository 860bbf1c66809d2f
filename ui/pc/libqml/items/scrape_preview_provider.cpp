/*
 * Serves preview images to documents through Qt Quick's image provider mechanism. requestImage()
 * takes the id apart into a kind and a number, imageFor() fetches the picture for that kind from
 * the scraping manager, the application icons or the share object, and the result is scaled down
 * to the requested size when one is given. An id that does not parse, or a kind with no picture,
 * yields a null image.
 */
#include "libqml/items/scrape_preview_provider.h"

#include <BrevClient/ApplicationIcons.h>
#include <BrevClient/ScrapingObjectManager.h>
#include <Hyl/Core/Logging/Log.h>

#include <QThread>

#include <limits>

namespace QML {

namespace {
bool isDecimal(const QString& text)
{
    // Only ASCII digits count, so signs, spaces and other scripts' digits are refused before the
    // number is converted.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}
} // namespace

ScrapePreviewProvider::ScrapePreviewProvider(QObject* webCollaboration)
    : QQuickImageProvider(QQuickImageProvider::Image)
    , m_WebCollaboration(webCollaboration)
{
    if (webCollaboration)
        m_Icons = qobject_cast<BrevClient::ApplicationIcons*>(
            webCollaboration->property("applicationIcons").value<QObject*>());
}

ScrapePreviewProvider::Id ScrapePreviewProvider::parseId(const QString& id)
{
    Id result;
    const QStringList parts = id.split(QLatin1Char('/'));
    // Example: "windows/42/x" splits into three parts, giving kind "windows" and number 42;
    // "windows" alone fails here.
    if (parts.size() < 2) {
        LOG_ERROR() << "s.size() >= 2"
                    << " failed. Returning from failed assertion with return value";
        return result;
    }
    bool ok = isDecimal(parts.at(1));
    // ok also ends false when the digits overflow 64 bits, as twenty-one nines do.
    const quint64 number = ok ? parts.at(1).toULongLong(&ok, 10) : 0;
    if (!ok) {
        LOG_ERROR() << "ok"
                    << " failed. Returning from failed assertion with return value";
        return result;
    }
    result.kind = parts.at(0);
    result.number = number;
    // Only windows and applications refuse 0; a display or icon number 0 is accepted.
    if ((result.kind == QLatin1String("windows") || result.kind == QLatin1String("applications")) && number == 0) {
        LOG_ERROR() << "targetId != 0"
                    << " failed. Returning from failed assertion with return value";
        return result;
    }
    result.valid = true;
    return result;
}

QImage ScrapePreviewProvider::imageFor(const Id& id) const
{
    using Manager = BrevClient::ScrapingObjectManager;
    // The manager takes signed numbers: values above the largest qint64 are refused instead of
    // being cast to negative ones.
    if (id.number > quint64(std::numeric_limits<qint64>::max()))
        return QImage();
    const qint64 number = qint64(id.number);
    if (id.kind == QLatin1String("windows"))
        return Manager::getWindowImage(number).value_or(QImage());
    if (id.kind == QLatin1String("applications"))
        return Manager::getApplicationImage(number).value_or(QImage());
    if (id.kind == QLatin1String("displays"))
        return Manager::getDisplayImage(number).value_or(QImage());
    if (id.kind == QLatin1String("appicons"))
        return m_Icons ? m_Icons->getApplicationIcon(number) : QImage();
    if (id.kind == QLatin1String("sharepreview")) {
        // The share lives on the user-interface thread: asked only there.
        QObject* share = m_WebCollaboration.data();
        if (!share || QThread::currentThread() != share->thread())
            return QImage();
        QImage preview;
        QMetaObject::invokeMethod(share, "sharePreview", Qt::DirectConnection, Q_RETURN_ARG(QImage, preview));
        return preview;
    }
    // The kind comes from the id, so only its first 64 characters go into the log line.
    LOG_DEBUG() << "no preview for the kind " << id.kind.left(64);
    return QImage();
}

QImage ScrapePreviewProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize)
{
    const Id parsed = parseId(id);
    QImage image = parsed.valid ? imageFor(parsed) : QImage();
    // A negative width or height means no size was asked for, and the image keeps its own.
    // Example: a 1920x1080 image asked at 400x400 becomes 400x225.
    if (!image.isNull() && requestedSize.width() >= 0 && requestedSize.height() >= 0) {
        if (requestedSize.width() > MaxRequestedSide || requestedSize.height() > MaxRequestedSide) {
            LOG_ERROR() << "ScrapePreviewProvider: refused the size " << requestedSize.width() << "x"
                        << requestedSize.height();
            image = QImage();
        } else {
            image = image.scaled(requestedSize, Qt::KeepAspectRatio, Qt::FastTransformation);
        }
    }
    if (size)
        *size = image.size();
    return image;
}

} // namespace QML
