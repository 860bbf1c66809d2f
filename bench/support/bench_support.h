#pragma once

// Measures every benchmark takes the same way.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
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

// The processor time this thread has used, in ns.
inline qint64 threadCpuNs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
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
        m_LongestCpu = 0;
        m_Over16 = 0;
        m_Pass.restart();
        m_CpuStart = threadCpuNs();
    }
    // Ends the pass under way (call it where a measure ends).
    void finishPass()
    {
        const qint64 pass = m_Pass.nsecsElapsed();
        const qint64 cpu = threadCpuNs();
        m_Longest = std::max(m_Longest, pass);
        m_LongestCpu = std::max(m_LongestCpu, cpu - m_CpuStart);
        if (pass > 16000000)
            ++m_Over16;
        m_Pass.restart();
        m_CpuStart = cpu;
    }
    double longestMs() const { return m_Longest / 1e6; }
    // The most processor time of this thread in one pass: the pass's own
    // work, without what it waited for (the window system, the disk).
    double longestCpuMs() const { return m_LongestCpu / 1e6; }
    int over16() const { return m_Over16; }

private:
    QTimer m_Ticker;
    QElapsedTimer m_Pass;
    qint64 m_CpuStart = threadCpuNs();
    qint64 m_Longest = 0;
    qint64 m_LongestCpu = 0;
    int m_Over16 = 0;
};

// Every event the application delivers, with its time, and the ends of the
// event loop's passes (a zero timer, as the pass timer), so that the longest
// pass can be told apart afterwards: the events in it with the longest time
// before the next one (what ran there).
class PassLog : public QObject
{
public:
    PassLog()
    {
        m_Clock.start();
        m_Base = m_Clock.msecsSinceReference() * 1000000;
        m_Ticker.setInterval(0);
        QObject::connect(&m_Ticker, &QTimer::timeout, this, [this] {
            m_Ends.append(m_Clock.nsecsElapsed());
            m_CpuEnds.append(threadCpuNs());
        });
        m_Ticker.start();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~PassLog() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Prints the longest pass with the `shown` events after which the most
    // time went; with `listMs` >= 0 every pass over that many milliseconds
    // of processor time as well, in order, each with the events after which
    // more than half a millisecond went; with `inOrder` the longest pass's
    // events in order too.
    void print(int shown, int listMs = -1, bool inOrder = false) const
    {
        // The longest by the processor time of the main thread (what the
        // pass cost, whatever else the machine ran meanwhile), with its
        // place on the clock.
        qint64 start = 0, longestStart = 0, longestEnd = 0;
        qint64 cpuStart = m_CpuStart, cpuLongest = -1, cpuOver16 = 0;
        for (int i = 0; i < m_Ends.size(); ++i) {
            const qint64 cpu = m_CpuEnds.at(i) - cpuStart;
            cpuOver16 += cpu > 16000000 ? 1 : 0;
            if (cpu > cpuLongest) {
                cpuLongest = cpu;
                longestStart = start;
                longestEnd = m_Ends.at(i);
            }
            start = m_Ends.at(i);
            cpuStart = m_CpuEnds.at(i);
        }
        std::printf("longest logged pass: %.2f ms of processor time, %.2f ms on the clock (monotonic clock %.6f "
                    "to %.6f s); %lld passes over 16 ms of processor time\n",
                    cpuLongest / 1e6, (longestEnd - longestStart) / 1e6, (m_Base + longestStart) / 1e9,
                    (m_Base + longestEnd) / 1e9, cpuOver16);
        if (listMs >= 0) {
            const qint64 least = qint64(listMs) * 1000000;
            qint64 from = 0, cpuFrom = m_CpuStart;
            int event = 0;
            for (int i = 0; i < m_Ends.size(); ++i) {
                const qint64 to = m_Ends.at(i), cpu = m_CpuEnds.at(i) - cpuFrom;
                QList<QPair<qint64, QString>> inPass;
                for (; event < m_Events.size() && m_Events.at(event).at <= to; ++event) {
                    const qint64 next = event + 1 < m_Events.size() ? qMin(m_Events.at(event + 1).at, to) : to;
                    inPass.append({next - m_Events.at(event).at, m_Events.at(event).what});
                }
                if (cpu >= least) {
                    std::printf("pass at %.1f ms: %.2f ms of processor time, %.2f ms on the clock\n", from / 1e6,
                                cpu / 1e6, (to - from) / 1e6);
                    for (const auto& gap : inPass)
                        if (gap.first > 500000)
                            std::printf("    %.2f ms after %s\n", gap.first / 1e6, qPrintable(gap.second));
                }
                from = to;
                cpuFrom = m_CpuEnds.at(i);
            }
        }
        QList<QPair<qint64, QString>> gaps;
        for (int i = 0; i < m_Events.size(); ++i) {
            const Logged& each = m_Events.at(i);
            if (each.at < longestStart || each.at > longestEnd)
                continue;
            const qint64 next = i + 1 < m_Events.size() ? qMin(m_Events.at(i + 1).at, longestEnd) : longestEnd;
            gaps.append({next - each.at, each.what});
        }
        if (inOrder) {
            for (const auto& gap : gaps)
                if (gap.first > 200000)
                    std::printf("  in order: %.2f ms after %s\n", gap.first / 1e6, qPrintable(gap.second));
        }
        std::sort(gaps.begin(), gaps.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        for (int i = 0; i < qMin(shown, gaps.size()); ++i)
            std::printf("  %.2f ms after %s\n", gaps.at(i).first / 1e6, qPrintable(gaps.at(i).second));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QString what = QStringLiteral("%1 \"%2\" event %3")
                           .arg(QString::fromLatin1(watched->metaObject()->className()), watched->objectName())
                           .arg(int(event->type()));
        if (auto* timer = qobject_cast<QTimer*>(watched))
            what += QStringLiteral(" (%1 ms, of %2)")
                        .arg(timer->interval())
                        .arg(timer->parent() ? QString::fromLatin1(timer->parent()->metaObject()->className())
                                             : QStringLiteral("none"));
        m_Events.append({m_Clock.nsecsElapsed(), what});
        return false;
    }

private:
    struct Logged
    {
        qint64 at;
        QString what;
    };
    QElapsedTimer m_Clock;
    qint64 m_Base = 0;
    qint64 m_CpuStart = threadCpuNs();
    QTimer m_Ticker;
    QList<qint64> m_Ends;
    QList<qint64> m_CpuEnds;
    QList<Logged> m_Events;
};

} // namespace BenchSupport
