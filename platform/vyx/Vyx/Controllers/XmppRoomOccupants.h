#pragma once

#include <Vyx/Backend/Envelope.h>

namespace Vyx {
namespace Data {
class CommsSessionParticipants;
}
namespace Controllers {

class XmppChat;

// The people of a room the user is in, as the area "chats" tells them
// ("room-occupants", "occupant-changed", "occupant-left"), applied to the
// room's chat and its session's participants: each occupant (by address,
// with the nickname as its name) with its affiliation, in the chat, muted
// or talking; the user's own affiliation on the chat; who left and how. The
// room's own address is never one of its people. A record without an
// address or with an affiliation that is no number from 0 to 7 is left out,
// and the log says so.
class XmppRoomOccupants
{
public:
    // Applies `event` to the room whose address is `roomAddress` (nothing
    // without its chat, for a room not entered). True when
    // it says that the user was sent out (kicked or banned) of the active
    // room: the chat is left, and `by` gets who sent them out (at most 1024
    // characters).
    static bool apply(const Backend::Event& event, const QString& roomAddress, XmppChat* chat,
                      Data::CommsSessionParticipants* participants, QString* by);
};

} // namespace Controllers
} // namespace Vyx
