#pragma once

// Measures every benchmark takes the same way.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <vector>

namespace BenchSupport {

// The middle of the measured values (0 for none).
inline qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// How long `work` takes, in ns.
inline qint64 timeNs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

// This process's resident memory in KiB (VmRSS), or -1.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Processes events until `done` holds, for at most `ms`; whether it came.
template <typename Pred>
bool waitFor(Pred done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// As waitFor, but looks at `done` after every pass of the event loop:
// waitFor's 5 ms slices go on while any timer fires (a PassTimer fires at
// every pass), so a time taken around it grows in steps of about 5 ms.
template <typename Pred>
bool waitForEachPass(Pred done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    return done();
}

// The passes of the event loop: a zero-time timer fires once per pass, so
// the gap between two of its ticks is one pass (everything the loop did in
// between). Keeps the longest and counts those over 16 ms (a frame at 60
// Hz) since the last reset().
class PassTimer : public QObject
{
public:
    PassTimer()
    {
        m_Ticker.setInterval(0);
        connect(&m_Ticker, &QTimer::timeout, this, [this] { finishPass(); });
        m_Pass.start();
        m_Ticker.start();
    }
    void reset()
    {
        m_Longest = 0;
        m_Over16 = 0;
        m_Pass.restart();
    }
    // Ends the pass under way (call it where a measure ends).
    void finishPass()
    {
        const qint64 pass = m_Pass.nsecsElapsed();
        m_Longest = std::max(m_Longest, pass);
        if (pass > 16000000)
            ++m_Over16;
        m_Pass.restart();
    }
    double longestMs() const { return m_Longest / 1e6; }
    int over16() const { return m_Over16; }

private:
    QTimer m_Ticker;
    QElapsedTimer m_Pass;
    qint64 m_Longest = 0;
    int m_Over16 = 0;
};

} // namespace BenchSupport
