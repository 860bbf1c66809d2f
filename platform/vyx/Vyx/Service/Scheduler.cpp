#include "Scheduler.h"

#include <algorithm>

namespace Vyx {
namespace Service {

Scheduler::Scheduler(QObject* parent)
    : QObject(parent)
{
    m_Clock.start();
    m_Timer.setSingleShot(true);
    m_Timer.setTimerType(Qt::PreciseTimer);
    connect(&m_Timer, &QTimer::timeout, this, &Scheduler::runNext);
}

Scheduler::~Scheduler() = default;

void Scheduler::post(int delayMs, QObject* context, std::function<void()> event)
{
    Event entry;
    entry.due = m_Clock.elapsed() + std::max(0, delayMs);
    entry.sequence = ++m_Sequence;
    entry.key = context;
    entry.context = context;
    entry.run = std::move(event);
    auto position = std::upper_bound(m_Events.begin(), m_Events.end(), entry, [](const Event& a, const Event& b) {
        return a.due < b.due || (a.due == b.due && a.sequence < b.sequence);
    });
    m_Events.insert(position, std::move(entry));
    arm();
}

void Scheduler::cancel(const QObject* context)
{
    m_Events.erase(std::remove_if(m_Events.begin(), m_Events.end(),
                                  [context](const Event& event) { return event.key == context; }),
                   m_Events.end());
    arm();
}

int Scheduler::pendingCount() const
{
    return int(m_Events.size());
}

int Scheduler::pendingCount(const QObject* context) const
{
    return int(std::count_if(m_Events.begin(), m_Events.end(),
                             [context](const Event& event) { return event.key == context; }));
}

void Scheduler::runNext()
{
    if (m_Events.empty())
        return;
    if (m_Events.front().due > m_Clock.elapsed()) {
        arm();
        return;
    }
    Event event = std::move(m_Events.front());
    m_Events.erase(m_Events.begin());
    // Armed before running: the event may post, cancel or even spin a nested
    // event loop (a blocking dialog), and the queue must go on meanwhile.
    arm();
    if (event.context && event.run)
        event.run();
}

void Scheduler::arm()
{
    if (m_Events.empty()) {
        m_Timer.stop();
        return;
    }
    const qint64 wait = std::max<qint64>(0, m_Events.front().due - m_Clock.elapsed());
    m_Timer.start(int(std::min<qint64>(wait, 24 * 3600 * 1000)));
}

} // namespace Service
} // namespace Vyx
