/*
 * Keeps each account's call services (forwarding, hidden number, do-not-disturb, remote office)
 * and its two location lists ("anywhere" and sim-ring) in the account's world state, and answers
 * programs' requests about them. stateOf fills an account's record the first time anything touches
 * it, from the demo data, and every reader and writer goes through it. The static queries reach
 * the area through of() and give empty or false when the service has no such area. handle first
 * consumes queued failures, then sends location requests to handleLocations and handles the
 * service verbs itself. Every change ends in tell, which sends an event to all the account's
 * programs and marks the world changed.
 */
#include "CallServicesArea.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/WholeNumber.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QRegularExpression>

namespace CallServicesWords = Vyx::Backend::Vocabulary::CallServices;

namespace Vyx {
namespace Service {

namespace {

// KeyReady marks an account's record as filled; KeyServices holds a map from a service id as text
// to {state, attributes}.
const QString KeyReady = QStringLiteral("ready");
const QString KeyServices = QStringLiteral("services");

// True when any character is a control character or a format character (an invisible formatting
// mark); numbers and descriptions with either are refused.
bool hasControl(const QString& text)
{
    for (QChar c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            return true;
    return false;
}

// A whole number of a request; a state may also come as true or false;
// -1 otherwise.
int wholeNumber(const QVariant& value)
{
    // Checked before wholeInt so that a state sent as true counts as 1 and false as 0.
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return Backend::wholeInt(value);
}

} // namespace

// Null when there is no service, or when its handler for this area is not a CallServicesArea.
CallServicesArea* CallServicesArea::of(Service* service)
{
    return service ? dynamic_cast<CallServicesArea*>(service->handler(CallServicesWords::Area)) : nullptr;
}

// The services the area knows, in the order that listings and servicesOf give them; demo ids
// outside this list are ignored.
const QList<int>& CallServicesArea::knownServices()
{
    static const QList<int> ids{
        CallServicesWords::Value::ForwardAlways,       CallServicesWords::Value::ForwardBusy,
        CallServicesWords::Value::ForwardNotReachable, CallServicesWords::Value::ForwardNoAnswer,
        CallServicesWords::Value::HideNumber,          CallServicesWords::Value::DoNotDisturb,
        CallServicesWords::Value::RemoteOffice};
    return ids;
}

// Remote office keeps its number under its own attribute; every other service, including those
// that never need a number, uses the forward-to number.
QString CallServicesArea::numberAttribute(int id)
{
    return id == CallServicesWords::Value::RemoteOffice ? CallServicesWords::Value::RemoteOfficeNumber
                                                        : CallServicesWords::Value::ForwardToPhoneNumber;
}

// Empty text means the number is accepted, and an empty number is accepted too, so a number can be
// cleared. "+1 (555) 010-0199" passes the digits pattern and "sip:user@host" the address pattern.
// "abc" and "---" pass neither, because the digits pattern needs at least one digit. The message
// quotes at most 40 characters of the number.
QString CallServicesArea::numberProblem(const QString& number)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9 ()*#.\\-]*[0-9][0-9 ()*#.\\-]*$"));
    static const QRegularExpression address(QStringLiteral("^(?:sips?|tel):[A-Za-z0-9@.+;=_\\-]+$"));
    if (number.isEmpty())
        return QString();
    if (number.size() > CallServicesWords::Value::MaxNumberLength)
        return QStringLiteral("a number has at most %1 characters").arg(CallServicesWords::Value::MaxNumberLength);
    if (hasControl(number))
        return QStringLiteral("a number holds no control characters");
    if (!digits.match(number).hasMatch() && !address.match(number).hasMatch())
        return QStringLiteral("\"%1\" is no phone number or address").arg(number.left(40));
    return QString();
}

// Returns a reference into the world's account record, so changes made through it persist. The
// account name is lower-cased, so "Ann" and "ann" share one record. The record is filled once,
// while ready is false. An account missing from the demo data gets no services, so every fetch or
// push for it is refused.
QVariantMap& CallServicesArea::stateOf(const QString& account)
{
    QVariantMap& state = service()->world().account(account.toLower()).areas[CallServicesWords::Area];
    if (!state.value(KeyReady).toBool()) {
        // The demo data says which services the account has; all start off.
        QVariantMap services;
        if (const Account* demo = service()->data().findAccount(account.toLower()))
            for (int id : demo->supplementaryServices)
                if (knownServices().contains(id))
                    services.insert(QString::number(id),
                                    QVariantMap{{CallServicesWords::Field::State, 0},
                                                {CallServicesWords::Field::Attributes, QVariantMap()}});
        state.insert(KeyServices, services);
        state.insert(CallServicesWords::Value::Anywhere, QVariantList());
        state.insert(CallServicesWords::Value::SimRing, QVariantList());
        state.insert(CallServicesWords::Field::AlertAll, false);
        state.insert(CallServicesWords::Field::MainActive, false);
        state.insert(CallServicesWords::Field::DoNotRing, false);
        state.insert(KeyReady, true);
    }
    return state;
}

// Goes through knownServices rather than the map, because QVariantMap sorts its keys as text; this
// keeps the ids in the known order.
QList<int> CallServicesArea::servicesOf(Service* service, const QString& account)
{
    QList<int> ids;
    CallServicesArea* area = of(service);
    if (!area)
        return ids;
    const QVariantMap services = area->stateOf(account).value(KeyServices).toMap();
    for (int id : knownServices())
        if (services.contains(QString::number(id)))
            ids.append(id);
    return ids;
}

// Only a state of exactly 1 counts as on; an unknown id reads as an empty record and therefore as
// off.
bool CallServicesArea::isOn(Service* service, const QString& account, int id)
{
    CallServicesArea* area = of(service);
    if (!area)
        return false;
    const QVariantMap services = area->stateOf(account).value(KeyServices).toMap();
    return services.value(QString::number(id)).toMap().value(CallServicesWords::Field::State).toInt() == 1;
}

// Empty for an unknown id or for a service with no number stored.
QString CallServicesArea::number(Service* service, const QString& account, int id)
{
    CallServicesArea* area = of(service);
    if (!area)
        return QString();
    const QVariantMap services = area->stateOf(account).value(KeyServices).toMap();
    return services.value(QString::number(id))
        .toMap()
        .value(CallServicesWords::Field::Attributes)
        .toMap()
        .value(numberAttribute(id))
        .toString();
}

// Empty unless the main sim-ring switch is on. Otherwise it holds the active locations' numbers in
// list order. A sim-ring Save can store a location with an empty number, so such locations are
// skipped.
QStringList CallServicesArea::simRingNumbers(Service* service, const QString& account)
{
    QStringList numbers;
    CallServicesArea* area = of(service);
    if (!area)
        return numbers;
    const QVariantMap& state = area->stateOf(account);
    if (!state.value(CallServicesWords::Field::MainActive).toBool())
        return numbers;
    for (const QVariant& each : state.value(CallServicesWords::Value::SimRing).toList()) {
        const QVariantMap location = each.toMap();
        const QString number = location.value(CallServicesWords::Field::Number).toString();
        if (location.value(CallServicesWords::Field::Active).toBool() && !number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

// False when the area is missing, or before the account ever set the flag (stateOf starts it
// false).
bool CallServicesArea::doNotRingInCall(Service* service, const QString& account)
{
    CallServicesArea* area = of(service);
    return area && area->stateOf(account).value(CallServicesWords::Field::DoNotRing).toBool();
}

// For an id the account lacks, the record holds only the service field.
QVariantMap CallServicesArea::serviceRecord(const QString& account, int id)
{
    QVariantMap record = stateOf(account).value(KeyServices).toMap().value(QString::number(id)).toMap();
    record.insert(CallServicesWords::Field::Service, id);
    return record;
}

// The "anywhere" record carries the alert-all flag; the sim-ring record carries the main-active
// and do-not-ring flags.
QVariantMap CallServicesArea::locationsRecord(const QString& account, const QString& kind)
{
    const QVariantMap& state = stateOf(account);
    QVariantMap record{{CallServicesWords::Field::Kind, kind},
                       {CallServicesWords::Field::Locations, state.value(kind).toList()}};
    if (kind == CallServicesWords::Value::Anywhere) {
        record.insert(CallServicesWords::Field::AlertAll, state.value(CallServicesWords::Field::AlertAll).toBool());
    } else {
        record.insert(CallServicesWords::Field::MainActive, state.value(CallServicesWords::Field::MainActive).toBool());
        record.insert(CallServicesWords::Field::DoNotRing, state.value(CallServicesWords::Field::DoNotRing).toBool());
    }
    return record;
}

// Used after every change, so each of the account's programs, not only the one that asked, hears
// the new record.
void CallServicesArea::tell(const QString& account, const Backend::Event& event)
{
    service()->sendToAccount(account, event);
    service()->notifyWorldChanged();
}

// A null number keeps the stored one, while an empty non-null number clears it. The number is
// checked after trimming, and the clipped account name keeps the message short.
bool CallServicesArea::setService(const QString& account, int id, bool on, const QString& number, QString* problem)
{
    auto refuse = [problem](const QString& why) {
        if (problem)
            *problem = why;
        return false;
    };
    QVariantMap& state = stateOf(account);
    QVariantMap services = state.value(KeyServices).toMap();
    const QString key = QString::number(id);
    if (!services.contains(key))
        return refuse(QStringLiteral("%1 has no service %2").arg(account.left(64)).arg(id));
    const QString trimmed = number.trimmed();
    const QString why = numberProblem(trimmed);
    if (!why.isEmpty())
        return refuse(why);
    QVariantMap record = services.value(key).toMap();
    QVariantMap attributes = record.value(CallServicesWords::Field::Attributes).toMap();
    if (!number.isNull())
        attributes.insert(numberAttribute(id), trimmed);
    // The need for a number is checked against the attributes after this request's number is
    // applied. So turning forward-busy on with a null number succeeds when a number is already
    // stored, while turning it on with "" fails, and nothing is stored because the copies are
    // discarded.
    const bool needsNumber = id != CallServicesWords::Value::HideNumber && id != CallServicesWords::Value::DoNotDisturb;
    if (on && needsNumber && attributes.value(numberAttribute(id)).toString().isEmpty())
        return refuse(QStringLiteral("service %1 needs a number").arg(id));
    // The state is written back only after every check has passed, so a refusal leaves the
    // account's record as it was.
    record.insert(CallServicesWords::Field::State, on ? 1 : 0);
    record.insert(CallServicesWords::Field::Attributes, attributes);
    services.insert(key, record);
    state.insert(KeyServices, services);
    tell(account, event(area(), CallServicesWords::Event::Changed, QString(), serviceRecord(account, id)));
    return true;
}

// Queued failures are consumed by handle in order; an empty verb matches any request.
void CallServicesArea::failNext(const QString& verb, int kind, int code, const QString& text)
{
    m_Failures.append(Failure{verb, kind, code, text});
}

// A newly opened session is told the account's service ids and then both location records, without
// asking for them.
void CallServicesArea::sessionOpened(Connection* connection)
{
    QVariantList ids;
    for (int id : servicesOf(service(), connection->accountName()))
        ids.append(id);
    connection->send(
        event(area(), CallServicesWords::Event::Services, QString(), {{CallServicesWords::Field::Services, ids}}));
    for (const QString& kind : {CallServicesWords::Value::Anywhere, CallServicesWords::Value::SimRing})
        connection->send(event(area(), CallServicesWords::Event::Locations, QString(),
                               locationsRecord(connection->accountName(), kind)));
}

Backend::Reply CallServicesArea::handle(Connection* from, const Backend::Request& request)
{
    // The first queued failure whose verb matches, or whose verb is empty, is removed and answered
    // with its kind, code and text in place of the normal reply; each entry fails one request.
    for (int i = 0; i < m_Failures.size(); ++i) {
        if (!m_Failures.at(i).verb.isEmpty() && m_Failures.at(i).verb != request.verb)
            continue;
        const Failure failure = m_Failures.takeAt(i);
        Backend::Reply reply = error(request, failure.text);
        reply.data = {{CallServicesWords::Field::ErrorKind, failure.kind},
                      {CallServicesWords::Field::Code, failure.code},
                      {CallServicesWords::Field::Text, failure.text}};
        return reply;
    }
    // Lower-cased, as in stateOf.
    const QString account = from->accountName().toLower();
    auto refused = [&request](const QString& text) {
        Backend::Reply reply = error(request, text);
        reply.data = {{CallServicesWords::Field::ErrorKind, CallServicesWords::Value::ServerError},
                      {CallServicesWords::Field::Code, 400},
                      {CallServicesWords::Field::Text, text}};
        return reply;
    };
    // The kind is checked before the verb, so any request naming "anywhere" or sim-ring goes to
    // handleLocations whatever its verb.
    const QString kind = request.arguments.value(CallServicesWords::Field::Kind).toString();
    if (kind == CallServicesWords::Value::Anywhere || kind == CallServicesWords::Value::SimRing)
        return handleLocations(from, request, kind);
    if (request.verb == CallServicesWords::Verb::List) {
        QVariantList records;
        for (int id : servicesOf(service(), account))
            records.append(serviceRecord(account, id));
        return ok(request, {{CallServicesWords::Field::Services, records}});
    }
    if (request.verb == CallServicesWords::Verb::Fetch || request.verb == CallServicesWords::Verb::Push) {
        // Refused unless the account has the service; a value that is not a whole number reads as
        // -1.
        const int id = wholeNumber(request.arguments.value(CallServicesWords::Field::Service));
        if (!servicesOf(service(), account).contains(id))
            return refused(QStringLiteral("no service %1").arg(id));
        if (request.verb == CallServicesWords::Verb::Fetch)
            return ok(request, serviceRecord(account, id));
        // true and false count as 1 and 0; any other value, including -1 for a non-number, is
        // refused.
        const int state = wholeNumber(request.arguments.value(CallServicesWords::Field::State));
        if (state != 0 && state != 1)
            return refused(QStringLiteral("a service's state is 0 or 1"));
        // With no attributes, or with attributes lacking the number key, the number stays null, so
        // setService keeps the stored number.
        const QVariant attributes = request.arguments.value(CallServicesWords::Field::Attributes);
        QString number;
        if (attributes.userType() == QMetaType::QVariantMap) {
            const QVariant value = attributes.toMap().value(numberAttribute(id));
            if (value.isValid() && value.userType() != QMetaType::QString)
                return refused(QStringLiteral("a number is a text"));
            number = value.toString();
            // A string value that is a null QString is made empty but non-null, so that it clears
            // the stored number rather than keeping it.
            if (value.isValid() && number.isNull())
                number = QLatin1String("");
        } else if (attributes.isValid()) {
            return refused(QStringLiteral("the attributes are no record"));
        }
        QString problem;
        if (!setService(account, id, state == 1, number, &problem))
            return refused(problem);
        return ok(request, serviceRecord(account, id));
    }
    return refused(QStringLiteral("unknown verb \"%1\"").arg(request.verb.left(40)));
}

// Handles both location lists. The "anywhere" list supports fetch, add, remove and saving one
// entry plus alert-all; the sim-ring list supports fetch, add, remove and saving the whole list
// plus its two flags.
Backend::Reply CallServicesArea::handleLocations(Connection* from, const Backend::Request& request, const QString& kind)
{
    const QString account = from->accountName().toLower();
    auto refused = [&request](const QString& text) {
        Backend::Reply reply = error(request, text);
        reply.data = {{CallServicesWords::Field::ErrorKind, CallServicesWords::Value::ServerError},
                      {CallServicesWords::Field::Code, 400},
                      {CallServicesWords::Field::Text, text}};
        return reply;
    };
    const bool anywhere = kind == CallServicesWords::Value::Anywhere;
    // A location of a document, checked; empty with *problem when refused.
    auto location = [anywhere](const QVariant& document, QString* problem) {
        if (document.userType() != QMetaType::QVariantMap) {
            *problem = QStringLiteral("a location is no record");
            return QVariantMap();
        }
        const QVariantMap in = document.toMap();
        const QString number = in.value(CallServicesWords::Field::Number).toString().trimmed();
        *problem = numberProblem(number);
        if (!problem->isEmpty())
            return QVariantMap();
        QVariantMap out{{CallServicesWords::Field::Number, number},
                        {CallServicesWords::Field::Active, in.value(CallServicesWords::Field::Active).toBool()}};
        if (anywhere) {
            const QString description = in.value(CallServicesWords::Field::Description).toString().trimmed();
            if (hasControl(description)) {
                *problem = QStringLiteral("a description holds no control characters");
                return QVariantMap();
            }
            out.insert(CallServicesWords::Field::Description,
                       description.left(CallServicesWords::Value::MaxDescriptionLength));
            for (const QString& flag :
                 {CallServicesWords::Field::CallControl, CallServicesWords::Field::DiversionInhibitor,
                  CallServicesWords::Field::AnswerConfirmation, CallServicesWords::Field::CriteriaActive})
                out.insert(flag, in.value(flag).toBool());
        }
        return out;
    };
    // The list is changed as a copy and written back only at the end, so a refused request leaves
    // the stored list untouched.
    QVariantMap& state = stateOf(account);
    QVariantList locations = state.value(kind).toList();
    if (request.verb == CallServicesWords::Verb::Fetch)
        return ok(request, locationsRecord(account, kind));
    // The limit is checked before the new location is examined. For example, a list already
    // holding the maximum refuses any add.
    if (request.verb == CallServicesWords::Verb::Add) {
        const int most
            = anywhere ? CallServicesWords::Value::MaxAnywhereLocations : CallServicesWords::Value::MaxSimRingLocations;
        if (locations.size() >= most)
            return refused(QStringLiteral("at most %1 locations").arg(most));
        QString problem;
        const QVariantMap added = location(request.arguments.value(CallServicesWords::Field::Location), &problem);
        if (added.isEmpty())
            return refused(problem);
        if (added.value(CallServicesWords::Field::Number).toString().isEmpty())
            return refused(QStringLiteral("a location needs a number"));
        locations.append(added);
    } else if (request.verb == CallServicesWords::Verb::Remove) {
        // A missing or non-whole index reads as -1 and is refused.
        const int index = wholeNumber(request.arguments.value(CallServicesWords::Field::Index));
        if (index < 0 || index >= locations.size())
            return refused(QStringLiteral("no location %1").arg(index));
        locations.removeAt(index);
    } else if (request.verb == CallServicesWords::Verb::Save && anywhere) {
        const int index = wholeNumber(request.arguments.value(CallServicesWords::Field::Index));
        if (request.arguments.contains(CallServicesWords::Field::Location)) {
            if (index < 0 || index >= locations.size())
                return refused(QStringLiteral("no location %1").arg(index));
            QString problem;
            const QVariantMap saved = location(request.arguments.value(CallServicesWords::Field::Location), &problem);
            if (saved.isEmpty())
                return refused(problem);
            locations[index] = saved;
        }
        if (request.arguments.contains(CallServicesWords::Field::AlertAll))
            state.insert(CallServicesWords::Field::AlertAll,
                         request.arguments.value(CallServicesWords::Field::AlertAll).toBool());
    } else if (request.verb == CallServicesWords::Verb::Save) {
        const QVariant given = request.arguments.value(CallServicesWords::Field::Locations);
        if (given.isValid()) {
            if (given.userType() != QMetaType::QVariantList)
                return refused(QStringLiteral("the locations are no list"));
            if (given.toList().size() > CallServicesWords::Value::MaxSimRingLocations)
                return refused(
                    QStringLiteral("at most %1 locations").arg(CallServicesWords::Value::MaxSimRingLocations));
            QVariantList saved;
            for (const QVariant& each : given.toList()) {
                QString problem;
                const QVariantMap one = location(each, &problem);
                if (one.isEmpty())
                    return refused(problem);
                saved.append(one);
            }
            locations = saved;
        }
        for (const QString& flag : {CallServicesWords::Field::MainActive, CallServicesWords::Field::DoNotRing})
            if (request.arguments.contains(flag))
                state.insert(flag, request.arguments.value(flag).toBool());
    } else {
        return refused(QStringLiteral("unknown verb \"%1\"").arg(request.verb.left(40)));
    }
    // Every accepted change is stored and announced to all of the account's programs, and the
    // reply carries the same record as the event.
    state.insert(kind, locations);
    tell(account, event(area(), CallServicesWords::Event::Locations, QString(), locationsRecord(account, kind)));
    return ok(request, locationsRecord(account, kind));
}

} // namespace Service
} // namespace Vyx
