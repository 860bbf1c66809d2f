/*
 * Queues callbacks by due time and runs them from a single-shot timer. post() and postBackground()
 * insert into m_Events, which is kept sorted by (due, sequence). arm() sets the timer for the
 * front event, and each timeout runs at most one event. The Clock supplies now(); with a manual
 * clock the timer waits for the clock's advanced signal, while tests step events themselves
 * through runOne, runUntilIdle and advance.
 */
#include "Scheduler.h"

#include <Vyx/Service/Clock.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>

namespace Vyx {
namespace Service {

Scheduler::Scheduler(QObject* parent, Clock* clock)
    : QObject(parent)
    , m_Clock(clock ? clock : new SystemClock(this))
{
    m_Timer.setSingleShot(true);
    m_Timer.setTimerType(Qt::PreciseTimer);
    connect(&m_Timer, &QTimer::timeout, this, &Scheduler::runNext);
    // A manual clock changes only when moved, so its advanced signal must re-arm the timer for
    // events that have just fallen due.
    connect(m_Clock, &Clock::advanced, this, &Scheduler::arm);
}

Scheduler::~Scheduler() = default;

qint64 Scheduler::now() const
{
    return m_Clock->now();
}

void Scheduler::post(int delayMs, QObject* context, std::function<void()> event)
{
    insert(delayMs, context, std::move(event), false);
}

void Scheduler::postBackground(int delayMs, QObject* context, std::function<void()> event)
{
    insert(delayMs, context, std::move(event), true);
}

void Scheduler::insert(int delayMs, QObject* context, std::function<void()> event, bool background)
{
    Event entry;
    entry.background = background;
    // Negative delays count as 0. With now() at 1000 and a delay of 250, due is 1250.
    entry.due = now() + std::max(0, delayMs);
    entry.sequence = ++m_Sequence;
    // The raw key still matches in cancel() and pendingCount() after the context is destroyed,
    // while the QPointer then turns null and the event is dropped unrun.
    entry.key = context;
    entry.context = context;
    entry.run = std::move(event);
    // upper_bound on (due, sequence) places the new entry after every event with the same due
    // time, since its sequence is the largest so far, which keeps posting order.
    auto position = std::upper_bound(m_Events.begin(), m_Events.end(), entry, [](const Event& a, const Event& b) {
        return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
    });
    m_Events.insert(position, std::move(entry));
    arm();
}

void Scheduler::cancel(const QObject* context)
{
    // Removes every event of the context, background ones included. The timer is then re-armed
    // because the front may have changed.
    m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(),
                                  [context](const Event& event) { return event.key == context; }),
                   m_Events.end());
    arm();
}

int Scheduler::pendingCount() const
{
    // Background events are left out here, but the per-context count includes them.
    return int(std::count_if(m_Events.begin(), m_Events.end(), [](const Event& event) { return !event.background; }));
}

int Scheduler::pendingCount(const QObject* context) const
{
    return int(std::count_if(m_Events.begin(), m_Events.end(),
                             [context](const Event& event) { return event.key == context; }));
}

qint64 Scheduler::nextDueIn() const
{
    if (m_Events.empty())
        return -1;
    return std::max<qint64>(0, m_Events.front().due - now());
}

void Scheduler::runNext()
{
    if (m_Events.empty())
        return;
    // When the front is not yet due by the clock, the timer is re-armed for the remaining time
    // instead of running the event early.
    if (m_Events.front().due > now()) {
        arm();
        return;
    }
    runOne();
}

bool Scheduler::runOne()
{
    if (m_Events.empty() || m_Events.front().due > now())
        return false;
    // The event is moved out and erased before it runs, so the callback sees a queue without
    // itself.
    Event event = std::move(m_Events.front());
    m_Events.erase(m_Events.begin());
    // Armed before running: the event may post, cancel or even spin a nested
    // event loop (a blocking dialog), and the queue must go on meanwhile.
    arm();
    // An event whose context is gone, or that has no function, is dropped but still counts as one
    // that ran.
    if (event.context && event.run) {
        QElapsedTimer spent;
        spent.start();
        event.run();
        m_LongestRunUs = std::max(m_LongestRunUs, spent.nsecsElapsed() / 1000);
    }
    return true;
}

int Scheduler::runUntilIdle()
{
    int count = 0;
    // Queued work of the receivers first, then one event, then their
    // queued work again: the order the event loop would give.
    QCoreApplication::sendPostedEvents();
    // Stops at the first event that is not due; events posted with no delay during the loop are
    // due now and run too.
    while (runOne()) {
        ++count;
        QCoreApplication::sendPostedEvents();
    }
    return count;
}

int Scheduler::advance(qint64 ms)
{
    int count = runUntilIdle();
    // Only a manual clock can be moved; with any other clock, advance() runs only what is already
    // due.
    auto* manual = m_Clock->isManual() ? static_cast<ManualClock*>(m_Clock) : nullptr;
    if (!manual)
        return count;
    const qint64 target = manual->now() + std::max<qint64>(0, ms);
    // Moves from due time to due time. Starting at 0 with ms 100 and events due at 30 and 70, the
    // clock goes to 30 and runs, then to 70 and runs, then to 100. The front is re-read on each
    // pass, so events posted meanwhile that are due by the target run as well.
    while (!m_Events.empty() && m_Events.front().due <= target) {
        // The front may already be overdue, so a negative step is clamped to 0.
        const qint64 step = m_Events.front().due - manual->now();
        manual->advance(std::max<qint64>(0, step));
        count += runUntilIdle();
    }
    manual->advance(target - manual->now());
    count += runUntilIdle();
    return count;
}

void Scheduler::arm()
{
    if (m_Events.empty()) {
        m_Timer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, m_Events.front().due - now());
    // On a manual clock, an event due now (wait 0) still fires from the event loop.
    if (wait > 0 && m_Clock->isManual()) {
        // Nothing is due until someone moves the clock (`advanced` re-arms).
        m_Timer.stop();
        return;
    }
    // The wait is capped at one day to fit QTimer's int. For a longer delay the timer fires early,
    // runNext() finds nothing due and re-arms.
    m_Timer.start(int(std::min<qint64>(wait, 24 * 3600 * 1000)));
}

} // namespace Service
} // namespace Vyx
