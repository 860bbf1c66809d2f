#pragma once

#include <Hyl/Core/Logging/Backtrace.h>
#include <Hyl/Core/Logging/Log.h>

#include <QtGlobal>

namespace Hyl {
namespace Core {

// A count above which (or a negative count, compared as unsigned) every
// change is traced and reported as an error.
constexpr unsigned int REFCOUNT_MAX = 10000;

// Base of every reference-counted object, held through
// Hyl::Core::Refcounting::SmartPtr. The count is a plain integer: counted
// objects are referenced and released on the user-interface thread only.
//
// A new object has count 0; the first handle takes it to 1. With auto-delete
// set, the handle that releases the last reference deletes the object through
// its virtual destructor. With trace set, every change of the count is
// recorded at trace level with the object's name.
class RefCountable
{
public:
    explicit RefCountable(bool autoDelete = true, bool trace = false, const char* name = nullptr)
        : m_AutoDelete(autoDelete)
        , m_Trace(trace)
        , m_Name(name)
    {}
    virtual ~RefCountable() = default;

    // A copy is a new object: it starts without references.
    RefCountable(const RefCountable& other)
        : m_AutoDelete(other.m_AutoDelete)
        , m_Trace(other.m_Trace)
        , m_Name(other.m_Name)
    {}
    RefCountable& operator=(const RefCountable&) { return *this; }

    void Reference()
    {
        const unsigned int count = static_cast<unsigned int>(m_RefCount);
        if (m_Trace || count >= REFCOUNT_MAX) {
            LOG_CAT_FN(0, "AppLogger", "Hyl::Core::RefCountable::Reference")
                << static_cast<const void*>(this) << " Refcount upping to " << (count + 1u) << " for " << m_Name;
            do_backtrace();
        }
        m_RefCount = static_cast<qint32>(count + 1u);
        if (m_RefCount == 0) {
            LOG_CAT_FN(4, "AppLogger", "Hyl::Core::RefCountable::Reference") << "Assertion '"
                                                                             << "m_RefCount > 0"
                                                                             << "' failed: "
                                                                             << "Refcount error!";
            do_backtrace();
        }
    }

    // True exactly when this released the last reference of an object with
    // auto-delete set: the caller then deletes the object.
    bool Unreference()
    {
        const unsigned int count = static_cast<unsigned int>(m_RefCount);
        if (m_Trace || count == 0 || count >= REFCOUNT_MAX) {
            LOG_CAT_FN(0, "AppLogger", "Hyl::Core::RefCountable::Unreference")
                << static_cast<const void*>(this) << " Refcount lowering to " << static_cast<qint32>(count - 1u)
                << " for " << m_Name;
            do_backtrace();
        }
        if (count == 0) {
            LOG_CAT_FN(4, "AppLogger", "Hyl::Core::RefCountable::Unreference") << "Assertion '"
                                                                               << "m_RefCount > 0"
                                                                               << "' failed: "
                                                                               << "Refcount error!";
            do_backtrace();
        }
        if (count >= REFCOUNT_MAX) {
            LOG_CAT_FN(4, "AppLogger", "Hyl::Core::RefCountable::Unreference") << "Assertion '"
                                                                               << "m_RefCount < REFCOUNT_MAX"
                                                                               << "' failed: "
                                                                               << "Refcount error!";
            do_backtrace();
        }
        m_RefCount = static_cast<qint32>(count - 1u);
        return m_RefCount == 0 && m_AutoDelete;
    }

    qint32 ReferenceCount() const { return m_RefCount; }

    bool isAutoDelete() const { return m_AutoDelete; }
    void setAutoDelete(bool autoDelete) { m_AutoDelete = autoDelete; }
    bool isTraced() const { return m_Trace; }
    void setTrace(bool trace) { m_Trace = trace; }
    // The name printed in trace records; the text must outlive the object
    // (a string literal does).
    const char* refCountName() const { return m_Name; }
    void setRefCountName(const char* name) { m_Name = name; }

private:
    qint32 m_RefCount = 0;
    bool m_AutoDelete;
    bool m_Trace;
    const char* m_Name;
};

} // namespace Core
} // namespace Hyl
