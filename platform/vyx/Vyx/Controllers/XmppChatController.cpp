/*
 * Turns the chats area's events into chat and session updates, and turns user actions into
 * requests on the area. handleEvent dispatches on the event kind. One-to-one messages find their
 * session through the session controller, while room events look up the room's session and chat in
 * m_Rooms. Reply callbacks hold QPointer guards and return early when the controller, session or
 * chat is gone. Joining marks the chat Joining, and a Created reply leads either to a
 * configuration form for the user or, for rooms in m_DefaultSettingsRooms, straight to
 * roomConfigured with the form as the service sent it.
 */
#include "XmppChatController.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatMessages.h>
#include <Vyx/Controllers/XmppRoomJoin.h>
#include <Vyx/Controllers/XmppRoomOccupants.h>
#include <Vyx/Controllers/XmppRoomSessions.h>
#include <Vyx/Models/ChatRoomsFilter.h>
#include <Vyx/Utils/Jid.h>
#include <Vyx/Webcollab/ShareController.h>

#include <Hyl/Core/Logging/Log.h>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Controllers {

namespace {
// Shorthands for static helpers: timeOf reads a message time from reply data, and roomKey turns a
// given room address into the form that every room request and lookup here uses.
constexpr auto timeOf = &XmppChatMessages::timeOf;
constexpr auto roomKey = &XmppRoomSessions::roomKey;
} // namespace

XmppChatController::XmppChatController(CommsSessionController* sessions)
    : Backend::AreaController(ChatsWords::Area, sessions)
    , m_Sessions(sessions)
    , m_Rooms(sessions,
              [sessions](const QString& id, const QString& peer) { return sessions->sessionFor(id, peer, false); })
{
    // DataForm is registered both unnamed and under the plain name "DataForm", which matches the
    // unqualified type in the signal signatures, so configurations can pass through queued
    // connections.
    qRegisterMetaType<DataForm>();
    qRegisterMetaType<DataForm>("DataForm");
}

void XmppChatController::handleEvent(const Backend::Event& event)
{
    // Dispatch goes by event kind; kinds not listed here are only logged at debug level.
    if (event.kind == ChatsWords::Event::Message)
        onMessage(event);
    else if (event.kind == ChatsWords::Event::Typing)
        onTyping(event);
    else if (event.kind == ChatsWords::Event::RoomMessage)
        onRoomMessage(event);
    else if (event.kind == ChatsWords::Event::RoomDestroyed)
        onRoomDestroyed(event);
    else if (event.kind == ChatsWords::Event::RoomSubject) {
        const QString subject = event.data.value(ChatsWords::Field::Subject).toString();
        XmppChat* chat = roomChat(event.objectId);
        // A subject that is blank after trimming is ignored and the previous one stays; a longer
        // one is cut to 4096 characters. A subject for a room without a chat is dropped.
        if (chat && !subject.trimmed().isEmpty())
            chat->setSubject(subject.left(4096));
    } else if (event.kind == ChatsWords::Event::RoomsChanged)
        emit roomsChanged();
    else if (event.kind == ChatsWords::Event::Classification)
        onClassification(event);
    else if (event.kind == ChatsWords::Event::EnterRoom)
        joinRoom(event.objectId, event.data.value(ChatsWords::Field::Password).toString());
    else if (event.kind == ChatsWords::Event::RoomOccupants || event.kind == ChatsWords::Event::OccupantChanged
             || event.kind == ChatsWords::Event::OccupantLeft)
        onOccupants(event);
    else if (event.kind == ChatsWords::Event::RoomTyping) {
        // Room typing is applied only when the room's chat exists; the typist comes from the From
        // key.
        if (XmppChat* chat = roomChat(event.objectId))
            chat->setTyping(event.data.value(Backend::Keys::From).toString(),
                            event.data.value(ChatsWords::Field::Typing).toBool());
    } else
        LOG_DEBUG() << "XmppChatController: event " << event.kind << " ignored";
}

