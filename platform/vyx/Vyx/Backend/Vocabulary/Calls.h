#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

// The envelope's words of the area "calls", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Calls {

inline const QString Area = QStringLiteral("calls");

namespace Verb {
inline const QString Place = QStringLiteral("place");
inline const QString Answer = QStringLiteral("answer");
inline const QString Decline = QStringLiteral("decline");
inline const QString Hold = QStringLiteral("hold");
inline const QString Resume = QStringLiteral("resume");
inline const QString HangUp = QStringLiteral("hang-up");
inline const QString Dtmf = QStringLiteral("dtmf");
inline const QString Mute = QStringLiteral("mute");
inline const QString Unmute = QStringLiteral("unmute");
inline const QString Park = QStringLiteral("park");
inline const QString Record = QStringLiteral("record");
inline const QString Transfer = QStringLiteral("transfer");
inline const QString Join = QStringLiteral("join");
inline const QString ExecutivePush = QStringLiteral("executive-push");
inline const QString ExecutiveTransfer = QStringLiteral("executive-transfer");
// A sound file played into a call in progress: <call> {file} -> {bytes}.
inline const QString PlayFile = QStringLiteral("play-file");
// Parties added to a session by contact id: <session> {contacts} -> {parties}.
inline const QString Invite = QStringLiteral("invite");
// Adds or removes the call's video {on}; the far side's call follows.
inline const QString SetVideo = QStringLiteral("set-video");
// The native windows a back end that draws video itself draws the call's
// video into: <call> {window: the far side's video, preview: the own
// camera, camera: the one to capture from (a name of the media area's
// cameras; empty: as before)}, X window ids (0: none). Only for calls whose
// incoming or outgoing event carries {video-windows: true}.
inline const QString VideoWindows = QStringLiteral("video-windows");
// Gives the call a security class {class} of the account's list.
inline const QString Classify = QStringLiteral("classify");
// Group communications: a chat or call with several parties at once
// {contacts: addresses, video} -> {} or the error GroupLimit {max}.
inline const QString Group = QStringLiteral("group");

// A consultation call beside a call in progress: <call> {to} -> {call,
// session}; the first call is held and the new one is its consultation.
inline const QString Consult = QStringLiteral("consult");
// Completes an attended transfer: <call> {consultation: the second call};
// the far parties of both calls are connected and the user's two calls
// end as "transferred" (event "transfer" {result: done|failed, code}).
inline const QString TransferToThis = QStringLiteral("transfer-to-this");
} // namespace Verb

namespace Event {
inline const QString Incoming = QStringLiteral("incoming");
inline const QString Outgoing = QStringLiteral("outgoing");
inline const QString State = QStringLiteral("state");
inline const QString Diverted = QStringLiteral("diverted");
inline const QString DivertedElsewhere = QStringLiteral("diverted-elsewhere");
inline const QString Ended = QStringLiteral("ended");
inline const QString Dial = QStringLiteral("dial");
inline const QString Failure = QStringLiteral("failure");
inline const QString Muted = QStringLiteral("muted");
inline const QString Recording = QStringLiteral("recording");
inline const QString Transferred = QStringLiteral("transferred");
inline const QString Executives = QStringLiteral("executives");
// The user's session of the call became active away from the program
// (answered on another device of the user): the program comes forward.
inline const QString BackgroundActive = QStringLiteral("background-active");
// The park codes where calls the user parked wait {extensions: [code]}, at
// session opening (when any) and whenever one is parked or picked up. A call
// placed to one of them picks the parked call up.
inline const QString ParkedCalls = QStringLiteral("parked-calls");
// Parties were added to the session: <session> {parties: [{address, name,
// contact}], session, peer}; the session is a group from then on.
inline const QString Invited = QStringLiteral("invited");
// The call gained or lost its video {on, remote}.
inline const QString Video = QStringLiteral("video");
// The call's (or a chat's) security class changed {class}.
inline const QString Classification = QStringLiteral("classification");
// The account's supplementary call services {services: names} (at session
// opening; empty: none).
inline const QString Services = QStringLiteral("services");

// An attended transfer's outcome, to every party: {result: done|failed,
// code (failed only)}; the far parties also hear {remote: true, to}.
inline const QString Transfer = QStringLiteral("transfer");
} // namespace Event

