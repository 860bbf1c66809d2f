/*
 * Runs the calls area of the demo service. Calls and sessions are objects in the world, and every
 * change goes out as events to the owning account's sessions. Placing a call creates a ringing
 * call object and either rings a remote-office leg first or goes straight to ringCallee.
 * ringCallee applies the callee's call services and presence rule, then rings a signed-in account
 * (linking the two call objects both ways) or lets the directory profile answer, decline or stay
 * busy on timers. end() is the one way out: it removes the call, records history, restores the
 * party's presence and ends every call tied to it. Transfers, pickups and conferences go to their
 * own helpers.
 */
#include "CallsArea.h"
#include "BlfArea.h"
#include "PresenceRulesArea.h"
#include "CallServicesArea.h"

#include "CallsConference.h"
#include "CallObjects.h"
#include "CallPickups.h"
#include "CallTransfers.h"
#include "ChatsArea.h"
#include "PresenceArea.h"
#include "HistoryArea.h"
#include "TimelineArea.h"

#include <Vyx/Backend/Vocabulary/Timeline.h>

#include <Vyx/Backend/Keys.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>

#include <algorithm>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Backend/AddressKey.h>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;
namespace RulesWords = Vyx::Backend::Vocabulary::PresenceRules;
namespace ServiceWords = Vyx::Backend::Vocabulary::CallServices;

