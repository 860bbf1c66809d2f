/*
 * Watches a property through Qt's meta-object system. watch() connects the object's destroyed()
 * and the property's notify signal to private slots that emit changed(). A chained notifier
 * listens to its source's changed(), re-reads the source's object each time and moves to it when
 * it differs. Every reader fetches the live property value through getAsVariant().
 */
#include "Vyx/Utils/PropertyNotifier.h"

namespace Vyx {
namespace Utils {

PropertyNotifier::PropertyNotifier(const QObject* object, const char* property, QMetaType::Type type, QObject* parent)
    : QObject(parent)
    , m_Property(property)
    , m_Type(type)
{
    watch(object);
}

PropertyNotifier::PropertyNotifier(PropertyNotifier* source, const char* property, QMetaType::Type type)
    : QObject(source)
    , m_Property(property)
    , m_Type(type)
    , m_Source(source)
{
    if (source) {
        connect(source, &PropertyNotifier::changed, this, &PropertyNotifier::onSourceChanged);
        watch(source->getAsObject());
    }
}

PropertyNotifier::~PropertyNotifier() = default;

void PropertyNotifier::watch(const QObject* object)
{
    disconnect(m_NotifyConnection);
    disconnect(m_DestroyedConnection);
    m_Object = object;
    // With no property name the object is stored but nothing is connected, and getAsVariant
    // answers an invalid value.
    if (!object || m_Property.isEmpty())
        return;
    m_DestroyedConnection = connect(object, &QObject::destroyed, this, &PropertyNotifier::onObjectDestroyed);
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(m_Property.constData());
    if (index < 0)
        return;
    const QMetaProperty property = meta->property(index);
    if (!property.hasNotifySignal())
        return;
    // The notify signal is known only at run time as a QMetaMethod, so the slot is looked up the
    // same way to use that form of connect.
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("onValueChanged()"));
    m_NotifyConnection = connect(object, property.notifySignal(), this, slot);
}

QVariant PropertyNotifier::getAsVariant() const
{
    if (!m_Object || m_Property.isEmpty())
        return QVariant();
    QVariant value = m_Object->property(m_Property.constData());
    // When conversion to the requested type fails, the value comes back in its own type rather
    // than empty.
    if (value.isValid() && m_Type != QMetaType::UnknownType && value.userType() != int(m_Type)) {
        QVariant converted = value;
        if (converted.convert(int(m_Type)))
            return converted;
    }
    return value;
}

QObject* PropertyNotifier::getAsObject() const
{
    const QVariant value = getAsVariant();
    if (!value.canConvert<QObject*>())
        return nullptr;
    return value.value<QObject*>();
}

QString PropertyNotifier::getAsString() const
{
    return getAsVariant().toString();
}

int PropertyNotifier::getAsInt() const
{
    return getAsVariant().toInt();
}

bool PropertyNotifier::getAsBool() const
{
    return getAsVariant().toBool();
}

bool PropertyNotifier::connectNotifier(const QObject* receiver, const char* member, Qt::ConnectionType type) const
{
    if (!receiver || !member)
        return false;
    return bool(connect(this, SIGNAL(changed()), receiver, member, type));
}

void PropertyNotifier::onValueChanged()
{
    emit changed();
}

void PropertyNotifier::onSourceChanged()
{
    QObject* object = m_Source ? m_Source->getAsObject() : nullptr;
    // Reattaching only for a different object keeps the current connections; changed() is emitted
    // either way.
    if (object != m_Object.data())
        watch(object);
    emit changed();
}

void PropertyNotifier::onObjectDestroyed()
{
    disconnect(m_NotifyConnection);
    disconnect(m_DestroyedConnection);
    m_Object.clear();
    emit changed();
}

} // namespace Utils
} // namespace Vyx
