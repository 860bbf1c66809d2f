/*
 * Runs conference controls on a conference stored inside a session world object, and runs a
 * scripted demo conference. The conference is a map under the session's "conference" key with an
 * owner, a locked flag and a list of participant records. Every change follows the same steps:
 * conferenceOf reads a copy, the copy is edited, storeConference writes it back and notifies the
 * world, and tell sends an event to the session's account. handle first checks that the caller
 * owns both the session and the conference, and then runs lock, mute-all, mute or dismiss. Each
 * refusal is also reported through MyRoomArea. startDemo builds the conference and posts
 * background jobs that add, talk, mute and remove scripted participants over time.
 */
#include "CallsConference.h"

#include "CallsArea.h"
#include "MyRoomArea.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace ConferenceWords = Vyx::Backend::Vocabulary::Calls::Conference;

namespace Vyx {
namespace Service {

namespace {

const QString KeyConference = QStringLiteral("conference");
const QString KeyOwner = QStringLiteral("owner");

// Puts the text both in reply.error and in the data map next to the numeric kind, so a client
// reading only the data still sees the reason. success keeps the Reply default.
Backend::Reply refused(const Backend::Request& request, int kind, const QString& text)
{
    Backend::Reply reply;
    reply.id = request.id;
    reply.error = text;
    reply.data = {{ConferenceWords::Error, text}, {ConferenceWords::Kind, kind}};
    return reply;
}

// A success reply with no data; the result of the verb reaches clients through the events that
// tell sends.
Backend::Reply accepted(const Backend::Request& request)
{
    Backend::Reply reply;
    reply.id = request.id;
    reply.success = true;
    return reply;
}

// A jid from outside: a non-empty text of at most MaxJidLength characters
// without control or format characters.
bool validJid(const QVariant& value)
{
    // Only a real QString passes: a number or a list that would convert to text is refused here
    // rather than coerced.
    if (value.userType() != QMetaType::QString)
        return false;
    const QString jid = value.toString();
    // The blank test uses the trimmed text, but the jid itself stays untrimmed for matching, so "
    // a@b" only matches a participant whose stored jid has that leading blank.
    if (jid.trimmed().isEmpty() || jid.size() > ConferenceWords::MaxJidLength)
        return false;
    // For example, a jid with an embedded newline (Other_Control) or a zero-width character
    // (Other_Format) is refused.
    for (const QChar c : jid)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return false;
    return true;
}

// Returns a copy, and an empty map when the id is unknown, the object is not a session or the
// session holds no conference. Callers read empty as "no conference". Edits to the copy have no
// effect until they are passed to storeConference.
QVariantMap conferenceOf(Service* service, const QString& sessionId)
{
    const WorldObject* session = service->world().object(sessionId);
    return session && session->kind == QLatin1String("session") ? session->data.value(KeyConference).toMap()
                                                                : QVariantMap();
}

// notifyWorldChanged runs even when the session is gone and nothing was inserted.
void storeConference(Service* service, const QString& sessionId, const QVariantMap& conference)
{
    if (WorldObject* session = service->world().object(sessionId))
        session->data.insert(KeyConference, conference);
    service->notifyWorldChanged();
}

// Compares case-insensitively, so "Party1@Host" finds "party1@host". It is a linear scan, the
// first match wins, and it returns -1 when there is no match.
int indexOf(const QVariantList& participants, const QString& jid)
{
    for (int i = 0; i < participants.size(); ++i)
        if (participants.at(i).toMap().value(ConferenceWords::Jid).toString().compare(jid, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

} // namespace

// Lock, mute-all and dismiss are claimed whatever their arguments, so handle answers their
// argument errors. A mute without a jid is not claimed and is left to other handlers.
bool CallsConference::handles(const Backend::Request& request)
{
    if (request.verb == ConferenceWords::MuteAll || request.verb == ConferenceWords::Lock
        || request.verb == ConferenceWords::Dismiss)
        return true;
    // mute <call> is the user's own microphone; mute <session> {jid} a participant.
    return request.verb == CallsWords::Verb::Mute && request.arguments.contains(ConferenceWords::Jid);
}

Backend::Reply CallsConference::handle(Service* service, Connection* from, const Backend::Request& request)
{
    // The error kind for every refusal except the owner's own mute. "on" defaults to true, so lock
    // with on:false gives UnlockFailed, while a lock with no "on" gives LockFailed; mute-all works
    // the same way. Plain mute always reports MuteFailed here, even when it would unmute.
    const int failure
        = request.verb == ConferenceWords::Dismiss ? ConferenceWords::DismissFailed
          : request.verb == ConferenceWords::Lock
              ? (request.arguments.value(ConferenceWords::On, true).toBool() ? ConferenceWords::LockFailed
                                                                             : ConferenceWords::UnlockFailed)
          : request.verb == ConferenceWords::MuteAll
              ? (request.arguments.value(ConferenceWords::On, true).toBool() ? ConferenceWords::MuteFailed
                                                                             : ConferenceWords::UnmuteFailed)
              : ConferenceWords::MuteFailed;
    // Lower-cased so that it compares equal to the session's account and the conference's owner.
    const QString account = from->accountName().toLower();
    // A refusal is the meet-me error of the operation, told to the user's programs as well.
    const auto refuse = [&](int kind, const QString& text) {
        // Only the first MaxJidLength characters of the target are reported, so an overlong target
        // goes no further.
        MyRoomArea::reportMeetMeError(service, account, request.target.left(ConferenceWords::MaxJidLength), kind);
        return refused(request, kind, text);
    };
    const WorldObject* session = service->world().object(request.target);
    QVariantMap conference = conferenceOf(service, request.target);
    // A session of another account gets the same answer as a missing one, so the reply does not
    // reveal that a foreign session exists.
    if (!session || session->account != account || conference.isEmpty())
        return refuse(failure, QStringLiteral("no conference in \"%1\"").arg(request.target.left(64)));
    if (conference.value(KeyOwner).toString() != account)
        return refuse(failure, QStringLiteral("only the conference's owner may do that"));
    // The id is copied as a value because the helpers below look the session up again on each
    // call.
    const QString sessionId = session->id;
    QVariantList participants = conference.value(ConferenceWords::Participants).toList();

    if (request.verb == ConferenceWords::Lock) {
        const QVariant on = request.arguments.value(ConferenceWords::On, true);
        if (on.userType() != QMetaType::Bool)
            return refuse(failure, QStringLiteral("lock takes on: true or false"));
        // The whole conference is sent again as Started, with every participant and the new flag,
        // rather than as a change to one participant.
        conference.insert(ConferenceWords::Locked, on.toBool());
        storeConference(service, sessionId, conference);
        tell(service, sessionId, ConferenceWords::Started,
             {{ConferenceWords::Participants, participants}, {ConferenceWords::Locked, on.toBool()}});
        return accepted(request);
    }
    if (request.verb == ConferenceWords::MuteAll) {
        const QVariant on = request.arguments.value(ConferenceWords::On, true);
        if (on.userType() != QMetaType::Bool)
            return refuse(failure, QStringLiteral("mute-all takes on: true or false"));
        // changeParticipant skips participants already in the wanted state, so one
        // ParticipantChanged event goes out per real change. The owner's own record, marked Self,
        // is left alone.
        for (const QVariant& item : qAsConst(participants)) {
            const QVariantMap record = item.toMap();
            if (!record.value(ConferenceWords::Self).toBool())
                changeParticipant(service, sessionId, record.value(ConferenceWords::Jid).toString(),
                                  ConferenceWords::Muted, on.toBool());
        }
        return accepted(request);
    }
    if (request.verb == CallsWords::Verb::Mute) {
        const QVariant jid = request.arguments.value(ConferenceWords::Jid);
        if (!validJid(jid))
            return refuse(failure, QStringLiteral("mute needs a participant's jid"));
        // The participant is found case-insensitively. The stored jid, not the requested one, is
        // then passed on, so later lookups see the stored spelling.
        const int index = indexOf(participants, jid.toString());
        if (index < 0)
            return refuse(failure, QStringLiteral("no participant \"%1\"").arg(jid.toString().left(64)));
        const QVariantMap record = participants.at(index).toMap();
        const bool muted = record.value(ConferenceWords::Muted).toBool();
        // With "on" the state asked for (mute true, unmute false), else the
        // other one.
        const QVariant on = request.arguments.value(ConferenceWords::On);
        if (on.isValid() && on.userType() != QMetaType::Bool)
            return refuse(failure, QStringLiteral("mute takes on: true or false"));
        // With no "on" the request toggles: a participant with muted false becomes muted. With
        // on:false on an unmuted participant, wanted equals muted, nothing changes and the request
        // is still accepted.
        const bool wanted = on.isValid() ? on.toBool() : !muted;
        // The owner's record is refused with the kind that matches the direction asked for, not
        // with the kind chosen in failure.
        if (record.value(ConferenceWords::Self).toBool())
            return refuse(wanted ? ConferenceWords::MuteFailed : ConferenceWords::UnmuteFailed,
                          QStringLiteral("the owner's own microphone is muted on the call"));
        if (wanted != muted)
            changeParticipant(service, sessionId, record.value(ConferenceWords::Jid).toString(), ConferenceWords::Muted,
                              wanted);
        return accepted(request);
    }
    // dismiss {jids}
    const QVariant list = request.arguments.value(ConferenceWords::Jids);
    // Both list types are accepted; toList turns a QStringList into a QVariantList of strings.
    if (list.userType() != QMetaType::QVariantList && list.userType() != QMetaType::QStringList)
        return refuse(failure, QStringLiteral("dismiss needs a list of jids"));
    const QVariantList jids = list.toList();
    if (jids.isEmpty() || jids.size() > ConferenceWords::MaxJids)
        return refuse(failure, QStringLiteral("dismiss needs 1 to %1 jids").arg(ConferenceWords::MaxJids));
    // Every jid is checked before anything is removed, so one bad or unknown jid leaves the
    // conference unchanged. A jid named twice lands in found twice; the second removeParticipant
    // finds no match and returns false without an event.
    QStringList found;
    for (const QVariant& jid : jids) {
        if (!validJid(jid))
            return refuse(failure, QStringLiteral("dismiss needs jids as texts"));
        const int index = indexOf(participants, jid.toString());
        if (index < 0)
            return refuse(failure, QStringLiteral("no participant \"%1\"").arg(jid.toString().left(64)));
        // The owner is never dismissed.
        if (!participants.at(index).toMap().value(ConferenceWords::Self).toBool())
            found << participants.at(index).toMap().value(ConferenceWords::Jid).toString();
    }
    // Each removal stores the conference and sends its own ParticipantLeft with the reason
    // Dismissed.
    for (const QString& jid : qAsConst(found))
        removeParticipant(service, sessionId, jid, ConferenceWords::Dismissed);
    return accepted(request);
}

QString CallsConference::startDemo(Service* service, const QString& account, const QString& from, int count,
                                   QString* error)
{
    // Without an account named, the first signed-in program's.
    const QList<Connection*> connections = service->openConnections(account.toLower());
    // count 0 is allowed and gives a conference of only the owner and the caller.
    if (connections.isEmpty() || from.trimmed().isEmpty() || count < 0 || count > MaxScriptedParticipants) {
        if (error)
            *error = QStringLiteral("conference needs a signed-in user, a caller and 0 to %1 participants")
                         .arg(MaxScriptedParticipants);
        return QString();
    }
    const QString user = connections.first()->accountName().toLower();
    // The conference is started as an incoming call from `from` to the first open connection. The
    // session comes from the call object's data, and an offer that yields no call or no session
    // ends in the error below.
    const QString callId = CallsArea::offer(service, connections.first(), from, false,
                                            {{CallsWords::Field::Conference, QStringLiteral("conf-demo@demo.tavo")}});
    const WorldObject* call = service->world().object(callId);
    const QString sessionId = call ? call->data.value(Backend::Keys::Session).toString() : QString();
    if (sessionId.isEmpty()) {
        if (error)
            *error = QStringLiteral("conference: no session for the call");
        return QString();
    }
    // Marks the session as a group session before the conference is stored in it.
    if (WorldObject* session = service->world().object(sessionId))
        session->data.insert(CallsWords::Field::Group, true);
    const Contact* caller = service->world().data().findContactByAddress(from);
    // Two records to start with: the owner, a moderator marked Self (which mute and dismiss refuse
    // to touch), and the caller. The caller's jid comes from CallsArea::accountOf, and its name
    // comes from the contact when one matches, else the raw address.
    QVariantList participants{QVariantMap{{ConferenceWords::Jid, user},
                                          {ConferenceWords::Name, user},
                                          {ConferenceWords::Role, ConferenceWords::RoleModerator},
                                          {ConferenceWords::Muted, false},
                                          {ConferenceWords::Talking, false},
                                          {ConferenceWords::Self, true}},
                              QVariantMap{{ConferenceWords::Jid, CallsArea::accountOf(from)},
                                          {ConferenceWords::Name, caller ? caller->name : from},
                                          {ConferenceWords::Role, ConferenceWords::RoleParticipant},
                                          {ConferenceWords::Muted, false},
                                          {ConferenceWords::Talking, false}}};
    storeConference(
        service, sessionId,
        {{KeyOwner, user}, {ConferenceWords::Locked, false}, {ConferenceWords::Participants, participants}});
    tell(service, sessionId, ConferenceWords::Started,
         {{ConferenceWords::Participants, participants}, {ConferenceWords::Locked, false}});

    // The scripted participants, on the world's schedule.
    Scheduler* scheduler = service->scheduler();
    // With JoinStepMs 500, TalkMs 2000 and StayMs 600000, party 2 joins at 1000 ms, starts talking
    // at 1250, stops and mutes at 3250 (even k) and leaves at 601000. Party 1 joins at 500, talks
    // from 750 to 2750, stays unmuted and leaves at 600500.
    for (int k = 1; k <= count; ++k) {
        const QString jid = QStringLiteral("party%1@conference.demo.tavo").arg(k);
        const QVariantMap record{{ConferenceWords::Jid, jid},
                                 {ConferenceWords::Name, QStringLiteral("Party %1").arg(k)},
                                 {ConferenceWords::Role, ConferenceWords::RoleParticipant},
                                 {ConferenceWords::Muted, false},
                                 {ConferenceWords::Talking, false}};
        const int joins = k * JoinStepMs;
        // Each job captures the service pointer and the ids by value and reads the conference
        // again when it runs. If the session or the participant is gone by then (dismissed, for
        // example), the helper finds no match and does nothing.
        scheduler->postBackground(joins, service,
                                  [service, sessionId, record] { addParticipant(service, sessionId, record); });
        scheduler->postBackground(joins + JoinStepMs / 2, service, [service, sessionId, jid] {
            changeParticipant(service, sessionId, jid, ConferenceWords::Talking, true);
        });
        scheduler->postBackground(joins + JoinStepMs / 2 + TalkMs, service, [service, sessionId, jid, k] {
            changeParticipant(service, sessionId, jid, ConferenceWords::Talking, false);
            if (k % 2 == 0)
                changeParticipant(service, sessionId, jid, ConferenceWords::Muted, true);
        });
        scheduler->postBackground(StayMs + joins, service, [service, sessionId, jid] {
            removeParticipant(service, sessionId, jid, ConferenceWords::Left);
        });
    }
    return sessionId;
}

// Matches case-insensitively and returns a copy; the map is empty when there is no session, no
// conference or no such participant.
QVariantMap CallsConference::participant(Service* service, const QString& sessionId, const QString& jid)
{
    const QVariantList participants = conferenceOf(service, sessionId).value(ConferenceWords::Participants).toList();
    const int index = indexOf(participants, jid);
    return index < 0 ? QVariantMap() : participants.at(index).toMap();
}

bool CallsConference::locked(Service* service, const QString& sessionId)
{
    return conferenceOf(service, sessionId).value(ConferenceWords::Locked).toBool();
}

// Among sessions with a conference, picks the one whose id ends in the largest number after its
// last '-': "session-12" wins over "session-7". An id with no number there counts as 0. An empty
// account searches every account. On a tie the first session found is kept.
QString CallsConference::sessionOf(Service* service, const QString& account)
{
    QString newest;
    int newestNumber = -1;
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind != QLatin1String("session") || (!account.isEmpty() && object.account != account.toLower())
            || object.data.value(KeyConference).toMap().isEmpty())
            continue;
        const int number = object.id.section(QLatin1Char('-'), -1).toInt();
        if (number > newestNumber) {
            newestNumber = number;
            newest = object.id;
        }
    }
    return newest;
}

// Session and Peer are written over any keys of the same name in data. The event goes to every
// program of the session's account through sendToAccount, and nothing is sent once the session is
// gone.
void CallsConference::tell(Service* service, const QString& sessionId, const QString& kind, const QVariantMap& data)
{
    const WorldObject* session = service->world().object(sessionId);
    if (!session)
        return;
    QVariantMap sent = data;
    sent.insert(Backend::Keys::Session, sessionId);
    sent.insert(Backend::Keys::Peer, session->data.value(Backend::Keys::Peer));
    service->sendToAccount(session->account, Backend::Event{CallsWords::Area, kind, sessionId, sent});
}

// No store and no event when the participant is missing or already holds the value, so repeated or
// late jobs are silent.
void CallsConference::changeParticipant(Service* service, const QString& sessionId, const QString& jid,
                                        const QString& key, const QVariant& value)
{
    QVariantMap conference = conferenceOf(service, sessionId);
    QVariantList participants = conference.value(ConferenceWords::Participants).toList();
    const int index = indexOf(participants, jid);
    if (index < 0)
        return;
    QVariantMap record = participants.at(index).toMap();
    if (record.value(key) == value)
        return;
    record.insert(key, value);
    participants[index] = record;
    conference.insert(ConferenceWords::Participants, participants);
    storeConference(service, sessionId, conference);
    tell(service, sessionId, ConferenceWords::ParticipantChanged, record);
}

// A record whose jid is already listed, in any letter case, is ignored, as is a session whose
// conference is gone.
void CallsConference::addParticipant(Service* service, const QString& sessionId, const QVariantMap& record)
{
    QVariantMap conference = conferenceOf(service, sessionId);
    if (conference.isEmpty())
        return;
    QVariantList participants = conference.value(ConferenceWords::Participants).toList();
    if (indexOf(participants, record.value(ConferenceWords::Jid).toString()) >= 0)
        return;
    participants << record;
    conference.insert(ConferenceWords::Participants, participants);
    storeConference(service, sessionId, conference);
    tell(service, sessionId, ConferenceWords::ParticipantChanged, record);
}

// Returns whether a participant was removed. The event carries the jid as the caller passed it,
// not the stored spelling.
bool CallsConference::removeParticipant(Service* service, const QString& sessionId, const QString& jid,
                                        const QString& reason)
{
    QVariantMap conference = conferenceOf(service, sessionId);
    QVariantList participants = conference.value(ConferenceWords::Participants).toList();
    const int index = indexOf(participants, jid);
    if (index < 0)
        return false;
    participants.removeAt(index);
    conference.insert(ConferenceWords::Participants, participants);
    storeConference(service, sessionId, conference);
    tell(service, sessionId, ConferenceWords::ParticipantLeft,
         {{ConferenceWords::Jid, jid}, {ConferenceWords::Reason, reason}});
    return true;
}

} // namespace Service
} // namespace Vyx