namespace Vyx {
namespace Service {

using namespace CallObjects;

namespace {

const QString Calls = CallsWords::Area;
const QString KeyLink = CallsWords::Field::Link;
// A call a presence rule forwarded: the address first called.
const QString KeyForwardedFrom = QStringLiteral("forwardedFrom");
// How long a call a presence rule ends (voice mail, do not disturb) lasts.
constexpr int RuleDelayMs = 500;
// Wall time of the first answer. end() counts the history duration from it, and a call never
// answered records 0 seconds.
const QString KeyAnsweredAt = QStringLiteral("answeredAt");
// The calls rung by an invitation into a conference.
const QString KeyInvitedCalls = QStringLiteral("invitedCalls");
// A call whose caller has remote office on: the number rung first, and
// the leg that rings it at an account signed in here; on that leg, the
// call it rings for.
const QString KeyRemoteOffice = QStringLiteral("remoteOffice");
const QString KeyRemoteOfficeLeg = QStringLiteral("remoteOfficeLeg");
const QString KeyRemoteOfficeFor = QStringLiteral("remoteOfficeFor");
// The party's presence before the call: [state, status text].
const QString KeyPartyPresence = CallsWords::Field::PartyPresence;

// The other party of a call as a directory contact; null for an address
// nobody knows.
const Contact* partyOf(Service* service, const WorldObject& call)
{
    // The lookup goes by the peer address. Two calls to the same address yield the same contact
    // pointer, which partyInCall and partyOutOfCall compare.
    return service->world().data().findContactByAddress(call.data.value(Backend::Keys::Peer).toString());
}

// Ends a call that still rings after the ring time-out. The world's own
// schedule: nothing the service owes a client until it falls due.
void watchRinging(Service* service, const QString& callId)
{
    // The call is looked up again when the timer fires, since it may have been answered or removed
    // meanwhile. Only a call still ringing ends, with reason no-answer.
    service->scheduler()->postBackground(CallsArea::RingTimeoutMs, service, [service, callId] {
        WorldObject* call = service->world().object(callId);
        if (call && call->state == CallsWords::Value::Ringing)
            CallsArea::end(service, callId, CallsWords::Value::NoAnswer);
    });
}

// What the callee's call services make of a call to `account`: ring as
// usual (nothing set), end busy (do not disturb, or a forward whose target
// forwards again: one hop only, so a loop ends at once), or go on to a
// number (forward always; busy while the callee is in a call; not
// reachable while the callee is signed in nowhere).
struct ServiceRoute
{
    // When true the call ends busy, whatever `to` holds.
    bool busy = false;
    // The number the call goes on to; empty means the callee rings as usual.
    QString to;
};

ServiceRoute serviceRoute(Service* service, const QString& account)
{
    namespace V = ServiceWords::Value;
    ServiceRoute route;
    // Do not disturb wins over every forward.
    if (CallServicesArea::isOn(service, account, V::DoNotDisturb)) {
        route.busy = true;
        return route;
    }
    // In a call means any call of the account that is active, held or held by its peer. A ringing
    // call does not count.
    bool inCall = false;
    for (const WorldObject& other : service->world().objects())
        if (other.kind == QLatin1String("call") && other.account == account
            && (other.state == CallsWords::Value::Active || other.state == CallsWords::Value::Held
                || other.state == CallsWords::Value::HeldByPeer))
            inCall = true;
    // The first service that applies is used, in the order forward-always, forward-busy,
    // forward-not-reachable. -1 means none applies.
    int id = -1;
    if (CallServicesArea::isOn(service, account, V::ForwardAlways))
        id = V::ForwardAlways;
    else if (inCall && CallServicesArea::isOn(service, account, V::ForwardBusy))
        id = V::ForwardBusy;
    else if (service->openConnections(account).isEmpty()
             && CallServicesArea::isOn(service, account, V::ForwardNotReachable))
        id = V::ForwardNotReachable;
    if (id < 0)
        return route;
    route.to = CallServicesArea::number(service, account, id);
    // The target's account comes from the directory when the number is a contact with an account,
    // else from the address itself.
    const Contact* target = service->data().findContactByAddress(route.to);
    const QString next
        = target && !target->account.isEmpty() ? target->account.toLower() : CallsArea::accountOf(route.to);
    // One hop only: a target that itself forwards always turns the call busy instead of following
    // a second forward. A forward back to the callee's own account is not checked here.
    if (next != account && CallServicesArea::isOn(service, next, V::ForwardAlways)) {
        route.busy = true;
        route.to.clear();
    }
    return route;
}

// A call to `callee` still rings after the no-answer time: the callee's
// side stops (a missed call) and the caller's call goes on to the callee's
// forwarding number, once (a target that forwards always ends it busy).
void forwardUnanswered(Service* service, const QString& callId, const QString& offeredId, const QString& number,
                       const QString& callee)
{
    World& world = service->world();
    WorldObject* call = world.object(callId);
    WorldObject* offered = world.object(offeredId);
    // Runs on a timer, so it does nothing unless both the caller's call and the callee's offered
    // call still ring.
    if (!call || !offered || call->state != CallsWords::Value::Ringing || offered->state != CallsWords::Value::Ringing)
        return;
    // Both sides are unlinked before the offered call ends, so end() does not end the caller's
    // call through the link.
    call->data.remove(KeyLink);
    offered->data.remove(KeyLink);
    CallsArea::end(service, offeredId, CallsWords::Value::NoAnswer);
    // The call is fetched again because end() removes objects from the world and may end further
    // calls.
    call = world.object(callId);
    if (!call)
        return;
    // The address first called is kept under forwardedFrom. The caller hears "transferred" with
    // the new number.
    call->data.insert(KeyForwardedFrom, call->data.value(CallsWords::Field::To));
    call->data.insert(CallsWords::Field::To, number);
    service->sendToAccount(call->account, Backend::Event{Calls, CallsWords::Event::Transferred, callId,
                                                         withSession(*call, {{CallsWords::Field::To, number}})});
    const Contact* target = world.data().findContactByAddress(number);
    const QString next
        = target && !target->account.isEmpty() ? target->account.toLower() : CallsArea::accountOf(number);
    // A number that leads back to the callee, or to an account that forwards always, ends the call
    // busy after the rule delay, so no-answer forwarding cannot loop.
    if (next == callee || CallServicesArea::isOn(service, next, ServiceWords::Value::ForwardAlways)) {
        later(service, callId, RuleDelayMs,
              [service, callId] { CallsArea::end(service, callId, CallsWords::Value::Busy); });
        return;
    }
    // A signed-in target other than the caller rings at its first connection and is linked both
    // ways. Otherwise the target's profile decides on its own timers.
    const QList<Connection*> theirs = service->openConnections(next);
    if (!theirs.isEmpty() && next != call->account) {
        const bool video = call->data.value(CallsWords::Field::Video).toBool();
        const QString other = CallsArea::offer(service, theirs.first(), CallsArea::addressOf(call->account), video);
        world.object(callId)->data.insert(KeyLink, other);
        world.object(other)->data.insert(KeyLink, callId);
        return;
    }
    // Unknown number ends as unreachable; busy after 500 ms, declined after 1500 ms, otherwise
    // answered after the profile's time. A profile that never answers leaves the call to its ring
    // time-out.
    if (!target) {
        later(service, callId, CallsArea::UnreachableAfterMs,
              [service, callId] { CallsArea::end(service, callId, CallsWords::Value::Unreachable); });
    } else if (target->profile.busy) {
        later(service, callId, 500, [service, callId] { CallsArea::end(service, callId, CallsWords::Value::Busy); });
    } else if (target->profile.declines) {
        later(service, callId, 1500,
              [service, callId] { CallsArea::end(service, callId, CallsWords::Value::Declined); });
    } else if (target->profile.answersAfterMs >= 0) {
        later(service, callId, target->profile.answersAfterMs,
              [service, callId] { CallsArea::remoteAnswer(service, callId); });
    }
    service->notifyWorldChanged();
}

// Simultaneous ring: the callee's active ring numbers ring alongside the
// callee's client. The first directory person whose profile answers takes
// the call when the callee has not answered by then: the callee's side
// stops (a missed call) and the caller is in the call with that number.
void ringAlongside(Service* service, const QString& callId, const QString& offeredId, const QString& callee)
{
    World& world = service->world();
    // With the not-in-call option on, an account already active or on hold gets no simultaneous
    // ring at all.
    if (CallServicesArea::doNotRingInCall(service, callee)) {
        for (const WorldObject& other : world.objects())
            if (other.kind == QLatin1String("call") && other.account == callee
                && (other.state == CallsWords::Value::Active || other.state == CallsWords::Value::Held
                    || other.state == CallsWords::Value::HeldByPeer))
                return;
    }
    int soonest = -1;
    QString number;
    // Skipped are unknown numbers, people signed in here, busy or declining profiles and profiles
    // that never answer. The soonest answer wins, and on a tie the earlier number. For example,
    // numbers answering after 4000 and 2500 ms pick the 2500 ms one.
    for (const QString& each : CallServicesArea::simRingNumbers(service, callee)) {
        const Contact* target = world.data().findContactByAddress(each);
        // A person signed in here answers from a client, not from a profile.
        if (!target || (!target->account.isEmpty() && !service->openConnections(target->account).isEmpty())
            || target->profile.answersAfterMs < 0 || target->profile.busy || target->profile.declines)
            continue;
        if (soonest < 0 || target->profile.answersAfterMs < soonest) {
            soonest = target->profile.answersAfterMs;
            number = each;
        }
    }
    // No candidate: the callee's client rings alone.
    if (soonest < 0)
        return;
    // Captures ids rather than pointers, since the objects can be gone before the timer fires.
    later(service, callId, soonest, [service, callId, offeredId, number] {
        World& world = service->world();
        WorldObject* call = world.object(callId);
        WorldObject* offered = world.object(offeredId);
        // The same guard as forwardUnanswered: both sides must still ring, or the callee answered
        // or someone hung up in time.
        if (!call || !offered || call->state != CallsWords::Value::Ringing
            || offered->state != CallsWords::Value::Ringing)
            return;
        call->data.remove(KeyLink);
        offered->data.remove(KeyLink);
        CallsArea::end(service, offeredId, CallsWords::Value::NoAnswer);
        call = world.object(callId);
        if (!call)
            return;
        call->data.insert(KeyForwardedFrom, call->data.value(CallsWords::Field::To));
        call->data.insert(CallsWords::Field::To, number);
        service->sendToAccount(call->account, Backend::Event{Calls, CallsWords::Event::Transferred, callId,
                                                             withSession(*call, {{CallsWords::Field::To, number}})});
        // The caller's call goes active directly. No second call object stands for the answering
        // number.
        CallsArea::remoteAnswer(service, callId);
    });
}

} // namespace

QString CallsArea::accountOf(const QString& address)
{
    // Delegates to the shared address key, so every comparison of parties in this area goes by the
    // same account form.
    return Backend::addressKey(address);
}

QString CallsArea::addressOf(const QString& account)
{
    // The sip: form this area gives an account. Lowering keeps the address the same whatever case
    // the name is given in.
    return QStringLiteral("sip:") + account.toLower();
}

// Reuses the account's session whose peer matches the address as exact text, so calls between the
// two share one session. Otherwise creates one.
QString CallsArea::sessionFor(Service* service, const QString& account, const QString& peer)
{
    World& world = service->world();
    const QString owner = account.toLower();
    for (const WorldObject& object : world.objects()) {
        if (object.kind == QLatin1String("session") && object.account == owner
            && object.data.value(Backend::Keys::Peer).toString() == peer)
            return object.id;
    }
    WorldObject& session = world.createObject(QStringLiteral("session"), account);
    session.data.insert(Backend::Keys::Peer, peer);
    return session.id;
}

void CallsArea::dropSessionIfEmpty(Service* service, const QString& sessionId)
{
    World& world = service->world();
    // The session stays while any object other than a session still names it. Ending its last call
    // removes it.
    for (const WorldObject& object : world.objects()) {
        if (object.kind != QLatin1String("session")
            && object.data.value(Backend::Keys::Session).toString() == sessionId)
            return;
    }
    world.removeObject(sessionId);
}

void CallsArea::partyInCall(Service* service, WorldObject& call)
{
    // The stored pre-call presence doubles as a guard, so this runs once per call. It does nothing
    // for an unknown party or a presence set by hand.
    if (call.data.contains(KeyPartyPresence))
        return;
    const Contact* party = partyOf(service, call);
    if (!party)
        return;
    World& world = service->world();
    const PresenceState now = world.presence(party->id);
    if (now.manual)
        return;
    QVariantList before{now.state, now.statusText};
    // Already in a call with the user: the presence from before that one.
    for (const WorldObject& other : world.objects()) {
        // Calls with the same party share one pre-call presence. The last one to end then restores
        // the original state, not the in-call state.
        if (other.kind == QLatin1String("call") && other.id != call.id && other.data.contains(KeyPartyPresence)
            && partyOf(service, other) == party) {
            before = other.data.value(KeyPartyPresence).toList();
            break;
        }
    }
    call.data.insert(KeyPartyPresence, before);
    // Already in a call: the presence stays as it is, but the pre-call value is still kept.
    if (now.state != InCallPresence)
        PresenceArea::change(service, party->id, InCallPresence, now.statusText, false);
}

void CallsArea::partyOutOfCall(Service* service, const WorldObject& call)
{
    // Restores only once no other call with that party remains and the presence is still the
    // in-call state not set by hand.
    if (!call.data.contains(KeyPartyPresence))
        return;
    const Contact* party = partyOf(service, call);
    if (!party)
        return;
    World& world = service->world();
    for (const WorldObject& other : world.objects()) {
        if (other.kind == QLatin1String("call") && other.id != call.id && other.data.contains(KeyPartyPresence)
            && partyOf(service, other) == party)
            return;
    }
    // A presence changed during the call (by hand, by a schedule) stays.
    const PresenceState now = world.presence(party->id);
    if (now.state != InCallPresence || now.manual)
        return;
    const QVariantList before = call.data.value(KeyPartyPresence).toList();
    // Missing entries become state 0 and empty text.
    PresenceArea::change(service, party->id, before.value(0).toInt(), before.value(1).toString(), false);
}

// Every state change goes through here. It stamps the first answer time, sends the state event to
// all of the account's sessions, and puts the party in a call on activation. Hold does not restore
// the party's presence; only end() does.
void CallsArea::setState(Service* service, WorldObject& call, const QString& state)
{
    call.state = state;
    // The history's duration counts from the first answer.
    if (state == CallsWords::Value::Active && !call.data.contains(KeyAnsweredAt))
        call.data.insert(KeyAnsweredAt, service->wallTime());
    service->sendToAccount(call.account, Backend::Event{Calls, CallsWords::Event::State, call.id,
                                                        withSession(call, {{CallsWords::Field::State, state}})});
    if (state == CallsWords::Value::Active)
        partyInCall(service, call);
    service->notifyWorldChanged();
}

const QStringList& CallsArea::offerDetails()
{
    // The offer details passed on in the callee's incoming event. Any other key in details is
    // dropped.
    static const QStringList names{
        CallsWords::Field::Name,       CallsWords::Field::Transferred, CallsWords::Field::Executive,
        CallsWords::Field::NameMode,   CallsWords::Field::NumberMode,  CallsWords::Field::Conference,
        CallsWords::Field::Identities, CallsWords::Field::Silent,      CallsWords::Field::OnBehalfOf};
    return names;
}

// Creates the callee's ringing incoming call on the connection's account and starts its ring
// time-out. Callers link it to the calling side themselves.
QString CallsArea::offer(Service* service, Connection* connection, const QString& from, bool video,
                         const QVariantMap& details)
{
    const QString session = sessionFor(service, connection->accountName(), from);
    WorldObject& call = service->world().createObject(QStringLiteral("call"), connection->accountName());
    call.state = CallsWords::Value::Ringing;
    call.data = {{Backend::Keys::From, from},
                 {Backend::Keys::Peer, from},
                 {CallsWords::Field::Video, video},
                 {QStringLiteral("incoming"), true},
                 {Backend::Keys::Session, session}};
    const QString id = call.id;
    QVariantMap data{{Backend::Keys::From, from}, {CallsWords::Field::Video, video}};
    for (auto it = details.constBegin(); it != details.constEnd(); ++it) {
        if (it.key() == CallsWords::Field::Name) {
            // The from-address in its name-addr form.
            QString name = it.value().toString();
            // Backslashes are escaped before quotes, so the added quote escapes are not doubled.
            // For example, Ann "B" becomes "Ann \"B\"" <address>.
            name.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
            data.insert(Backend::Keys::From, QStringLiteral("\"%1\" <%2>").arg(name, from));
        } else if (offerDetails().contains(it.key())) {
            data.insert(it.key(), it.value());
        }
        // Kept for pushing the call back to its executive.
        if (it.key() == CallsWords::Field::Executive)
            call.data.insert(it.key(), it.value());
    }
    // Call waiting: another call of the user goes on while this one rings.
    for (const WorldObject& other : service->world().objects()) {
        // Call waiting is flagged when another call of the account is active or on hold. Another
        // ringing call does not count.
        if (other.kind == QLatin1String("call") && other.id != id && other.account == call.account
            && (other.state == CallsWords::Value::Active || other.state == CallsWords::Value::Held
                || other.state == CallsWords::Value::HeldByPeer)) {
            data.insert(CallsWords::Field::Waiting, true);
            break;
        }
    }
    // Sent to this one connection, not to every session of the account.
    connection->send(Backend::Event{Calls, CallsWords::Event::Incoming, id,
                                    withSession(call, withRecordingMode(service, connection->accountName(), data))});
    watchRinging(service, id);
    service->notifyWorldChanged();
    return id;
}

const QStringList& CallsArea::failureKinds()
{
    // The kinds fail() accepts; any other kind makes it return false.
    static const QStringList kinds{CallsWords::Value::VideoFailure, CallsWords::Value::Emergency,
                                   CallsWords::Value::RoomFailure,  CallsWords::Value::Transfer,
                                   CallsWords::Value::Sip403,       CallsWords::Value::Dapi,
                                   CallsWords::Value::AudioDevice,  CallsWords::Value::SampleRate};
    return kinds;
}

// Only sends a failure event. The call's state and data stay as they are.
bool CallsArea::fail(Service* service, const QString& callId, const QString& kind, const QString& argument)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call") || !failureKinds().contains(kind))
        return false;
    QVariantMap data{{CallsWords::Field::Kind, kind}};
    if (kind == CallsWords::Value::RoomFailure) {
        data.insert(CallsWords::Field::Name,
                    argument.isEmpty() ? call->data.value(Backend::Keys::Peer).toString() : argument);
    } else if (kind == CallsWords::Value::Transfer) {
        // Transfer defaults to code 500 when no argument is given. A non-numeric argument becomes
        // 0 through toInt.
        data.insert(CallsWords::Field::Code, argument.isEmpty() ? 500 : argument.toInt());
    } else if (kind == CallsWords::Value::Sip403) {
        // Sip403 goes out as kind sip with code 403. Its user data is the argument, or the peer
        // when none is given.
        data.insert(CallsWords::Field::Kind, CallsWords::Value::Sip);
        data.insert(CallsWords::Field::Code, 403);
        data.insert(CallsWords::Field::Userdata,
                    argument.isEmpty() ? call->data.value(Backend::Keys::Peer).toString() : argument);
    } else if (kind == CallsWords::Value::Dapi) {
        // Dapi defaults to code 2. An audio-device failure carries a device count only when an
        // argument is given.
        data.insert(CallsWords::Field::Code, argument.isEmpty() ? 2 : argument.toInt());
    } else if (kind == CallsWords::Value::AudioDevice && !argument.isEmpty()) {
        data.insert(CallsWords::Field::Devices, argument.toInt());
    }
    service->sendToAccount(call->account,
                           Backend::Event{Calls, CallsWords::Event::Failure, call->id, withSession(*call, data)});
    return true;
}

// Records an incoming call taken elsewhere. The object is diverted, has no session and no ring
// timer, and only this connection is told.
QString CallsArea::divertElsewhere(Service* service, Connection* connection, const QString& from)
{
    WorldObject& call = service->world().createObject(QStringLiteral("call"), connection->accountName());
    call.state = CallsWords::Value::Diverted;
    call.data = {{Backend::Keys::From, from}, {QStringLiteral("incoming"), true}};
    connection->send(
        Backend::Event{Calls, CallsWords::Event::DivertedElsewhere, call.id, {{Backend::Keys::From, from}}});
    service->notifyWorldChanged();
    return call.id;
}

bool CallsArea::end(Service* service, QString callId, QString reason)
{
    World& world = service->world();
    WorldObject* call = world.object(callId);
    if (!call || call->kind != QLatin1String("call"))
        return false;
    const QString account = call->account;
    // Everything needed later is read before the object is removed. A copy of the whole object
    // serves the history and the follow-on ends.
    const QString link = call->data.value(KeyLink).toString();
    const QString session = call->data.value(Backend::Keys::Session).toString();
    const QVariantMap data = withSession(*call, {{CallsWords::Field::Reason, reason}});
    // An incoming call that ends while it still rings, neither declined nor
    // ended by the user, is a missed call: one more new communication.
    const bool missed = call->data.value(QStringLiteral("incoming")).toBool()
                        && call->state == CallsWords::Value::Ringing && reason != CallsWords::Value::Declined
                        && reason != CallsWords::Value::HungUp;
    const WorldObject ended = *call;
    // Removed before any follow-on end. A linked call ending back through its own link finds this
    // call gone, which stops the recursion.
    world.removeObject(callId);
    if (!session.isEmpty())
        dropSessionIfEmpty(service, session);
    service->sendToAccount(account, Backend::Event{Calls, CallsWords::Event::Ended, callId, data});
    partyOutOfCall(service, ended);
    // Every call that ends has its entry in the account's history.
    {
        namespace V = Backend::Vocabulary::Timeline;
        const bool incoming = ended.data.value(QStringLiteral("incoming")).toBool();
        const qint64 answeredAt = ended.data.value(KeyAnsweredAt, -1).toLongLong();
        // Whole seconds from the first answer. For example, answered at 10000 ms and ended at
        // 73500 ms gives 63.
        const int seconds = answeredAt < 0 ? 0 : int((service->wallTime() - answeredAt) / 1000);
        HistoryArea::record(service, account, V::Value::Call,
                            missed ? V::Value::Missed : (incoming ? V::Value::Incoming : V::Value::Outgoing),
                            ended.data.value(Backend::Keys::Peer).toString(), seconds);
    }
    // The other side of a call between two accounts ends with it, and so do
    // the calls of those invited into it.
    const QString theirs = reason == CallsWords::Value::HungUp ? CallsWords::Value::Remote : reason;
    // A hang-up reaches the other side as remote; any other reason is passed on unchanged.
    if (!link.isEmpty() && world.object(link))
        end(service, link, theirs);
    // A remote-office leg that ends before it answered fails its call; one
    // that ends later ends the call; a call ends its leg.
    const QString forCall = ended.data.value(KeyRemoteOfficeFor).toString();
    // A leg that ended while ringing fails its call as remote-office. A leg that had answered
    // passes the same reason as a linked call would.
    if (!forCall.isEmpty() && world.object(forCall))
        end(service, forCall,
            ended.state == CallsWords::Value::Ringing ? CallsWords::Value::RemoteOfficeFailed : theirs);
    const QString leg = ended.data.value(KeyRemoteOfficeLeg).toString();
    if (!leg.isEmpty() && world.object(leg))
        end(service, leg, theirs);
    // Invited calls already gone are skipped.
    for (const QVariant& invited : ended.data.value(KeyInvitedCalls).toList())
        if (world.object(invited.toString()))
            end(service, invited.toString(), theirs);
    service->notifyWorldChanged();
    return true;
}

bool CallsArea::remoteAnswer(Service* service, const QString& callId)
{
    WorldObject* call = service->world().object(callId);
    // Only a ringing call answers. The linked call is left as it is.
    if (!call || call->kind != QLatin1String("call") || call->state != CallsWords::Value::Ringing)
        return false;
    setState(service, *call, CallsWords::Value::Active);
    return true;
}

bool CallsArea::remoteHold(Service* service, const QString& callId, bool hold)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call"))
        return false;
    // Hold moves active to held-by-peer; resume moves held-by-peer back to active. Any other
    // starting state is refused, so a repeated hold returns false.
    const QString from = hold ? CallsWords::Value::Active : CallsWords::Value::HeldByPeer;
    if (call->state != from)
        return false;
    setState(service, *call, hold ? CallsWords::Value::HeldByPeer : CallsWords::Value::Active);
    return true;
}

