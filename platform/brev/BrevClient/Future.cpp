/*
 * Moves the future out of Pending under its mutex and emits failure() only after unlocking, so
 * receivers never run with the lock held; an already completed future stays unchanged and reports
 * false.
 */
#include "Future.h"

namespace BrevClient {

FutureBase::FutureBase(QObject* parent)
    : QObject(parent)
{}

bool FutureBase::completeLocked(State state)
{
    if (getState() != Pending)
        return false;
    m_State.store(state, std::memory_order_release);
    return true;
}

bool FutureBase::fail()
{
    {
        QMutexLocker lock(&m_Mutex);
        if (!completeLocked(Failed))
            return false;
    }
    emit failure();
    return true;
}

} // namespace BrevClient
