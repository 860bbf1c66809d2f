#pragma once

#include "Future.h"

#include <QImage>

#include <optional>

namespace BrevClient {

using ImageFuture = Future<QImage>;
using ImageFuturePointer = QSharedPointer<ImageFuture>;

// Pictures of the share sources by 64-bit id: displays (by number), the
// applications (by process id) and their windows (by window id).
//
// The synchronous calls answer at once (nothing: the source is gone, has
// no picture, or is minimised). The asynchronous calls return a pending
// future that a worker thread completes: on the X server the screen is
// read on the calling thread (the user-interface thread; the X server's
// screens are read only there) and the worker converts and delivers it;
// painted pictures are made wholly on the worker.
class ScrapingObjectManager
{
public:
    // Pictures larger than this on either side are refused.
    static constexpr int MaxSide = 16384;

    static std::optional<QImage> getDisplayImage(qint64 display);
    static std::optional<QImage> getApplicationImage(qint64 pid);
    static std::optional<QImage> getWindowImage(qint64 windowId);

    static ImageFuturePointer asyncGetDisplayImage(qint64 display);
    static ImageFuturePointer asyncGetApplicationImage(qint64 pid);
    static ImageFuturePointer asyncGetWindowImage(qint64 windowId);

    // Completes the future on a worker thread with the image (a null or
    // over-large image fails it).
    static void completeOnWorker(const ImageFuturePointer& future, const std::optional<QImage>& image);

    // The painted picture of a demo application's window.
    static QImage demoPicture(const QString& caption, qint64 seed);
};

} // namespace BrevClient