namespace {

// The user mutes or unmutes the microphone of `call`: the call hears
// "muted" {on}, the far party's own call "muted" {on, remote: true}.
void muteCall(Service* service, WorldObject& call, bool on)
{
    call.data.insert(CallsWords::Field::Muted, on);
    tellCall(service, call, CallsWords::Event::Muted, {{CallsWords::Field::On, on}});
    if (WorldObject* other = linkedCall(service, call)) {
        // The far call keeps peerMuted rather than muted, so each side's own mute and the other's
        // stay apart.
        other->data.insert(CallsWords::Field::PeerMuted, on);
        tellCall(service, *other, CallsWords::Event::Muted,
                 {{CallsWords::Field::On, on}, {CallsWords::Field::Remote, true}});
    }
    service->notifyWorldChanged();
}

} // namespace

bool CallsArea::muteInSession(Service* service, const QString& account, const QString& sessionId, bool on)
{
    World& world = service->world();
    QString callId;
    // When several calls in progress share the session, the last one in world order is muted.
    for (const WorldObject& object : world.objects()) {
        if (object.kind == QLatin1String("call") && object.account == account
            && object.data.value(Backend::Keys::Session).toString() == sessionId && inProgress(object))
            callId = object.id;
    }
    WorldObject* call = callId.isEmpty() ? nullptr : world.object(callId);
    if (!call)
        return false;
    muteCall(service, *call, on);
    return true;
}

bool CallsArea::remoteMute(Service* service, const QString& callId, bool on)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call"))
        return false;
    // Marks the far party muted on this call only. No linked call is touched.
    call->data.insert(CallsWords::Field::PeerMuted, on);
    tellCall(service, *call, CallsWords::Event::Muted,
             {{CallsWords::Field::On, on}, {CallsWords::Field::Remote, true}});
    service->notifyWorldChanged();
    return true;
}

bool CallsArea::setRecording(Service* service, const QString& callId, int state)
{
    WorldObject* call = service->world().object(callId);
    // States -1 to 2 are accepted. The same state goes to the linked call, marked remote.
    if (!call || call->kind != QLatin1String("call") || state < -1 || state > 2)
        return false;
    call->data.insert(CallsWords::Field::Recording, state);
    tellCall(service, *call, CallsWords::Event::Recording, {{CallsWords::Field::State, state}});
    if (WorldObject* other = linkedCall(service, *call)) {
        other->data.insert(CallsWords::Field::Recording, state);
        tellCall(service, *other, CallsWords::Event::Recording,
                 {{CallsWords::Field::State, state}, {CallsWords::Field::Remote, true}});
    }
    service->notifyWorldChanged();
    return true;
}

