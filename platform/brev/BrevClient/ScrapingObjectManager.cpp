/*
 * Produces pictures of displays, applications and windows, either from the X server or painted for
 * demo sources. An application resolves to its first non-minimised window. A window resolves to an
 * X grab when Desktop lists X windows, or to a painted caption picture otherwise. A display
 * resolves to a screen grab or to a demo display picture. Grabs happen only on the user-interface
 * thread, so the async calls capture there and hand the result to completeOnWorker, which checks
 * and delivers it from the thread pool.
 */
#include "ScrapingObjectManager.h"

#include "Desktop.h"
#include "ScreenCapture.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QThreadPool>

namespace BrevClient {

namespace {

bool onUserInterfaceThread()
{
    // Without an application instance this is false, so every grab is refused.
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

std::optional<Application> applicationOf(qint64 pid)
{
    for (const Application& application : Desktop::applications()) {
        if (application.pid == pid)
            return application;
    }
    return std::nullopt;
}

// applicationName is written only when a window matches, and names the application that owns it.
std::optional<ApplicationWindow> windowOf(qint64 windowId, QString* applicationName = nullptr)
{
    for (const Application& application : Desktop::applications()) {
        for (const ApplicationWindow& window : application.windows) {
            if (window.windowId == windowId) {
                if (applicationName)
                    *applicationName = application.name;
                return window;
            }
        }
    }
    return std::nullopt;
}

// Reads an X window's picture (user-interface thread only).
std::optional<QImage> grabXWindow(qint64 windowId)
{
    // Off the user-interface thread this gives nothing, so a synchronous window grab made from a
    // worker is always empty.
    if (!onUserInterfaceThread() || !QGuiApplication::primaryScreen())
        return std::nullopt;
    QImage image = QGuiApplication::primaryScreen()->grabWindow(WId(windowId)).toImage();
    if (image.isNull())
        return std::nullopt;
    return image;
}

// A window's picture: read on the X server, painted for a demo window.
std::optional<QImage> windowImage(qint64 windowId)
{
    QString applicationName;
    const std::optional<ApplicationWindow> window = windowOf(windowId, &applicationName);
    if (!window) {
        // The window of an application added while running.
        if (const qint64 pid = Desktop::pidOfAddedWindow(windowId))
            return ScrapingObjectManager::getApplicationImage(pid);
        return std::nullopt;
    }
    // A minimised window has no picture, whichever path would have produced it.
    if (window->minimised)
        return std::nullopt;
    if (Desktop::listsXWindows())
        return grabXWindow(windowId);
    // The caption reads "Application: Title", and the window id seeds the background colour.
    return ScrapingObjectManager::demoPicture(applicationName + QStringLiteral(": ") + window->title, windowId);
}

std::optional<qint64> firstShownWindow(qint64 pid)
{
    // pid 0 is never looked up.
    if (pid == 0)
        return std::nullopt;
    const std::optional<Application> application = applicationOf(pid);
    if (!application)
        return std::nullopt;
    for (const ApplicationWindow& window : application->windows) {
        if (!window.minimised)
            return window.windowId;
    }
    return std::nullopt;
}

} // namespace

QImage ScrapingObjectManager::demoPicture(const QString& caption, qint64 seed)
{
    QImage image(ScreenCapture::TestWidth, ScreenCapture::TestHeight, QImage::Format_RGB32);
    // The hue is computed on an unsigned seed, so a negative id never gives a negative hue; for
    // example, seed 10 gives 470 % 360 = 110.
    image.fill(QColor::fromHsv(int(quint64(seed) * 47 % 360), 90, 220));
    QPainter painter(&image);
    // A 28-pixel dark band across the top holds the caption, cut to 80 characters and flattened to
    // one line.
    painter.fillRect(QRect(0, 0, image.width(), 28), QColor(0x30, 0x30, 0x30));
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 4, image.width() - 16, 20), Qt::AlignLeft | Qt::TextSingleLine,
                     caption.left(80).simplified());
    painter.end();
    return image;
}

std::optional<QImage> ScrapingObjectManager::getDisplayImage(qint64 display)
{
    // On the X server, screens are read only on the user-interface thread; elsewhere this returns
    // nothing rather than grabbing.
    if (ScreenCapture::readsScreens() && !onUserInterfaceThread())
        return std::nullopt;
    if (std::optional<QImage> screen = ScreenCapture::getDisplayImage(display))
        return screen;
    // A display plugged in while running (the demo service's).
    if (ScreenCapture::isDemoDisplay(display))
        return ScreenCapture::demoDisplayImage(display);
    return std::nullopt;
}

std::optional<QImage> ScrapingObjectManager::getApplicationImage(qint64 pid)
{
    const std::optional<qint64> window = firstShownWindow(pid);
    if (!window) {
        // A demo application added while running (not in the fixed set, nor
        // a window of the X server): a painted picture of its own.
        if (Desktop::isDemoPid(pid) && !applicationOf(pid))
            return demoPicture(QStringLiteral("Application %1").arg(pid), pid);
        return std::nullopt;
    }
    return windowImage(*window);
}

std::optional<QImage> ScrapingObjectManager::getWindowImage(qint64 windowId)
{
    // Window 0 (a WindowScraper with no windows) has no picture.
    if (windowId == 0)
        return std::nullopt;
    return windowImage(windowId);
}

void ScrapingObjectManager::completeOnWorker(const ImageFuturePointer& future, const std::optional<QImage>& image)
{
    // The lambda holds its own reference to the future, which therefore stays alive until the
    // worker completes it.
    QThreadPool::globalInstance()->start([future, image]() {
        // A missing, null or over-large image fails the future; anything else is delivered
        // converted to premultiplied ARGB32.
        if (!image || image->isNull() || image->width() > MaxSide || image->height() > MaxSide) {
            future->fail();
            return;
        }
        future->deliver(image->convertToFormat(QImage::Format_ARGB32_Premultiplied));
    });
}

ImageFuturePointer ScrapingObjectManager::asyncGetDisplayImage(qint64 display)
{
    ImageFuturePointer future = ImageFuture::create();
    if (ScreenCapture::readsScreens()) {
        completeOnWorker(future, getDisplayImage(display));
        return future;
    }
    // Without real screens the test or demo picture is painted on the worker and delivered in the
    // format it was painted in.
    QThreadPool::globalInstance()->start([future, display]() {
        std::optional<QImage> image = ScreenCapture::getDisplayImage(display);
        if (!image && ScreenCapture::isDemoDisplay(display))
            image = ScreenCapture::demoDisplayImage(display);
        if (image)
            future->deliver(*image);
        else
            future->fail();
    });
    return future;
}

ImageFuturePointer ScrapingObjectManager::asyncGetApplicationImage(qint64 pid)
{
    ImageFuturePointer future = ImageFuture::create();
    // The capture runs here, on the caller's thread, before the worker starts.
    completeOnWorker(future, getApplicationImage(pid));
    return future;
}

ImageFuturePointer ScrapingObjectManager::asyncGetWindowImage(qint64 windowId)
{
    ImageFuturePointer future = ImageFuture::create();
    completeOnWorker(future, getWindowImage(windowId));
    return future;
}

} // namespace BrevClient