void XmppChatController::onMessage(const Backend::Event& event)
{
    const QString sessionId = event.data.value(Backend::Keys::Session).toString();
    const QString peer = event.data.value(Backend::Keys::Peer).toString();
    // Both the session id and the peer are needed to reach a session, so missing either drops the
    // message with a warning.
    if (!m_Sessions || sessionId.isEmpty() || peer.isEmpty()) {
        LOG_WARNING() << "XmppChatController: message without session or party; ignored";
        return;
    }
    // Unlike onTyping, which only looks up an existing session with findSession, a message goes
    // through sessionFor.
    CommunicationSession* session = m_Sessions->sessionFor(sessionId, peer, true);
    // From an occupant of a room the user is in: a private chat through it.
    m_Rooms.notePrivateChat(session, peer);
    ChatInterface* chat = session->ensureChat(event.objectId);
    // The user's own message, written in another program of theirs or
    // brought from the archive: shown as sent, announced to nobody.
    const Data::Message::Data message = XmppChatMessages::message(event.data);
    // sent decides below whether anyone is told: the user's own messages only update the chat and
    // the session state.
    const bool sent = message.getDirection() == Data::Message::Sent;
    const QString from = message.getSender();
    const QString text = message.getContentStr();
    // When addMessage refuses the message as a copy, handling ends before the session state
    // changes or any signal goes out.
    if (!chat->addMessage(message)) {
        LOG_INFO() << "XmppChatController: message " << message.getId() << " came again (a copy); dropped";
        return;
    }
    // A chat the user folded away stays folded: the window counts its
    // messages until the user shows it again.
    session->setState(session->getState() | CommunicationSession::ChatMedia);
    if (sent)
        return;
    // Only received messages are checked for share tags and announced through messageReceived.
    applyShareTags(session, text);
    emit messageReceived(chat, from, text);
}

void XmppChatController::applyShareTags(CommunicationSession* session, const QString& text)
{
    // Nothing happens without a session, the session controller or its share controller.
    if (session && m_Sessions && m_Sessions->shareController())
        m_Sessions->shareController()->applyChatMessage(session, text);
}

void XmppChatController::onClassification(const Backend::Event& event)
{
    CommunicationSession* session
        = m_Sessions ? m_Sessions->findSession(event.data.value(Backend::Keys::Session).toString()) : nullptr;
    // An event for a session that is not found is dropped.
    if (!session)
        return;
    const QString name = event.data.value(ChatsWords::Field::Class).toString().trimmed();
    // An empty name is passed on as it is; a non-empty name must be a class that the calls
    // vocabulary accepts. A refused name is logged, cut to 64 characters.
    if (!name.isEmpty() && !Backend::Vocabulary::Calls::isValidClass(name)) {
        LOG_WARNING() << "XmppChatController: refused security class \"" << name.left(64) << "\"";
        return;
    }
    session->setChatSecurityClassification(name);
}

void XmppChatController::classify(CommunicationSession* session, const QString& name)
{
    // A chat without an object id has no service-side chat to classify yet, so nothing is sent.
    // That id arrives with the first successful send (see sendMessage).
    if (!session || !session->getChat() || session->getChat()->objectId().isEmpty())
        return;
    request(ChatsWords::Verb::Classify, session->getChat()->objectId(), {{ChatsWords::Field::Class, name}},
            [](const Backend::Reply& reply) {
                // Only a failure is acted on, by logging it; success changes nothing here.
                if (!reply.success)
                    LOG_WARNING() << "XmppChatController: security class refused: " << reply.error;
            });
}

void XmppChatController::onTyping(const Backend::Event& event)
{
    if (!m_Sessions)
        return;
    CommunicationSession* session = m_Sessions->findSession(event.data.value(Backend::Keys::Session).toString());
    // Typing opens no session: without one the notice has nobody to tell.
    if (!session || !session->getChat())
        return;
    session->getChat()->setTyping(event.data.value(Backend::Keys::From).toString(),
                                  event.data.value(ChatsWords::Field::Typing).toBool());
}

