#pragma once

#include <Vyx/Utils/PropertyNotifier.h>

#include <functional>

namespace Utils {

// The core library's property notifier whose boolean and object answers may
// come from callables (for example the enabled state of a menu entry
// computed from the watched value). The change notification is the base's:
// a change of the watched property still notifies, and readers then get the
// callable's answer.
class PropertyNotifier11 : public Vyx::Utils::PropertyNotifier
{
public:
    PropertyNotifier11(const QObject* object, const char* property, QMetaType::Type type, QObject* parent);
    PropertyNotifier11(Vyx::Utils::PropertyNotifier* source, const char* property, QMetaType::Type type);
    ~PropertyNotifier11() override;

    void setBoolGetter(const std::function<bool()>& getter);
    void setObjectGetter(const std::function<QObject*()>& getter);

    QObject* getAsObject() const override;
    bool getAsBool() const override;

private:
    std::function<QObject*()> m_ObjectGetter;
    std::function<bool()> m_BoolGetter;
};

} // namespace Utils
