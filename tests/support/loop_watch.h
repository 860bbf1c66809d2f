#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

namespace TestSupport {

// The longest pass of the event loop while it runs: a timer that should
// fire every 5 ms notes the longest gap between its calls.
class LoopWatch : public QObject
{
public:
    LoopWatch()
    {
        m_Clock.start();
        m_Timer.setInterval(5);
        connect(&m_Timer, &QTimer::timeout, this, [this] { m_Longest = qMax(m_Longest, m_Clock.restart()); });
        m_Timer.start();
    }
    qint64 longestMs() const { return m_Longest; }

    // The longest pass a test allows where the program must answer within
    // `ms`. A sanitizer build runs several times slower (it looks for memory
    // faults, not for speed, and its allocations cost more): five times as
    // long there, the bound itself in the normal build.
    static constexpr qint64 allowedMs(qint64 ms)
    {
#if defined(__SANITIZE_ADDRESS__)
        return 5 * ms;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
        return 5 * ms;
#else
        return ms;
#endif
#else
        return ms;
#endif
    }

private:
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    qint64 m_Longest = 0;
};

} // namespace TestSupport
