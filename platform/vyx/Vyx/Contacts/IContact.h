#pragma once

#include <QObject>

namespace Vyx {
namespace Contacts {

// A contact of the signed-in user, owned by the core library. The system
// holds contacts through Vyx::Contacts::ContactPtr, which reads as empty
// once the library destroys the contact.
class IContact : public QObject
{
    Q_OBJECT

public:
    explicit IContact(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    ~IContact() override = default;
};

} // namespace Contacts
} // namespace Vyx
