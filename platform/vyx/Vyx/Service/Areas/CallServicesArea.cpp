#include "CallServicesArea.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/WholeNumber.h>
#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>

#include <QRegularExpression>

namespace Words = Vyx::Backend::Vocabulary::CallServices;

namespace Vyx {
namespace Service {

namespace {

const QString KeyReady = QStringLiteral("ready");
const QString KeyServices = QStringLiteral("services");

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
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return Backend::wholeInt(value);
}

} // namespace

CallServicesArea* CallServicesArea::of(Service* service)
{
    return service ? dynamic_cast<CallServicesArea*>(service->handler(Words::Area)) : nullptr;
}

const QList<int>& CallServicesArea::knownServices()
{
    static const QList<int> ids{Words::Value::ForwardAlways,       Words::Value::ForwardBusy,
                                Words::Value::ForwardNotReachable, Words::Value::ForwardNoAnswer,
                                Words::Value::HideNumber,          Words::Value::DoNotDisturb,
                                Words::Value::RemoteOffice};
    return ids;
}

QString CallServicesArea::numberAttribute(int id)
{
    return id == Words::Value::RemoteOffice ? Words::Value::RemoteOfficeNumber : Words::Value::ForwardToPhoneNumber;
}

QString CallServicesArea::numberProblem(const QString& number)
{
    static const QRegularExpression digits(QStringLiteral("^\\+?[0-9 ()*#.\\-]*[0-9][0-9 ()*#.\\-]*$"));
    static const QRegularExpression address(QStringLiteral("^(?:sips?|tel):[A-Za-z0-9@.+;=_\\-]+$"));
    if (number.isEmpty())
        return QString();
    if (number.size() > Words::Value::MaxNumberLength)
        return QStringLiteral("a number has at most %1 characters").arg(Words::Value::MaxNumberLength);
    if (hasControl(number))
        return QStringLiteral("a number holds no control characters");
    if (!digits.match(number).hasMatch() && !address.match(number).hasMatch())
        return QStringLiteral("\"%1\" is no phone number or address").arg(number.left(40));
    return QString();
}

QVariantMap& CallServicesArea::stateOf(const QString& account)
{
    QVariantMap& state = service()->world().account(account.toLower()).areas[Words::Area];
    if (!state.value(KeyReady).toBool()) {
        // The demo data says which services the account has; all start off.
        QVariantMap services;
        if (const Account* demo = service()->data().findAccount(account.toLower()))
            for (int id : demo->supplementaryServices)
                if (knownServices().contains(id))
                    services.insert(QString::number(id),
                                    QVariantMap{{Words::Field::State, 0}, {Words::Field::Attributes, QVariantMap()}});
        state.insert(KeyServices, services);
        state.insert(Words::Value::Anywhere, QVariantList());
        state.insert(Words::Value::SimRing, QVariantList());
        state.insert(Words::Field::AlertAll, false);
        state.insert(Words::Field::MainActive, false);
        state.insert(Words::Field::DoNotRing, false);
        state.insert(KeyReady, true);
    }
    return state;
}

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

bool CallServicesArea::isOn(Service* service, const QString& account, int id)
{
    CallServicesArea* area = of(service);
    if (!area)
        return false;
    const QVariantMap services = area->stateOf(account).value(KeyServices).toMap();
    return services.value(QString::number(id)).toMap().value(Words::Field::State).toInt() == 1;
}

QString CallServicesArea::number(Service* service, const QString& account, int id)
{
    CallServicesArea* area = of(service);
    if (!area)
        return QString();
    const QVariantMap services = area->stateOf(account).value(KeyServices).toMap();
    return services.value(QString::number(id))
        .toMap()
        .value(Words::Field::Attributes)
        .toMap()
        .value(numberAttribute(id))
        .toString();
}

QStringList CallServicesArea::simRingNumbers(Service* service, const QString& account)
{
    QStringList numbers;
    CallServicesArea* area = of(service);
    if (!area)
        return numbers;
    const QVariantMap& state = area->stateOf(account);
    if (!state.value(Words::Field::MainActive).toBool())
        return numbers;
    for (const QVariant& each : state.value(Words::Value::SimRing).toList()) {
        const QVariantMap location = each.toMap();
        const QString number = location.value(Words::Field::Number).toString();
        if (location.value(Words::Field::Active).toBool() && !number.isEmpty())
            numbers.append(number);
    }
    return numbers;
}

bool CallServicesArea::doNotRingInCall(Service* service, const QString& account)
{
    CallServicesArea* area = of(service);
    return area && area->stateOf(account).value(Words::Field::DoNotRing).toBool();
}

QVariantMap CallServicesArea::serviceRecord(const QString& account, int id)
{
    QVariantMap record = stateOf(account).value(KeyServices).toMap().value(QString::number(id)).toMap();
    record.insert(Words::Field::Service, id);
    return record;
}

QVariantMap CallServicesArea::locationsRecord(const QString& account, const QString& kind)
{
    const QVariantMap& state = stateOf(account);
    QVariantMap record{{Words::Field::Kind, kind}, {Words::Field::Locations, state.value(kind).toList()}};
    if (kind == Words::Value::Anywhere) {
        record.insert(Words::Field::AlertAll, state.value(Words::Field::AlertAll).toBool());
    } else {
        record.insert(Words::Field::MainActive, state.value(Words::Field::MainActive).toBool());
        record.insert(Words::Field::DoNotRing, state.value(Words::Field::DoNotRing).toBool());
    }
    return record;
}

void CallServicesArea::tell(const QString& account, const Backend::Event& event)
{
    service()->sendToAccount(account, event);
    service()->notifyWorldChanged();
}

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
    QVariantMap attributes = record.value(Words::Field::Attributes).toMap();
    if (!number.isNull())
        attributes.insert(numberAttribute(id), trimmed);
    const bool needsNumber = id != Words::Value::HideNumber && id != Words::Value::DoNotDisturb;
    if (on && needsNumber && attributes.value(numberAttribute(id)).toString().isEmpty())
        return refuse(QStringLiteral("service %1 needs a number").arg(id));
    record.insert(Words::Field::State, on ? 1 : 0);
    record.insert(Words::Field::Attributes, attributes);
    services.insert(key, record);
    state.insert(KeyServices, services);
    tell(account, event(area(), Words::Event::Changed, QString(), serviceRecord(account, id)));
    return true;
}