namespace Field {
inline const QString To = QStringLiteral("to");
inline const QString Video = QStringLiteral("video");
// The back end draws the call's video into the windows given by the verb
// video-windows (the embedded service leaves it to the program).
inline const QString VideoWindows = QStringLiteral("video-windows");
inline const QString Window = QStringLiteral("window");
inline const QString Preview = QStringLiteral("preview");
inline const QString Camera = QStringLiteral("camera");
inline const QString Call = QStringLiteral("call");
inline const QString State = QStringLiteral("state");
inline const QString Reason = QStringLiteral("reason");
inline const QString Kind = QStringLiteral("kind");
inline const QString Code = QStringLiteral("code");
// Why a call ended, in the back end's words, beside its reason where that
// says too little (a call over SIP whose media was refused for its
// encryption).
inline const QString Detail = QStringLiteral("detail");
inline const QString Userdata = QStringLiteral("userdata");
inline const QString Devices = QStringLiteral("devices");
inline const QString Name = QStringLiteral("name");
inline const QString Tones = QStringLiteral("tones");
inline const QString Transferred = QStringLiteral("transferred");
inline const QString Executive = QStringLiteral("executive");
// An incoming call an assistant placed as one of their executives: the
// executive's address (the from-address stays the assistant's).
inline const QString OnBehalfOf = QStringLiteral("on-behalf-of");
inline const QString NameMode = QStringLiteral("name-mode");
inline const QString NumberMode = QStringLiteral("number-mode");
inline const QString Conference = QStringLiteral("conference");
inline const QString Identities = QStringLiteral("identities");
inline const QString Silent = QStringLiteral("silent");
inline const QString Link = QStringLiteral("link");
inline const QString PartyPresence = QStringLiteral("partyPresence");
inline const QString Dtmf = QStringLiteral("dtmf");
inline const QString DtmfReceived = QStringLiteral("dtmfReceived");
inline const QString Room = QStringLiteral("room");
inline const QString On = QStringLiteral("on");
inline const QString Remote = QStringLiteral("remote");
inline const QString Muted = QStringLiteral("muted");
inline const QString PeerMuted = QStringLiteral("peerMuted");
inline const QString Extension = QStringLiteral("extension");
inline const QString Extensions = QStringLiteral("extensions");
inline const QString Parked = QStringLiteral("parked");
inline const QString Mode = QStringLiteral("mode");
inline const QString Stop = QStringLiteral("stop");
inline const QString Recording = QStringLiteral("recording");
inline const QString Originator = QStringLiteral("originator");
inline const QString Destination = QStringLiteral("destination");
inline const QString TransferTo = QStringLiteral("transferTo");
inline const QString Executives = QStringLiteral("executives");
inline const QString File = QStringLiteral("file");
inline const QString Bytes = QStringLiteral("bytes");
// The bytes of sound files the far party played into the call.
inline const QString Played = QStringLiteral("played");
inline const QString Contacts = QStringLiteral("contacts");
// Typed numbers invited beside (or in place of) contacts.
inline const QString Numbers = QStringLiteral("numbers");
inline const QString Parties = QStringLiteral("parties");
inline const QString Address = QStringLiteral("address");
inline const QString Contact = QStringLiteral("contact");
inline const QString Group = QStringLiteral("group");
inline const QString Class = QStringLiteral("class");
inline const QString Services = QStringLiteral("services");
// The most parties a group communication of the account may have.
inline const QString Max = QStringLiteral("max");

inline const QString Consultation = QStringLiteral("consultation");
inline const QString ConsultationOf = QStringLiteral("consultationOf");
inline const QString Result = QStringLiteral("result");
// An incoming call that rings while another call of the user goes on.
inline const QString Waiting = QStringLiteral("waiting");
// The code the next attended transfer of the call fails with.
inline const QString FailTransfer = QStringLiteral("failTransfer");
// A call of the user's in progress on another of the user's devices: this
// program is not in it until the user pulls it.
inline const QString Elsewhere = QStringLiteral("elsewhere");
} // namespace Field

namespace Value {
// The error text of a group or invite request over the account's limit.
inline const QString GroupLimit = QStringLiteral("group-limit");
inline const QString Ringing = QStringLiteral("ringing");
inline const QString Active = QStringLiteral("active");
inline const QString Held = QStringLiteral("held");
inline const QString HeldByPeer = QStringLiteral("held-by-peer");
inline const QString Diverted = QStringLiteral("diverted");
inline const QString HungUp = QStringLiteral("hung-up");
inline const QString Remote = QStringLiteral("remote");
inline const QString Busy = QStringLiteral("busy");
inline const QString Declined = QStringLiteral("declined");
inline const QString Unreachable = QStringLiteral("unreachable");
inline const QString NoAnswer = QStringLiteral("no-answer");
// The caller's remote-office number did not answer, so the call failed.
inline const QString RemoteOfficeFailed = QStringLiteral("remote-office");
inline const QString SignedOut = QStringLiteral("signed-out");
inline const QString Voicemail = QStringLiteral("voicemail");
inline const QString VideoFailure = QStringLiteral("video");
inline const QString Emergency = QStringLiteral("emergency");
inline const QString RoomFailure = QStringLiteral("room");
inline const QString Transfer = QStringLiteral("transfer");
inline const QString Sip = QStringLiteral("sip");
inline const QString Sip403 = QStringLiteral("sip403");
inline const QString Dapi = QStringLiteral("dapi");
inline const QString AudioDevice = QStringLiteral("audio-device");
inline const QString SampleRate = QStringLiteral("sample-rate");
inline const QString Parked = QStringLiteral("parked");
inline const QString TransferredAway = QStringLiteral("transferred");
inline const QString Joined = QStringLiteral("joined");
inline const QString Ok = QStringLiteral("ok");
inline const QString Audio = QStringLiteral("audio");
inline const QString VideoCall = QStringLiteral("video");
inline const QString Done = QStringLiteral("done");
inline const QString Failed = QStringLiteral("failed");
inline const QString Consulting = QStringLiteral("consulting");
// How a call to a call-service code ends: it went on as a call with the
// parked party (retrieved) or as the call pulled from another device
// (pulled), each in the party's own session; or there was nothing to take
// (nothing-parked, nothing-to-pull).
inline const QString Retrieved = QStringLiteral("retrieved");
inline const QString Pulled = QStringLiteral("pulled");
inline const QString NothingParked = QStringLiteral("nothing-parked");
inline const QString NothingToPull = QStringLiteral("nothing-to-pull");
} // namespace Value

