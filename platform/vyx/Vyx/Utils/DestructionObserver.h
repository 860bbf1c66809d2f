#pragma once

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Utils {

// Watches one Qt object and tells objectDestroyed() when it is destroyed.
// Copies watch the same object. The notice is delivered in the destroying
// thread, before the object's memory is released.
class DestructionObserver : public QObject
{
    Q_OBJECT

public:
    explicit DestructionObserver(const QObject* observed = nullptr);
    DestructionObserver(const DestructionObserver& other);
    DestructionObserver& operator=(const DestructionObserver& other);
    ~DestructionObserver() override;

    // The watched object; null when none was given or it is gone.
    const QObject* observed() const { return m_Observed; }

protected:
    // Starts watching `observed` (null: nothing), stops watching the previous one.
    void observe(const QObject* observed);

    // The watched object was destroyed; observed() is already null.
    virtual void objectDestroyed() {}

private slots:
    void onDestroyed(QObject* object);

private:
    const QObject* m_Observed = nullptr;
    QMetaObject::Connection m_Connection;
};

} // namespace Utils
} // namespace Vyx
