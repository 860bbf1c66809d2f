#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QSharedPointer>

#include <atomic>
#include <optional>

namespace BrevClient {

// A result that a worker thread delivers later. The state goes once from
// Pending to Delivered or Failed; the first completion wins and every later
// one is ignored. Completion may happen on any thread: success() or
// failure() is then emitted on that thread, so a receiver on the
// user-interface thread hears it queued. A receiver connects first and
// then reads getState(), so that a completion in between is not missed.
//
// The future holds no timers and receives no events: its last owner may
// release it on any thread.
class FutureBase : public QObject
{
    Q_OBJECT

public:
    enum State { Pending = 0, Delivered = 1, Failed = 2 };

    explicit FutureBase(QObject* parent = nullptr);

    int getState() const { return m_State.load(std::memory_order_acquire); }

    // Marks the future failed (false when it was complete already).
    bool fail();

signals:
    void success();
    void failure();

protected:
    // Guards the value of the derived future and the move out of Pending.
    mutable QMutex m_Mutex;
    // Moves out of Pending under m_Mutex (the caller holds it); false when
    // the future was complete already.
    bool completeLocked(State state);

private:
    std::atomic<int> m_State{Pending};
};

template <typename T>
class Future : public FutureBase
{
public:
    using Pointer = QSharedPointer<Future<T>>;

    explicit Future(QObject* parent = nullptr)
        : FutureBase(parent)
    {}

    static Pointer create() { return Pointer::create(); }
    static Pointer delivered(const T& value)
    {
        Pointer future = create();
        future->deliver(value);
        return future;
    }
    static Pointer failed()
    {
        Pointer future = create();
        future->fail();
        return future;
    }

    // Stores the value and emits success() (false, and nothing changes,
    // when the future was complete already).
    bool deliver(const T& value)
    {
        {
            QMutexLocker lock(&m_Mutex);
            if (getState() != Pending)
                return false;
            m_Value = value;
            completeLocked(Delivered);
        }
        emit success();
        return true;
    }

    // A copy of the delivered value, taken under the future's mutex;
    // nothing while pending or after a failure.
    std::optional<T> getValue() const
    {
        QMutexLocker lock(&m_Mutex);
        if (getState() != Delivered)
            return std::nullopt;
        return m_Value;
    }

private:
    T m_Value{};
};

} // namespace BrevClient
