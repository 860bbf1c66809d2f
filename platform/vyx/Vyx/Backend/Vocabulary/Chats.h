#pragma once

#include <QString>

// The envelope's words of the area "chats", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Chats {

inline const QString Area = QStringLiteral("chats");

namespace Verb {
inline const QString Send = QStringLiteral("send");
inline const QString Typing = QStringLiteral("typing");
inline const QString Close = QStringLiteral("close");
inline const QString Join = QStringLiteral("join");
inline const QString Leave = QStringLiteral("leave");
inline const QString RoomSend = QStringLiteral("room-send");
inline const QString GetConfig = QStringLiteral("get-config");
inline const QString Configure = QStringLiteral("configure");
inline const QString GetMembers = QStringLiteral("get-members");
inline const QString RemoveMembers = QStringLiteral("remove-members");
inline const QString Destroy = QStringLiteral("destroy");
inline const QString Vcard = QStringLiteral("vcard");
inline const QString DeleteHistory = QStringLiteral("delete-history");
// Gives a one-to-one chat a security class {class} of the account's list.
inline const QString Classify = QStringLiteral("classify");
// Room occupants: dismiss one {jid}; give one an affiliation {jid, affiliation}.
inline const QString Kick = QStringLiteral("kick");
inline const QString SetAffiliation = QStringLiteral("set-affiliation");
// The rooms the account's list shows -> {rooms: [{jid, name, owner, public,
// mine}]}: its own personal room first (mine true), then every room that is
// not members-only and every room it belongs to.
inline const QString ListRooms = QStringLiteral("list-rooms");
// An occupant asks accounts into the room {jids}: the programs of those
// signed in enter it (enter-room) -> {invited: how many accounts}.
inline const QString Invite = QStringLiteral("invite");
// An occupant opens a one-to-one chat with another occupant through the
// room {nick} -> {chat, session, to: the room's address, a slash and the
// nick}; only someone in the room, never with oneself.
inline const QString PrivateChat = QStringLiteral("private-chat");
// The user opened a one-to-one chat {to}: a back end that keeps an archive
// of the user's chats brings the chat's recent history as message events
// (each message once); one that keeps none just answers.
inline const QString Open = QStringLiteral("open");
} // namespace Verb

namespace Event {
inline const QString Message = QStringLiteral("message");
inline const QString Typing = QStringLiteral("typing");
inline const QString RoomMessage = QStringLiteral("room-message");
inline const QString RoomTyping = QStringLiteral("room-typing");
inline const QString RoomDestroyed = QStringLiteral("room-destroyed");
// The room's subject changed {subject}.
inline const QString RoomSubject = QStringLiteral("room-subject");
inline const QString EnterRoom = QStringLiteral("enter-room");
// The chat's security class changed {class}, on both sides.
inline const QString Classification = QStringLiteral("classification");
// The room's occupants {occupants: [{jid, nick, affiliation, role, muted, talking, self}]}, to one who
// enters; self marks the receiver's own record, in every occupant event.
inline const QString RoomOccupants = QStringLiteral("room-occupants");
// One occupant entered or changed {jid, nick, affiliation, role, muted, talking}.
inline const QString OccupantChanged = QStringLiteral("occupant-changed");
// One occupant went {jid, nick, reason: left|dismissed, by}.
inline const QString OccupantLeft = QStringLiteral("occupant-left");
// A room was made or destroyed: every signed-in account asks list-rooms again.
inline const QString RoomsChanged = QStringLiteral("rooms-changed");
} // namespace Event

namespace Field {
inline const QString To = QStringLiteral("to");
inline const QString Chat = QStringLiteral("chat");
inline const QString Room = QStringLiteral("room");
inline const QString Name = QStringLiteral("name");
inline const QString Created = QStringLiteral("created");
inline const QString Form = QStringLiteral("form");
inline const QString Error = QStringLiteral("error");
inline const QString Password = QStringLiteral("password");
inline const QString Members = QStringLiteral("members");
inline const QString Jids = QStringLiteral("jids");
inline const QString Jid = QStringLiteral("jid");
inline const QString Confchat = QStringLiteral("confchat");
inline const QString Typing = QStringLiteral("typing");
inline const QString Owner = QStringLiteral("owner");
inline const QString Owned = QStringLiteral("owned");
inline const QString Var = QStringLiteral("var");
inline const QString Type = QStringLiteral("type");
inline const QString Label = QStringLiteral("label");
inline const QString Value = QStringLiteral("value");
inline const QString Options = QStringLiteral("options");
inline const QString Messages = QStringLiteral("messages");
// join: enter only a room that exists (a room link's room), never create one.
inline const QString Existing = QStringLiteral("existing");
inline const QString Class = QStringLiteral("class");
inline const QString Occupants = QStringLiteral("occupants");
inline const QString Nick = QStringLiteral("nick");
inline const QString Affiliation = QStringLiteral("affiliation");
inline const QString Role = QStringLiteral("role");
inline const QString Muted = QStringLiteral("muted");
inline const QString Talking = QStringLiteral("talking");
inline const QString Reason = QStringLiteral("reason");
inline const QString By = QStringLiteral("by");
// An occupant record about the one who receives it.
inline const QString Self = QStringLiteral("self");
inline const QString Rooms = QStringLiteral("rooms");
inline const QString Public = QStringLiteral("public");
inline const QString Mine = QStringLiteral("mine");
inline const QString Invited = QStringLiteral("invited");
inline const QString Subject = QStringLiteral("subject");
// A message event about a message the user sent (from another program of
// theirs, or from the archive): shown as the user's own, never as received.
inline const QString Sent = QStringLiteral("sent");
// A message or room message whose text the back end cut for length: how many
// characters of it were left out (absent when none were).
inline const QString Cut = QStringLiteral("cut");
} // namespace Field

namespace Value {
inline const QString PasswordRequired = QStringLiteral("password-required");
inline const QString WrongPassword = QStringLiteral("wrong-password");
inline const QString MembersOnly = QStringLiteral("members-only");
inline const QString Banned = QStringLiteral("banned");
inline const QString NotFound = QStringLiteral("not-found");
inline const QString Forbidden = QStringLiteral("forbidden");
inline const QString NotInRoom = QStringLiteral("not-in-room");
inline const QString TextSingle = QStringLiteral("text-single");
inline const QString TextPrivate = QStringLiteral("text-private");
inline const QString Boolean = QStringLiteral("boolean");
inline const QString ListSingle = QStringLiteral("list-single");
inline const QString Hidden = QStringLiteral("hidden");
inline const QString Fixed = QStringLiteral("fixed");
inline const QString JidSingle = QStringLiteral("jid-single");
inline const QString JidMulti = QStringLiteral("jid-multi");
inline const QString ListMulti = QStringLiteral("list-multi");
inline const QString TextMulti = QStringLiteral("text-multi");
// Why an occupant went.
inline const QString Left = QStringLiteral("left");
inline const QString Dismissed = QStringLiteral("dismissed");
// Occupant roles.
inline const QString Moderator = QStringLiteral("moderator");
inline const QString Participant = QStringLiteral("participant");
inline const QString Visitor = QStringLiteral("visitor");
inline const QString NoRole = QStringLiteral("none");
} // namespace Value

// Occupant affiliations: 7 owner, 6 administrator, 5 member, 4 guest, 3 and 2 pending.
constexpr int FirstAffiliation = 2;
constexpr int GuestAffiliation = 4;
constexpr int MemberAffiliation = 5;
constexpr int AdminAffiliation = 6;
constexpr int OwnerAffiliation = 7;

} // namespace Vyx::Backend::Vocabulary::Chats
