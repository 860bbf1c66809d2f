#pragma once

#include <QElapsedTimer>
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
class Scheduler : public QObject
{
    Q_OBJECT

public:
    explicit Scheduler(QObject* parent = nullptr);
    ~Scheduler() override;

    void post(int delayMs, QObject* context, std::function<void()> event);
    void cancel(const QObject* context);

    int pendingCount() const;
    int pendingCount(const QObject* context) const;

private:
    struct Event
    {
        qint64 due = 0;
        quint64 sequence = 0;
        const QObject* key = nullptr;
        QPointer<QObject> context;
        std::function<void()> run;
    };

    void runNext();
    void arm();

    QElapsedTimer m_Clock;
    QTimer m_Timer;
    std::vector<Event> m_Events; // ordered by (due, sequence)
    quint64 m_Sequence = 0;
};

} // namespace Service
} // namespace Vyx
