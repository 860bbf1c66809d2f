#pragma once

// What both sides of the side-by-side start-up benchmark report: the time
// from their start to the first frame of a QQuickWidget on screen and their
// resident memory then, as one line on standard output.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QEvent>
#include <QFile>
#include <QObject>
#include <QQuickWidget>
#include <QQuickWindow>

#include "bench_support.h"

#include <cstdio>
#include <ctime>

namespace FirstFrame {

// The monotonic clock in nanoseconds, the same clock in every process.
inline qint64 nowNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

using BenchSupport::residentKiB;

// Prints "first-frame <ms> rss <KiB>" once `view` has been drawn on screen:
// its scene rendered and then the widget painted. The time counts from
// BENCH_START_NS (the driver's clock reading just before it started this
// process), so that loading the libraries counts too.
class Watch : public QObject
{
public:
    explicit Watch(QQuickWidget* view)
    {
        QObject::connect(
            view->quickWindow(), &QQuickWindow::afterRendering, this,
            [this, view] {
                m_Rendered = true;
                // Some platforms (offscreen) paint the widget only once more
                // when asked; on the others this joins the paint under way.
                QMetaObject::invokeMethod(view, qOverload<>(&QWidget::update), Qt::QueuedConnection);
            },
            Qt::DirectConnection);
        view->installEventFilter(this);
        view->update();
    }

    bool done() const { return m_Done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_Rendered && !m_Done) {
            // The widget paints its scene's picture in this event: handle it
            // first, then take the time.
            watched->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            report();
            return true;
        }
        return false;
    }

private:
    void report()
    {
        m_Done = true;
        const qint64 start = qEnvironmentVariable("BENCH_START_NS").toLongLong();
        const double ms = start > 0 ? (nowNs() - start) / 1e6 : -1.0;
        std::printf("first-frame %.2f rss %ld\n", ms, residentKiB());
        std::fflush(stdout);
        // BENCH_MAPS names a file for the list of what is mapped then (the
        // shared libraries and plug-ins loaded before the first frame).
        const QString maps = qEnvironmentVariable("BENCH_MAPS");
        QFile in(QStringLiteral("/proc/self/maps"));
        QFile out(maps);
        if (!maps.isEmpty() && in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly))
            out.write(in.readAll());
    }

    bool m_Rendered = false;
    bool m_Done = false;
};

// Runs the event loop until the watch has reported, for at most `ms`.
inline bool waitFor(const Watch& watch, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!watch.done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return watch.done();
}

} // namespace FirstFrame