void XmppChatController::sendMessage(CommunicationSession* session, const QString& text)
{
    if (!session)
        return;
    // The session may be gone when the reply comes back; the QPointer lets the callback notice
    // this and stop.
    QPointer<CommunicationSession> guarded(session);
    // The request is addressed by peer with no object id, so it also works for a chat the service
    // has not numbered yet.
    request(ChatsWords::Verb::Send, QString(),
            {{ChatsWords::Field::To, session->getPeerAddress()}, {Backend::Keys::Text, text}},
            [guarded, text](const Backend::Reply& reply) {
                if (!guarded || !guarded->getChat())
                    return;
                ChatInterface* chat = guarded->getChat();
                if (!reply.success) {
                    LOG_WARNING() << "XmppChatController: message not sent: " << reply.error;
                    chat->sendingFailed(text);
                    return;
                }
                // The first successful send gives a chat that has no id the service's chat id; a
                // chat with an id keeps it.
                if (chat->objectId().isEmpty())
                    chat->setObjectId(reply.data.value(ChatsWords::Field::Chat).toString());
                // On success, confirmSent gets the same text plus the id and time from the reply;
                // on failure, that text went to sendingFailed instead.
                chat->confirmSent(text, reply.data.value(Backend::Keys::Id).toString(), timeOf(reply.data));
            });
}

void XmppChatController::sendTyping(CommunicationSession* session, bool typing)
{
    if (session)
        request(ChatsWords::Verb::Typing, QString(),
                {{ChatsWords::Field::To, session->getPeerAddress()}, {ChatsWords::Field::Typing, typing}});
}

void XmppChatController::createChat(const QString& address, const QString& text)
{
    const QString to = address.trimmed();
    // The address is trimmed first; an empty address, empty text or a missing channel sends
    // nothing.
    if (to.isEmpty() || text.isEmpty() || !channel())
        return;
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::Send, QString(), {{ChatsWords::Field::To, to}, {Backend::Keys::Text, text}},
            [self, to, text](const Backend::Reply& reply) {
                // Only a successful reply makes a session, so a failed first message leaves none
                // behind.
                if (!self || !self->m_Sessions || !reply.success)
                    return;
                CommunicationSession* session
                    = self->m_Sessions->sessionFor(reply.data.value(Backend::Keys::Session).toString(), to, false);
                ChatInterface* chat = session->ensureChat(reply.data.value(ChatsWords::Field::Chat).toString());
                chat->confirmSent(text, reply.data.value(Backend::Keys::Id).toString(), timeOf(reply.data));
                session->setState(session->getState() | CommunicationSession::ChatMedia);
            });
}

void XmppChatController::closeChat(const QString& chatId)
{
    if (chatId.isEmpty())
        return;
    // A room's chat is the room's address: the user leaves it.
    if (chatId.contains(QLatin1Char('@')))
        request(ChatsWords::Verb::Leave, chatId);
    else
        request(ChatsWords::Verb::Close, chatId);
}

void XmppChatController::deleteHistory(const QString& chatId)
{
    // History deletion applies only to one-to-one chats; ids containing '@' (rooms) are ignored.
    if (!chatId.isEmpty() && !chatId.contains(QLatin1Char('@')))
        request(ChatsWords::Verb::DeleteHistory, chatId);
}

// --- rooms ---------------------------------------------------------------------------------------

ChatError::ChatRoomJoinError XmppChatController::joinErrorOf(const QString& kind)
{
    return XmppChatMessages::joinErrorOf(kind);
}

