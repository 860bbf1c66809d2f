/*
 * Extends the core library's property notifier so that its boolean and object reads can come from
 * stored callables instead of the watched property. Each getter uses its callable when one is set
 * and otherwise falls back to the base class's own reading. The destructor empties both callables
 * before the base class is torn down.
 */
#include "Utils/property_notifier11.h"

namespace Utils {

PropertyNotifier11::PropertyNotifier11(const QObject* object, const char* property, QMetaType::Type type,
                                       QObject* parent)
    : Vyx::Utils::PropertyNotifier(object, property, type, parent)
{}

PropertyNotifier11::PropertyNotifier11(Vyx::Utils::PropertyNotifier* source, const char* property, QMetaType::Type type)
    : Vyx::Utils::PropertyNotifier(source, property, type)
{}

PropertyNotifier11::~PropertyNotifier11()
{
    // The callables may hold what the base's teardown still reports to.
    m_BoolGetter = nullptr;
    m_ObjectGetter = nullptr;
}

void PropertyNotifier11::setBoolGetter(const std::function<bool()>& getter)
{
    // Passing the member itself back in is caught by comparing addresses and does nothing.
    if (&getter == &m_BoolGetter)
        return;
    m_BoolGetter = getter;
}

void PropertyNotifier11::setObjectGetter(const std::function<QObject*()>& getter)
{
    if (&getter == &m_ObjectGetter)
        return;
    m_ObjectGetter = getter;
}

QObject* PropertyNotifier11::getAsObject() const
{
    if (m_ObjectGetter)
        return m_ObjectGetter();
    return Vyx::Utils::PropertyNotifier::getAsObject();
}

bool PropertyNotifier11::getAsBool() const
{
    // An empty std::function tests false, so clearing a getter with nullptr brings back the base
    // reading.
    if (m_BoolGetter)
        return m_BoolGetter();
    return Vyx::Utils::PropertyNotifier::getAsBool();
}

} // namespace Utils
