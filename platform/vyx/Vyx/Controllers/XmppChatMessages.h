#pragma once

#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Data/Message.h>

#include <QVariant>

namespace Vyx {
namespace Controllers {

// What the area "chats" tells about messages and rooms, read into the
// chat's own terms; anything malformed is read as the safe value.
class XmppChatMessages
{
public:
    // The service's time of a message (years 1970 to 9999); the local time
    // when it sent none or no valid one.
    static QDateTime timeOf(const QVariantMap& data);
    // How many characters of a message's text were cut before it came; 0 for
    // none or for anything that is no positive count.
    static int cutOf(const QVariantMap& data);
    // A one-to-one message: received from its "from", or the user's own
    // ("sent", written in another program of theirs or brought from the
    // archive), which has no sender.
    static Data::Message::Data message(const QVariantMap& data);
    // A message of the room `room`: its writer goes by the nickname the room
    // gives ("nick", else the part of the occupant's address after the
    // room's; at most 1024 characters), never by the room's address.
    static Data::Message::Data roomMessage(const QString& room, const QVariantMap& data);
    // The rooms of a rooms list as maps {jid, name, owner, public, mine}: an
    // entry that is no map or has no room address (at most 1024 characters)
    // is left out, and the log says so.
    static QVariantList rooms(const QVariant& list);
    // The join error of the service's word ("password-required", ...).
    static ChatError::ChatRoomJoinError joinErrorOf(const QString& kind);
};

} // namespace Controllers
} // namespace Vyx
