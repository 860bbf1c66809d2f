/*
 * Keeps each account's call-centre agent record in the world's per-account "call-center" state,
 * beside the Assigned flag and a one-shot FailNext verb. Reads go through agent(), which prefers a
 * stored record over the account's demo data and normalizes either with withDefaults, so every
 * record sent has the same fields within range. handle checks the verb, the assignment and a
 * pending failure in that order before get answers the record or put validates and stores a
 * changed one. Every change is told to the account's sessions and followed by notifyWorldChanged.
 */
#include "CallCenterArea.h"

#include <Hyl/Core/Logging/Log.h>
#include <QHash>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

namespace CallCenterWords = Vyx::Backend::Vocabulary::CallCenter;

namespace Vyx {
namespace Service {

namespace {

namespace Field = CallCenterWords::Field;

// The fields of a queue the record keeps, each a text or a flag.
QVariantMap cleanQueue(const QVariantMap& queue)
{
    // Available and LogOffAllowed default to true when the stored queue leaves them out; any other
    // field of the queue is dropped.
    return {{Field::UserId, queue.value(Field::UserId).toString()},
            {Field::Name, queue.value(Field::Name).toString()},
            {Field::Number, queue.value(Field::Number).toString()},
            {Field::Available, queue.value(Field::Available, true).toBool()},
            {Field::LogOffAllowed, queue.value(Field::LogOffAllowed, true).toBool()}};
}

// Builds a record of exactly the known fields from whatever was stored, so stray keys never reach
// a client.
QVariantMap withDefaults(const QVariantMap& stored)
{
    QVariantMap record;
    record.insert(Field::Basic, stored.value(Field::Basic, false).toBool());
    const int state = stored.value(Field::State, CallCenterWords::Value::SignInNotReady).toInt();
    // A missing state, or one outside 0 to 4 such as 7, becomes SignInNotReady.
    record.insert(Field::State, state >= 0 && state <= 4 ? state : CallCenterWords::Value::SignInNotReady);
    record.insert(Field::Code, stored.value(Field::Code).toString());
    record.insert(Field::CodesRequired, stored.value(Field::CodesRequired, false).toBool());
    record.insert(Field::DefaultReason, stored.value(Field::DefaultReason).toString());
    const QVariantMap states = stored.value(Field::States).toMap();
    // A state-name map is kept only with exactly five entries; a map of four falls back to
    // defaultStates.
    record.insert(Field::States, states.size() == 5 ? states : CallCenterArea::defaultStates());
    QVariantList codes;
    for (const QVariant& each : stored.value(Field::Codes).toList()) {
        const QVariantMap code = each.toMap();
        codes.append(QVariantMap{{Field::Code, code.value(Field::Code).toString()},
                                 {Field::Name, code.value(Field::Name).toString()}});
    }
    record.insert(Field::Codes, codes);
    QVariantList queues;
    for (const QVariant& each : stored.value(Field::Queues).toList())
        queues.append(cleanQueue(each.toMap()));
    record.insert(Field::Queues, queues);
    return record;
}

} // namespace

QVariantMap CallCenterArea::defaultStates()
{
    return {{QStringLiteral("0"), QStringLiteral("Sign-In")},
            {QStringLiteral("1"), QStringLiteral("Available")},
            {QStringLiteral("2"), QStringLiteral("Unavailable")},
            {QStringLiteral("3"), QStringLiteral("Wrap-Up")},
            {QStringLiteral("4"), QStringLiteral("Sign-Out")}};
}

bool CallCenterArea::isAssigned(Service* service, const QString& account)
{
    // The Assigned flag is checked first; without it the demo data decides, and an account absent
    // from the demo data is no agent.
    if (service->world().account(account).areas.value(CallCenterWords::Area).value(Field::Assigned).toBool())
        return true;
    const Account* data = service->data().findAccount(account);
    return data && !data->callCenter.isEmpty();
}

QVariantMap CallCenterArea::agent(Service* service, const QString& account)
{
    const QVariantMap area = service->world().account(account).areas.value(CallCenterWords::Area);
    // A stored record, even an empty one, takes precedence over the demo data; with neither, every
    // field has its default.
    if (area.contains(Field::Agent))
        return withDefaults(area.value(Field::Agent).toMap());
    const Account* data = service->data().findAccount(account);
    return withDefaults(data ? data->callCenter : QVariantMap());
}

void CallCenterArea::setAgent(Service* service, const QString& account, const QVariantMap& record)
{
    // Each account that accountsMeant yields gets the same normalized record, and the event
    // carries the record as agent() reads it back.
    for (const QString& name : service->accountsMeant(account)) {
        service->world().account(name).areas[CallCenterWords::Area].insert(Field::Agent, withDefaults(record));
        service->sendToAccount(name, Backend::Event{CallCenterWords::Area, CallCenterWords::Event::AgentChanged,
                                                    QString(), agent(service, name)});
    }
    service->notifyWorldChanged();
}

bool CallCenterArea::failNext(Service* service, const QString& account, const QString& verb)
{
    // Only get, put and none are accepted; none is stored like a verb but matches neither in
    // takeFailure, so it only replaces a pending failure.
    if (verb != CallCenterWords::Verb::Get && verb != CallCenterWords::Verb::Put && verb != QLatin1String("none"))
        return false;
    for (const QString& name : service->accountsMeant(account))
        service->world().account(name).areas[CallCenterWords::Area].insert(Field::FailNext, verb);
    return true;
}

bool CallCenterArea::takeFailure(const QString& account, const QString& verb)
{
    QVariantMap& area = service()->world().account(account).areas[CallCenterWords::Area];
    // A failure is consumed only by the verb it names: after failNext put, a get still succeeds,
    // the next put fails once, and then the flag is gone.
    if (area.value(Field::FailNext).toString() != verb)
        return false;
    area.remove(Field::FailNext);
    return true;
}

Backend::Reply CallCenterArea::handle(Connection* from, const Backend::Request& request)
{
    const QString account = from->accountName();
    // The checks run verb, assignment, pending failure, so a failure set for an account that is no
    // agent stays pending; an unknown verb is cut to 64 characters in the error.
    if (request.verb != CallCenterWords::Verb::Get && request.verb != CallCenterWords::Verb::Put)
        return error(request, QStringLiteral("unknown verb %1").arg(request.verb.left(64)));
    if (!isAssigned(service(), account))
        return error(request, QStringLiteral("the account is no call-centre agent"));
    if (takeFailure(account, request.verb))
        return error(request, QStringLiteral("the call-centre service did not answer"));
    if (request.verb == CallCenterWords::Verb::Get)
        return ok(request, agent(service(), account));
    return put(from, request);
}

Backend::Reply CallCenterArea::put(Connection* from, const Backend::Request& request)
{
    const QString account = from->accountName();
    // Starts from the normalized record, so a put naming neither state nor queues stores and
    // resends the current record.
    QVariantMap record = agent(service(), account);
    const QVariant stateValue = request.arguments.value(Field::State);
    if (stateValue.isValid()) {
        bool number = false;
        const int state = stateValue.toInt(&number);
        // The state must be a whole number from 0 to 4; every refusal returns before the record is
        // stored, so a refused put changes nothing.
        if (!number || state < 0 || state > 4)
            return error(request, QStringLiteral("the state is none of 0 to 4"));
        if (record.value(Field::Basic).toBool())
            return error(request, QStringLiteral("a basic agent cannot change the state"));
        QString code = request.arguments.value(Field::Code).toString();
        // A reason code is kept only with Unavailable; there a given code must be one of the
        // record's codes, and an empty one is refused when codes are required.
        if (state != CallCenterWords::Value::Unavailable) {
            code.clear();
        } else if (!code.isEmpty()) {
            bool known = false;
            for (const QVariant& each : record.value(Field::Codes).toList())
                known = known || each.toMap().value(Field::Code).toString() == code;
            if (!known)
                return error(request, QStringLiteral("the reason code is unknown"));
        } else if (record.value(Field::CodesRequired).toBool()) {
            return error(request, QStringLiteral("a reason code is required"));
        }
        record.insert(Field::State, state);
        record.insert(Field::Code, code);
    }
    QHash<QString, bool> chosen;
    // Choices are keyed by user id; a later entry for the same id overrides an earlier one, and a
    // missing Available reads as false.
    for (const QVariant& each : request.arguments.value(Field::Queues).toList()) {
        const QVariantMap queue = each.toMap();
        chosen.insert(queue.value(Field::UserId).toString(), queue.value(Field::Available).toBool());
    }
    QVariantList queues = record.value(Field::Queues).toList();
    for (QVariant& each : queues) {
        QVariantMap queue = each.toMap();
        const QString userId = queue.value(Field::UserId).toString();
        // User ids not in the record, and choices equal to the current value, are skipped.
        if (!chosen.contains(userId) || chosen.value(userId) == queue.value(Field::Available).toBool())
            continue;
        // A queue that does not allow logging off keeps its value whatever is asked, and the put
        // still succeeds.
        if (!queue.value(Field::LogOffAllowed).toBool()) {
            LOG_INFO() << "Call centre: " << account << " may not leave a queue; kept";
            continue;
        }
        queue.insert(Field::Available, chosen.value(userId));
        each = queue;
    }
    record.insert(Field::Queues, queues);
    // put stores under the requesting account only, not the accounts setAgent and assign reach
    // through accountsMeant.
    service()->world().account(account).areas[CallCenterWords::Area].insert(Field::Agent, record);
    LOG_INFO() << "Call centre: " << account << " published state " << record.value(Field::State).toInt();
    service()->sendToAccount(account,
                             event(CallCenterWords::Area, CallCenterWords::Event::AgentChanged, QString(), record));
    service()->notifyWorldChanged();
    return ok(request, record);
}

void CallCenterArea::assign(Service* service, const QString& account)
{
    for (const QString& name : service->accountsMeant(account)) {
        // Sets the flag, then sends assigned with the current agent record to that account's open
        // sessions.
        service->world().account(name).areas[CallCenterWords::Area].insert(Field::Assigned, true);
        service->sendToAccount(name, Backend::Event{CallCenterWords::Area,
                                                    CallCenterWords::Event::Assigned,
                                                    QString(),
                                                    {{Field::Assigned, true}, {Field::Agent, agent(service, name)}}});
    }
    service->notifyWorldChanged();
}

void CallCenterArea::sessionOpened(Connection* connection)
{
    if (isAssigned(service(), connection->accountName()))
        connection->send(
            Backend::Event{CallCenterWords::Area,
                           CallCenterWords::Event::Assigned,
                           QString(),
                           {{Field::Assigned, true}, {Field::Agent, agent(service(), connection->accountName())}}});
}

} // namespace Service
} // namespace Vyx
