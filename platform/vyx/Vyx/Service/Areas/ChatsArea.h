#pragma once

#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Backend/Vocabulary/Chats.h>

namespace Vyx {
namespace Service {

// Area "chats": one-to-one chats (and, in the same area, chat rooms).
//
// Every conversation is an object with an id ("chat-1") in the
// communication session of its account and party. Every message has an id
// ("message-7") and the service's time (milliseconds since 1970).
//
// Verbs: send {to, text} -> {chat, session, id, time}; typing {to, typing}
// (told only while the party has the chat); close <chat>.
// Events: message <chat> {id, from, text, time, session, peer}; typing
// <chat> {from, typing, session, peer}.
//
// A remote party whose profile has a chat reply answers after its delay; an
// account signed in to this service gets the message in its own chat.
//
// Rooms (objects "room-<n>" of their owner, named by their address): join
// <room> {password} -> {room, session, name, created, form (a new room's
// configuration)}, refused with {error: password-required|wrong-password|
// members-only|banned|not-found}; a room nobody has is made, its owner the
// one who joins; leave <room>; room-send <room> {text} -> {id, time};
// typing <room> {typing}; get-config <room> -> {form}; configure <room>
// {form} -> {name}; get-members <room> -> {members}; remove-members <room>
// {jids}; destroy <room>. Only the owner may configure, list, remove and
// destroy (else refused with {error: forbidden}). A form is a list of
// fields {var, type, label, value, options}. Events: room-message <room>
// {id, from (room/nick), text, time, session, peer}, room-destroyed <room>.
// kick <room> {jid} (an owner or administrator dismisses an occupant below
// them: occupant-left {jid, nick, reason: dismissed, by} to everyone in the
// room); set-affiliation <room> {jid, affiliation 2 to 6} (owner and
// administrators only; an administrator only below 6). Events
// room-occupants <room> {occupants} (to one who enters), occupant-changed
// <room> {jid, nick, affiliation, role, muted, talking}, occupant-left.
// list-rooms -> {rooms}; event rooms-changed when a room is made or
// destroyed.
// vcard <jid> -> {jid, name, confchat}: an account's vCard, its conference
// chat the Base64 of its personal room's address.
struct WorldObject;

class ChatsArea : public AreaHandler
{
public:
    explicit ChatsArea(Service* service);
    QString area() const override { return Backend::Vocabulary::Chats::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;

    // A remote party writes to `connection`'s account; returns the chat's id.
    // `messageId` empty: a new one.
    static QString deliver(Service* service, Connection* connection, const QString& from, const QString& text,
                           const QString& messageId = QString(), qint64 time = -1);
    // The chat of `account` with `peer` (made when there is none).
    static QString chatFor(Service* service, const QString& account, const QString& peer);
    // The chat of `account` with `peer`, or empty when there is none.
    static QString findChat(Service* service, const QString& account, const QString& peer);

    // Longest text a message may have; a longer one is refused.
    static constexpr int MaxTextLength = 64 * 1024;
    // The messages the world keeps per chat (each side its own), oldest
    // first; older ones are let go beyond this many.
    static constexpr int MaxKeptMessages = 1000;
    // The messages the world keeps for the chat (maps of id, from, text,
    // time); empty for an unknown chat.
    static QVariantList messagesOf(Service* service, const QString& chatId);

    // The conference service of the demo domain.
    static QString conferenceDomain() { return QStringLiteral("conference.demo.tavo"); }
    // Makes a room (owner an account); returns its object id.
    static QString createRoom(Service* service, const QString& jid, const QString& owner, const QVariantMap& settings);
    static WorldObject* findRoom(Service* service, const QString& jid);
    // The account's personal room address: its room data's key 58 when that
    // is an address, else "myroom-<user>@" the conference domain; empty for
    // an account without room data.
    static QString myRoomAddress(Service* service, const QString& account);
    // The rooms `account` lists (the reply of list-rooms): its personal room
    // (mine), then the open rooms and the rooms it belongs to, {jid, name,
    // owner, public, mine}. A room still being configured is left out.
    static QVariantList roomsFor(Service* service, const QString& account);
    // Tells every open connection that the rooms changed (rooms-changed).
    static void announceRoomsChanged(Service* service);
    // The configuration form of a room.
    static QVariantList roomForm(const WorldObject& room);

    // Occupants. Every occupant has an affiliation (7 the owner, 6 an
    // administrator, 5 a member, 4 a guest, 3 and 2 pending), kept by the
    // room across visits, and a role (moderator, participant, visitor when
    // muted, none while pending). An account's occupant jid is its account;
    // a scripted one's is "<room>/<nick>".
    // The room's occupants as the room-occupants event lists them.
    static QVariantList occupantsOf(Service* service, const QString& roomJid);
    // A scripted occupant `nick` of the room does `action` (join, leave,
    // talk, mute, unmute); join takes an affiliation (2 to 6, 0: a member).
    // Returns an error text, empty when done.
    static QString scriptOccupant(Service* service, const QString& roomJid, const QString& nick, const QString& action,
                                  int affiliation = 0);
    // The occupant of the room with that nick (empty map when absent).
    static QVariantMap occupantNamed(Service* service, const QString& roomJid, const QString& nick);
    // "<room>/<nick>" names an occupant of a room `account` is in: `sender`
    // becomes the account's own "<room>/<nick>", and the answer is the
    // occupant's account (empty for a scripted occupant or an unknown nick).
    // Any other address leaves `sender` empty.
    static QString throughRoom(Service* service, const QString& account, const QString& to, QString* sender);
    // Longest nick the room keeps.
    static constexpr int MaxNickLength = 16 * 1024;

private:
    Backend::Reply send(Connection* from, const Backend::Request& request);
    Backend::Reply typing(Connection* from, const Backend::Request& request);
    Backend::Reply room(Connection* from, const Backend::Request& request);
    Backend::Reply occupantVerb(Connection* from, const Backend::Request& request, WorldObject* room);
    Backend::Reply privateChat(Connection* from, const Backend::Request& request, const WorldObject& room);
    Backend::Reply vcard(Connection* from, const Backend::Request& request);
};

} // namespace Service
} // namespace Vyx
