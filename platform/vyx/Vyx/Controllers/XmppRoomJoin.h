#pragma once

#include <Vyx/Backend/Envelope.h>

namespace Vyx {
namespace Controllers {

class XmppChat;

// The service's answer to entering a room, applied to the room's chat.
class XmppRoomJoin
{
public:
    enum Outcome {
        // The chat is idle again and tells why (authorizationFailed, the
        // join error of the service's word); unless a password can change
        // the answer, it is closed as well.
        Refused,
        // The chat has the room's name (as its subject), owner and address,
        // and is active.
        Entered,
        // The same for a room made by entering it: it waits for its first
        // configuration (state Creating).
        Created,
    };

    static Outcome apply(const Backend::Reply& reply, const QString& room, XmppChat* chat);
};

} // namespace Controllers
} // namespace Vyx
