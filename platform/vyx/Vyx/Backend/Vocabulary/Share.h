#pragma once

#include <QString>
#include <QStringList>

// The envelope's words of the area "share" (screen sharing in a
// communication session), for its service handler, its client controller
// and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Share {

inline const QString Area = QStringLiteral("share");

namespace Verb {
// The user shares a source in the session: <session> {source}, the source
// a display number or {kind: display|application|window, id}; a source
// that has gone is refused with the error SourceGone.
inline const QString Start = QStringLiteral("start");
// The sharer switches the running share to another source: <session>
// {source} (as for start).
inline const QString Select = QStringLiteral("select");
// The sharer pauses and resumes; stop ends the share for everyone: <session>.
inline const QString Pause = QStringLiteral("pause");
inline const QString Resume = QStringLiteral("resume");
inline const QString Stop = QStringLiteral("stop");
// The share's owner dismisses a viewer: <session> {jid}.
inline const QString Kick = QStringLiteral("kick");
// The share's owner lets viewers take the floor, or not: <session> {on}.
inline const QString AllowParticipantShare = QStringLiteral("allow-participant-share");
// The sharer mutes or unmutes the share's sound, the microphone of the
// session's call: <session> {on}; refused with the error DapiCall when the
// share runs beside a desk-phone call (the call kinds DapiCallKind and
// DapiConferenceCallKind, given with start or select).
inline const QString Mute = QStringLiteral("mute");

// An invited viewer (state 1, confirming join) answers the invitation:
// accept starts viewing, decline leaves the share: <session>.
inline const QString Accept = QStringLiteral("accept");
inline const QString Decline = QStringLiteral("decline");
} // namespace Verb

namespace Event {
// The receiver's state of a share: <share> {state, owner, floor, allow,
// holder, session, peer}.
inline const QString State = QStringLiteral("state");
// Someone else holds the floor: <share> {floor, name, session}.
inline const QString Floor = QStringLiteral("floor");
// A shared frame: <share> {width, height, format, bytes, session}.
inline const QString Frame = QStringLiteral("frame");
// A share report: <share> {type, code, session}.
inline const QString Error = QStringLiteral("error");
// The share closes after that many seconds unless it is used: <share>
// {seconds, session}.
inline const QString Inactive = QStringLiteral("inactive");
// The owner dismissed the receiver: <share> {session}.
inline const QString Kicked = QStringLiteral("kicked");
// The owner's share room closed: <share> {session}.
inline const QString RoomClosed = QStringLiteral("room-closed");
// On the user's own desktop a (demo) application's window opened or
// closed: {name, pid}. The share selector lists it while open.
inline const QString AppWindow = QStringLiteral("app-window");
inline const QString AppWindowClosed = QStringLiteral("app-window-closed");
// On the user's own desktop a display was plugged in or unplugged: {id,
// name}. The share selector lists it while plugged in.
inline const QString DisplayAdded = QStringLiteral("display-added");
inline const QString DisplayRemoved = QStringLiteral("display-removed");
// The sharer's shared source went (its display was unplugged): <share>
// {session}, just before the share ends for everyone.
inline const QString ContentGone = QStringLiteral("content-gone");
// A contact's share invitation that names no share the receiver can find
// (an orphan): {session, peer, name}. It cannot be joined.
inline const QString Orphan = QStringLiteral("orphan-invitation");
// A contact's chat message carries a share tag that matches no share:
// {session, peer, name, text}. It cannot be joined.
inline const QString MismatchedTag = QStringLiteral("mismatched-tag");
} // namespace Event

namespace Field {
inline const QString Source = QStringLiteral("source");
inline const QString State = QStringLiteral("state");
inline const QString Owner = QStringLiteral("owner");
inline const QString Floor = QStringLiteral("floor");
// The receiver holds the floor (it is the one who shares).
inline const QString Holder = QStringLiteral("holder");
inline const QString Name = QStringLiteral("name");
inline const QString Allow = QStringLiteral("allow");
inline const QString On = QStringLiteral("on");
inline const QString Jid = QStringLiteral("jid");
inline const QString Type = QStringLiteral("type");
inline const QString Code = QStringLiteral("code");
inline const QString Seconds = QStringLiteral("seconds");
inline const QString Share = QStringLiteral("share");
// A source's kind and id: {kind, id}.
inline const QString Kind = QStringLiteral("kind");
inline const QString Id = QStringLiteral("id");
inline const QString Pid = QStringLiteral("pid");
// The kind of the session's call beside the share (start and select, a
// number of CallKind; 0 when there is no call), kept by the service.
inline const QString CallKind = QStringLiteral("call-kind");
// The share's sound is muted (state events).
inline const QString Muted = QStringLiteral("muted");
// The text of a chat message (mismatched-tag events).
inline const QString Text = QStringLiteral("text");
} // namespace Field

namespace Value {
// The kinds of a share's source.
inline const QString Display = QStringLiteral("display");
inline const QString Application = QStringLiteral("application");
inline const QString Window = QStringLiteral("window");
// The error of a start or select whose source has gone.
inline const QString SourceGone = QStringLiteral("source-gone");
// The error of a mute of a share beside a desk-phone call.
inline const QString DapiCall = QStringLiteral("dapi-call");
// The kinds of call a share may run beside, by number (the client's call
// types): 0 audio, 1 video, 2 video conference, 3 and 4 video share sent
// and received, 5 a desk-phone call, 6 a desk-phone conference.
inline constexpr int FirstCallKind = 0;
inline constexpr int DapiCallKind = 5;
inline constexpr int DapiConferenceCallKind = 6;
inline constexpr int LastCallKind = DapiConferenceCallKind;
// The states of a share by number, as both sides name them.
enum State : int {
    None = 0,
    ConfirmingJoin = 1,
    Login = 2,
    Joining = 3,
    Reconnecting = 4,
    Joined = 5,
    Error = 6,
    Sharing = 7,
    SharePaused = 8,
    ViewingShare = 9,
    Leaving = 10,
    Kicked = 11,
    Ended = 12,
};
inline constexpr int FirstState = None;
inline constexpr int LastState = Ended;
inline bool isValidState(int state)
{
    return state >= FirstState && state <= LastState;
}
// The names of the states, by number.
inline const QStringList& stateNames()
{
    static const QStringList names{
        QStringLiteral("none"),    QStringLiteral("confirming-join"), QStringLiteral("login"),
        QStringLiteral("joining"), QStringLiteral("reconnecting"),    QStringLiteral("joined"),
        QStringLiteral("error"),   QStringLiteral("sharing"),         QStringLiteral("share-paused"),
        QStringLiteral("viewing"), QStringLiteral("leaving"),         QStringLiteral("kicked"),
        QStringLiteral("ended")};
    return names;
}
// A state given by number or name; -1 for neither.
inline int stateOf(const QString& text)
{
    bool number = false;
    const int value = text.toInt(&number);
    if (number)
        return isValidState(value) ? value : -1;
    return stateNames().indexOf(text);
}
// Frames a second a share delivers at most, unless the service is told otherwise.
inline constexpr int DefaultFrameRate = 15;
inline constexpr int MaxFrameRate = 30;
// Seconds an inactivity warning may name.
inline constexpr int MaxInactiveSeconds = 24 * 3600;
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::Share