void XmppChatController::onOccupants(const Backend::Event& event)
{
    CommunicationSession* session = m_Rooms.sessionOf(event.objectId);
    XmppChat* chat = m_Rooms.chatOf(event.objectId);
    QString by;
    // A missing session gives apply an empty party and null participants. apply returns true when
    // the user was dismissed and puts in by who did it, which the signal then reports.
    if (XmppRoomOccupants::apply(event, session ? session->getPeerAddress() : QString(), chat,
                                 session ? session->getParticipants() : nullptr, &by))
        emit dismissedFromRoom(session->getId(), chat->roomJid(), by);
}

XmppChat* XmppChatController::roomChat(const QString& roomJid) const
{
    return m_Rooms.chatOf(roomJid);
}

void XmppChatController::privateChat(const QString& roomJid, const QString& nick)
{
    const QString room = roomKey(roomJid);
    // Nothing is asked without a room key, a nick that is not blank, a channel and the session
    // controller.
    if (room.isEmpty() || nick.trimmed().isEmpty() || !channel() || !m_Sessions)
        return;
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::PrivateChat, room, {{ChatsWords::Field::Nick, nick}},
            [self](const Backend::Reply& reply) {
                if (!self || !self->m_Sessions)
                    return;
                if (!reply.success) {
                    LOG_WARNING() << "XmppChatController: private chat refused: " << reply.error;
                    return;
                }
                // The whole reply data goes to the room store's openPrivateChat.
                self->m_Rooms.openPrivateChat(reply.data);
            });
}

XmppChat* XmppChatController::joinMyRoom(const QString& roomJid, bool own)
{
    // existingOnly is true, so a room the service does not know is refused rather than created.
    XmppChat* chat = joinRoom(roomJid, QString(), true);
    // The session is marked as a my-room session only when joinRoom returned a chat.
    if (CommunicationSession* session = chat ? m_Rooms.sessionOf(roomKey(roomJid)) : nullptr)
        session->setMyRoomSession(true, own);
    return chat;
}

XmppChat* XmppChatController::joinRoom(const QString& roomJid, const QString& password, bool existingOnly)
{
    const QString room = roomKey(roomJid);
    // An invalid room address or a missing session controller returns null before any session or
    // chat is made.
    if (!m_Sessions || !Vyx::Utils::Jid::isValid(room)) {
        LOG_WARNING() << "XmppChatController: cannot join \"" << roomJid.left(200) << "\": not a room address";
        return nullptr;
    }
    // The session and chat are made before the request, so a failure reply has a chat to reach;
    // ensureRoomChat may still give null.
    CommunicationSession* session = m_Rooms.sessionFor(room);
    XmppChat* chat = session->ensureRoomChat(room);
    if (!chat)
        return nullptr;
    // An Active or Creating room is not joined again and its chat is returned as it is; Idle,
    // Joining and Left chats send a new join.
    if (chat->getState() == XmppChat::Active || chat->getState() == XmppChat::Creating)
        return chat;
    chat->setState(XmppChat::Joining);
    // Both ChatMedia and GroupMedia are OR-ed into the session's state bits.
    session->setState(session->getState() | CommunicationSession::ChatMedia | CommunicationSession::GroupMedia);
    QPointer<XmppChatController> self(this);
    QPointer<XmppChat> guarded(chat);
    QPointer<CommunicationSession> guardedSession(session);
    QVariantMap arguments;
    // Only a non-empty password and a true existingOnly add arguments; otherwise the join request
    // carries none.
    if (!password.isEmpty())
        arguments.insert(ChatsWords::Field::Password, password);
    if (existingOnly)
        arguments.insert(ChatsWords::Field::Existing, true);
    request(ChatsWords::Verb::Join, room, arguments,
            [self, guarded, guardedSession, room](const Backend::Reply& reply) {
                // A chat closed while joining takes no answer (no late form).
                if (!self || !guarded || guarded->getState() == XmppChat::Left)
                    return;
                // A successful reply gives the room's session the service's session id through
                // m_Rooms.name.
                if (reply.success)
                    self->m_Rooms.name(guardedSession, reply.data.value(Backend::Keys::Session).toString());
                // XmppRoomJoin::apply applies the result to the chat. Only a Created result goes
                // further, and self and guarded are checked again after apply.
                if (XmppRoomJoin::apply(reply, room, guarded) != XmppRoomJoin::Created || !self || !guarded)
                    return;
                // m_Forms.read keeps this room's fields of unknown type, so that roomConfigured
                // can send them back with their types.
                const DataForm form = self->m_Forms.read(room, reply.data.value(ChatsWords::Field::Form));
                // A private group chat keeps the room's default settings.
                if (self->m_DefaultSettingsRooms.remove(room))
                    self->roomConfigured(room, form);
                else
                    emit self->xmppRoomConfigReceived(room, form, guarded);
            });
    return chat;
}

