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

private:
    QTimer m_Timer;
    QElapsedTimer m_Clock;
    qint64 m_Longest = 0;
};

} // namespace TestSupport
