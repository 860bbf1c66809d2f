/*
 * Keeps one current image future, repaints when it is delivered and schedules the next fetch. A
 * load call stores the source, and reload() asks the scraping manager or the share source object
 * for a new future. setImage() swaps the new future in, connects to its success and failure, then
 * checks whether it has already finished. The handlers compare the sender with m_Future, so a late
 * answer for a replaced future is dropped. A delivery sets m_Loaded and, through doUpdate(),
 * starts the reload timer, whose timeout calls reload() again; each next fetch therefore begins
 * only after a delivery.
 */
#include "libqml/items/future_image.h"

#include "libqml/window/qml_view.h"

#include <BrevClient/ScrapingObject.h>
#include <Hyl/Core/Logging/Log.h>

#include <QPainter>

namespace QML {

using BrevClient::FutureBase;

FutureImage::FutureImage(QQuickItem* parent)
    : QQuickPaintedItem(parent)
{
    // Without this flag the scene graph gives the item no node, and paint() is never called.
    setFlag(ItemHasContents, true);
    // Both outcomes notify imageLoaded again, so bindings see its value whichever way a future
    // ends.
    CONNECT4(this, &FutureImage::loadingFailed, this, &FutureImage::imageLoadedChanged);
    CONNECT4(this, &FutureImage::loadingSuccess, this, &FutureImage::imageLoadedChanged);
    setReloadTimer(new SingleShotViewTimer);
}

FutureImage::~FutureImage() = default;

void FutureImage::setReloadTimer(ViewTimer* timer)
{
    // A null timer is refused, so m_Timer, used unchecked elsewhere, keeps a timer once the
    // constructor has set one.
    if (!timer)
        return;
    // The old timer is deleted outright, which also drops its connection to reload().
    delete m_Timer;
    m_Timer = timer;
    m_Timer->setParent(this);
    CONNECT4(m_Timer, &ViewTimer::timeout, this, &FutureImage::reload);
}

bool FutureImage::imageLoaded() const
{
    // What the item has heard, not the future's state of this instant (a
    // worker may have delivered it already): the property changes with its
    // notification.
    return m_Loaded;
}

void FutureImage::setBackgroundColor(const QColor& color)
{
    m_Background = color;
    doUpdate();
}

void FutureImage::setReloadInterval(int interval)
{
    // Negative values clamp to 0, which turns reloading off; e.g. -50 is stored as 0 and, when the
    // interval was above 0, stops a pending reload.
    interval = qMax(0, interval);
    if (interval == m_ReloadInterval)
        return;
    m_ReloadInterval = interval;
    if (interval == 0)
        m_Timer->stop();
    emit reloadIntervalChanged();
}

void FutureImage::loadFromSource(const ImageSource& source)
{
    m_Source = source;
    reload();
}

void FutureImage::loadWindowImage(qlonglong windowId)
{
    loadFromSource(ImageSource{ImageSource::Window, windowId, nullptr});
}

void FutureImage::loadApplicationImage(qlonglong pid)
{
    loadFromSource(ImageSource{ImageSource::Application, pid, nullptr});
}

void FutureImage::loadDisplayImage(qlonglong displayId)
{
    loadFromSource(ImageSource{ImageSource::Display, displayId, nullptr});
}

void FutureImage::loadFromScraper(QObject* scraper)
{
    // The object's address fills target so the source has a number like the others; reload() uses
    // the QPointer, which goes null if the object is destroyed.
    loadFromSource(ImageSource{ImageSource::Scraper, qint64(reinterpret_cast<quintptr>(scraper)), scraper});
}

void FutureImage::reload()
{
    using Manager = BrevClient::ScrapingObjectManager;
    // Each case replaces the current future; a share source object that is gone or of another type
    // only logs, and the old future stays.
    switch (m_Source.type) {
    case ImageSource::Window: setImage(Manager::asyncGetWindowImage(m_Source.target)); return;
    case ImageSource::Application: setImage(Manager::asyncGetApplicationImage(m_Source.target)); return;
    case ImageSource::Display: setImage(Manager::asyncGetDisplayImage(m_Source.target)); return;
    case ImageSource::Scraper: {
        auto* scraper = qobject_cast<BrevClient::ScrapingObject*>(m_Source.scraper.data());
        if (!scraper) {
            LOG_ERROR() << "scraper"
                        << " failed. Returning from failed assertion";
            return;
        }
        setImage(scraper->getScrape());
        return;
    }
    default:
        LOG_ERROR() << "m_ImageSource.type != ImageSource::Unavailable"
                    << " failed. Returning from failed assertion";
        return;
    }
}

void FutureImage::setImage(const BrevClient::ImageFuturePointer& future)
{
    // Disconnecting the old future stops it reaching the handlers; the sender check in the
    // handlers covers reports already on their way.
    if (m_Future)
        disconnect(m_Future.data(), nullptr, this, nullptr);
    m_Future = future;
    m_Loaded = false;
    // A null future clears the picture: m_Loaded stays false and paint() draws only the
    // background.
    if (!future) {
        emit imageLoadedChanged();
        update();
        return;
    }
    FutureBase* const from = future.data();
    // Connected before the state is read, so that a completion on the worker
    // in between is heard; a report of an earlier future is ignored.
    CONNECT4(from, &FutureBase::success, this, ([this, from]() { futureSucceeded(from); }));
    CONNECT4(from, &FutureBase::failure, this, ([this, from]() { futureFailed(from); }));
    switch (future->getState()) {
    // Already finished: the connections are dropped because the outcome is handled here, and a
    // delivered image starts the reload timer through doUpdate().
    case FutureBase::Delivered:
        disconnect(from, nullptr, this, nullptr);
        m_Loaded = true;
        doUpdate();
        emit loadingSuccess();
        break;
    case FutureBase::Failed:
        disconnect(from, nullptr, this, nullptr);
        emit loadingFailed();
        break;
    default: break;
    }
    // Emitted on every call, including a pending future, for which imageLoaded has just turned
    // false.
    emit imageLoadedChanged();
}

void FutureImage::futureSucceeded(FutureBase* from)
{
    if (from != m_Future.data())
        return;
    disconnect(from, nullptr, this, nullptr);
    m_Loaded = true;
    doUpdate();
    emit loadingSuccess();
}

void FutureImage::futureFailed(FutureBase* from)
{
    if (from != m_Future.data())
        return;
    disconnect(from, nullptr, this, nullptr);
    // A failure leaves m_Loaded false and starts no reload, so reloading stops until reload() or a
    // load call runs again.
    update();
    emit loadingFailed();
}

void FutureImage::startReloadTimer()
{
    // Example: reloadInterval 2000 with a window source restarts the timer for 2 s; with no
    // source, or with interval 0, nothing is scheduled.
    if (m_Source.type != ImageSource::Unavailable && m_ReloadInterval > 0)
        m_Timer->start(m_ReloadInterval);
}

void FutureImage::doUpdate()
{
    update();
    // Any call while loaded, a background change included, restarts the reload countdown from
    // zero.
    if (imageLoaded())
        startReloadTimer();
}

void FutureImage::paint(QPainter* painter)
{
    const QRectF area(0, 0, width(), height());
    painter->fillRect(area, m_Background);
    if (!m_Future || area.isEmpty())
        return;
    // Until the item has heard of the delivery, only the background is drawn, even if the future
    // already holds its value.
    if (!m_Loaded)
        return;
    const std::optional<QImage> image = m_Future->getValue();
    if (!image || image->isNull())
        return;
    // Example: a 200x100 image in a 100x100 item scales to 100x50 and is drawn at (0,25), centred
    // vertically.
    const QSizeF fitted = QSizeF(image->size()).scaled(area.size(), Qt::KeepAspectRatio);
    const QRectF target(area.center().x() - fitted.width() / 2, area.center().y() - fitted.height() / 2, fitted.width(),
                        fitted.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, *image);
}

} // namespace QML
