#pragma once

#include <QString>
#include <QVariantMap>

namespace Vyx {
namespace Service {

class Service;
struct WorldObject;

// What the calls area's parts share about a call's world object.
namespace CallObjects {

// `data` with the object's session and peer, as every call event carries them.
QVariantMap withSession(const WorldObject& object, QVariantMap data);
// Active, held or held by the far party.
bool inProgress(const WorldObject& call);
// The call linked to `call` (the far party's own call on this service).
WorldObject* linkedCall(Service* service, const WorldObject& call);
// Sends the call's event `kind` to every client of the call's account.
void tellCall(Service* service, const WorldObject& call, const QString& kind, const QVariantMap& data);

} // namespace CallObjects
} // namespace Service
} // namespace Vyx
