#pragma once

#include <QObject>

namespace Vyx {
namespace Contacts {
namespace Properties {
Q_NAMESPACE

// The keys of a contact's property map. A record from the server may name
// any card field by its number, so the type holds every int, not only the
// named ones.
enum Key : int {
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
    // Directory fields of search results.
    StreetAddress = 14,
    PostalCode = 15,
    City = 17,
    StateName = 18,
    Country = 19,
    Department = 12,
    Web = 13,
    HomePhone = 22,
    Extension = 23,
    Pager = 24,
    State = 41,
    YahooId = 45,
    OrvantaUid = 47,
    ConfNumber = 49,
    ConfId = 50,
    SecurityPin = 51,
    // The personal meeting room: 52 the dial-in number used when 53 is
    // empty, 53 the dial-in number, 54 the conference id, 55 the security
    // PIN, 56 the moderator PIN, 57 the web-collaboration address, 58 the
    // chat address.
    BridgeId = 52,
    RoomDialIn = 53,
    RoomId = 54,
    RoomPin = 55,
    RoomModeratorPin = 56,
    RoomWebCollab = 57,
    FirstName = 60,
    LastName = 61,
    HiraganaFirstName = 62,
    HiraganaLastName = 63,
    GroupId = 64,
    // The address a temporary contact was made for (a participant added by
    // address, the voice mail's number).
    Address = 20,
    // The address of the chat of the contact's own meeting room.
    ConferenceChat = 58,
    // Where calls transferred to the contact go (team telephony); the call
    // address when empty.
    TransferAddress = 25,
};
Q_ENUM_NS(Key)

} // namespace Properties
} // namespace Contacts
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Contacts::Properties::Key)
