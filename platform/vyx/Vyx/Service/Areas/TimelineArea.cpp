#include "TimelineArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QtGlobal>

namespace Vyx {
namespace Service {

namespace {

const QString Timeline = QStringLiteral("timeline");
const QString MessageWaiting = QStringLiteral("message-waiting");

// The accounts a script line means: the one it names, or every signed-in one.
QStringList accountsMeant(Service* service, const QString& account)
{
    if (!account.isEmpty())
        return {account};
    QStringList accounts;
    for (Connection* connection : service->openConnections())
        if (!accounts.contains(connection->accountName()))
            accounts << connection->accountName();
    return accounts;
}

Backend::Event messagesEvent(const QVariantMap& state)
{
    return Backend::Event{MessageWaiting, QStringLiteral("messages"), QString(),
                          {{QStringLiteral("voice"), state.value(QStringLiteral("voice"), 0).toInt()},
                           {QStringLiteral("video"), state.value(QStringLiteral("video"), 0).toInt()}}};
}

} // namespace

int TimelineArea::newCommsCount(Service* service, const QString& account)
{
    return service->world().account(account).areas.value(Timeline).value(QStringLiteral("new"), 0).toInt();
}

void TimelineArea::setCount(Service* service, const QString& account, int count)
{
    service->world().account(account).areas[Timeline][QStringLiteral("new")] = count;
    service->sendToAccount(account, Backend::Event{Timeline, QStringLiteral("new-comms"), QString(),
                                                   {{QStringLiteral("count"), count}}});
    service->notifyWorldChanged();
}

void TimelineArea::addMissedCall(Service* service, const QString& account, const QString& from)
{
    Q_UNUSED(from);
    for (const QString& name : accountsMeant(service, account))
        setCount(service, name, newCommsCount(service, name) + 1);
}

Backend::Reply TimelineArea::handle(Connection* from, const Backend::Request& request)
{
    if (request.verb == QLatin1String("mark-read")) {
        setCount(service(), from->accountName(), 0);
        return ok(request);
    }
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void TimelineArea::sessionOpened(Connection* connection)
{
    connection->send(Backend::Event{Timeline, QStringLiteral("new-comms"), QString(),
                                    {{QStringLiteral("count"), newCommsCount(service(), connection->accountName())}}});
}

void MessageWaitingArea::setMessages(Service* service, const QString& account, int voice, int video)
{
    for (const QString& name : accountsMeant(service, account)) {
        QVariantMap& state = service->world().account(name).areas[MessageWaiting];
        state[QStringLiteral("voice")] = qMax(0, voice);
        state[QStringLiteral("video")] = qMax(0, video);
        service->sendToAccount(name, messagesEvent(state));
    }
    service->notifyWorldChanged();
}

Backend::Reply MessageWaitingArea::handle(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void MessageWaitingArea::sessionOpened(Connection* connection)
{
    connection->send(messagesEvent(service()->world().account(connection->accountName()).areas.value(MessageWaiting)));
}

} // namespace Service
} // namespace Vyx
