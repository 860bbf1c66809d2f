#pragma once

#include <Vyx/Utils/DestructionObserver.h>

#include <QObject>

#include <type_traits>

namespace Vyx {
namespace Utils {

namespace Detail {

template <typename T>
const QObject* asQObject(const T* object)
{
    if (!object)
        return nullptr;
    if constexpr (std::is_base_of<QObject, std::remove_cv_t<T>>::value)
        return static_cast<const QObject*>(object);
    else
        return dynamic_cast<const QObject*>(object);
}

} // namespace Detail

namespace Const {

// An observing handle over a Qt object the core library owns: it never keeps
// the object alive and reads as empty once the object is destroyed. Gives
// const access; Vyx::Utils::SharedPointer gives non-const access.
template <typename T>
class SharedPointer : public DestructionObserver
{
public:
    SharedPointer() = default;
    explicit SharedPointer(T* object)
        : DestructionObserver(Detail::asQObject(object))
        , m_Object(observed() ? object : nullptr)
    {}
    SharedPointer(const SharedPointer& other)
        : DestructionObserver(other)
        , m_Object(observed() ? other.m_Object : nullptr)
    {}
    SharedPointer& operator=(const SharedPointer& other)
    {
        if (this != &other) {
            DestructionObserver::operator=(other);
            m_Object = observed() ? other.m_Object : nullptr;
        }
        return *this;
    }
    ~SharedPointer() override = default;

    // Watches `object` instead (null empties the handle).
    void reset(T* object = nullptr)
    {
        observe(Detail::asQObject(object));
        m_Object = observed() ? object : nullptr;
    }

    const T* data() const { return m_Object; }
    const T* operator->() const { return m_Object; }
    const T& operator*() const { return *m_Object; }
    bool isNull() const { return !m_Object; }
    explicit operator bool() const { return m_Object != nullptr; }

    bool operator==(const SharedPointer& other) const { return m_Object == other.m_Object; }
    bool operator!=(const SharedPointer& other) const { return m_Object != other.m_Object; }

protected:
    void objectDestroyed() override { m_Object = nullptr; }

    T* m_Object = nullptr;
};

} // namespace Const

// Non-const access to what Const::SharedPointer watches; adds no member.
template <typename T>
class SharedPointer : public Const::SharedPointer<T>
{
public:
    SharedPointer() = default;
    explicit SharedPointer(T* object)
        : Const::SharedPointer<T>(object)
    {}
    SharedPointer(const SharedPointer& other) = default;
    SharedPointer& operator=(const SharedPointer& other) = default;
    ~SharedPointer() override = default;

    T* data() const { return this->m_Object; }
    T* operator->() const { return this->m_Object; }
    T& operator*() const { return *this->m_Object; }
};

} // namespace Utils
} // namespace Vyx
