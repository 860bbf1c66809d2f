#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>

namespace Vyx {
namespace Service {

class Service;
struct WorldObject;

// What the calls area's parts share about a call's world object.
namespace CallObjects {

// Active, held or held by the far party.
bool inProgress(const WorldObject& call);
// The call linked to `call` (the far party's own call on this service).
WorldObject* linkedCall(Service* service, const WorldObject& call);
// Sends the call's event `kind` to every client of the call's account.
void tellCall(Service* service, const WorldObject& call, const QString& kind, const QVariantMap& data);
// The event data of a new call with the recording mode of the account
// that owns it (none told when the account's calls are not recorded).
QVariantMap withRecordingMode(Service* service, const QString& account, QVariantMap data);
// Runs `what` after `ms` while the call still exists.
void later(Service* service, const QString& callId, int ms, std::function<void()> what);

} // namespace CallObjects
} // namespace Service
} // namespace Vyx