bool CallsArea::setVideo(Service* service, const QString& callId, bool on, bool byFarSide)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call") || !inProgress(*call))
        return false;
    call->data.insert(CallsWords::Field::Video, on);
    // The remote flag flips between the sides: with byFarSide false, this call hears remote false
    // and the linked call hears remote true.
    tellCall(service, *call, CallsWords::Event::Video,
             {{CallsWords::Field::On, on}, {CallsWords::Field::Remote, byFarSide}});
    if (WorldObject* other = linkedCall(service, *call)) {
        other->data.insert(CallsWords::Field::Video, on);
        tellCall(service, *other, CallsWords::Event::Video,
                 {{CallsWords::Field::On, on}, {CallsWords::Field::Remote, !byFarSide}});
    }
    service->notifyWorldChanged();
    return true;
}

namespace {

QVariant configurationValue(Service* service, const QString& account, int id)
{
    const DemoData& data = service->data();
    // The account's own entry with the same id overrides the demo's general one. With neither
    // present the value is invalid.
    QVariant value = data.configuration.value(id);
    if (const Account* own = data.findAccount(account))
        value = own->configuration.value(id, value);
    return value;
}

bool isTrue(const QVariant& value)
{
    // True, 1, yes or on, in any case and with spaces trimmed, count as true. Anything else,
    // including an invalid value, is false.
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
           || text == QLatin1String("on");
}

} // namespace

bool CallsArea::classificationSubscribed(Service* service, const QString& account)
{
    return isTrue(configurationValue(service, account, CallsWords::ClassificationSubscribedValue));
}

QStringList CallsArea::classesFor(Service* service, const QString& account, bool call)
{
    // No classes at all unless the account subscribes. Calls and chats read different
    // configuration values.
    if (!classificationSubscribed(service, account))
        return {};
    return CallsWords::classesOf(
        configurationValue(service, account, call ? CallsWords::CallClassesValue : CallsWords::ChatClassesValue));
}

// With fromList, the account must subscribe and the name must be one of its configured classes.
// Without it, any name passing the general check is set. An empty name clears the class.
bool CallsArea::classify(Service* service, const QString& objectId, const QString& name, bool fromList, QString* error)
{
    // Writes the refusal text only when the caller asked for it.
    auto refuse = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    World& world = service->world();
    WorldObject* object = world.object(objectId);
    const bool isCall = object && object->kind == QLatin1String("call");
    if (!object || (!isCall && object->kind != QLatin1String("chat")))
        return refuse(QStringLiteral("no call or chat \"%1\"").arg(objectId.left(64)));
    const QString wanted = name.trimmed();
    if (!wanted.isEmpty() && !CallsWords::isValidClass(wanted))
        return refuse(QStringLiteral("no security class \"%1\"").arg(wanted.left(CallsWords::MaxClassLength)));
    if (fromList) {
        if (!classificationSubscribed(service, object->account))
            return refuse(QStringLiteral("the account has no security classification"));
        if (!wanted.isEmpty() && !classesFor(service, object->account, isCall).contains(wanted))
            return refuse(QStringLiteral("no security class \"%1\"").arg(wanted));
    }
    const QVariantMap data{{CallsWords::Field::Class, wanted}};
    // For a call, the linked call gets the same class, so both sides show it.
    object->data.insert(CallsWords::Field::Class, wanted);
    if (isCall) {
        tellCall(service, *object, CallsWords::Event::Classification, data);
        if (WorldObject* other = linkedCall(service, *object)) {
            other->data.insert(CallsWords::Field::Class, wanted);
            tellCall(service, *other, CallsWords::Event::Classification, data);
        }
    } else {
        namespace ChatsWords = Backend::Vocabulary::Chats;
        service->sendToAccount(object->account, Backend::Event{ChatsWords::Area, ChatsWords::Event::Classification,
                                                               object->id, withSession(*object, data)});
        // The party's own chat with the user, when it has one here.
        const QString theirs = ChatsArea::findChat(
            service, accountOf(object->data.value(Backend::Keys::Peer).toString()), addressOf(object->account));
        if (WorldObject* other = theirs.isEmpty() ? nullptr : world.object(theirs)) {
            other->data.insert(CallsWords::Field::Class, wanted);
            service->sendToAccount(other->account, Backend::Event{ChatsWords::Area, ChatsWords::Event::Classification,
                                                                  other->id, withSession(*other, data)});
        }
    }
    service->notifyWorldChanged();
    return true;
}

bool CallsArea::backgroundActivate(Service* service, const QString& callId)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call"))
        return false;
    // Only tells the account's sessions; nothing in the world changes.
    tellCall(service, *call, CallsWords::Event::BackgroundActive, {});
    return true;
}

