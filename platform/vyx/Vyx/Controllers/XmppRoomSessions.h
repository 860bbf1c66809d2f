#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace Vyx {
namespace Controllers {

class CommsSessionController;
class CommunicationSession;
class XmppChat;

// The communication sessions of chat rooms and of private chats through
// them. A room is known by its bare address (any case of the resource
// left out); its session is local ("local-room:<room>") until the service
// names it. A private chat with an occupant goes by the occupant's
// nickname (the part of "room/nick" after the room's address).
class XmppRoomSessions
{
public:
    // Makes (or finds) the session of an id with a party, outgoing.
    using SessionMaker = std::function<CommunicationSession*(const QString& id, const QString& peer)>;

    XmppRoomSessions(CommsSessionController* sessions, SessionMaker make);

    // The key of a room's address: its bare address.
    static QString roomKey(const QString& roomJid);

    // The session and chat of the room (null when the user is in none).
    CommunicationSession* sessionOf(const QString& roomJid) const;
    XmppChat* chatOf(const QString& roomJid) const;
    // The session of the room `room` (a key): the one there, else a new
    // local one.
    CommunicationSession* sessionFor(const QString& room);
    // The service named the room's session `sessionId`: a local session
    // takes the name, unless another session has it.
    void name(CommunicationSession* session, const QString& sessionId) const;
    // A one-to-one chat's session with `peer`: when the peer is an occupant
    // ("room/nick") of a room the user is in, its session becomes a private
    // chat through that room, under the nickname.
    void notePrivateChat(CommunicationSession* session, const QString& peer) const;
    // The service opened a private chat (its answer: "to", the occupant's
    // "room/nick", with the session and chat ids): its session (made when
    // new) with its chat, shown. An answer without any of them is left out,
    // and the log says so (null).
    CommunicationSession* openPrivateChat(const QVariantMap& answer);

private:
    QPointer<CommsSessionController> m_Sessions;
    SessionMaker m_Make;
};

} // namespace Controllers
} // namespace Vyx
