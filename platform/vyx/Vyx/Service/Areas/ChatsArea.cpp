#include "ChatsArea.h"

#include <Vyx/Service/Areas/CallsArea.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QPointer>

namespace Vyx {
namespace Service {

namespace {

const QString Chats = QStringLiteral("chats");
const QString KeyPeer = QStringLiteral("peer");
const QString KeySession = QStringLiteral("session");
const QString KeyId = QStringLiteral("id");
const QString KeyTime = QStringLiteral("time");
const QString KeyFrom = QStringLiteral("from");
const QString KeyText = QStringLiteral("text");
const QString KeyTo = QStringLiteral("to");
const QString KeyTyping = QStringLiteral("typing");

QVariantMap withSession(const WorldObject& object, QVariantMap data)
{
    data.insert(KeySession, object.data.value(KeySession));
    data.insert(KeyPeer, object.data.value(KeyPeer));
    return data;
}

} // namespace

QString ChatsArea::findChat(Service* service, const QString& account, const QString& peer)
{
    const QString owner = account.toLower();
    for (const WorldObject& object : service->world().objects()) {
        if (object.kind == QLatin1String("chat") && object.account == owner
            && object.data.value(KeyPeer).toString() == peer)
            return object.id;
    }
    return QString();
}

QString ChatsArea::chatFor(Service* service, const QString& account, const QString& peer)
{
    const QString found = findChat(service, account, peer);
    if (!found.isEmpty())
        return found;
    const QString session = CallsArea::sessionFor(service, account, peer);
    WorldObject& chat = service->world().createObject(QStringLiteral("chat"), account);
    chat.data = {{QStringLiteral("with"), peer}, {KeyPeer, peer}, {KeySession, session}};
    return chat.id;
}

QString ChatsArea::deliver(Service* service, Connection* connection, const QString& from, const QString& text,
                           const QString& messageId, qint64 time)
{
    const QString id = chatFor(service, connection->accountName(), from);
    const WorldObject* chat = service->world().object(id);
    const QString message = messageId.isEmpty() ? service->world().newId(QStringLiteral("message")) : messageId;
    connection->send(Backend::Event{Chats, QStringLiteral("message"), id,
                                    withSession(*chat, {{KeyId, message},
                                                        {KeyFrom, from},
                                                        {KeyText, text},
                                                        {KeyTime, time < 0 ? service->wallTime() : time}})});
    service->notifyWorldChanged();
    return id;
}

Backend::Reply ChatsArea::send(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString to = request.arguments.value(KeyTo).toString().trimmed();
    const QString text = request.arguments.value(KeyText).toString();
    if (to.isEmpty() || text.isEmpty())
        return error(request, QStringLiteral("a chat message needs an address and a text"));
    if (text.size() > MaxTextLength)
        return error(request, QStringLiteral("a chat message may have at most %1 characters").arg(MaxTextLength));
    const QString id = chatFor(svc, from->accountName(), to);
    const QString session = svc->world().object(id)->data.value(KeySession).toString();
    const QString messageId = svc->world().newId(QStringLiteral("message"));
    const qint64 time = svc->wallTime();
    const QString callee = CallsArea::accountOf(to);
    const QList<Connection*> theirs = svc->openConnections(callee);
    if (!theirs.isEmpty() && callee != from->accountName().toLower()) {
        // An account signed in here reads it in its own chat, with the same
        // id and time.
        const QString sender = CallsArea::addressOf(from->accountName());
        for (Connection* connection : theirs)
            deliver(svc, connection, sender, text, messageId, time);
    } else {
        const Contact* party = svc->world().data().findContactByAddress(to);
        if (party && !party->profile.chatReply.isEmpty()) {
            QPointer<Connection> connection(from);
            const QString reply = party->profile.chatReply;
            svc->scheduler()->post(party->profile.chatReplyAfterMs, from, [svc, connection, to, reply] {
                if (connection && connection->isOpen())
                    deliver(svc, connection, to, reply);
            });
        }
    }
    return ok(request, {{QStringLiteral("chat"), id}, {KeySession, session}, {KeyId, messageId}, {KeyTime, time}});
}

Backend::Reply ChatsArea::typing(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    const QString to = request.arguments.value(KeyTo).toString().trimmed();
    if (to.isEmpty())
        return error(request, QStringLiteral("a typing notice needs an address"));
    const bool typing = request.arguments.value(KeyTyping).toBool();
    const QString callee = CallsArea::accountOf(to);
    if (callee == from->accountName().toLower())
        return ok(request);
    const QString sender = CallsArea::addressOf(from->accountName());
    // Only a party that has the chat hears it: typing opens no chat.
    const QString chatId = findChat(svc, callee, sender);
    const WorldObject* chat = chatId.isEmpty() ? nullptr : svc->world().object(chatId);
    if (chat) {
        for (Connection* connection : svc->openConnections(callee))
            connection->send(Backend::Event{Chats, QStringLiteral("typing"), chatId,
                                            withSession(*chat, {{KeyFrom, sender}, {KeyTyping, typing}})});
    }
    return ok(request);
}

Backend::Reply ChatsArea::handle(Connection* from, const Backend::Request& request)
{
    Service* svc = service();
    if (request.verb == QLatin1String("send"))
        return send(from, request);
    if (request.verb == QLatin1String("typing"))
        return typing(from, request);
    if (request.verb == QLatin1String("close")) {
        WorldObject* chat = svc->world().object(request.target);
        if (!chat || chat->kind != QLatin1String("chat") || chat->account != from->accountName().toLower())
            return error(request, QStringLiteral("no chat \"%1\"").arg(request.target));
        const QString session = chat->data.value(KeySession).toString();
        svc->world().removeObject(request.target);
        CallsArea::dropSessionIfEmpty(svc, session);
        return ok(request);
    }
    return error(request, QStringLiteral("chats: unknown verb \"%1\"").arg(request.verb));
}

} // namespace Service
} // namespace Vyx