bool CallsArea::addExecutive(Service* service, const QString& account, const QString& contact)
{
    // The contact is reduced to its account key and refused when empty, over 1024 characters, or
    // holding control characters or spaces.
    const QString wanted = accountOf(contact);
    const bool control
        = std::any_of(wanted.begin(), wanted.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
    if (wanted.isEmpty() || wanted.size() > 1024 || control || wanted.contains(QLatin1Char(' ')))
        return false;
    const QString owner = account.toLower();
    QVariantMap& calls = service->world().account(owner).areas[CallsWords::Area];
    QStringList executives = calls.value(CallsWords::Field::Executives).toStringList();
    // The stored list keeps each executive once, in its sip: form, in the account's area state.
    // The event sent carries the merged list from executivesOf.
    if (!executives.contains(addressOf(wanted)))
        executives.append(addressOf(wanted));
    calls.insert(CallsWords::Field::Executives, executives);
    const Backend::Event told{Calls,
                              CallsWords::Event::Executives,
                              QString(),
                              {{CallsWords::Field::Executives, executivesOf(service, owner)}}};
    // Every open session of the account learns the full list.
    for (Connection* connection : service->openConnections(owner))
        connection->send(told);
    service->notifyWorldChanged();
    return true;
}

// A new session hears the account's services and executives at once. It hears parked calls only
// when there are any.
void CallsArea::sessionOpened(Connection* connection)
{
    // The supplementary call services of the account (none in the demo
    // unless its data names some).
    const Account* demo = service()->data().findAccount(connection->accountName().toLower());
    connection->send(Backend::Event{Calls,
                                    CallsWords::Event::Services,
                                    QString(),
                                    {{CallsWords::Field::Services, demo ? demo->callServices : QStringList()}}});
    connection->send(
        Backend::Event{Calls,
                       CallsWords::Event::Executives,
                       QString(),
                       {{CallsWords::Field::Executives, executivesOf(service(), connection->accountName())}}});
    if (!CallPickups::parkedOf(service(), connection->accountName()).isEmpty())
        connection->send(CallPickups::parkedEvent(service(), connection->accountName()));
}

QStringList CallsArea::executivesOf(Service* service, const QString& account)
{
    const QString owner = account.toLower();
    QStringList executives;
    // The demo data's executives come first, then those added while running and not already
    // listed. An account unknown to the world adds nothing.
    if (const Account* demo = service->data().findAccount(owner))
        executives = demo->executives;
    if (service->world().hasAccount(owner)) {
        const QStringList made = service->world()
                                     .account(owner)
                                     .areas.value(CallsWords::Area)
                                     .value(CallsWords::Field::Executives)
                                     .toStringList();
        for (const QString& executive : made)
            if (!executives.contains(executive))
                executives << executive;
    }
    return executives;
}

Backend::Reply CallsArea::handleOperation(Connection* from, const Backend::Request& request, WorldObject& call)
{
    Service* svc = service();
    const QString callId = call.id;
    // Every verb here needs a call in progress. `other` is the far party's call when the two are
    // linked.
    if (!inProgress(call))
        return error(request, QStringLiteral("call \"%1\" is not in progress").arg(callId));
    WorldObject* other = linkedCall(svc, call);
    if (request.verb == CallsWords::Verb::PlayFile) {
        // The file is read now, while the request runs: the program may
        // remove it (a temporary copy) once the service has answered.
        const QString file = request.arguments.value(CallsWords::Field::File).toString();
        // The name must be bounded and free of NUL characters, and it must point to a regular
        // file.
        if (file.isEmpty() || file.size() > MaxFileNameLength || file.contains(QChar(0)))
            return error(request, QStringLiteral("play-file needs a file"));
        const QFileInfo info(file);
        if (!info.isFile())
            return error(request, QStringLiteral("\"%1\" is no file to play").arg(file.left(64)));
        if (info.size() > MaxPlayedFileSize)
            return error(request, QStringLiteral("the file is larger than %1 bytes").arg(MaxPlayedFileSize));
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            return error(request, QStringLiteral("\"%1\" cannot be read: %2").arg(file.left(64), in.errorString()));
        qint64 bytes = 0;
        // Counted in 64 KiB chunks, stopping once past the limit. A file that grew after the size
        // check is still refused.
        while (!in.atEnd() && bytes <= MaxPlayedFileSize) {
            const QByteArray chunk = in.read(64 * 1024);
            if (chunk.isEmpty())
                break;
            bytes += chunk.size();
        }
        if (bytes > MaxPlayedFileSize)
            return error(request, QStringLiteral("the file is larger than %1 bytes").arg(MaxPlayedFileSize));
        // The far party's own call hears it.
        if (other)
            other->data.insert(CallsWords::Field::Played,
                               other->data.value(CallsWords::Field::Played).toLongLong() + bytes);
        // Only a byte total changes, added up on the far call. The reply carries this file's
        // count.
        svc->notifyWorldChanged();
        return ok(request, {{CallsWords::Field::Bytes, bytes}});
    }
    if (request.verb == CallsWords::Verb::SetVideo) {
        setVideo(svc, callId, request.arguments.value(CallsWords::Field::On).toBool(), false);
        return ok(request);
    }
    if (request.verb == CallsWords::Verb::Mute || request.verb == CallsWords::Verb::Unmute) {
        muteCall(svc, call, request.verb == CallsWords::Verb::Mute);
        return ok(request);
    }
    if (request.verb == CallsWords::Verb::Park) {
        QString extension = request.arguments.value(CallsWords::Field::To).toString().trimmed();
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,%1}$").arg(CallsWords::MaxParkExtensionDigits));
        // An empty extension is built from the id part after the first '-', modulo 100, as 7 and
        // two digits. For example, call-123 gives 723 and call-5 gives 705. A typed one must be
        // digits only.
        if (extension.isEmpty())
            extension
                = QStringLiteral("7%1").arg(callId.section(QLatin1Char('-'), 1).toInt() % 100, 2, 10, QLatin1Char('0'));
        else if (!digits.match(extension).hasMatch())
            return error(request, QStringLiteral("no park extension \"%1\"").arg(extension.left(64)));
        // The far party waits in the park, held.
        if (other) {
            // The links are cut so that ending the parker's call leaves the held party in the
            // park.
            other->data.remove(KeyLink);
            call.data.remove(KeyLink);
            other->data.insert(CallsWords::Field::Parked, extension);
            setState(svc, *other, CallsWords::Value::HeldByPeer);
        }
        // The code waits on the parker's account until a call to it picks
        // the party up.
        CallPickups::park(svc, call.account, extension, call.data.value(Backend::Keys::Peer).toString(),
                          other ? other->id : QString(), call.data.value(CallsWords::Field::Video).toBool());
        const QString id = callId;
        // Ended on a later turn of the scheduler, after this reply, with reason parked.
        svc->scheduler()->post(0, svc, [svc, id] { end(svc, id, CallsWords::Value::Parked); });
        return ok(request, {{CallsWords::Field::Extension, extension}});
    }
    if (request.verb == CallsWords::Verb::Record) {
        const int mode = request.arguments.value(CallsWords::Field::Mode).toInt();
        // Modes 3 to 5 only, on an active call. Stop gives 0, 1 toggles to 2 and 2 to 1. From any
        // other state, mode 3 gives 2 and modes 4 and 5 give 1.
        if (mode < 3 || mode > 5)
            return error(request, QStringLiteral("no recording mode %1").arg(mode));
        if (call.state != CallsWords::Value::Active)
            return error(request, QStringLiteral("call \"%1\" is not active").arg(callId));
        const int now = call.data.value(CallsWords::Field::Recording, -1).toInt();
        int next = 1;
        if (request.arguments.value(CallsWords::Field::Stop).toBool())
            next = 0;
        else if (now == 1)
            next = 2;
        else if (now == 2)
            next = 1;
        else if (mode == 3)
            next = 2; // always recorded: the first press pauses
        setRecording(svc, callId, next);
        return ok(request, {{CallsWords::Field::State, next}});
    }
    if (request.verb == CallsWords::Verb::Transfer) {
        const QString to = request.arguments.value(CallsWords::Field::To).toString().trimmed();
        // Only one blind transfer at a time. complete() runs after TransferAfterMs and does
        // nothing if result() or failNext settled the transfer first.
        if (to.isEmpty() || to.size() > 1024)
            return error(request, QStringLiteral("a transfer needs an address"));
        if (call.data.contains(CallsWords::Field::TransferTo))
            return error(request, QStringLiteral("call \"%1\" is being transferred").arg(callId));
        call.data.insert(CallsWords::Field::TransferTo, to);
        const QString id = callId;
        svc->scheduler()->post(TransferAfterMs, svc, [svc, id] { CallTransfers::complete(svc, id); });
        return ok(request);
    }
    if (request.verb == CallsWords::Verb::Consult)
        return consult(from, request, call);
    if (request.verb == CallsWords::Verb::TransferToThis)
        return CallTransfers::attended(svc, request, call);
    if (request.verb == CallsWords::Verb::ExecutivePush || request.verb == CallsWords::Verb::ExecutiveTransfer) {
        // Both go as a blind transfer: to the executive the call came in
        // for (push), or to another executive of the user (transfer).
        QString to;
        if (request.verb == CallsWords::Verb::ExecutivePush) {
            to = call.data.value(CallsWords::Field::Executive).toString();
            if (to.isEmpty())
                return error(request, QStringLiteral("call \"%1\" is no executive call").arg(callId));
        } else {
            to = request.arguments.value(CallsWords::Field::To).toString().trimmed();
            const QString wanted = accountOf(to);
            const QStringList executives = executivesOf(svc, call.account);
            // The target must match an executive of the user by account key, so the sip: and bare
            // forms of one account compare equal.
            const bool known = !wanted.isEmpty()
                               && std::any_of(executives.begin(), executives.end(),
                                              [&](const QString& e) { return accountOf(e) == wanted; });
            if (!known)
                return error(request, QStringLiteral("\"%1\" is no executive of yours").arg(to.left(64)));
        }
        // Shares the pending-transfer check with the plain transfer, so the two kinds cannot
        // overlap.
        if (call.data.contains(CallsWords::Field::TransferTo))
            return error(request, QStringLiteral("call \"%1\" is being transferred").arg(callId));
        call.data.insert(CallsWords::Field::TransferTo, to);
        const QString id = callId;
        svc->scheduler()->post(TransferAfterMs, svc, [svc, id] { CallTransfers::complete(svc, id); });
        return ok(request);
    }
    // join: the destination session's call joins the originator's call in one conference.
    const QString destination = request.arguments.value(CallsWords::Field::Destination).toString();
    WorldObject* joined = nullptr;
    for (const WorldObject& object : svc->world().objects()) {
        // The last matching call of the account in the destination session is joined. The
        // originator's own call is never picked.
        if (object.kind == QLatin1String("call") && object.account == call.account && object.id != callId
            && object.data.value(Backend::Keys::Session).toString() == destination)
            joined = svc->world().object(object.id);
    }
    if (!joined || !inProgress(*joined))
        return error(request, QStringLiteral("no call in session \"%1\" to join").arg(destination.left(64)));
    // The conference name comes from the originator's call id, so joining again keeps the same
    // name. The identities grow by the joined call's peer each time.
    const QString conference = QStringLiteral("conf-%1@demo.tavo").arg(callId);
    call.data.insert(CallsWords::Field::Conference, conference);
    QVariantList parties = call.data.value(CallsWords::Field::Identities).toList();
    parties.append(joined->data.value(Backend::Keys::Peer));
    call.data.insert(CallsWords::Field::Identities, parties);
    // Clients see the conference as active even before setState below changes a held call.
    tellCall(svc, call, CallsWords::Event::State,
             {{CallsWords::Field::State, CallsWords::Value::Active},
              {CallsWords::Field::Conference, conference},
              {CallsWords::Field::Identities, parties}});
    if (call.state != CallsWords::Value::Active) {
        // A held call is taken back into the conference: its party is no
        // longer held either.
        setState(svc, call, CallsWords::Value::Active);
        if (WorldObject* ours = linkedCall(svc, call); ours && ours->state == CallsWords::Value::HeldByPeer)
            setState(svc, *ours, CallsWords::Value::Active);
    }
    // The joined party stays connected through the conference.
    if (WorldObject* theirs = linkedCall(svc, *joined)) {
        theirs->data.remove(KeyLink);
        // The joined party's far call is cut loose before the joined call ends, so end() leaves it
        // running. It takes the conference name and goes active.
        joined->data.remove(KeyLink);
        theirs->data.insert(CallsWords::Field::Conference, conference);
        if (theirs->state != CallsWords::Value::Active)
            setState(svc, *theirs, CallsWords::Value::Active);
    }
    // The user's second call ends with reason joined. Its session goes too once it is empty.
    end(svc, joined->id, CallsWords::Value::Joined);
    Q_UNUSED(from);
    return ok(request, {{CallsWords::Field::Conference, conference}});
}

bool CallsArea::isDiallableNumber(const QString& number)
{
    // Digits with the usual dial characters, at most 32 in all, one digit at least.
    static const QRegularExpression pattern(QStringLiteral("^\\+?[0-9*#() .-]{1,32}$"));
    // For example, +49 (30) 123-45 passes, while * alone fails for lack of a digit and 33
    // characters fail for length.
    return number.size() <= 32 && pattern.match(number).hasMatch()
           && std::any_of(number.begin(), number.end(), [](QChar c) { return c.isDigit(); });
}