// The longest park extension the user may type (digits only).
inline constexpr int MaxParkExtensionDigits = 20;

// A call-service code (the call-park retrieval code, the call-pull code of
// the server configuration): 1 to MaxServiceCodeLength digits, "*" and "#",
// as a phone dials it. Anything else is no code, and both sides take it as
// none configured.
inline constexpr int MaxServiceCodeLength = 16;
inline bool isServiceCode(const QString& code)
{
    if (code.isEmpty() || code.size() > MaxServiceCodeLength)
        return false;
    for (const QChar c : code)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) && c != QLatin1Char('*') && c != QLatin1Char('#'))
            return false;
    return true;
}
// The code of a configuration value as both sides read it: the value's
// text without surrounding blanks, or empty when that is no code.
inline QString serviceCodeOf(const QVariant& value)
{
    const QString code = value.toString().trimmed();
    return isServiceCode(code) ? code : QString();
}

// The server configuration values of the security classes: the classes a
// call may carry, those a chat may carry (each a list of names), and
// whether the account subscribes to the classification service (without
// it, the classes are unavailable). A list of classes is one text with
// "|" between the names ("Unclassified|Secret").
inline constexpr int CallClassesValue = 440;
inline constexpr int ChatClassesValue = 441;
inline constexpr int ClassificationSubscribedValue = 443;
// The longest class name either side takes.
inline constexpr int MaxClassLength = 64;

// Whether a class name is one either side takes: not empty, at most
// MaxClassLength characters, no control characters.
inline bool isValidClass(const QString& name)
{
    if (name.trimmed().isEmpty() || name.size() > MaxClassLength)
        return false;
    for (const QChar c : name)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

// The classes of a configuration value; names that are not valid or come
// twice are left out, the order stays.
inline QStringList classesOf(const QVariant& value)
{
    QStringList out;
    for (const QString& item : value.toString().split(QLatin1Char('|'))) {
        const QString name = item.trimmed();
        if (isValidClass(name) && !out.contains(name))
            out << name;
    }
    return out;
}

// Conferences held in a communication session (the meet-me controls).
// Verbs, target the session: mute {jid} (turns the participant's mute
// over), mute-all {on} (everyone but the owner), lock {on}, dismiss {jids}
// (the owner is never dismissed). A refusal answers {error, kind} with the
// meet-me error kind (0 dismiss, 1 lock, 2 unlock, 3 mute, 4 unmute).
// Events: conference <session> {participants: [{jid, name, role, muted,
// talking, self}], locked, session, peer}, conference-participant <session>
// {one record}, conference-left <session> {jid, reason: left|dismissed}.
namespace Conference {
inline const QString MuteAll = QStringLiteral("mute-all");
inline const QString Lock = QStringLiteral("lock");
inline const QString Dismiss = QStringLiteral("dismiss");
inline const QString Started = QStringLiteral("conference");
inline const QString ParticipantChanged = QStringLiteral("conference-participant");
inline const QString ParticipantLeft = QStringLiteral("conference-left");
inline const QString Participants = QStringLiteral("participants");
inline const QString Jid = QStringLiteral("jid");
inline const QString Jids = QStringLiteral("jids");
inline const QString Name = QStringLiteral("name");
inline const QString Role = QStringLiteral("role");
inline const QString Muted = QStringLiteral("muted");
inline const QString Talking = QStringLiteral("talking");
inline const QString Self = QStringLiteral("self");
inline const QString Locked = QStringLiteral("locked");
inline const QString On = QStringLiteral("on");
inline const QString Kind = QStringLiteral("kind");
inline const QString Error = QStringLiteral("error");
inline const QString Reason = QStringLiteral("reason");
inline const QString Left = QStringLiteral("left");
inline const QString Dismissed = QStringLiteral("dismissed");
// Call roles: 2 the moderator (the conference's owner), 3 a participant.
inline constexpr int RoleModerator = 2;
inline constexpr int RoleParticipant = 3;
// The meet-me error kinds of a refusal.
inline constexpr int DismissFailed = 0;
inline constexpr int LockFailed = 1;
inline constexpr int UnlockFailed = 2;
inline constexpr int MuteFailed = 3;
inline constexpr int UnmuteFailed = 4;
// At most this many jids in one dismiss, each at most MaxJidLength long.
inline constexpr int MaxJids = 50;
inline constexpr int MaxJidLength = 512;
} // namespace Conference

} // namespace Vyx::Backend::Vocabulary::Calls
