#pragma once

#include <Hyl/Core/Logging/Backtrace.h>
#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/RefCountable.h>

#include <QByteArray>
#include <QObject>

#include <type_traits>

namespace Hyl {
namespace Core {
namespace Refcounting {

namespace Detail {

// The name of T as the compiler spells it, taken from the "[with T = ...]"
// part of this function's own pretty name.
template <typename T>
QByteArray typeName()
{
    const QByteArray pretty(__PRETTY_FUNCTION__);
    const QByteArray key("T = ");
    const int at = pretty.indexOf(key);
    if (at < 0)
        return QByteArrayLiteral("?");
    int end = pretty.size();
    int depth = 0;
    for (int i = at + key.size(); i < pretty.size(); ++i) {
        const char c = pretty.at(i);
        if (c == '<' || c == '(')
            ++depth;
        else if ((c == '>' || c == ')') && depth > 0)
            --depth;
        else if ((c == ';' || c == ']') && depth == 0) {
            end = i;
            break;
        }
    }
    return pretty.mid(at + key.size(), end - at - key.size()).trimmed();
}

// Function names of the handle's records: "Hyl::Core::Refcounting::SmartPtr<class X>::SmartPtr" and so on.
template <typename T>
struct Names
{
    static const char* of(int which)
    {
        static const QByteArray prefix = "Hyl::Core::Refcounting::SmartPtr<class " + typeName<T>() + ">::";
        static const QByteArray names[]
            = {prefix + "SmartPtr", prefix + "~SmartPtr", prefix + "operator =", prefix + "operator ->"};
        return names[which].constData();
    }
};

enum Operation { Construct = 0, Destroy = 1, Assign = 2, Access = 3 };

} // namespace Detail

// Intrusive reference-counted handle over objects deriving from
// Hyl::Core::RefCountable. The last handle of an object with auto-delete set
// deletes it. Trace records (level 0) are written for objects with the trace
// flag or a count beyond REFCOUNT_MAX; misuse (a count out of range, member
// access through an empty handle) is reported at level 4 followed by a
// back-trace, and the program carries on.
template <typename T>
class SmartPtr
{
public:
    SmartPtr(T* object = nullptr)
        : m_T(object)
    {
        if (m_T) {
            traceIfDue(Detail::Construct, " calling Reference() for ", false, __LINE__);
            m_T->Reference();
        }
    }

    SmartPtr(const SmartPtr& other)
        : m_T(other.m_T)
    {
        if (m_T) {
            traceIfDue(Detail::Construct, " calling Reference() for ", true, __LINE__);
            m_T->Reference();
        }
    }

    virtual ~SmartPtr()
    {
        if (m_T) {
            traceIfDue(Detail::Destroy, " calling Unreference() for ", true, __LINE__);
            if (m_T->Unreference()) {
                T* dead = m_T;
                m_T = nullptr;
                delete dead;
            }
        }
    }

    SmartPtr& operator=(T* object)
    {
        checkCount(Detail::Assign, __LINE__);
        if (object == m_T)
            return *this;
        if (m_T) {
            traceIfDue(Detail::Assign, " calling Unreference() for ", true, __LINE__);
            if (m_T->Unreference()) {
                T* dead = m_T;
                m_T = nullptr;
                delete dead;
            }
        }
        m_T = object;
        if (m_T) {
            traceIfDue(Detail::Assign, " calling Reference() for ", true, __LINE__);
            m_T->Reference();
        }
        return *this;
    }

    SmartPtr& operator=(const SmartPtr& other) { return *this = other.m_T; }

    // The held object. On an empty handle the error is logged and null is
    // handed back: the caller must not use it.
    T* operator->() const
    {
        checkCount(Detail::Access, __LINE__);
        if (!m_T) {
            LOG_CAT_FN(4, "AppLogger", Detail::Names<T>::of(Detail::Access)) << "Assertion '"
                                                                             << "m_T"
                                                                             << "' failed: "
                                                                             << "NULL pointer dereference";
            do_backtrace();
        }
        return m_T;
    }

    T* get() const { return m_T; }
    bool isNull() const { return !m_T; }
    explicit operator bool() const { return m_T != nullptr; }

    bool operator==(const SmartPtr& other) const { return m_T == other.m_T; }
    bool operator!=(const SmartPtr& other) const { return m_T != other.m_T; }
    bool operator==(const T* object) const { return m_T == object; }
    bool operator!=(const T* object) const { return m_T != object; }

private:
    void checkCount(Detail::Operation operation, int line) const
    {
        if (m_T && static_cast<unsigned int>(m_T->ReferenceCount()) >= REFCOUNT_MAX) {
            ::Hyl::Core::Logging::ApacheLogger(__FILE__, line, Detail::Names<T>::of(operation), 4, "AppLogger").stream()
                << "Assertion '"
                << "!m_T || m_T->ReferenceCount() < REFCOUNT_MAX"
                << "' failed: "
                << "Refcount error!";
            do_backtrace();
        }
    }

    // The handle's trace record, written before the call it names when the
    // object is traced, its count is above REFCOUNT_MAX, or (when `atZero`)
    // its count is 0.
    void traceIfDue(Detail::Operation operation, const char* call, bool atZero, int line) const
    {
        const unsigned int count = static_cast<unsigned int>(m_T->ReferenceCount());
        if (!(m_T->isTraced() || count > REFCOUNT_MAX || (atZero && count == 0)))
            return;
        ::Hyl::Core::Logging::ApacheLogger record(__FILE__, line, Detail::Names<T>::of(operation), 0, "AppLogger");
        record.stream() << "SmartPtr " << static_cast<const void*>(this) << call;
        if constexpr (std::is_base_of<QObject, T>::value)
            record.stream() << static_cast<const QObject*>(m_T);
        else
            record.stream() << static_cast<const void*>(m_T);
    }

    T* m_T;
};

} // namespace Refcounting
} // namespace Core
} // namespace Hyl