Backend::Reply CallsArea::invite(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    World& world = svc->world();
    const QString account = from->accountName().toLower();
    const WorldObject* session = world.object(request.target);
    // The target is a session of the requester's account with a call in progress. The last such
    // call found is used.
    if (!session || session->kind != QLatin1String("session") || session->account != account)
        return error(request, QStringLiteral("no session \"%1\"").arg(request.target.left(64)));
    const QString sessionId = session->id;
    WorldObject* call = nullptr;
    for (const WorldObject& object : world.objects()) {
        if (object.kind == QLatin1String("call") && object.account == account
            && object.data.value(Backend::Keys::Session).toString() == sessionId && inProgress(object))
            call = world.object(object.id);
    }
    if (!call)
        return error(request, QStringLiteral("no call in progress in session \"%1\"").arg(sessionId));
    const QVariantList ids = request.arguments.value(CallsWords::Field::Contacts).toList();
    const QVariantList numbers = request.arguments.value(CallsWords::Field::Numbers).toList();
    // Contacts and numbers together must number from 1 to MaxInvited.
    if (ids.size() + numbers.size() == 0 || ids.size() + numbers.size() > MaxInvited)
        return error(request, QStringLiteral("invite needs 1 to %1 contact ids or numbers").arg(MaxInvited));
    // A typed number is dialled as typed (a contact's number still names the contact).
    QVariantList dialled;
    // All typed numbers are checked before anything changes, so one bad number refuses the whole
    // invite.
    for (const QVariant& item : numbers) {
        const QString number = item.toString().trimmed();
        if (!isDiallableNumber(number))
            return error(request, QStringLiteral("\"%1\" is no number to dial").arg(number.left(64)));
        dialled << number;
    }
    QVariantList parties = call->data.value(CallsWords::Field::Identities).toList();
    // `present` holds the account keys already in the call: the peer, the user and every listed
    // identity. Duplicates and the user are skipped without error.
    QStringList present{accountOf(call->data.value(Backend::Keys::Peer).toString()), account};
    for (const QVariant& party : parties)
        present << accountOf(party.toString());
    QVariantList added;
    for (const QVariant& id : ids) {
        bool isNumber = false;
        const int number = id.toString().toInt(&isNumber);
        const Contact* contact = isNumber ? world.data().findContact(number) : nullptr;
        if (!contact)
            return error(request, QStringLiteral("no contact \"%1\"").arg(id.toString().left(64)));
        // A contact's address is its SIP address, else its account's sip: form, else its phone. A
        // contact with none is skipped.
        const QString address = !contact->sip.isEmpty()       ? contact->sip
                                : !contact->account.isEmpty() ? addressOf(contact->account)
                                                              : contact->phone;
        if (address.isEmpty() || present.contains(accountOf(address)))
            continue;
        present << accountOf(address);
        parties << address;
        added << QVariantMap{{CallsWords::Field::Address, address},
                             {CallsWords::Field::Name, contact->name},
                             {CallsWords::Field::Contact, contact->id}};
    }
    for (const QVariant& item : qAsConst(dialled)) {
        const QString number = item.toString();
        const Contact* contact = world.data().findContactByAddress(number);
        // A typed number of a contact with an account is invited as that account, so a signed-in
        // client can ring.
        const QString address = contact && !contact->account.isEmpty() ? addressOf(contact->account) : number;
        if (present.contains(accountOf(address)))
            continue;
        present << accountOf(address);
        parties << address;
        QVariantMap party{{CallsWords::Field::Address, address},
                          {CallsWords::Field::Name, contact ? contact->name : number}};
        if (contact)
            party.insert(CallsWords::Field::Contact, contact->id);
        added << party;
    }
    // When everyone is already present, the reply is an error and nothing changes.
    if (added.isEmpty())
        return error(request, QStringLiteral("nobody new to invite into session \"%1\"").arg(sessionId));
    // The call's party and those invited may not outnumber the account's limit.
    const int limit = groupLimitOf(account);
    // The identities plus the user are counted. With a limit of 10, nine identities pass and ten
    // are refused, with the limit in the reply.
    if (parties.size() + 1 > limit) {
        Backend::Reply refused = error(request, CallsWords::Value::GroupLimit);
        refused.data.insert(CallsWords::Field::Max, limit);
        return refused;
    }
    QString conference = call->data.value(CallsWords::Field::Conference).toString();
    if (conference.isEmpty())
        conference = QStringLiteral("conf-%1@demo.tavo").arg(call->id);
    call->data.insert(CallsWords::Field::Conference, conference);
    call->data.insert(CallsWords::Field::Identities, parties);
    // From here the call is a conference and its session a group.
    world.object(sessionId)->data.insert(CallsWords::Field::Group, true);
    // An invited account signed in to this service is rung into the
    // conference; its call ends with the conference.
    const bool video = call->data.value(CallsWords::Field::Video).toBool();
    const QString callId = call->id;
    QVariantList rung = call->data.value(KeyInvitedCalls).toList();
    // Only invited accounts signed in here ring. Their call ids are kept on the call so end() ends
    // them with it.
    for (const QVariant& party : qAsConst(added)) {
        const QString invited = accountOf(party.toMap().value(CallsWords::Field::Address).toString());
        const QList<Connection*> theirs = svc->openConnections(invited);
        if (theirs.isEmpty() || invited == account)
            continue;
        rung << offer(svc, theirs.first(), addressOf(account), video,
                      {{CallsWords::Field::Conference, conference}, {CallsWords::Field::Identities, parties}});
    }
    // The pointer is taken again after offer() has created objects in the world.
    call = world.object(callId);
    call->data.insert(KeyInvitedCalls, rung);
    tellCall(svc, *call, CallsWords::Event::State,
             {{CallsWords::Field::State, call->state},
              {CallsWords::Field::Conference, conference},
              {CallsWords::Field::Identities, parties}});
    const WorldObject* made = world.object(sessionId);
    // Only the requesting connection gets the invited event, with the parties just added.
    from->send(Backend::Event{Calls,
                              CallsWords::Event::Invited,
                              sessionId,
                              {{CallsWords::Field::Parties, added},
                               {Backend::Keys::Session, sessionId},
                               {Backend::Keys::Peer, made->data.value(Backend::Keys::Peer)}}});
    svc->notifyWorldChanged();
    return ok(request, {{CallsWords::Field::Parties, added}});
}

void CallsArea::dial(Service* service, Connection* connection, const QString& to, bool video)
{
    Q_UNUSED(service);
    // Asks the client on this connection to dial. No call object is made here.
    connection->send(Backend::Event{
        Calls, CallsWords::Event::Dial, QString(), {{CallsWords::Field::To, to}, {CallsWords::Field::Video, video}}});
}

// Remote office: a call placed by an account with the service on rings the
// remote-office number first, and the callee rings only once that leg has
// answered. A directory person's profile answers after its time; an account
// signed in here rings at its client and answers there (the leg stays in
// the call, and each ends with the other). A leg that cannot answer (a
// number nobody knows, busy, declining, never answering, the caller's own
// account) ends the call as "remote-office".
bool CallsArea::ringRemoteOfficeFirst(Service* svc, QPointer<Connection> from, const QString& id, const QString& to,
                                      bool video)
{
    namespace V = ServiceWords::Value;
    // Returns false, so ringCallee runs instead, when the call is gone, remote office is off, or
    // it has no number.
    World& world = svc->world();
    WorldObject* placed = world.object(id);
    if (!placed)
        return false;
    const QString caller = placed->account.toLower();
    if (!CallServicesArea::isOn(svc, caller, V::RemoteOffice))
        return false;
    const QString number = CallServicesArea::number(svc, caller, V::RemoteOffice);
    if (number.isEmpty())
        return false;
    placed->data.insert(KeyRemoteOffice, number);
    // Schedules the call's end as remote-office failed and reports the call as taken care of.
    const auto failAfter = [svc, id](int ms) {
        later(svc, id, ms, [svc, id] { end(svc, id, CallsWords::Value::RemoteOfficeFailed); });
        svc->notifyWorldChanged();
        return true;
    };
    const Contact* target = world.data().findContactByAddress(number);
    const QString legAccount
        = target && !target->account.isEmpty() ? target->account.toLower() : accountOf(number).toLower();
    // A leg back to the caller's own account fails after the rule delay.
    if (!legAccount.isEmpty() && legAccount == caller)
        return failAfter(RuleDelayMs);
    const QList<Connection*> theirs = legAccount.isEmpty() ? QList<Connection*>() : svc->openConnections(legAccount);
    // A signed-in leg account rings with the caller's address. It is tied through the
    // remote-office keys, not the call link, and answering it rings the callee.
    if (!theirs.isEmpty()) {
        const QString leg = offer(svc, theirs.first(), addressOf(caller), video);
        if (WorldObject* legCall = world.object(leg))
            legCall->data.insert(KeyRemoteOfficeFor, id);
        if (WorldObject* call = world.object(id))
            call->data.insert(KeyRemoteOfficeLeg, leg);
        watchRinging(svc, leg);
        svc->notifyWorldChanged();
        return true;
    }
    if (!target)
        return failAfter(UnreachableAfterMs);
    const Profile profile = target->profile;
    // A profile that is busy, declines, goes to voice mail or never answers cannot take the leg.
    if (profile.busy || profile.declines || profile.voicemail || profile.answersAfterMs < 0)
        return failAfter(RuleDelayMs);
    // The callee rings once the profile answers and the call still rings. `from` is a guarded
    // pointer: if that connection has closed, ringCallee sends to every session.
    later(svc, id, profile.answersAfterMs, [svc, from, id, to, video] {
        const WorldObject* call = svc->world().object(id);
        if (call && call->state == CallsWords::Value::Ringing)
            ringCallee(svc, from, id, to, video);
    });
    svc->notifyWorldChanged();
    return true;
}

