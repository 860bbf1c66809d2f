/*
 * Implements two area handlers that keep per-account counts in the world's account area maps and
 * push them to that account's sessions. The timeline count is not stored on its own: it is worked
 * out from HistoryArea's missed calls on each read. Only the last count told is stored, so
 * tellCount can skip sending an unchanged value. The message-waiting voice and video counts are
 * stored directly under the "message-waiting" key, kept at 0 or above, and each change is sent and
 * followed by a world-change notification.
 */
#include "TimelineArea.h"

#include "HistoryArea.h"

#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QtGlobal>

namespace Vyx {
namespace Service {

namespace {

namespace TimelineWords = Backend::Vocabulary::Timeline;
// Used both as the key of the account's area map and as the event's area, matching
// MessageWaitingArea::area().
const QString MessageWaiting = QStringLiteral("message-waiting");

// Missing keys read as 0, so an account never given counts gets {voice 0, video 0}.
Backend::Event messagesEvent(const QVariantMap& state)
{
    return Backend::Event{MessageWaiting,
                          QStringLiteral("messages"),
                          QString(),
                          {{QStringLiteral("voice"), state.value(QStringLiteral("voice"), 0).toInt()},
                           {QStringLiteral("video"), state.value(QStringLiteral("video"), 0).toInt()}}};
}

} // namespace

QString TimelineArea::area() const
{
    return TimelineWords::Area;
}

int TimelineArea::newCommsCount(Service* service, const QString& account)
{
    return HistoryArea::missedCalls(service, account);
}

void TimelineArea::tellCount(Service* service, const QString& account)
{
    // Only a change is told (the sessions had the count at their opening).
    const int count = newCommsCount(service, account);
    // A reference into the stored map, created when absent; a missing value reads 0, so a count of
    // 0 with nothing stored sends nothing.
    QVariant& told = service->world().account(account).areas[TimelineWords::Area][TimelineWords::Field::Count];
    if (told.toInt() == count)
        return;
    told = count;
    service->sendToAccount(account, Backend::Event{TimelineWords::Area,
                                                   TimelineWords::Event::NewComms,
                                                   QString(),
                                                   {{TimelineWords::Field::Count, count}}});
}

void TimelineArea::addMissedCall(Service* service, const QString& account, const QString& from)
{
    // accountsMeant decides which accounts get the history entry, and each of them gets its own.
    for (const QString& name : service->accountsMeant(account))
        HistoryArea::record(service, name, TimelineWords::Value::Call, TimelineWords::Value::Missed, from);
}

Backend::Reply TimelineArea::handle(Connection* from, const Backend::Request& request)
{
    if (request.verb == TimelineWords::Verb::MarkRead) {
        // Clears the missed calls in the history; no "new-comms" event is sent from here.
        HistoryArea::clearMissed(service(), from->accountName(), TimelineWords::Field::Calls);
        return ok(request);
    }
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void TimelineArea::sessionOpened(Connection* connection)
{
    const int count = newCommsCount(service(), connection->accountName());
    // The count just sent is recorded, so a later tellCount compares against what this session
    // already has.
    service()->world().account(connection->accountName()).areas[TimelineWords::Area][TimelineWords::Field::Count]
        = count;
    connection->send(Backend::Event{
        TimelineWords::Area, TimelineWords::Event::NewComms, QString(), {{TimelineWords::Field::Count, count}}});
}

void MessageWaitingArea::setMessages(Service* service, const QString& account, int voice, int video)
{
    for (const QString& name : service->accountsMeant(account)) {
        QVariantMap& state = service->world().account(name).areas[MessageWaiting];
        // Negative counts are stored as 0, e.g. voice -3 becomes 0.
        state[QStringLiteral("voice")] = qMax(0, voice);
        state[QStringLiteral("video")] = qMax(0, video);
        service->sendToAccount(name, messagesEvent(state));
    }
    // One world-change notification after all accounts are updated, not one per account.
    service->notifyWorldChanged();
}

void MessageWaitingArea::adjustMessages(Service* service, const QString& account, int voice, int video)
{
    // A zero change sends no event and no notification.
    if (voice == 0 && video == 0)
        return;
    QVariantMap& state = service->world().account(account).areas[MessageWaiting];
    // Only the named account changes, with no expansion; e.g. a stored 2 with a change of -5 gives
    // max(0, -3) = 0.
    state[QStringLiteral("voice")] = qMax(0, state.value(QStringLiteral("voice")).toInt() + voice);
    state[QStringLiteral("video")] = qMax(0, state.value(QStringLiteral("video")).toInt() + video);
    service->sendToAccount(account, messagesEvent(state));
    service->notifyWorldChanged();
}

int MessageWaitingArea::voiceCount(Service* service, const QString& account)
{
    // value() creates no entry, so an account with nothing stored reads 0.
    return service->world().account(account).areas.value(MessageWaiting).value(QStringLiteral("voice")).toInt();
}

int MessageWaitingArea::videoCount(Service* service, const QString& account)
{
    return service->world().account(account).areas.value(MessageWaiting).value(QStringLiteral("video")).toInt();
}

Backend::Reply MessageWaitingArea::handle(Connection* from, const Backend::Request& request)
{
    Q_UNUSED(from);
    return error(request, QStringLiteral("unknown verb %1").arg(request.verb));
}

void MessageWaitingArea::sessionOpened(Connection* connection)
{
    // Sent whether or not the counts were ever set, so a new session always starts with both
    // numbers.
    connection->send(messagesEvent(service()->world().account(connection->accountName()).areas.value(MessageWaiting)));
}

} // namespace Service
} // namespace Vyx
