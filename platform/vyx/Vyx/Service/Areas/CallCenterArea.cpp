#include "CallCenterArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace CallCenterWords = Vyx::Backend::Vocabulary::CallCenter;

namespace Vyx {
namespace Service {

Backend::Reply CallCenterArea::handle(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

bool CallCenterArea::isAssigned(Service* service, const QString& account)
{
    return service->world()
        .account(account)
        .areas.value(CallCenterWords::Area)
        .value(CallCenterWords::Field::Assigned)
        .toBool();
}

void CallCenterArea::assign(Service* service, const QString& account)
{
    for (const QString& name : service->accountsMeant(account)) {
        service->world().account(name).areas[CallCenterWords::Area].insert(CallCenterWords::Field::Assigned, true);
        service->sendToAccount(name, Backend::Event{CallCenterWords::Area,
                                                    CallCenterWords::Event::Assigned,
                                                    QString(),
                                                    {{CallCenterWords::Field::Assigned, true}}});
    }
    service->notifyWorldChanged();
}

void CallCenterArea::sessionOpened(Connection* connection)
{
    if (isAssigned(service(), connection->accountName()))
        connection->send(Backend::Event{CallCenterWords::Area,
                                        CallCenterWords::Event::Assigned,
                                        QString(),
                                        {{CallCenterWords::Field::Assigned, true}}});
}

} // namespace Service
} // namespace Vyx
