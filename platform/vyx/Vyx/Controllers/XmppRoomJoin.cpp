/*
 * Applies the service's reply to a room join to the room's XmppChat and tells the caller which of
 * three outcomes happened. On failure it maps the error word, makes the chat idle and emits
 * authorizationFailed. On success it fills in the room's details and sets the chat active, or
 * Creating for a room that was just made.
 */
#include "XmppRoomJoin.h"

#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatMessages.h>

#include <Hyl/Core/Logging/Log.h>

#include <QPointer>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Controllers {

XmppRoomJoin::Outcome XmppRoomJoin::apply(const Backend::Reply& reply, const QString& room, XmppChat* chat)
{
    if (!reply.success) {
        const auto error = XmppChatMessages::joinErrorOf(reply.data.value(ChatsWords::Field::Error).toString());
        LOG_INFO() << "XmppChatController: joining " << room << " failed: " << reply.error;
        // The chat is held in a QPointer because a slot on authorizationFailed may delete it; the
        // check after the emit then skips close.
        QPointer<XmppChat> guarded(chat);
        if (!guarded)
            return Refused;
        guarded->setState(XmppChat::Idle);
        emit guarded->authorizationFailed(room, error);
        // Only a password can change the answer: without one to ask for,
        // the room's session ends.
        if (guarded && error != ChatError::PasswordRequired && error != ChatError::WrongPassword)
            guarded->close();
        return Refused;
    }
    // A success with no chat still counts as Entered, with nothing to update.
    if (!chat)
        return Entered;
    const QString name = reply.data.value(ChatsWords::Field::Name).toString();
    const QString owner = reply.data.value(ChatsWords::Field::Owner).toString();
    chat->setSubject(name);
    chat->setRoomDetails(name, owner, room, reply.data.value(ChatsWords::Field::Owned).toBool());
    if (reply.data.value(ChatsWords::Field::Created).toBool()) {
        chat->setState(XmppChat::Creating);
        return Created;
    }
    chat->setState(XmppChat::Active);
    return Entered;
}

} // namespace Controllers
} // namespace Vyx
