#pragma once

#include <QString>

// The envelope's words of the area "my-room" (the account's personal meeting
// room), for its service handler, its client controller and the scenario
// commands alike.
namespace Vyx::Backend::Vocabulary::MyRoom {

inline const QString Area = QStringLiteral("my-room");

namespace Verb {
// Asks for the room's guest link; replies {link} (empty: none).
inline const QString GuestLink = QStringLiteral("guest-link");
// Makes a new guest link in place of the old one; replies {link}.
inline const QString ResetGuestLink = QStringLiteral("reset-guest-link");
// Lets a guest who knocked in: <room> {name}; replies ok, or {error} when no
// such guest waits.
inline const QString Admit = QStringLiteral("admit");
// Turns a guest who knocked away: <room> {name}; replies as "admit".
inline const QString Refuse = QStringLiteral("refuse");
// Joins a room as a conference session: [room] (empty: the user's own
// room); replies {room: address, own}, or {error} for no such room.
inline const QString StartMyRoom = QStringLiteral("start-my-room");
} // namespace Verb

namespace Event {
// At session opening: {room: {key: text}, title, jid, guest-links (whether
// guest links may be asked for)}.
inline const QString Ready = QStringLiteral("ready");
// A moderator operation in a session failed: <session> {kind 0-4}.
inline const QString MeetMeError = QStringLiteral("meetme-error");
// The user was removed from a session: <session> {by}.
inline const QString Kicked = QStringLiteral("kicked");
// A guest knocks at the user's room and waits: <room> {name}.
inline const QString GuestWaiting = QStringLiteral("guest-waiting");
// A waiting guest was answered (by any of the user's clients): <room>
// {name, admitted}.
inline const QString GuestAnswered = QStringLiteral("guest-answered");
} // namespace Event

namespace Field {
inline const QString Room = QStringLiteral("room");
inline const QString Title = QStringLiteral("title");
inline const QString Jid = QStringLiteral("jid");
inline const QString Link = QStringLiteral("link");
inline const QString GuestLinks = QStringLiteral("guest-links");
// The account's scripted guest-link behaviour: the reply's delay in ms, and
// whether the next requests fail.
inline const QString LinkDelay = QStringLiteral("link-delay");
inline const QString LinkFails = QStringLiteral("link-fails");
inline const QString LinkResets = QStringLiteral("link-resets");
inline const QString Kind = QStringLiteral("kind");
inline const QString By = QStringLiteral("by");
inline const QString Name = QStringLiteral("name");
inline const QString Admitted = QStringLiteral("admitted");
// The waiting guests in the world: {room: [name]}.
inline const QString Waiting = QStringLiteral("waiting");
// Whether the room started is the user's own.
inline const QString Own = QStringLiteral("own");
} // namespace Field

namespace Value {
// The room contact's property keys the room data carry (52 to 58).
inline constexpr int FirstKey = 52;
inline constexpr int LastKey = 58;
// The meet-me error kinds: dismiss, lock, unlock, mute, unmute a participant.
inline constexpr int FirstErrorKind = 0;
inline constexpr int LastErrorKind = 4;
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::MyRoom
