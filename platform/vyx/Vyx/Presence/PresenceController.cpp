/*
 * Turns the back end's presence events into changes on the contacts manager's contacts and into
 * the two own-location records, and sends the own presence as requests. handleEvent picks the path
 * by event kind: batch and single presence changes go to Contacts, and the two location kinds are
 * converted, kept as their source's last record and emitted. The publish methods only send
 * requests, and their effect comes back later as events.
 */
#include "PresenceController.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Backend/Keys.h>

#include <Hyl/Core/Logging/Log.h>

namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;

namespace Vyx {
namespace Presence {

PresenceController::PresenceController(Contacts::Contacts* contacts, QObject* parent)
    : Backend::AreaController(PresenceWords::Area, parent)
    , m_Contacts(contacts)
{
    // With no contacts manager or no own contact yet, nothing is hooked, and the own presence data
    // cannot publish until a controller registers.
    if (contacts) {
        if (Contacts::ContactPtr own = contacts->ownContact())
            own->getPresence()->setController(this);
    }
}

void PresenceController::handleEvent(const Backend::Event& event)
{
    // m_Contacts is a QPointer: once the contacts manager is gone, every event is dropped here,
    // the location kinds included.
    if (!m_Contacts)
        return;
    if (event.kind == PresenceWords::Event::ChangedMany) {
        QList<Contacts::Contacts::PresenceChange> changes;
        // Entries whose id is not an integer, or whose state fails isValidState, are skipped one
        // by one. The rest reach applyPresences in a single call, so one bad entry never drops the
        // batch.
        for (const QVariant& item : event.data.value(PresenceWords::Field::Changes).toList()) {
            const QVariantMap change = item.toMap();
            bool idOk = false;
            const int id = change.value(Backend::Keys::Id).toInt(&idOk);
            const int state = change.value(PresenceWords::Field::State).toInt();
            if (!idOk || !PresenceWords::isValidState(state))
                continue;
            changes.append({id, state, change.value(PresenceWords::Field::Status).toString(),
                            change.value(PresenceWords::Field::Manual).toBool()});
        }
        m_Contacts->applyPresences(changes);
        return;
    }
    if (event.kind == PresenceWords::Event::LocationDetected) {
        m_SoapAction = locationFromMap(event.data);
        m_HasSoapAction = true;
        emit soapActionLocationReceived(m_SoapAction);
        return;
    }
    // Both kinds below need an integer object id. An event without one, or of any other kind, ends
    // here with no effect.
    bool ok = false;
    const int serverId = event.objectId.toInt(&ok);
    if (!ok)
        return;
    if (event.kind == PresenceWords::Event::Changed) {
        const int state = event.data.value(PresenceWords::Field::State).toInt();
        if (!PresenceWords::isValidState(state))
            return;
        m_Contacts->applyPresence(serverId, state, event.data.value(PresenceWords::Field::Status).toString(),
                                  event.data.value(PresenceWords::Field::Manual).toBool());
        // Details go after the state, so the contact already shows the new state when its location
        // text, change date and devices arrive.
        m_Contacts->applyPresenceDetails(serverId, event.data.value(PresenceWords::Field::Location).toString(),
                                         event.data.value(PresenceWords::Field::Date).toLongLong(),
                                         event.data.value(PresenceWords::Field::Devices).toList());
    } else if (event.kind == PresenceWords::Event::Location) {
        const QVariantMap location = event.data.value(PresenceWords::Field::Location).toMap();
        // The own contact gets the raw map as it came, text key included, while m_Pubsub keeps
        // only the fields locationFromMap reads.
        if (Contacts::ContactPtr own = m_Contacts->ownContact())
            own->getPresence()->setLocationInfo(location);
        m_Pubsub = locationFromMap(location);
        m_HasPubsub = true;
        emit pubsubLocationReceived(m_Pubsub);
    }
}

QVariantMap PresenceController::locationToMap(const Utils::Location::Info& info)
{
    namespace F = PresenceWords::LocationField;
    // The manual text wins. Otherwise city "Lyon" with country "France" gives "Lyon, France",
    // either one alone gives itself, and neither gives an empty text.
    QString place = info.manualLocation;
    if (place.isEmpty())
        place = info.country.isEmpty()
                    ? info.city
                    : (info.city.isEmpty() ? info.country : info.city + QStringLiteral(", ") + info.country);
    return {{F::Source, info.source},
            {F::Accuracy, info.accuracy},
            {F::IpAddress, info.ipAddress},
            {F::TimeZone, info.timeZone},
            {F::ManualLocation, info.manualLocation},
            {F::City, info.city},
            {F::Country, info.country},
            {F::Region, info.state},
            {F::CountryCode, info.countryCode},
            {Backend::Keys::Text, place}};
}

// Missing keys come out as 0 or empty strings, and the text key is not read back. Region fills
// info.state, mirroring locationToMap.
Utils::Location::Info PresenceController::locationFromMap(const QVariantMap& map)
{
    namespace F = PresenceWords::LocationField;
    Utils::Location::Info info;
    info.source = map.value(F::Source).toInt();
    info.accuracy = map.value(F::Accuracy).toInt();
    info.ipAddress = map.value(F::IpAddress).toString();
    info.timeZone = map.value(F::TimeZone).toString();
    info.manualLocation = map.value(F::ManualLocation).toString();
    info.city = map.value(F::City).toString();
    info.country = map.value(F::Country).toString();
    info.state = map.value(F::Region).toString();
    info.countryCode = map.value(F::CountryCode).toString();
    return info;
}

void PresenceController::publishState(int state, bool manual)
{
    // The object id is empty because the request targets the own presence; no local state changes
    // until the back end reports the change back.
    request(PresenceWords::Verb::Publish, QString(),
            {{PresenceWords::Field::State, state}, {PresenceWords::Field::Manual, manual}});
}

void PresenceController::publishStatusText(const QString& text)
{
    request(PresenceWords::Verb::SetStatusText, QString(), {{Backend::Keys::Text, text}});
}

void PresenceController::publishLocation(const QVariantMap& location)
{
    request(PresenceWords::Verb::SetLocation, QString(), {{PresenceWords::Field::Location, location}});
}

} // namespace Presence
} // namespace Vyx