void CallServicesArea::failNext(const QString& verb, int kind, int code, const QString& text)
{
    m_Failures.append(Failure{verb, kind, code, text});
}

void CallServicesArea::sessionOpened(Connection* connection)
{
    QVariantList ids;
    for (int id : servicesOf(service(), connection->accountName()))
        ids.append(id);
    connection->send(event(area(), Words::Event::Services, QString(), {{Words::Field::Services, ids}}));
    for (const QString& kind : {Words::Value::Anywhere, Words::Value::SimRing})
        connection->send(
            event(area(), Words::Event::Locations, QString(), locationsRecord(connection->accountName(), kind)));
}

Backend::Reply CallServicesArea::handle(Connection* from, const Backend::Request& request)
{
    for (int i = 0; i < m_Failures.size(); ++i) {
        if (!m_Failures.at(i).verb.isEmpty() && m_Failures.at(i).verb != request.verb)
            continue;
        const Failure failure = m_Failures.takeAt(i);
        Backend::Reply reply = error(request, failure.text);
        reply.data = {{Words::Field::ErrorKind, failure.kind},
                      {Words::Field::Code, failure.code},
                      {Words::Field::Text, failure.text}};
        return reply;
    }
    const QString account = from->accountName().toLower();
    auto refused = [&request](const QString& text) {
        Backend::Reply reply = error(request, text);
        reply.data = {{Words::Field::ErrorKind, Words::Value::ServerError},
                      {Words::Field::Code, 400},
                      {Words::Field::Text, text}};
        return reply;
    };
    const QString kind = request.arguments.value(Words::Field::Kind).toString();
    if (kind == Words::Value::Anywhere || kind == Words::Value::SimRing)
        return handleLocations(from, request, kind);
    if (request.verb == Words::Verb::List) {
        QVariantList records;
        for (int id : servicesOf(service(), account))
            records.append(serviceRecord(account, id));
        return ok(request, {{Words::Field::Services, records}});
    }
    if (request.verb == Words::Verb::Fetch || request.verb == Words::Verb::Push) {
        const int id = wholeNumber(request.arguments.value(Words::Field::Service));
        if (!servicesOf(service(), account).contains(id))
            return refused(QStringLiteral("no service %1").arg(id));
        if (request.verb == Words::Verb::Fetch)
            return ok(request, serviceRecord(account, id));
        const int state = wholeNumber(request.arguments.value(Words::Field::State));
        if (state != 0 && state != 1)
            return refused(QStringLiteral("a service's state is 0 or 1"));
        const QVariant attributes = request.arguments.value(Words::Field::Attributes);
        QString number;
        if (attributes.userType() == QMetaType::QVariantMap) {
            const QVariant value = attributes.toMap().value(numberAttribute(id));
            if (value.isValid() && value.userType() != QMetaType::QString)
                return refused(QStringLiteral("a number is a text"));
            number = value.toString();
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

Backend::Reply CallServicesArea::handleLocations(Connection* from, const Backend::Request& request, const QString& kind)
{
    const QString account = from->accountName().toLower();
    auto refused = [&request](const QString& text) {
        Backend::Reply reply = error(request, text);
        reply.data = {{Words::Field::ErrorKind, Words::Value::ServerError},
                      {Words::Field::Code, 400},
                      {Words::Field::Text, text}};
        return reply;
    };
    const bool anywhere = kind == Words::Value::Anywhere;
    // A location of a document, checked; empty with *problem when refused.
    auto location = [anywhere](const QVariant& document, QString* problem) {
        if (document.userType() != QMetaType::QVariantMap) {
            *problem = QStringLiteral("a location is no record");
            return QVariantMap();
        }
        const QVariantMap in = document.toMap();
        const QString number = in.value(Words::Field::Number).toString().trimmed();
        *problem = numberProblem(number);
        if (!problem->isEmpty())
            return QVariantMap();
        QVariantMap out{{Words::Field::Number, number},
                        {Words::Field::Active, in.value(Words::Field::Active).toBool()}};
        if (anywhere) {
            const QString description = in.value(Words::Field::Description).toString().trimmed();
            if (hasControl(description)) {
                *problem = QStringLiteral("a description holds no control characters");
                return QVariantMap();
            }
            out.insert(Words::Field::Description, description.left(Words::Value::MaxDescriptionLength));
            for (const QString& flag : {Words::Field::CallControl, Words::Field::DiversionInhibitor,
                                        Words::Field::AnswerConfirmation, Words::Field::CriteriaActive})
                out.insert(flag, in.value(flag).toBool());
        }
        return out;
    };
    QVariantMap& state = stateOf(account);
    QVariantList locations = state.value(kind).toList();
    if (request.verb == Words::Verb::Fetch)
        return ok(request, locationsRecord(account, kind));
    if (request.verb == Words::Verb::Add) {
        const int most = anywhere ? Words::Value::MaxAnywhereLocations : Words::Value::MaxSimRingLocations;
        if (locations.size() >= most)
            return refused(QStringLiteral("at most %1 locations").arg(most));
        QString problem;
        const QVariantMap added = location(request.arguments.value(Words::Field::Location), &problem);
        if (added.isEmpty())
            return refused(problem);
        if (added.value(Words::Field::Number).toString().isEmpty())
            return refused(QStringLiteral("a location needs a number"));
        locations.append(added);
    } else if (request.verb == Words::Verb::Remove) {
        const int index = wholeNumber(request.arguments.value(Words::Field::Index));
        if (index < 0 || index >= locations.size())
            return refused(QStringLiteral("no location %1").arg(index));
        locations.removeAt(index);
    } else if (request.verb == Words::Verb::Save && anywhere) {
        const int index = wholeNumber(request.arguments.value(Words::Field::Index));
        if (request.arguments.contains(Words::Field::Location)) {
            if (index < 0 || index >= locations.size())
                return refused(QStringLiteral("no location %1").arg(index));
            QString problem;
            const QVariantMap saved = location(request.arguments.value(Words::Field::Location), &problem);
            if (saved.isEmpty())
                return refused(problem);
            locations[index] = saved;
        }
        if (request.arguments.contains(Words::Field::AlertAll))
            state.insert(Words::Field::AlertAll, request.arguments.value(Words::Field::AlertAll).toBool());
    } else if (request.verb == Words::Verb::Save) {
        const QVariant given = request.arguments.value(Words::Field::Locations);
        if (given.isValid()) {
            if (given.userType() != QMetaType::QVariantList)
                return refused(QStringLiteral("the locations are no list"));
            if (given.toList().size() > Words::Value::MaxSimRingLocations)
                return refused(QStringLiteral("at most %1 locations").arg(Words::Value::MaxSimRingLocations));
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
        for (const QString& flag : {Words::Field::MainActive, Words::Field::DoNotRing})
            if (request.arguments.contains(flag))
                state.insert(flag, request.arguments.value(flag).toBool());
    } else {
        return refused(QStringLiteral("unknown verb \"%1\"").arg(request.verb.left(40)));
    }
    state.insert(kind, locations);
    tell(account, event(area(), Words::Event::Locations, QString(), locationsRecord(account, kind)));
    return ok(request, locationsRecord(account, kind));
}

} // namespace Service
} // namespace Vyx
