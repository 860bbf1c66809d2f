#pragma once

#include <QObject>

namespace Vyx {
namespace Contacts {
namespace Properties {
Q_NAMESPACE

// The keys of a contact's property map.
enum Key {
    None = 0,
    Name = 1,
    Sip = 2,
    Jid = 3,
    Phone = 4,
    Mobile = 5,
    Email = 6,
    Title = 7,
    Company = 8,
    Location = 9,
    // The address a temporary contact was made for (a participant added by
    // address, the voice mail's number).
    Address = 20,
    // The address of the chat of the contact's own meeting room.
    ConferenceChat = 58,
};
Q_ENUM_NS(Key)

} // namespace Properties
} // namespace Contacts
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Contacts::Properties::Key)
