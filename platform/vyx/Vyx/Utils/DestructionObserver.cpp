/*
 * Holds a pointer to a QObject, clears it as soon as that object is destroyed and then emits
 * objectDestroyed(). observe() swaps the watched object by cutting the old connection and
 * connecting to the new object's destroyed signal. A copy watches the same object through its own
 * connection. The destructor cuts the connection, so the object's later destruction does not call
 * into a dead observer.
 */
#include "DestructionObserver.h"

namespace Vyx {
namespace Utils {

DestructionObserver::DestructionObserver(const QObject* observed)
{
    observe(observed);
}

// QObject cannot be copied, so the copy starts with a new QObject base that has no parent.
DestructionObserver::DestructionObserver(const DestructionObserver& other)
    : QObject()
{
    observe(other.m_Observed);
}

DestructionObserver& DestructionObserver::operator=(const DestructionObserver& other)
{
    if (this != &other)
        observe(other.m_Observed);
    return *this;
}

DestructionObserver::~DestructionObserver()
{
    QObject::disconnect(m_Connection);
}

void DestructionObserver::observe(const QObject* observed)
{
    if (observed == m_Observed)
        return;
    QObject::disconnect(m_Connection);
    m_Connection = QMetaObject::Connection();
    m_Observed = observed;
    if (m_Observed) {
        // Direct: the pointer must read as empty as soon as the object starts
        // to die, whichever thread destroys it.
        m_Connection
            = connect(m_Observed, &QObject::destroyed, this, &DestructionObserver::onDestroyed, Qt::DirectConnection);
    }
}

void DestructionObserver::onDestroyed(QObject* object)
{
    // A destroyed signal from an object that is no longer watched is ignored.
    if (object != m_Observed)
        return;
    QObject::disconnect(m_Connection);
    m_Connection = QMetaObject::Connection();
    m_Observed = nullptr;
    objectDestroyed();
}

} // namespace Utils
} // namespace Vyx
