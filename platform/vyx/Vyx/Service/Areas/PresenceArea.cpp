#include "PresenceArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace Vyx {
namespace Service {

void PresenceArea::change(Service* service, int contactId, int state, const QString& statusText, bool manual)
{
    World& world = service->world();
    world.setPresence(contactId, PresenceState{state, statusText, manual});
    const Backend::Event changed{QStringLiteral("presence"), QStringLiteral("changed"), QString::number(contactId),
                                 {{QStringLiteral("state"), state},
                                  {QStringLiteral("status"), statusText},
                                  {QStringLiteral("manual"), manual}}};
    for (Connection* connection : service->openConnections()) {
        if (world.watches(connection->accountName(), contactId))
            connection->send(changed);
    }
    service->notifyWorldChanged();
}

void PresenceArea::changeEveryone(Service* service, int state, const QString& statusText)
{
    World& world = service->world();
    const DemoData& data = service->data();
    for (const Contact& contact : data.contacts)
        world.setPresence(contact.id, PresenceState{state, statusText, false});
    for (Connection* connection : service->openConnections()) {
        QVariantList changes;
        for (const Contact& contact : data.contacts) {
            if (!world.watches(connection->accountName(), contact.id))
                continue;
            changes.append(QVariantMap{{QStringLiteral("id"), contact.id},
                                       {QStringLiteral("state"), state},
                                       {QStringLiteral("status"), statusText},
                                       {QStringLiteral("manual"), false}});
        }
        if (!changes.isEmpty())
            connection->send(Backend::Event{QStringLiteral("presence"), QStringLiteral("changed-many"), QString(),
                                            {{QStringLiteral("changes"), changes}}});
    }
    service->notifyWorldChanged();
}

Backend::Reply PresenceArea::handle(Connection* from, const Backend::Request& request)
{
    World& world = service()->world();
    AccountState& account = world.account(from->accountName());
    const int own = account.ownContact;
    const PresenceState current = world.presence(own);
    if (request.verb == QLatin1String("publish")) {
        bool ok = false;
        const int state = request.arguments.value(QStringLiteral("state")).toInt(&ok);
        if (!ok || state < 1 || state > 19)
            return error(request, QStringLiteral("presence must be a number from 1 to 19"));
        change(service(), own, state, current.statusText, request.arguments.value(QStringLiteral("manual")).toBool());
        return AreaHandler::ok(request, {{QStringLiteral("state"), state}});
    }
    if (request.verb == QLatin1String("set-status-text")) {
        QString text = request.arguments.value(QStringLiteral("text")).toString();
        text.truncate(1024);
        change(service(), own, current.state, text, current.manual);
        return AreaHandler::ok(request);
    }
    if (request.verb == QLatin1String("set-location")) {
        account.location = request.arguments.value(QStringLiteral("location")).toMap();
        service()->sendToAccount(from->accountName(),
                                 event(area(), QStringLiteral("location"), QString::number(own),
                                       {{QStringLiteral("location"), account.location}}));
        return AreaHandler::ok(request);
    }
    return error(request, QStringLiteral("presence: unknown verb \"%1\"").arg(request.verb));
}

} // namespace Service
} // namespace Vyx
