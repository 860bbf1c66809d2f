/*
 * Helpers the calls area's parts share about call objects in the world; they look calls up by id
 * instead of holding pointers, since a call may be removed before a helper or delayed action runs.
 */
#include "CallObjects.h"

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace CallsWords = Vyx::Backend::Vocabulary::Calls;

namespace Vyx {
namespace Service {
namespace CallObjects {

bool inProgress(const WorldObject& call)
{
    return call.state == CallsWords::Value::Active || call.state == CallsWords::Value::Held
           || call.state == CallsWords::Value::HeldByPeer;
}

WorldObject* linkedCall(Service* service, const WorldObject& call)
{
    const QString link = call.data.value(CallsWords::Field::Link).toString();
    return link.isEmpty() ? nullptr : service->world().object(link);
}

void tellCall(Service* service, const WorldObject& call, const QString& kind, const QVariantMap& data)
{
    service->sendToAccount(call.account, Backend::Event{CallsWords::Area, kind, call.id, withSession(call, data)});
}

QVariantMap withRecordingMode(Service* service, const QString& account, QVariantMap data)
{
    // The account is looked up lowercased, and the mode is added only for a recording mode of 3 or
    // more.
    const Account* demo = service->data().findAccount(account.toLower());
    if (demo && demo->recordingMode >= 3)
        data.insert(CallsWords::Field::Mode, demo->recordingMode);
    return data;
}

void later(Service* service, const QString& callId, int ms, std::function<void()> what)
{
    // Captures the id, not the object, and checks the world when the delay ends, so an action for
    // a call ended meanwhile is dropped.
    service->scheduler()->post(ms, service, [service, callId, what] {
        if (service->world().object(callId))
            what();
    });
}

} // namespace CallObjects
} // namespace Service
} // namespace Vyx
