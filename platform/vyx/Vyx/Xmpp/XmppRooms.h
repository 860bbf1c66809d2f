#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <functional>

class QDomElement;
class QXmppClient;
class QXmppDataForm;
class QXmppIq;
class QXmppMucManager;

namespace Vyx {
namespace Controllers {
class DataForm;
}
namespace Xmpp {

class RoomLink;

// The chats area's rooms over XMPP multi-user chat (QXmppMucManager and
// QXmppMucRoom), with the same verbs and events as the embedded service:
// - join <room> {password, existing} -> {room, session, name, owner, owned,
//   created, form}; a refusal carries {error}: password-required (no
//   password given), wrong-password, members-only, banned, not-found (an
//   existing room asked for and none there), else the server's words;
// - leave, room-send {text} -> {id, time}, typing <room> {typing};
// - get-config -> {form}, configure {form} -> {name}, get-members ->
//   {members}, remove-members {jids}, destroy, kick {jid}, set-affiliation
//   {jid, affiliation}, invite {jids} -> {invited}, list-rooms -> {rooms},
//   private-chat {nick} -> {chat, session, to: room/nick} (a one-to-one
//   chat with an occupant through the room, which the channel carries)
//   (the rooms the server's room service lists); refused with {error:
//   forbidden} where the server says no, {error: not-in-room} before joining;
// - events room-message {id, from (room/nick), nick (the one the room gives
//   the writer), text, cut (how many characters were cut for length, when
//   any were), time, session, peer},
//   room-typing {from, typing}, room-subject {subject}, room-occupants,
//   occupant-changed and occupant-left {jid, nick, reason, by} (the user's
//   own record marked self: kicked or banned, it leaves with reason
//   dismissed), room-destroyed; an invitation received, from anyone,
//   directly or through the room (with the room's password), is enter-room
//   (the program enters the room), at most ten a minute (the rest are
//   logged and dropped).
// Forms travel as the envelope's lists of fields and are turned into
// QXmppDataForm through Vyx::Controllers::DataForm. Everything from the
// server is cut to size and cleaned of control characters; a room that
// does not answer a join in time refuses it.
class XmppRooms : public QObject
{
    Q_OBJECT

public:
    using Answer = std::function<void(const Backend::Reply&)>;
    using Tell = std::function<void(const Backend::Event&)>;

    XmppRooms(QXmppClient* client, const QString& account, Tell teller, QObject* parent = nullptr);
    ~XmppRooms() override;

    // Whether a request of the chats area is about rooms.
    static bool isRoomRequest(const Backend::Request& request);
    // Handles a room request; `answer` is called exactly once, maybe later.
    void handle(const Backend::Request& request, Answer answer);

    // How long a join waits for the room's answer.
    static constexpr int JoinTimeoutMs = 20000;
    // Longest nick and subject taken from the server.
    static constexpr int MaxNickLength = 1024;
    static constexpr int MaxSubjectLength = 4096;
    // At most this many invitations a minute enter their rooms.
    static constexpr int MaxInvitationsInWindow = 10;
    static constexpr int InvitationWindowMs = 60000;

    // "room/nick" when `jid` is an occupant (not the user) of a room the
    // user is in: a private chat through the room; else empty.
    QString privateAddress(const QString& jid) const;
    // Whether `bareJid` is a room the user is in or entering.
    bool isRoom(const QString& bareJid) const { return roomOf(bareJid) != nullptr; }

    // Whether `jid` may name a room: a bare address whose parts hold no
    // space, control character or markup.
    static bool isRoomAddress(const QString& jid);

    // Forms: the envelope's lists of fields <-> our own DataForm <-> QXmpp's.
    static Controllers::DataForm formFromEnvelope(const QVariant& fields);
    static QVariantList formToEnvelope(const Controllers::DataForm& form);
    static Controllers::DataForm formFromXmpp(const QXmppDataForm& form);
    static QXmppDataForm formToXmpp(const Controllers::DataForm& form);

private:
    struct Room;

    bool onStanza(const QDomElement& element);
    void onPresence(Room& room, const QDomElement& element);
    void onRoomMessage(Room& room, const QDomElement& element);
    // An invitation into `roomJid` (direct, or through the room with its
    // password): enters the room, at most ten a minute.
    void onInvitation(const QString& roomJid, const QString& inviter, const QString& reason, const QString& password);
    void joined(Room& room, int affiliation);
    void finishJoin(Room& room, const Backend::Reply& reply);
    void drop(const QString& jid);
    Room* roomOf(const QString& jid) const;
    void tell(const QString& kind, const QString& room, const QVariantMap& data);

    // Sends an IQ and calls `done` with the answer (result or error).
    void ask(const QXmppIq& iq, std::function<void(const QDomElement&)> done);
    void join(const Backend::Request& request, Answer answer);
    void admin(const QString& room, const QList<QVariantMap>& items, Answer answer);

    QPointer<QXmppClient> m_Client;
    QXmppMucManager* m_Manager = nullptr;
    RoomLink* m_Link = nullptr;
    QString m_Account;
    QString m_Nick;
    Tell m_Tell;
    QHash<QString, Room*> m_Rooms;                                     // bare room address, lower case
    QHash<QString, std::function<void(const QDomElement&)>> m_Pending; // IQ id -> its answer
    quint64 m_NextMessage = 0;
    QElapsedTimer m_InvitationWindow;
    int m_InvitationsInWindow = 0;
};

} // namespace Xmpp
} // namespace Vyx
