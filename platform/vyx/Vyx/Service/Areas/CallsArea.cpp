#include "CallsArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace Vyx {
namespace Service {

QString CallsArea::offer(Service* service, Connection* connection, const QString& from, bool video)
{
    WorldObject& call = service->world().createObject(QStringLiteral("call"), connection->accountName());
    call.state = QStringLiteral("ringing");
    call.data = {{QStringLiteral("from"), from}, {QStringLiteral("video"), video}, {QStringLiteral("incoming"), true}};
    connection->send(Backend::Event{QStringLiteral("calls"), QStringLiteral("incoming"), call.id, call.data});
    return call.id;
}

QString CallsArea::divertElsewhere(Service* service, Connection* connection, const QString& from)
{
    WorldObject& call = service->world().createObject(QStringLiteral("call"), connection->accountName());
    call.state = QStringLiteral("diverted");
    call.data = {{QStringLiteral("from"), from}, {QStringLiteral("incoming"), true}};
    connection->send(Backend::Event{QStringLiteral("calls"), QStringLiteral("diverted-elsewhere"), call.id,
                                    {{QStringLiteral("from"), from}}});
    service->notifyWorldChanged();
    return call.id;
}

bool CallsArea::end(Service* service, const QString& callId, const QString& reason)
{
    WorldObject* call = service->world().object(callId);
    if (!call || call->kind != QLatin1String("call"))
        return false;
    const QString account = call->account;
    service->world().removeObject(callId);
    service->sendToAccount(account, Backend::Event{QStringLiteral("calls"), QStringLiteral("ended"), callId,
                                                   {{QStringLiteral("reason"), reason}}});
    service->notifyWorldChanged();
    return true;
}

Backend::Reply CallsArea::handle(Connection* from, const Backend::Request& request)
{
    World& world = service()->world();
    if (request.verb == QLatin1String("place")) {
        const QString to = request.arguments.value(QStringLiteral("to")).toString().trimmed();
        if (to.isEmpty())
            return error(request, QStringLiteral("a call needs an address"));
        WorldObject& call = world.createObject(QStringLiteral("call"), from->accountName());
        call.state = QStringLiteral("ringing");
        call.data = {{QStringLiteral("to"), to}, {QStringLiteral("video"), request.arguments.value(QStringLiteral("video")).toBool()}};
        const QString id = call.id;
        from->send(event(area(), QStringLiteral("outgoing"), id, call.data));
        // The remote party's profile decides what happens next.
        Service* svc = service();
        const Contact* party = world.data().findContactByAddress(to);
        const Profile profile = party ? party->profile : Profile();
        auto later = [svc, id](int ms, std::function<void()> what) {
            svc->scheduler()->post(ms, svc, [svc, id, what] {
                if (svc->world().object(id))
                    what();
            });
        };
        if (profile.busy) {
            later(500, [svc, id] { end(svc, id, QStringLiteral("busy")); });
        } else if (profile.declines) {
            later(1500, [svc, id] { end(svc, id, QStringLiteral("declined")); });
        } else if (profile.voicemail) {
            later(2000, [svc, id] {
                WorldObject* call = svc->world().object(id);
                call->state = QStringLiteral("diverted");
                svc->sendToAccount(call->account, Backend::Event{QStringLiteral("calls"), QStringLiteral("diverted"), id,
                                                                 {{QStringLiteral("to"), QStringLiteral("voicemail")}}});
            });
        } else if (profile.answersAfterMs >= 0) {
            later(profile.answersAfterMs, [svc, id] {
                WorldObject* call = svc->world().object(id);
                call->state = QStringLiteral("active");
                svc->sendToAccount(call->account, Backend::Event{QStringLiteral("calls"), QStringLiteral("state"), id,
                                                                 {{QStringLiteral("state"), call->state}}});
            });
        }
        return ok(request, {{QStringLiteral("call"), id}});
    }
    WorldObject* call = world.object(request.target);
    if (!call || call->kind != QLatin1String("call") || call->account != from->accountName().toLower())
        return error(request, QStringLiteral("no call \"%1\"").arg(request.target));
    if (request.verb == QLatin1String("answer")) {
        call->state = QStringLiteral("active");
        service()->sendToAccount(call->account, event(area(), QStringLiteral("state"), call->id,
                                                      {{QStringLiteral("state"), call->state}}));
        return ok(request);
    }
    if (request.verb == QLatin1String("hang-up")) {
        end(service(), request.target, QStringLiteral("hung-up"));
        return ok(request);
    }
    return error(request, QStringLiteral("calls: unknown verb \"%1\"").arg(request.verb));
}

QString ChatsArea::deliver(Service* service, Connection* connection, const QString& from, const QString& text)
{
    World& world = service->world();
    // One conversation per account and party.
    QString id;
    for (const WorldObject& object : world.objects()) {
        if (object.kind == QLatin1String("chat") && object.account == connection->accountName().toLower()
            && object.data.value(QStringLiteral("with")).toString() == from) {
            id = object.id;
            break;
        }
    }
    if (id.isEmpty()) {
        WorldObject& chat = world.createObject(QStringLiteral("chat"), connection->accountName());
        chat.data.insert(QStringLiteral("with"), from);
        id = chat.id;
    }
    connection->send(Backend::Event{QStringLiteral("chats"), QStringLiteral("message"), id,
                                    {{QStringLiteral("from"), from}, {QStringLiteral("text"), text}}});
    return id;
}

Backend::Reply ChatsArea::handle(Connection* from, const Backend::Request& request)
{
    if (request.verb == QLatin1String("send")) {
        const QString to = request.arguments.value(QStringLiteral("to")).toString().trimmed();
        const QString text = request.arguments.value(QStringLiteral("text")).toString();
        if (to.isEmpty() || text.isEmpty())
            return error(request, QStringLiteral("a chat message needs an address and a text"));
        const Contact* party = service()->world().data().findContactByAddress(to);
        if (party && !party->profile.chatReply.isEmpty()) {
            Service* svc = service();
            QPointer<Connection> connection(from);
            const QString reply = party->profile.chatReply;
            svc->scheduler()->post(party->profile.chatReplyAfterMs, from, [svc, connection, to, reply] {
                if (connection && connection->isOpen())
                    deliver(svc, connection, to, reply);
            });
        }
        WorldObject& chat = service()->world().createObject(QStringLiteral("chat"), from->accountName());
        chat.data.insert(QStringLiteral("with"), to);
        return ok(request, {{QStringLiteral("chat"), chat.id}});
    }
    return error(request, QStringLiteral("chats: unknown verb \"%1\"").arg(request.verb));
}

} // namespace Service
} // namespace Vyx
