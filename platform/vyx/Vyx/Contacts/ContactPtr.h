#pragma once

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QMetaType>

namespace Vyx {
namespace Contacts {

// The observing handle of a contact.
using ContactPtr = Vyx::Utils::SharedPointer<IContact>;
using ConstContactPtr = Vyx::Utils::Const::SharedPointer<IContact>;
namespace Const {
using ContactPtr = Vyx::Utils::Const::SharedPointer<IContact>;
}

} // namespace Contacts
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Contacts::ContactPtr)
Q_DECLARE_METATYPE(Vyx::Contacts::Const::ContactPtr)

namespace Vyx {
namespace Contacts {

// Registers ContactPtr with Qt's meta-type system under the name
// "Vyx::Contacts::ContactPtr", so that it travels in queued signals and
// variants. Safe to call more than once; returns the meta-type id.
inline int registerContactPtrMetaType()
{
    return qRegisterMetaType<ContactPtr>("Vyx::Contacts::ContactPtr");
}

} // namespace Contacts
} // namespace Vyx