void CallsArea::ringCallee(Service* svc, QPointer<Connection> from, const QString& id, const QString& to, bool video)
{
    World& world = svc->world();
    WorldObject* placed = world.object(id);
    if (!placed)
        return;
    const QString account = placed->account;
    // The events of the placing: to the client that placed the call while
    // it is there, else to every client of the account.
    const auto send = [svc, from, account](const Backend::Event& what) {
        // A connection that has closed reads as null here.
        if (from)
            from->send(what);
        else
            svc->sendToAccount(account, what);
    };
    // The callee's presence rule decides first (the one place where
    // rules act on a call to the user): forwarded calls go on to the
    // rule's number, voice mail and do not disturb end the call.
    QString dest = to;
    const QString called = accountOf(to);
    // The account a call service forwarded to: it rings when signed in.
    QString forwardedAccount;
    // Call services apply only to a call to another account the demo data knows.
    if (called != account.toLower() && svc->data().findAccount(called)) {
        const ServiceRoute route = serviceRoute(svc, called);
        if (route.busy) {
            later(svc, id, RuleDelayMs, [svc, id] { end(svc, id, CallsWords::Value::Busy); });
            svc->notifyWorldChanged();
            return;
        }
        if (!route.to.isEmpty()) {
            dest = route.to;
            WorldObject* placedCall = world.object(id);
            placedCall->data.insert(CallsWords::Field::To, dest);
            placedCall->data.insert(KeyForwardedFrom, to);
            send(Backend::Event{Calls, CallsWords::Event::Transferred, id,
                                withSession(*placedCall, {{CallsWords::Field::To, dest}})});
            const Contact* target = world.data().findContactByAddress(dest);
            // A forward to a directory person with an account rings that account when it is signed
            // in, and the callee's presence rule is skipped.
            forwardedAccount = target && !target->account.isEmpty() ? target->account.toLower() : QString();
        }
    }
    // Presence rules apply only when no call service rerouted the call. Voice mail ends the call
    // as voicemail and reject ends it as busy, after the rule delay.
    if (forwardedAccount.isEmpty() && dest == to && called != account.toLower() && svc->data().findAccount(called)) {
        const PresenceRulesArea::Decision rule = PresenceRulesArea::actionFor(svc, called);
        if (rule.action == RulesWords::Value::VoiceMail || rule.action == RulesWords::Value::Reject) {
            const QString reason
                = rule.action == RulesWords::Value::VoiceMail ? CallsWords::Value::Voicemail : CallsWords::Value::Busy;
            later(svc, id, RuleDelayMs, [svc, id, reason] { end(svc, id, reason); });
            svc->notifyWorldChanged();
            return;
        }
        // A forward rule goes on to its parameter. The callee becomes the account of that address.
        if (rule.action == RulesWords::Value::Forward) {
            dest = rule.param;
            WorldObject* placedCall = world.object(id);
            placedCall->data.insert(CallsWords::Field::To, dest);
            placedCall->data.insert(KeyForwardedFrom, to);
            send(Backend::Event{Calls, CallsWords::Event::Transferred, id,
                                withSession(*placedCall, {{CallsWords::Field::To, dest}})});
        }
    }

    // Another account signed in to this service: its client rings.
    const QString callee = forwardedAccount.isEmpty() ? accountOf(dest) : forwardedAccount;
    // The callee is the forwarded account when known, else the destination's account key.
    const QList<Connection*> theirs = svc->openConnections(callee);
    // The caller's own account never rings itself; such a call takes the profile path.
    if (!theirs.isEmpty() && callee != account.toLower()) {
        // Hide number: the callee sees an anonymous caller.
        const QString caller = CallServicesArea::isOn(svc, account.toLower(), ServiceWords::Value::HideNumber)
                                   ? AnonymousAddress
                                   : addressOf(account);
        // A call placed as an executive reaches the callee as placed on
        // that executive's behalf.
        QVariantMap details;
        const QString executive = world.object(id)->data.value(CallsWords::Field::Executive).toString();
        if (!executive.isEmpty())
            details.insert(CallsWords::Field::OnBehalfOf, executive);
        // Both calls are linked both ways. The caller's call gets a ring time-out here; the
        // offered one got its own in offer().
        const QString other = offer(svc, theirs.first(), caller, video, details);
        world.object(id)->data.insert(KeyLink, other);
        world.object(other)->data.insert(KeyLink, id);
        watchRinging(svc, id);
        // Forward on no answer: the callee's number takes the call over
        // when the callee does not answer in time.
        if (forwardedAccount.isEmpty() && dest == to
            && CallServicesArea::isOn(svc, callee, ServiceWords::Value::ForwardNoAnswer)) {
            // Forward on no answer and simultaneous ring apply only when the call still rings the
            // number first called.
            const QString number = CallServicesArea::number(svc, callee, ServiceWords::Value::ForwardNoAnswer);
            later(svc, id, NoAnswerForwardMs,
                  [svc, id, other, number, callee] { forwardUnanswered(svc, id, other, number, callee); });
        }
        if (forwardedAccount.isEmpty() && dest == to)
            ringAlongside(svc, id, other, callee);
        return;
    }

    // Otherwise the remote party's profile decides what happens next.
    const Contact* party = world.data().findContactByAddress(dest);
    const Profile profile = party ? party->profile : Profile();
    // Unknown address ends as unreachable after UnreachableAfterMs, busy after 500 ms, declined
    // after 1500 ms, voice mail after 2000 ms. Otherwise the call is answered after the profile's
    // time; a negative time leaves it ringing.
    if (!party) {
        later(svc, id, UnreachableAfterMs, [svc, id] { end(svc, id, CallsWords::Value::Unreachable); });
    } else if (profile.busy) {
        later(svc, id, 500, [svc, id] { end(svc, id, CallsWords::Value::Busy); });
    } else if (profile.declines) {
        later(svc, id, 1500, [svc, id] { end(svc, id, CallsWords::Value::Declined); });
    } else if (profile.voicemail) {
        // Voice mail does not end the call. It becomes diverted and the caller hears where it
        // went.
        later(svc, id, 2000, [svc, id] {
            WorldObject* call = svc->world().object(id);
            call->state = CallsWords::Value::Diverted;
            svc->sendToAccount(
                call->account,
                Backend::Event{CallsWords::Area, CallsWords::Event::Diverted, id,
                               withSession(*call, {{CallsWords::Field::To, CallsWords::Value::Voicemail}})});
            svc->notifyWorldChanged();
        });
    } else if (profile.answersAfterMs >= 0) {
        later(svc, id, profile.answersAfterMs, [svc, id] { remoteAnswer(svc, id); });
    }
    // The party calls back from its phone while the call goes on: the
    // user's client shows a waiting call. Not when the user called that
    // very phone (a test call to the help desk's number): it is in the call.
    QString digits = party ? party->phone : QString();
    // The phone keeps digits and '+', and both sides are compared by digits alone. For example,
    // phone +1 555-0100 and destination +1 555 0100 both give 15550100, so there is no callback.
    digits.remove(QRegularExpression(QStringLiteral("[^0-9+]")));
    const auto numberOnly = [](QString text) { return text.remove(QRegularExpression(QStringLiteral("[^0-9]"))); };
    if (profile.callsBackAfterMs >= 0 && !digits.isEmpty() && numberOnly(dest) != numberOnly(digits)) {
        // The callback rings the user's first connection, and only while this call is still in
        // progress.
        const QString back = QStringLiteral("sip:%1@demo.tavo").arg(digits);
        later(svc, id, profile.callsBackAfterMs, [svc, id, back, account] {
            const WorldObject* call = svc->world().object(id);
            const QList<Connection*> connections = svc->openConnections(account);
            if (call && inProgress(*call) && !connections.isEmpty())
                offer(svc, connections.first(), back, false);
        });
    }
    // Every call on the profile path gets the ring time-out.
    watchRinging(svc, id);
    svc->notifyWorldChanged();
}

