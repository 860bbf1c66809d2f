#pragma once

#include <Vyx/Backend/Envelope.h>

#include <QString>

namespace Vyx {
namespace Service {

class Service;
struct WorldObject;

// The calls area's transfers: a blind transfer completing or failing, and
// the attended transfer of a call to its consultation's party. Whoever held
// the transferred party, it is held no longer once it reaches its target.
class CallTransfers
{
public:
    // The network's answer to the call's pending transfer: "ok" completes
    // it, a number fails it with that code (event "failure" {kind:
    // transfer, code}); false without a pending transfer.
    static bool result(Service* service, const QString& callId, const QString& result);
    // The blind transfer of `callId` to its "transferTo": the user's call
    // ends as "transferred"; the far party's call rings at the target when
    // it is an account signed in here, and stays with it.
    static void complete(Service* service, const QString& callId);
    // transfer-to-this <call> {consultation}: the attended transfer of the
    // call to the consultation's party (event "transfer" {result: done|
    // failed, code} to every party).
    static Backend::Reply attended(Service* service, const Backend::Request& request, WorldObject& call);
    // The network fails the call's transfer with `code` (not 0): a blind
    // transfer on its way at once, else the next attended one. False for an
    // unknown call.
    static bool failNext(Service* service, const QString& callId, int code);
};

} // namespace Service
} // namespace Vyx