void XmppChatController::passwordEntered(const QString& roomJid, const QString& password)
{
    // joinRoom sends a fresh join with the password, unless the chat is already Active or
    // Creating.
    joinRoom(roomJid, password);
}

void XmppChatController::passwordEnterCanceled(const QString& roomJid)
{
    XmppChat* chat = roomChat(roomJid);
    // Cancelling closes a room not yet Active; a room already entered stays.
    if (chat && chat->getState() != XmppChat::Active)
        chat->close();
}

void XmppChatController::sendRoomMessage(const QString& roomJid, const QString& text)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::RoomSend, room, {{Backend::Keys::Text, text}},
            [self, room, text](const Backend::Reply& reply) {
                // The chat is looked up again by room key when the reply comes; if the room has no
                // chat by then, the reply is ignored.
                XmppChat* chat = self ? self->roomChat(room) : nullptr;
                if (!chat)
                    return;
                if (!reply.success) {
                    LOG_WARNING() << "XmppChatController: message to " << room << " not sent: " << reply.error;
                    chat->sendingFailed(text);
                    return;
                }
                chat->confirmSent(text, reply.data.value(Backend::Keys::Id).toString(), timeOf(reply.data));
            });
}

void XmppChatController::sendRoomTyping(const QString& roomJid, bool typing)
{
    // Room typing carries the room key as its object and no recipient.
    request(ChatsWords::Verb::Typing, roomKey(roomJid), {{ChatsWords::Field::Typing, typing}});
}

void XmppChatController::onRoomMessage(const Backend::Event& event)
{
    const QString room = roomKey(event.objectId);
    XmppChat* chat = roomChat(room);
    // Messages of a room the user is not in are not shown.
    if (!chat) {
        LOG_DEBUG() << "XmppChatController: message for a room not entered; dropped";
        return;
    }
    // The writer goes by the nickname the room gives, never by the room's
    // address.
    const Data::Message::Data message = XmppChatMessages::roomMessage(room, event.data);
    const QString from = message.getSender();
    const QString text = message.getContentStr();
    // A message addMessage refuses is neither checked for share tags nor announced. Unlike
    // onMessage, no own-message check comes first.
    if (chat->addMessage(message)) {
        applyShareTags(m_Rooms.sessionOf(room), text);
        emit messageReceived(chat, from, text);
    }
}

void XmppChatController::onRoomDestroyed(const Backend::Event& event)
{
    const QString room = roomKey(event.objectId);
    if (XmppChat* chat = roomChat(room)) {
        // The chat becomes Left before closed(chat, 1), so a later close() on it emits only
        // closeRequested and not closed(this, 0).
        chat->setState(XmppChat::Left);
        chat->setRoomNotExistent(true);
        emit chat->closed(chat, 1);
    }
    // roomDestroyed goes out even when no chat of the room exists.
    emit roomDestroyed(room);
}

