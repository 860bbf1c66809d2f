#pragma once

#include <QElapsedTimer>
#include <QObject>

namespace Vyx {
namespace Service {

// Where the service's scheduler takes its time from. The program runs on
// the system's monotonic clock; tests drive a ManualClock so that delays of
// seconds or minutes (reconnection, ring time-outs, presence schedules)
// pass at once and in a known order.
class Clock : public QObject
{
    Q_OBJECT

public:
    explicit Clock(QObject* parent = nullptr)
        : QObject(parent)
    {}
    ~Clock() override = default;

    // Milliseconds since the clock started; never goes back.
    virtual qint64 now() const = 0;
    // True when time only moves by advance(): the scheduler then waits for
    // `advanced` instead of arming real timers for future events.
    virtual bool isManual() const { return false; }

signals:
    // A manual clock moved forward.
    void advanced(qint64 now);
};

class SystemClock : public Clock
{
    Q_OBJECT

public:
    explicit SystemClock(QObject* parent = nullptr)
        : Clock(parent)
    {
        m_Timer.start();
    }
    qint64 now() const override { return m_Timer.elapsed(); }

private:
    QElapsedTimer m_Timer;
};

// A clock that stands still until advance() moves it.
class ManualClock : public Clock
{
    Q_OBJECT

public:
    explicit ManualClock(QObject* parent = nullptr)
        : Clock(parent)
    {}
    qint64 now() const override { return m_Now; }
    bool isManual() const override { return true; }

    // Moves the clock forward by `ms` (negative amounts count as 0).
    void advance(qint64 ms)
    {
        if (ms > 0)
            m_Now += ms;
        emit advanced(m_Now);
    }

private:
    qint64 m_Now = 0;
};

} // namespace Service
} // namespace Vyx
