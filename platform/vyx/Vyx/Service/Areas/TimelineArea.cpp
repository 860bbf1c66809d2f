#include "TimelineArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QtGlobal>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Backend/Vocabulary/MessageWaiting.h>

namespace TimelineWords = Vyx::Backend::Vocabulary::Timeline;
namespace MessageWaitingWords = Vyx::Backend::Vocabulary::MessageWaiting;

namespace Vyx {
namespace Service {

namespace {

const QString Timeline = TimelineWords::Area;
const QString MessageWaiting = MessageWaitingWords::Area;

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
    return Backend::Event{
        MessageWaiting,
        MessageWaitingWords::Event::Messages,
        QString(),
        {{MessageWaitingWords::Field::Voice, state.value(MessageWaitingWords::Field::Voice, 0).toInt()},
         {MessageWaitingWords::Field::Video, state.value(MessageWaitingWords::Field::Video, 0).toInt()}}};
}

} // namespace

int TimelineArea::newCommsCount(Service* service, const QString& account)
{
    return service->world().account(account).areas.value(Timeline).value(QStringLiteral("new"), 0).toInt();
}

void TimelineArea::setCount(Service* service, const QString& account, int count)
{
    service->world().account(account).areas[Timeline][QStringLiteral("new")] = count;
    service->sendToAccount(
        account,
        Backend::Event{Timeline, TimelineWords::Event::NewComms, QString(), {{TimelineWords::Field::Count, count}}});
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
    if (request.verb == TimelineWords::Verb::MarkRead) {
        setCount(service(), from->accountName(), 0);
        return ok(request);
    }
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void TimelineArea::sessionOpened(Connection* connection)
{
    connection->send(
        Backend::Event{Timeline,
                       TimelineWords::Event::NewComms,
                       QString(),
                       {{TimelineWords::Field::Count, newCommsCount(service(), connection->accountName())}}});
}

void MessageWaitingArea::setMessages(Service* service, const QString& account, int voice, int video)
{
    for (const QString& name : accountsMeant(service, account)) {
        QVariantMap& state = service->world().account(name).areas[MessageWaiting];
        state[MessageWaitingWords::Field::Voice] = qMax(0, voice);
        state[MessageWaitingWords::Field::Video] = qMax(0, video);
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
