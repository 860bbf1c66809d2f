#pragma once

// What both sides of the side-by-side start-up benchmark report: the time
// from their start to the first frame of a QQuickWidget on screen and their
// resident memory then, as one line on standard output.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QSet>
#include <QTimer>

#include "bench_support.h"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace FirstFrame {

// The monotonic clock in nanoseconds, the same clock in every process.
inline qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds from BENCH_START_NS (the driver's clock reading just before
// it started this process, so that loading the libraries counts), or -1.
inline double msSinceStart()
{
    const qint64 start = qEnvironmentVariable("BENCH_START_NS").toLongLong();
    return start > 0 ? (nowNs() - start) / 1e6 : -1.0;
}

using BenchSupport::residentKiB;

// Prints "first-frame <ms> rss <KiB>" at the first paint of a QQuickWidget
// whose scene has been rendered: the paint that puts the scene's first
// picture on screen. It watches every object of the application from the
// moment it is made (make it before the first window), so that it sees the
// program's own first frame; it forces no frame of its own.
class Watch : public QObject
{
public:
    Watch() { QCoreApplication::instance()->installEventFilter(this); }

    bool done() const { return m_Done; }

    // Called right after the report, still in the paint's pass.
    std::function<void()> reported;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_Done || !watched->isWidgetType())
            return false;
        auto* view = qobject_cast<QQuickWidget*>(watched);
        if (!view)
            return false;
        if (!m_Hooked.contains(view) && view->quickWindow()) {
            m_Hooked.insert(view);
            QObject::connect(
                view->quickWindow(), &QQuickWindow::afterRendering, this, [this, view] { m_Rendered.insert(view); },
                Qt::DirectConnection);
        }
        if (event->type() == QEvent::Paint && m_Rendered.contains(view)) {
            // The widget paints its scene's picture in this event: handle it
            // first, then take the time.
            QCoreApplication::instance()->removeEventFilter(this);
            m_Done = true;
            QCoreApplication::sendEvent(watched, event);
            report();
            if (reported)
                reported();
            return true;
        }
        return false;
    }

private:
    void report()
    {
        std::printf("first-frame %.2f rss %ld\n", msSinceStart(), residentKiB());
        std::fflush(stdout);
        // BENCH_MAPS names a file for the list of what is mapped then (the
        // shared libraries and plug-ins loaded before the first frame), each
        // mapping with its resident size.
        const QString maps = qEnvironmentVariable("BENCH_MAPS");
        QFile in(QStringLiteral("/proc/self/smaps"));
        QFile out(maps);
        if (!maps.isEmpty() && in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
        // BENCH_HEAP: how the heap stands then (on standard error): what is
        // in use, what is free inside it, and how much of that free part
        // lies at its top, in KiB.
        if (qEnvironmentVariableIsSet("BENCH_HEAP")) {
            const struct mallinfo2 heap = mallinfo2();
            std::fprintf(stderr, "heap in-use %zu free %zu top %zu mmapped %zu arena %zu\n", heap.uordblks / 1024,
                         heap.fordblks / 1024, heap.keepcost / 1024, heap.hblkhd / 1024, heap.arena / 1024);
        }
    }

    QSet<QObject*> m_Hooked;
    QSet<QObject*> m_Rendered;
    bool m_Done = false;
};

// Runs the event loop until `done` holds, for at most `ms`.
template <typename Pred>
bool waitFor(Pred done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

inline bool waitFor(const Watch& watch, int ms)
{
    return waitFor([&watch] { return watch.done(); }, ms);
}

} // namespace FirstFrame
