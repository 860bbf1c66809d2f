/*
 * Keeps the account's call services, such as forwarding, number hiding, do not disturb and remote
 * office, in step with the backend's call-services area. Every request goes through send, which
 * reports a failure through failed before the caller's own reply handler runs. The controller
 * builds one DapiServiceObject per known service id from list replies and Services events, and
 * updates them from Changed events and push replies. Each service object fetches and pushes its
 * own state and attributes, and keeps the state last taken from the server so a refused push rolls
 * back. Location events go by kind to the Anywhere or simultaneous-ring controller.
 */
#include "DapiSupplementaryServicesController2.h"

#include "CallServiceLocations.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/CallServices.h>

namespace CallServicesWords = Vyx::Backend::Vocabulary::CallServices;

namespace Vyx {
namespace Controllers {

namespace {

// The only ids takeServiceIds accepts; any other id in a list or event is dropped with a warning.
// The list is built once, on first use.
const QList<int>& knownIds()
{
    static const QList<int> ids{
        CallServicesWords::Value::ForwardAlways,       CallServicesWords::Value::ForwardBusy,
        CallServicesWords::Value::ForwardNotReachable, CallServicesWords::Value::ForwardNoAnswer,
        CallServicesWords::Value::HideNumber,          CallServicesWords::Value::DoNotDisturb,
        CallServicesWords::Value::RemoteOffice};
    return ids;
}

// A service id of a document: a whole number, else -1.
int idOf(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    // Strings are refused even when they hold digits, so "3" gives -1, as do 2.5 and a value that
    // does not convert; 3.0 gives 3.
    if (!ok || value.userType() == QMetaType::QString || number != int(number))
        return -1;
    return int(number);
}

} // namespace

// --- DapiServiceObject

DapiServiceObject::DapiServiceObject(int id, DapiSupplementaryServicesController2* controller)
    : QObject(controller)
    , m_Id(id)
    , m_Controller(controller)
{}

QString DapiServiceObject::getName() const
{
    // The display name comes from the controller's table; an id outside it gives an empty name,
    // which getServiceByName never matches.
    return DapiSupplementaryServicesController2::nameOf(m_Id);
}

QString DapiServiceObject::numberAttribute() const
{
    // Remote office stores its number under its own attribute; every other service uses the
    // forward-to number attribute.
    return m_Id == CallServicesWords::Value::RemoteOffice ? CallServicesWords::Value::RemoteOfficeNumber
                                                          : CallServicesWords::Value::ForwardToPhoneNumber;
}

void DapiServiceObject::setValue(const QString& value, const QString& attribute)
{
    // Only edits the local copy; nothing reaches the server until push.
    m_Values.insert(attribute, value);
}

void DapiServiceObject::setState(int state)
{
    // Other values are ignored, so the state stays 0, 1 or the -1 that take sets for an unknown
    // state.
    if (state == 0 || state == 1)
        m_State = state;
}

void DapiServiceObject::fetch()
{
    if (!m_Controller)
        return;
    // m_Activity counts this object's requests still awaiting a reply; qMax keeps it from going
    // below zero.
    ++m_Activity;
    m_Controller->send(CallServicesWords::Verb::Fetch, {{CallServicesWords::Field::Service, m_Id}}, this,
                       [this](const Backend::Reply& reply) {
                           m_Activity = qMax(0, m_Activity - 1);
                           if (reply.success) {
                               // A successful reply replaces the state and attributes and also
                               // refreshes the rollback copy.
                               take(reply.data);
                               return;
                           }
                           emit error(reply.error);
                       });
}

void DapiServiceObject::push()
{
    // A state of -1, never confirmed by the server, is not pushed.
    if (!m_Controller || m_State < 0)
        return;
    ++m_Activity;
    m_Controller->send(CallServicesWords::Verb::Push,
                       {{CallServicesWords::Field::Service, m_Id},
                        {CallServicesWords::Field::State, m_State},
                        {CallServicesWords::Field::Attributes, m_Values}},
                       this, [this](const Backend::Reply& reply) {
                           m_Activity = qMax(0, m_Activity - 1);
                           if (reply.success) {
                               take(reply.data);
                               return;
                           }
                           // A refused push restores the values last taken from the server before
                           // error is emitted, so listeners read the confirmed values.
                           rollback();
                           emit error(reply.error);
                       });
}

void DapiServiceObject::rollback()
{
    m_State = m_FetchedState;
    m_Values = m_FetchedValues;
}

SupplementaryService DapiServiceObject::toSupplementaryService() const
{
    // Only state 1 counts as active, so an unknown state of -1 reads as inactive; the target is
    // the value of the service's number attribute.
    return SupplementaryService(m_Id, m_State == 1, getValue(numberAttribute()));
}

void DapiServiceObject::take(const QVariantMap& record)
{
    // Any state other than a whole 0 or 1 becomes -1, which push then refuses to send.
    const int state = idOf(record.value(CallServicesWords::Field::State));
    m_State = state == 0 || state == 1 ? state : -1;
    QVariantMap values;
    const QVariantMap attributes = record.value(CallServicesWords::Field::Attributes).toMap();
    // Only string attributes are kept, each cut to MaxNumberLength characters; attributes of other
    // types are dropped.
    for (auto it = attributes.constBegin(); it != attributes.constEnd(); ++it)
        if (it.value().userType() == QMetaType::QString)
            values.insert(it.key(), it.value().toString().left(CallServicesWords::Value::MaxNumberLength));
    m_Values = values;
    // Every take also becomes the rollback point, so a later refused push returns to these values.
    m_FetchedState = m_State;
    m_FetchedValues = m_Values;
    emit ready();
}

// --- DapiSupplementaryServicesController2

DapiSupplementaryServicesController2::DapiSupplementaryServicesController2(QObject* parent)
    : Backend::AreaController(CallServicesWords::Area, parent)
    , m_Anywhere(new OrvantaAnywhereController(this))
    , m_SimRing(new SimultaneousRingController(this))
{
    // Registers the types these signals carry so they can travel in QVariants and across queued
    // connections.
    qRegisterMetaType<SupplementaryService>();
    qRegisterMetaType<QList<SupplementaryService>>();
    qRegisterMetaType<Dapi::DapiErrorInfo>();
    qRegisterMetaType<Dapi::DapiComponent::Error>();
}

QString DapiSupplementaryServicesController2::nameOf(int id)
{
    switch (id) {
    case CallServicesWords::Value::ForwardAlways: return QStringLiteral("Call Forwarding Always");
    case CallServicesWords::Value::ForwardBusy: return QStringLiteral("Call Forwarding Busy");
    case CallServicesWords::Value::ForwardNotReachable: return QStringLiteral("Call Forwarding Not Reachable");
    case CallServicesWords::Value::ForwardNoAnswer: return QStringLiteral("Call Forwarding No Answer");
    case CallServicesWords::Value::HideNumber: return QStringLiteral("Calling Line ID Delivery Blocking");
    case CallServicesWords::Value::DoNotDisturb: return QStringLiteral("Do Not Disturb");
    case CallServicesWords::Value::RemoteOffice: return QStringLiteral("Remote Office");
    default: return QString();
    }
}

QVariant DapiSupplementaryServicesController2::getServiceByName(const QString& name) const
{
    // An empty name matches nothing; a match is returned as a QObject pointer in a QVariant, and
    // no match gives an invalid QVariant.
    for (DapiServiceObject* service : m_Services)
        if (!name.isEmpty() && service->getName() == name)
            return QVariant::fromValue(static_cast<QObject*>(service));
    return QVariant();
}

QString DapiSupplementaryServicesController2::getRemoteOfficeNumberAttribute() const
{
    return CallServicesWords::Value::RemoteOfficeNumber;
}

void DapiSupplementaryServicesController2::send(const QString& verb, const QVariantMap& arguments, QObject* context,
                                                std::function<void(const Backend::Reply&)> onReply)
{
    // Without a channel nothing is sent, and onReply is never called.
    if (!channel())
        return;
    QPointer<DapiSupplementaryServicesController2> self(this);
    // The controller is guarded by QPointer because the reply may arrive after it is gone; failed
    // then does not run, but onReply still does.
    channel()->request(area(), verb, QString(), arguments, context, [self, onReply](const Backend::Reply& reply) {
        if (!reply.success && self)
            self->failed(reply);
        if (onReply)
            onReply(reply);
    });
}

void DapiSupplementaryServicesController2::failed(const Backend::Reply& reply)
{
    // A missing or non-whole kind means a server error; a missing code becomes 0, and a missing
    // text falls back to the reply's error.
    const int kind = idOf(reply.data.value(CallServicesWords::Field::ErrorKind));
    Dapi::DapiErrorInfo info;
    info.code = idOf(reply.data.value(CallServicesWords::Field::Code));
    if (info.code < 0)
        info.code = 0;
    info.text = reply.data.value(CallServicesWords::Field::Text).toString();
    if (info.text.isEmpty())
        info.text = reply.error;
    const auto error = Dapi::DapiComponent::Error(kind < 0 ? Dapi::DapiComponent::ServerError : kind);
    LOG_WARNING() << "Call services: a request failed (kind " << int(error) << ", code " << info.code
                  << "): " << info.text.left(200);
    // Emitted twice, once with the full error info and once with the text alone, for listeners of
    // either overload.
    emit fetchFailed(error, info);
    emit fetchFailed(error, info.text);
}

void DapiSupplementaryServicesController2::takeServiceIds(const QVariantList& ids)
{
    // Unknown or malformed ids (idOf gives -1, and -1 is not in knownIds) are skipped; a repeated
    // id is kept once.
    QList<int> wanted;
    for (const QVariant& each : ids) {
        const int id = idOf(each);
        if (!knownIds().contains(id)) {
            LOG_WARNING() << "Call services: unknown service " << each.toString().left(40) << " ignored";
            continue;
        }
        if (!wanted.contains(id))
            wanted.append(id);
    }
    // Services missing from the new list are removed and deleted later. Services already present
    // keep their objects and state, and only new ids get fresh objects, which hold nothing from
    // the server until fetched or taken.
    for (int id : m_Services.keys())
        if (!wanted.contains(id))
            m_Services.take(id)->deleteLater();
    for (int id : wanted)
        if (!m_Services.contains(id))
            m_Services.insert(id, new DapiServiceObject(id, this));
    // Set after any list has been taken, even an empty one.
    m_Fetched = true;
}

void DapiSupplementaryServicesController2::takeRecords(const QVariantList& records)
{
    // The ids are taken first so that each record of a known service finds its object in the
    // second pass; records with unknown ids are skipped there.
    QVariantList ids;
    for (const QVariant& each : records)
        ids.append(each.toMap().value(CallServicesWords::Field::Service));
    takeServiceIds(ids);
    for (const QVariant& each : records) {
        const QVariantMap record = each.toMap();
        if (DapiServiceObject* service = m_Services.value(idOf(record.value(CallServicesWords::Field::Service))))
            service->take(record);
    }
}

void DapiSupplementaryServicesController2::fetchServicesList()
{
    // A failed list leaves the services as they were; failed has already reported it.
    send(CallServicesWords::Verb::List, QVariantMap(), this, [this](const Backend::Reply& reply) {
        if (!reply.success)
            return;
        takeRecords(reply.data.value(CallServicesWords::Field::Services).toList());
        emit servicesReady();
    });
}

void DapiSupplementaryServicesController2::resetServices()
{
    // Each service refetches its own state, which means one request per service.
    for (DapiServiceObject* service : m_Services)
        service->fetch();
}

void DapiSupplementaryServicesController2::fetchSupplementaryServices()
{
    // The same list request as fetchServicesList, but answered with the services as
    // SupplementaryService values.
    send(CallServicesWords::Verb::List, QVariantMap(), this, [this](const Backend::Reply& reply) {
        if (!reply.success)
            return;
        takeRecords(reply.data.value(CallServicesWords::Field::Services).toList());
        QList<SupplementaryService> list;
        for (DapiServiceObject* service : m_Services)
            list.append(service->toSupplementaryService());
        emit supplementaryServices(list);
    });
}

void DapiSupplementaryServicesController2::changeSupplementaryService(const SupplementaryService& wanted)
{
    DapiServiceObject* service = m_Services.value(wanted.id());
    if (!service) {
        LOG_WARNING() << "Call services: no service " << wanted.id() << " to change";
        emit failedToChangeSupplementaryService(wanted);
        return;
    }
    QVariantMap attributes;
    // Do not disturb and number hiding carry no number; every other service sends the wanted
    // target under its number attribute.
    if (wanted.id() != CallServicesWords::Value::DoNotDisturb && wanted.id() != CallServicesWords::Value::HideNumber)
        attributes.insert(service->numberAttribute(), wanted.target());
    const int id = wanted.id();
    // The local object is not changed before the reply; its new state comes from the server's
    // reply.
    send(CallServicesWords::Verb::Push,
         {{CallServicesWords::Field::Service, id},
          {CallServicesWords::Field::State, wanted.active() ? 1 : 0},
          {CallServicesWords::Field::Attributes, attributes}},
         this, [this, id](const Backend::Reply& reply) {
             // Looked up again by id because the service list may have changed while the request
             // was out; a service removed in the meantime gets no signal.
             DapiServiceObject* service = m_Services.value(id);
             if (!service)
                 return;
             if (!reply.success) {
                 // On refusal, the service's unchanged state is reported rather than the wanted
                 // one.
                 emit failedToChangeSupplementaryService(service->toSupplementaryService());
                 return;
             }
             service->take(reply.data);
             emit supplementaryServiceChanged(service->toSupplementaryService());
         });
}

void DapiSupplementaryServicesController2::handleEvent(const Backend::Event& event)
{
    if (event.kind == CallServicesWords::Event::Services) {
        // The event carries only ids, so new services hold no state until they are fetched.
        takeServiceIds(event.data.value(CallServicesWords::Field::Services).toList());
        emit servicesReady();
    } else if (event.kind == CallServicesWords::Event::Changed) {
        // A Changed event for an id not in the list is dropped with a warning.
        DapiServiceObject* service = m_Services.value(idOf(event.data.value(CallServicesWords::Field::Service)));
        if (!service) {
            LOG_WARNING() << "Call services: a change of an unknown service ignored";
            return;
        }
        service->take(event.data);
        emit supplementaryServiceChanged(service->toSupplementaryService());
    } else if (event.kind == CallServicesWords::Event::Locations) {
        const QString kind = event.data.value(CallServicesWords::Field::Kind).toString();
        // Location events go by kind to the Anywhere or simultaneous-ring controller; any other
        // kind is ignored.
        if (kind == CallServicesWords::Value::Anywhere)
            m_Anywhere->take(event.data);
        else if (kind == CallServicesWords::Value::SimRing)
            m_SimRing->take(event.data);
    }
}

} // namespace Controllers
} // namespace Vyx
