/*
 * Carries out the calls area's transfers on the world's call objects. Each call's data holds three
 * things used here: the pending blind target ("transferTo"), the link to the far party's own call,
 * and a scripted failure code. The calls area marks a blind transfer and schedules complete();
 * result() can settle it first with "ok" or a failure code. failNext() either fails a pending
 * blind transfer at once or leaves a code that the next attended() consumes. attended() rewires
 * the links so the two far parties reach each other, tells every party, and ends both of the
 * user's calls as transferred away.
 */
#include "CallTransfers.h"
#include "BlfArea.h"
#include "CallObjects.h"
#include "CallsArea.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Service {

using namespace CallObjects;

// Only a call that still has a pending blind target takes an answer. "ok" hands over to
// complete(), which ends the user's call.
bool CallTransfers::result(Service* service, const QString& callId, const QString& result)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call") || !call->data.contains(CallsWords::Field::TransferTo))
        return false;
    if (result == CallsWords::Value::Ok) {
        complete(service, callId);
        return true;
    }
    // Any other answer must parse as an integer. "486" fails the transfer with code 486, while a
    // word such as "busy" is refused and the transfer stays pending.
    bool number = false;
    const int code = result.toInt(&number);
    if (!number)
        return false;
    // Removing the target lets the user ask for a new transfer. The call itself stays and hears
    // the failure.
    call->data.remove(CallsWords::Field::TransferTo);
    tellCall(service, *call, CallsWords::Event::Failure,
             {{CallsWords::Field::Kind, CallsWords::Value::Transfer}, {CallsWords::Field::Code, code}});
    return true;
}

// Returns quietly when the call is gone or has no target any more. A completion scheduled before a
// failure or a hang-up therefore does nothing.
void CallTransfers::complete(Service* service, const QString& callId)
{
    World& world = service->world();
    WorldObject* call = world.object(callId);
    if (!call || !call->data.contains(CallsWords::Field::TransferTo))
        return;
    const QString to = call->data.value(CallsWords::Field::TransferTo).toString();
    tellCall(service, *call, CallsWords::Event::Transferred, {{CallsWords::Field::To, to}});
    // The far party stays in its call, now with the target.
    if (WorldObject* other = linkedCall(service, *call)) {
        // Both links are cut before the far call gets its own target. Otherwise ending the user's
        // call at the bottom would also end the far party's call through the link.
        other->data.remove(CallsWords::Field::Link);
        call->data.remove(CallsWords::Field::Link);
        other->data.insert(CallsWords::Field::TransferTo, to);
        tellCall(service, *other, CallsWords::Event::Transferred,
                 {{CallsWords::Field::To, to}, {CallsWords::Field::Remote, true}});
        // Held by the user who transferred it, it is held no longer.
        if (other->state == CallsWords::Value::HeldByPeer)
            CallsArea::setState(service, *other, CallsWords::Value::Active);
        // The target rings only when it is signed in here under a different account than the far
        // party. Its new ringing call and the far party's call are then linked both ways. A
        // signed-in target equal to the far party rings nothing.
        const QString target = CallsArea::accountOf(to);
        const QList<Connection*> theirs = service->openConnections(target);
        if (!theirs.isEmpty() && target != other->account) {
            const QString otherId = other->id;
            const QString ringing
                = CallsArea::offer(service, theirs.first(), CallsArea::addressOf(other->account), false,
                                   {{CallsWords::Field::Transferred, CallsArea::addressOf(call->account)}});
            world.object(ringing)->data.insert(CallsWords::Field::Link, otherId);
            world.object(otherId)->data.insert(CallsWords::Field::Link, ringing);
        } else if (theirs.isEmpty()) {
            // A colleague nobody is signed in for: their watched line rings.
            BlfArea::ringForTransfer(service, to, CallsArea::addressOf(other->account), other->id);
        }
    } else {
        // A party of the service's own (a scenario's caller): a target
        // signed in here rings with that party's call, else its watched line.
        const QString target = CallsArea::accountOf(to);
        // With no far call here, the stored peer address rings a signed-in target other than the
        // user. Every other case, including an empty peer, goes to the watched line.
        const QList<Connection*> theirs = service->openConnections(target);
        const QString peer = call->data.value(Backend::Keys::Peer).toString();
        if (!theirs.isEmpty() && target != call->account.toLower() && !peer.isEmpty())
            CallsArea::offer(service, theirs.first(), peer, false,
                             {{CallsWords::Field::Transferred, CallsArea::addressOf(call->account)}});
        else
            BlfArea::ringForTransfer(service, to, peer, QString());
    }
    // Ended last, after the links are cut, so only the user's call ends, with reason
    // transferred-away.
    CallsArea::end(service, callId, CallsWords::Value::TransferredAway);
}

