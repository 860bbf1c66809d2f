#pragma once

#include <QMetaProperty>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Vyx {
namespace Utils {

// Watches one named property of an object and reports its value in the form
// a caller asks for. A notifier either watches a fixed object, or follows the
// object another notifier currently reports (a chain such as "the session's
// call's state"): when the source reports another object, the notifier moves
// to it. Every change of the watched value, of the watched object and the
// watched object's destruction emit changed().
//
// A property without a notify signal is read at every call; changes of it are
// not announced.
class PropertyNotifier : public QObject
{
    Q_OBJECT

public:
    // Watches `property` of `object` (may be null: every reader then answers
    // its empty value). `type` is the type callers expect; getAsVariant()
    // converts to it when it can.
    PropertyNotifier(const QObject* object, const char* property, QMetaType::Type type, QObject* parent = nullptr);
    // Watches `property` of the object `source` reports (getAsObject()); the
    // notifier is a child of the source and lives as long as it.
    PropertyNotifier(PropertyNotifier* source, const char* property, QMetaType::Type type);
    ~PropertyNotifier() override;

    virtual QVariant getAsVariant() const;
    virtual QObject* getAsObject() const;
    virtual QString getAsString() const;
    virtual int getAsInt() const;
    virtual bool getAsBool() const;

    // The watched object (null when there is none) and the property's name.
    const QObject* object() const { return m_Object.data(); }
    QByteArray propertyName() const { return m_Property; }
    QMetaType::Type type() const { return m_Type; }

    // Connects changed() to `member` (a SLOT() or SIGNAL() text) of
    // `receiver`; false (and nothing connected) when either is unusable.
    bool connectNotifier(const QObject* receiver, const char* member,
                         Qt::ConnectionType type = Qt::AutoConnection) const;

signals:
    void changed();

private slots:
    void onValueChanged();
    void onSourceChanged();
    void onObjectDestroyed();

private:
    void watch(const QObject* object);

    QPointer<const QObject> m_Object;
    QByteArray m_Property;
    QMetaType::Type m_Type;
    QPointer<PropertyNotifier> m_Source;
    QMetaObject::Connection m_NotifyConnection;
    QMetaObject::Connection m_DestroyedConnection;
};

} // namespace Utils
} // namespace Vyx