Backend::Reply CallsArea::handle(Connection* from, const Backend::Request& request)
{
    World& world = service()->world();
    Service* svc = service();
    if (request.verb == CallsWords::Verb::Place) {
        const QString to = request.arguments.value(CallsWords::Field::To).toString().trimmed();
        if (to.isEmpty())
            return error(request, QStringLiteral("a call needs an address"));
        const bool video = request.arguments.value(CallsWords::Field::Video).toBool();
        // A call placed as one of the user's executives carries the
        // executive's address; anyone else is refused.
        QString executive;
        // A given executive must match one of the user's executives by account key. The call
        // stores the executive as listed.
        if (request.arguments.contains(CallsWords::Field::Executive)) {
            const QString wanted = accountOf(request.arguments.value(CallsWords::Field::Executive).toString());
            const QStringList executives = executivesOf(svc, from->accountName());
            for (const QString& known : executives)
                if (!wanted.isEmpty() && accountOf(known) == wanted)
                    executive = known;
            if (executive.isEmpty())
                return error(request,
                             QStringLiteral("\"%1\" is no executive of yours")
                                 .arg(request.arguments.value(CallsWords::Field::Executive).toString().left(64)));
        }
        // A call to one of the user's park extensions, or to a call-service
        // code, takes a call over from elsewhere.
        if (CallPickups::handles(svc, from, to))
            return CallPickups::place(svc, from, request, to, video);
        // The session is found or made first, so the call joins the one session for this peer.
        const QString session = sessionFor(svc, from->accountName(), to);
        WorldObject& call = world.createObject(QStringLiteral("call"), from->accountName());
        call.state = CallsWords::Value::Ringing;
        call.data = {{CallsWords::Field::To, to},
                     {Backend::Keys::Peer, to},
                     {CallsWords::Field::Video, video},
                     {Backend::Keys::Session, session}};
        QVariantMap placed{{CallsWords::Field::To, to}, {CallsWords::Field::Video, video}};
        if (!executive.isEmpty()) {
            call.data.insert(CallsWords::Field::Executive, executive);
            placed.insert(CallsWords::Field::Executive, executive);
        }
        const QString id = call.id;
        // The outgoing event goes to the placing connection before any ringing starts, so it comes
        // before every later event for the call.
        from->send(event(area(), CallsWords::Event::Outgoing, id,
                         withSession(call, withRecordingMode(svc, from->accountName(), placed))));

        if (ringRemoteOfficeFirst(svc, from, id, to, video))
            return ok(request, {{CallsWords::Field::Call, id}, {Backend::Keys::Session, session}});
        ringCallee(svc, from, id, to, video);
        return ok(request, {{CallsWords::Field::Call, id}, {Backend::Keys::Session, session}});
    }
    if (request.verb == CallsWords::Verb::Invite)
        return invite(from, request);
    if (request.verb == CallsWords::Verb::Group)
        return group(from, request);
    // Conference verbs go to their helper before any call target is checked.
    if (CallsConference::handles(request))
        return CallsConference::handle(svc, from, request);
    WorldObject* call = world.object(request.target);
    // Every other verb targets a call owned by the requester. Another account's call id gets the
    // same not-found error.
    if (!call || call->kind != QLatin1String("call") || call->account != from->accountName().toLower())
        return error(request, QStringLiteral("no call \"%1\"").arg(request.target));
    const QString link = call->data.value(KeyLink).toString();
    WorldObject* other = link.isEmpty() ? nullptr : world.object(link);
    if (request.verb == CallsWords::Verb::Classify) {
        QString refused;
        if (!classify(svc, call->id, request.arguments.value(CallsWords::Field::Class).toString(), true, &refused))
            return error(request, refused);
        return ok(request);
    }
    static const QStringList operations{
        CallsWords::Verb::PlayFile, CallsWords::Verb::Mute,          CallsWords::Verb::Unmute,
        CallsWords::Verb::Park,     CallsWords::Verb::Record,        CallsWords::Verb::Transfer,
        CallsWords::Verb::Join,     CallsWords::Verb::ExecutivePush, CallsWords::Verb::ExecutiveTransfer,
        CallsWords::Verb::SetVideo, CallsWords::Verb::Consult,       CallsWords::Verb::TransferToThis};
    if (operations.contains(request.verb))
        return handleOperation(from, request, *call);
    if (request.verb == CallsWords::Verb::Answer) {
        // Only an incoming ringing call can be answered. It and its linked caller's call both go
        // active.
        if (call->state != CallsWords::Value::Ringing || !call->data.value(QStringLiteral("incoming")).toBool())
            return error(request, QStringLiteral("call \"%1\" is not ringing").arg(request.target));
        setState(svc, *call, CallsWords::Value::Active);
        if (other)
            setState(svc, *other, CallsWords::Value::Active);
        // A remote-office leg answered: now the callee of its call rings.
        const WorldObject* placed = world.object(call->data.value(KeyRemoteOfficeFor).toString());
        if (placed && placed->state == CallsWords::Value::Ringing)
            ringCallee(svc, nullptr, placed->id, placed->data.value(CallsWords::Field::To).toString(),
                       placed->data.value(CallsWords::Field::Video).toBool());
        return ok(request);
    }
    if (request.verb == CallsWords::Verb::Decline) {
        if (call->state != CallsWords::Value::Ringing)
            return error(request, QStringLiteral("call \"%1\" is not ringing").arg(request.target));
        end(svc, request.target, CallsWords::Value::Declined);
        return ok(request);
    }
    if (request.verb == CallsWords::Verb::Hold || request.verb == CallsWords::Verb::Resume) {
        const bool hold = request.verb == CallsWords::Verb::Hold;
        // Hold needs active and resume needs held. The far call goes to held-by-peer or back to
        // active.
        if (call->state != (hold ? CallsWords::Value::Active : CallsWords::Value::Held))
            return error(request, QStringLiteral("call \"%1\" cannot be %2")
                                      .arg(request.target, hold ? QStringLiteral("held") : QStringLiteral("resumed")));
        setState(svc, *call, hold ? CallsWords::Value::Held : CallsWords::Value::Active);
        if (other)
            setState(svc, *other, hold ? CallsWords::Value::HeldByPeer : CallsWords::Value::Active);
        return ok(request);
    }
    if (request.verb == CallsWords::Verb::HangUp) {
        end(svc, request.target, CallsWords::Value::HungUp);
        return ok(request);
    }
    if (request.verb == CallsWords::Verb::Dtmf) {
        // Tones reach the other party in the order they were sent; the
        // call keeps them ("dtmf"), and so does the linked call's side.
        const QString tones = request.arguments.value(CallsWords::Field::Tones).toString();
        static const QString allowed = QStringLiteral("0123456789*#+,");
        // Up to 256 characters, each one of the digits, *, #, + and comma.
        const bool valid = !tones.isEmpty() && tones.size() <= 256
                           && std::all_of(tones.begin(), tones.end(), [](QChar c) { return allowed.contains(c); });
        if (!valid)
            return error(request, QStringLiteral("no tones to send"));
        if (call->state != CallsWords::Value::Active)
            return error(request, QStringLiteral("call \"%1\" is not in progress").arg(request.target));
        // Tones are appended, so successive sends keep their order on both sides.
        call->data[CallsWords::Field::Dtmf] = call->data.value(CallsWords::Field::Dtmf).toString() + tones;
        if (other)
            other->data[CallsWords::Field::DtmfReceived]
                = other->data.value(CallsWords::Field::DtmfReceived).toString() + tones;
        svc->notifyWorldChanged();
        return ok(request);
    }
    return error(request, QStringLiteral("calls: unknown verb \"%1\"").arg(request.verb));
}

// --- consultation calls and attended transfers ---------------------------------

Backend::Reply CallsArea::consult(Connection* from, const Backend::Request& request, WorldObject& call)
{
    Service* svc = service();
    const QString callId = call.id;
    const QString to = request.arguments.value(CallsWords::Field::To).toString().trimmed();
    if (to.isEmpty() || to.size() > 1024)
        return error(request, QStringLiteral("a consultation needs an address"));
    // A consultation cannot start from a consultation, nor while the call's earlier consultation
    // still exists.
    if (call.data.contains(CallsWords::Field::ConsultationOf))
        return error(request, QStringLiteral("call \"%1\" is a consultation itself").arg(callId));
    if (WorldObject* before = svc->world().object(call.data.value(CallsWords::Field::Consultation).toString()))
        if (before->kind == QLatin1String("call"))
            return error(request, QStringLiteral("call \"%1\" has a consultation already").arg(callId));
    // The first call waits on hold while the user consults.
    if (call.state == CallsWords::Value::Active) {
        // Only an active call is put on hold; a call already held stays as it is.
        setState(svc, call, CallsWords::Value::Held);
        if (WorldObject* other = linkedCall(svc, call))
            setState(svc, *other, CallsWords::Value::HeldByPeer);
    }
    // The second call goes through handle() as an ordinary place request, with the same services,
    // rules and ringing as any call.
    Backend::Request place = request;
    place.verb = CallsWords::Verb::Place;
    place.target.clear();
    place.arguments = {{CallsWords::Field::To, to},
                       {CallsWords::Field::Video, request.arguments.value(CallsWords::Field::Video).toBool()}};
    const Backend::Reply placed = handle(from, place);
    const QString second = placed.data.value(CallsWords::Field::Call).toString();
    WorldObject* made = svc->world().object(second);
    WorldObject* first = svc->world().object(callId);
    // If no call was made (an error reply) or the first call is gone, the reply is passed back
    // unchanged.
    if (!made || !first)
        return placed;
    // The two calls point at each other; attended() later reads the consultation id.
    made->data.insert(CallsWords::Field::ConsultationOf, callId);
    first->data.insert(CallsWords::Field::Consultation, second);
    // The client pairs the two sessions of the transfer.
    tellCall(svc, *made, CallsWords::Event::State,
             {{CallsWords::Field::State, made->state}, {CallsWords::Field::ConsultationOf, callId}});
    svc->notifyWorldChanged();
    return placed;
}

bool CallsArea::transferResult(Service* service, const QString& callId, const QString& result)
{
    return CallTransfers::result(service, callId, result);
}

bool CallsArea::failNextTransfer(Service* service, const QString& callId, int code)
{
    return CallTransfers::failNext(service, callId, code);
}

} // namespace Service
} // namespace Vyx

namespace Vyx {
namespace Service {

int CallsArea::groupLimitOf(const QString& account) const
{
    const Account* demo = service()->data().findAccount(account.toLower());
    // Accounts unknown to the demo data get a limit of 10.
    return demo ? demo->groupCommunicationLimit : 10;
}

Backend::Reply CallsArea::group(Connection* from, const Backend::Request& request)
{
    const QVariantList contacts = request.arguments.value(CallsWords::Field::Contacts).toList();
    // Only checks the count against the limit and echoes it back. No call or session is made.
    if (contacts.isEmpty())
        return error(request, QStringLiteral("a group needs contacts"));
    const int limit = groupLimitOf(from->accountName());
    if (contacts.size() > limit) {
        Backend::Reply refused = error(request, CallsWords::Value::GroupLimit);
        refused.data.insert(CallsWords::Field::Max, limit);
        return refused;
    }
    return ok(request, {{CallsWords::Field::Contacts, contacts.size()}});
}

} // namespace Service
} // namespace Vyx