void XmppChatController::requestRoomConfiguration(const QString& roomJid)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::GetConfig, room, QVariantMap(), [self, room](const Backend::Reply& reply) {
        if (!self)
            return;
        if (!reply.success) {
            LOG_INFO() << "XmppChatController: configuration of " << room << " refused: " << reply.error;
            // A refusal emits roomConfigurationForbidden, which names no room.
            emit self->roomConfigurationForbidden();
            return;
        }
        const DataForm form = self->m_Forms.read(room, reply.data.value(ChatsWords::Field::Form));
        // roomChat may give null here, and the signal allows a null chat.
        emit self->xmppRoomConfigReceived(room, form, self->roomChat(room));
    });
}

void XmppChatController::roomConfigured(const QString& roomJid, const DataForm& configuration)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    // m_Forms.write adds back the hidden fields of unknown type that were kept when this room's
    // form was read.
    request(ChatsWords::Verb::Configure, room, {{ChatsWords::Field::Form, m_Forms.write(room, configuration)}},
            [self, room](const Backend::Reply& reply) {
                if (!self)
                    return;
                if (!reply.success) {
                    LOG_INFO() << "XmppChatController: configuring " << room << " refused: " << reply.error;
                    emit self->roomConfigurationForbidden();
                    return;
                }
                // Success sets the room chat's subject from the reply's Name and makes the chat
                // Active, which ends Creating.
                if (XmppChat* chat = self->roomChat(room)) {
                    chat->setSubject(reply.data.value(ChatsWords::Field::Name).toString());
                    chat->setState(XmppChat::Active);
                }
                emit self->roomConfigurationApplied(room);
            });
}

void XmppChatController::requestRoomMembers(const QString& roomJid)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::GetMembers, room, QVariantMap(), [self, room](const Backend::Reply& reply) {
        // Failures are not reported; only a successful reply emits the member list.
        if (self && reply.success)
            emit self->memberListReceived(room, reply.data.value(ChatsWords::Field::Members).toStringList());
    });
}

Models::ChatRoomsFilter* XmppChatController::getChatRoomsFilter()
{
    // Made on the first call and kept, so every later call returns the same filter.
    if (!m_ChatRoomsFilter)
        m_ChatRoomsFilter = new Models::ChatRoomsFilter(this, this);
    return m_ChatRoomsFilter;
}

void XmppChatController::requestRooms()
{
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::ListRooms, QString(), QVariantMap(), [self](const Backend::Reply& reply) {
        if (!self)
            return;
        if (!reply.success) {
            LOG_WARNING() << "Chat rooms: the list was refused: " << reply.error;
            return;
        }
        // XmppChatMessages::rooms turns the raw list into checked room maps before roomsReceived.
        const QVariantList rooms = XmppChatMessages::rooms(reply.data.value(ChatsWords::Field::Rooms));
        emit self->roomsReceived(rooms);
    });
}

void XmppChatController::removeParticipantsFromChat(const QString& roomJid, const QStringList& jids)
{
    if (!jids.isEmpty())
        request(ChatsWords::Verb::RemoveMembers, roomKey(roomJid), {{ChatsWords::Field::Jids, jids}});
}

void XmppChatController::destroyRoom(const QString& roomJid)
{
    const QString room = roomKey(roomJid);
    QPointer<XmppChatController> self(this);
    request(ChatsWords::Verb::Destroy, room, QVariantMap(), [self, room](const Backend::Reply& reply) {
        // Only a refusal is reported here; success emits nothing from this callback.
        if (self && !reply.success) {
            LOG_INFO() << "XmppChatController: deleting " << room << " refused: " << reply.error;
            emit self->roomDestructionFailed(room);
        }
    });
}

void XmppChatController::kickParticipant(const QString& roomJid, const QString& jid)
{
    if (!jid.isEmpty())
        request(ChatsWords::Verb::Kick, roomKey(roomJid), {{ChatsWords::Field::Jid, jid}});
}

void XmppChatController::promoteParticipant(const QString& roomJid, const QString& jid)
{
    // Promotion sets AdminAffiliation through the shared setAffiliation.
    setAffiliation(roomJid, jid, ChatsWords::AdminAffiliation);
}

