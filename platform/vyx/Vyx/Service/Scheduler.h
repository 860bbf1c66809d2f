#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace Vyx {
namespace Service {

// The service's clock: everything the simulated service sends goes through
// here, so that it reaches the client from the event loop, never inside the
// call that caused it, and in the order it was sent.
//
// An event runs after at least its delay; events run one per pass of the
// event loop (other queued work gets its turn in between, as with network
// data arriving in separate reads), ordered by due time and, for equal due
// times, by the order of posting. A delay of 0 still waits for the event
// loop. Events of a context object that is gone, or whose events were
// cancelled, are dropped.
//
// The time comes from a Clock: the system's by default, or one handed in
// (a ManualClock in tests, which advance it and run what fell due).
class Clock;

class Scheduler : public QObject
{
    Q_OBJECT

public:
    // `clock` (not owned; it must outlive the scheduler) or, when null, the
    // system's clock (owned).
    explicit Scheduler(QObject* parent = nullptr, Clock* clock = nullptr);
    ~Scheduler() override;

    Clock* clock() const { return m_Clock; }
    qint64 now() const;

    void post(int delayMs, QObject* context, std::function<void()> event);
    // The same for the world's own life (remote parties changing presence on
    // a schedule): such events run like others but are not counted by
    // pendingCount(), which tells whether the service still owes a reply.
    void postBackground(int delayMs, QObject* context, std::function<void()> event);
    void cancel(const QObject* context);

    int pendingCount() const;
    int pendingCount(const QObject* context) const;
    // Milliseconds until the next event is due (0: due now), -1 when none waits.
    qint64 nextDueIn() const;

    // Runs every event that is due now, one at a time, letting the event
    // loop handle queued work between them, until none is due. Events
    // posted meanwhile with no delay run too. Returns how many ran.
    int runUntilIdle();
    // Runs the next event if it is due; true when one ran (a test's single step).
    bool runOne();
    // With a manual clock: moves it forward by `ms` in steps from due time
    // to due time, running what falls due at each, then runUntilIdle().
    // With the system clock it only runs what is due.
    int advance(qint64 ms);

    // The longest single event run so far, in microseconds (benchmarks).
    qint64 longestRunMicroseconds() const { return m_LongestRunUs; }
    void resetLongestRun() { m_LongestRunUs = 0; }

private:
    struct Event
    {
        qint64 due = 0;
        quint64 sequence = 0;
        const QObject* key = nullptr;
        bool background = false;
        QPointer<QObject> context;
        std::function<void()> run;
    };

    void insert(int delayMs, QObject* context, std::function<void()> event, bool background);
    void runNext();
    void arm();

    Clock* m_Clock;
    qint64 m_LongestRunUs = 0;
    QTimer m_Timer;
    std::vector<Event> m_Events; // ordered by (due, sequence)
    quint64 m_Sequence = 0;
};

} // namespace Service
} // namespace Vyx