Backend::Reply CallTransfers::attended(Service* svc, const Backend::Request& request, WorldObject& call)
{
    World& world = svc->world();
    const QString firstId = call.id;
    const QString secondId = request.arguments.value(CallsWords::Field::Consultation).toString();
    WorldObject* second = world.object(secondId);
    // The consultation must be another call object of the same account. Its id is cut to 64
    // characters in the error text.
    if (!second || second->kind != QLatin1String("call") || second->account != call.account || secondId == firstId)
        return AreaHandler::error(request, QStringLiteral("no consultation call \"%1\"").arg(secondId.left(64)));
    if (!inProgress(*second))
        return AreaHandler::error(request, QStringLiteral("call \"%1\" is not in progress").arg(secondId));
    // The network refuses the transfer (a scenario's transfer-fail): both
    // calls stay as they are and every party hears why.
    const int failCode
        = call.data.value(CallsWords::Field::FailTransfer, second->data.value(CallsWords::Field::FailTransfer, 0))
              .toInt();
    // A code scripted on the first call wins over one on the consultation; 0 means none. Both
    // codes are cleared, so only this one attempt fails and the next transfer-to-this goes ahead.
    if (failCode != 0) {
        call.data.remove(CallsWords::Field::FailTransfer);
        second->data.remove(CallsWords::Field::FailTransfer);
        const QVariantMap failed{{CallsWords::Field::Result, CallsWords::Value::Failed},
                                 {CallsWords::Field::Code, failCode}};
        // Each of the user's two calls, and each far call linked to them, hears the same failed
        // result. The calls keep their states and links.
        for (const QString& id : {firstId, secondId}) {
            const WorldObject* mine = world.object(id);
            tellCall(svc, *mine, CallsWords::Event::Transfer, failed);
            if (const WorldObject* theirs = linkedCall(svc, *mine))
                tellCall(svc, *theirs, CallsWords::Event::Transfer, failed);
        }
        svc->notifyWorldChanged();
        return AreaHandler::ok(request, failed);
    }
    // The peers and far calls are read before any link is removed, because linkedCall follows the
    // link field.
    const QString firstPeer = call.data.value(Backend::Keys::Peer).toString();
    const QString secondPeer = second->data.value(Backend::Keys::Peer).toString();
    WorldObject* farFirst = linkedCall(svc, call);
    WorldObject* farSecond = linkedCall(svc, *second);
    const QVariantMap done{{CallsWords::Field::Result, CallsWords::Value::Done}};
    tellCall(svc, call, CallsWords::Event::Transfer, done);
    tellCall(svc, *second, CallsWords::Event::Transfer, done);
    // The far parties talk to each other from now on: each one's call
    // stays and hears whom it reaches now.
    call.data.remove(CallsWords::Field::Link);
    second->data.remove(CallsWords::Field::Link);
    QStringList farIds;
    // Each far call's target is the peer of the other leg. The far party of the first call now
    // reaches the second call's peer, and the reverse.
    if (farFirst) {
        farFirst->data.remove(CallsWords::Field::Link);
        farFirst->data.insert(CallsWords::Field::TransferTo, secondPeer);
        farIds << farFirst->id;
    }
    if (farSecond) {
        farSecond->data.remove(CallsWords::Field::Link);
        farSecond->data.insert(CallsWords::Field::TransferTo, firstPeer);
        farIds << farSecond->id;
    }
    // The far calls are linked to each other only when both exist here. A lone far call keeps no
    // link.
    if (farFirst && farSecond) {
        farFirst->data.insert(CallsWords::Field::Link, farSecond->id);
        farSecond->data.insert(CallsWords::Field::Link, farFirst->id);
    }
    // Each far call hears a remote "transfer" with its new party, then a "transferred" event. A
    // far call still held, or held by its peer, goes active again.
    for (const QString& id : qAsConst(farIds)) {
        WorldObject* theirs = world.object(id);
        const QString now = theirs->data.value(CallsWords::Field::TransferTo).toString();
        QVariantMap told = done;
        told.insert(CallsWords::Field::Remote, true);
        told.insert(CallsWords::Field::To, now);
        tellCall(svc, *theirs, CallsWords::Event::Transfer, told);
        tellCall(svc, *theirs, CallsWords::Event::Transferred,
                 {{CallsWords::Field::To, now}, {CallsWords::Field::Remote, true}});
        if (theirs->state != CallsWords::Value::Active)
            CallsArea::setState(svc, *theirs, CallsWords::Value::Active);
    }
    // Both user calls end after their links are cut, so ending them leaves the far calls running.
    CallsArea::end(svc, secondId, CallsWords::Value::TransferredAway);
    CallsArea::end(svc, firstId, CallsWords::Value::TransferredAway);
    return AreaHandler::ok(request, done);
}

bool CallTransfers::failNext(Service* service, const QString& callId, int code)
{
    WorldObject* call = service->world().object(callId);
    // A code of 0 is refused, because attended() reads 0 as no scripted failure.
    if (!call || call->kind != QLatin1String("call") || code == 0)
        return false;
    // A blind transfer on its way fails at once; otherwise the next
    // attended transfer of the call does.
    if (call->data.contains(CallsWords::Field::TransferTo))
        return result(service, callId, QString::number(code));
    // Stored for attended(), which reads it from either call of the pair.
    call->data.insert(CallsWords::Field::FailTransfer, code);
    service->notifyWorldChanged();
    return true;
}

} // namespace Service
} // namespace Vyx