void XmppChatController::demoteParticipant(const QString& roomJid, const QString& jid)
{
    // Demotion sets MemberAffiliation.
    setAffiliation(roomJid, jid, ChatsWords::MemberAffiliation);
}

void XmppChatController::setAffiliation(const QString& roomJid, const QString& jid, int affiliation)
{
    // An empty jid sends no request.
    if (!jid.isEmpty())
        request(ChatsWords::Verb::SetAffiliation, roomKey(roomJid),
                {{ChatsWords::Field::Jid, jid}, {ChatsWords::Field::Affiliation, affiliation}});
}

XmppChat* XmppChatController::createPrivateGroupChat(const QString& roomJid, const QStringList& jids)
{
    const QString room = roomKey(roomJid);
    // The room is marked before joinRoom, so that a Created reply finds it in
    // m_DefaultSettingsRooms and sends the form as received. If the join yields no chat, the mark
    // is removed.
    m_DefaultSettingsRooms.insert(room);
    XmppChat* chat = joinRoom(room);
    if (!chat) {
        m_DefaultSettingsRooms.remove(room);
        return nullptr;
    }
    QVariantList invited;
    // The accounts are copied into a QVariantList for the request; an empty list sends no invite.
    for (const QString& jid : jids)
        invited.append(jid);
    if (!invited.isEmpty())
        request(ChatsWords::Verb::Invite, room, {{ChatsWords::Field::Jids, invited}});
    return chat;
}

XmppChat* XmppChatController::growIntoGroupChat(CommunicationSession* session, const QString& roomJid,
                                                const QStringList& jids)
{
    const QString room = roomKey(roomJid);
    // Null is returned for a null session, an invalid address or a room that already has a
    // session. growIntoRoom runs only after those checks pass, and its false also returns null.
    if (!session || !Vyx::Utils::Jid::isValid(room) || m_Rooms.sessionOf(room) || !session->growIntoRoom(room))
        return nullptr;
    return createPrivateGroupChat(room, jids);
}

void XmppChatController::admitParticipant(const QString& roomJid, const QString& jid)
{
    setAffiliation(roomJid, jid, ChatsWords::GuestAffiliation);
}

bool XmppChatController::requestVCard(const QString& jid, bool force)
{
    // force has no effect. Jid::fromAddress gives the address that is asked for, and an empty
    // result or a missing channel returns false without a request.
    Q_UNUSED(force);
    const QString bare = Vyx::Utils::Jid::fromAddress(jid);
    if (bare.isEmpty() || !channel())
        return false;
    QPointer<XmppChatController> self(this);
    // Answers are reported under the jid as the caller gave it, not the address that was asked
    // for, so listeners match their own key.
    request(ChatsWords::Verb::Vcard, bare, QVariantMap(), [self, jid](const Backend::Reply& reply) {
        if (!self || !reply.success)
            return;
        const QString chat = reply.data.value(ChatsWords::Field::Confchat).toString();
        // Both signals carry the same Confchat value; vCardDetailsReceived also adds the name.
        emit self->vCardDetailsReceived(jid, reply.data.value(ChatsWords::Field::Name).toString(), chat);
        emit self->vCardReceived(jid, chat);
    });
    return true;
}

// --- forms ---------------------------------------------------------------------------------------

QVariantList XmppChatController::formToVariant(const DataForm& form, const QHash<QString, QString>& unknownTypes)
{
    // Static wrappers over XmppRoomForms, so callers need no controller.
    return XmppRoomForms::toVariant(form, unknownTypes);
}

DataForm XmppChatController::formFromVariant(const QVariant& value, QHash<QString, QString>* unknownTypes)
{
    // See formToVariant: the types of fields of unknown type come back through unknownTypes when
    // it is given.
    return XmppRoomForms::fromVariant(value, unknownTypes);
}

} // namespace Controllers
} // namespace Vyx
