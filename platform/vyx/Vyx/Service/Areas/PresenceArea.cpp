/*
 * Keeps each contact's presence in the world and pushes it to the sessions that watch that
 * contact. The change helpers copy a contact's PresenceState, alter some fields, store it back and
 * call tellWatchers. tellWatchers builds one full presence record and sends it to every open
 * connection whose account watches the contact. changeEveryone instead sends one batched event per
 * connection. handle lets a session publish its own contact's state, status text and location and
 * edit its on-demand watch list, while sessionOpened and detectLocation send the account's
 * location data.
 */
#include "PresenceArea.h"

#include <Vyx/Service/Connection.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Backend/Vocabulary/Presence.h>
#include <Vyx/Backend/Keys.h>

namespace PresenceWords = Vyx::Backend::Vocabulary::Presence;

namespace Vyx {
namespace Service {

namespace {

// Tells every session that watches the contact its whole presence.
void tellWatchers(Service* service, int contactId)
{
    World& world = service->world();
    // The record is built once from the stored state, so every watcher gets the whole state,
    // status, location, date and devices, not just the changed field.
    const Backend::Event changed{PresenceWords::Area, PresenceWords::Event::Changed, QString::number(contactId),
                                 PresenceArea::presenceRecord(world.presence(contactId))};
    // The watch test is made per connection through its account name, so every session of a
    // watching account gets the event.
    for (Connection* connection : service->openConnections()) {
        if (world.watches(connection->accountName(), contactId))
            connection->send(changed);
    }
    service->notifyWorldChanged();
}

} // namespace

// Turns each device into a {resource, state, status} map in list order; an empty list gives an
// empty list.
QVariantList PresenceArea::deviceRecords(const QList<Device>& devices)
{
    QVariantList records;
    for (const Device& device : devices)
        records.append(QVariantMap{{PresenceWords::Field::Resource, device.resource},
                                   {PresenceWords::Field::State, device.presence},
                                   {PresenceWords::Field::Status, device.statusText}});
    return records;
}

QVariantMap PresenceArea::presenceRecord(const PresenceState& presence)
{
    return {{PresenceWords::Field::State, presence.state},
            {PresenceWords::Field::Status, presence.statusText},
            {PresenceWords::Field::Manual, presence.manual},
            {PresenceWords::Field::Location, presence.location},
            {PresenceWords::Field::Date, presence.date},
            {PresenceWords::Field::Devices, deviceRecords(presence.devices)}};
}

void PresenceArea::change(Service* service, int contactId, int state, const QString& statusText, bool manual)
{
    World& world = service->world();
    // Read-modify-write: fields not set here, such as location and devices, keep their stored
    // values.
    PresenceState presence = world.presence(contactId);
    presence.state = state;
    presence.statusText = statusText;
    presence.manual = manual;
    // The date comes from the service's wall time and moves on every state or status change.
    presence.date = service->wallTime();
    world.setPresence(contactId, presence);
    tellWatchers(service, contactId);
}

void PresenceArea::changeLocation(Service* service, int contactId, const QString& location)
{
    World& world = service->world();
    PresenceState presence = world.presence(contactId);
    // Longer locations are cut to MaxLocationLength rather than refused.
    presence.location = location.left(MaxLocationLength);
    presence.date = service->wallTime();
    world.setPresence(contactId, presence);
    tellWatchers(service, contactId);
}

void PresenceArea::changeDevices(Service* service, int contactId, const QList<Device>& devices)
{
    World& world = service->world();
    PresenceState presence = world.presence(contactId);
    // Only the first MaxDevices devices are kept and the rest are dropped; the date is left as
    // stored.
    presence.devices = devices.mid(0, MaxDevices);
    world.setPresence(contactId, presence);
    tellWatchers(service, contactId);
}

void PresenceArea::changeEveryone(Service* service, int state, const QString& statusText)
{
    World& world = service->world();
    const DemoData& data = service->data();
    const qint64 now = service->wallTime();
    // Every demo contact is updated first, with one shared time and manual cleared, before any
    // event goes out.
    for (const Contact& contact : data.contacts) {
        PresenceState presence = world.presence(contact.id);
        presence.state = state;
        presence.statusText = statusText;
        presence.manual = false;
        presence.date = now;
        world.setPresence(contact.id, presence);
    }
    // Instead of one changed event per contact, each connection gets a single changed-many event
    // listing only the contacts its account watches. Each entry has state, status and manual but
    // no location, date or devices; a connection that watches none gets nothing.
    for (Connection* connection : service->openConnections()) {
        QVariantList changes;
        for (const Contact& contact : data.contacts) {
            if (!world.watches(connection->accountName(), contact.id))
                continue;
            changes.append(QVariantMap{{Backend::Keys::Id, contact.id},
                                       {PresenceWords::Field::State, state},
                                       {PresenceWords::Field::Status, statusText},
                                       {PresenceWords::Field::Manual, false}});
        }
        if (!changes.isEmpty())
            connection->send(Backend::Event{PresenceWords::Area,
                                            PresenceWords::Event::ChangedMany,
                                            QString(),
                                            {{PresenceWords::Field::Changes, changes}}});
    }
    service->notifyWorldChanged();
}

Backend::Reply PresenceArea::handle(Connection* from, const Backend::Request& request)
{
    World& world = service()->world();
    AccountState& account = world.account(from->accountName());
    // These verbs always act on the caller's own contact, and current supplies the fields a verb
    // leaves unchanged.
    const int own = account.ownContact;
    const PresenceState current = world.presence(own);
    if (request.verb == PresenceWords::Verb::Publish) {
        bool ok = false;
        // toInt with ok rejects missing and non-numeric values, and isValidState decides the
        // allowed range.
        const int state = request.arguments.value(PresenceWords::Field::State).toInt(&ok);
        if (!ok || !PresenceWords::isValidState(state))
            return error(request, QStringLiteral("presence must be a number from 1 to 19"));
        // The status text is kept, while state and the manual flag come from the request; a
        // missing manual reads as false.
        change(service(), own, state, current.statusText,
               request.arguments.value(PresenceWords::Field::Manual).toBool());
        return AreaHandler::ok(request, {{PresenceWords::Field::State, state}});
    }
    if (request.verb == PresenceWords::Verb::SetStatusText) {
        QString text = request.arguments.value(Backend::Keys::Text).toString();
        // Status text longer than 1024 characters is cut, not refused; state and the manual flag
        // stay as they were.
        text.truncate(1024);
        change(service(), own, current.state, text, current.manual);
        return AreaHandler::ok(request);
    }
    if (request.verb == PresenceWords::Verb::SetLocation) {
        // The whole location map is kept on the account for sessionOpened, while watchers only get
        // its text entry through changeLocation.
        account.location = request.arguments.value(PresenceWords::Field::Location).toMap();
        // Watchers read the place.
        changeLocation(service(), own, account.location.value(Backend::Keys::Text).toString());
        // The account's own sessions get the full location map as a location event.
        service()->sendToAccount(from->accountName(),
                                 event(area(), PresenceWords::Field::Location, QString::number(own),
                                       {{PresenceWords::Field::Location, account.location}}));
        return AreaHandler::ok(request);
    }
    if (request.verb == PresenceWords::Verb::Watch || request.verb == PresenceWords::Verb::Unwatch) {
        const QVariant idsValue = request.arguments.value(PresenceWords::Field::Ids);
        // Anything but a list, or a list longer than MaxWatchedIds, is refused before any change.
        if (idsValue.userType() != QMetaType::QVariantList || idsValue.toList().size() > PresenceWords::MaxWatchedIds)
            return error(request, QStringLiteral("presence: %1 needs a list of at most %2 contact ids")
                                      .arg(request.verb)
                                      .arg(PresenceWords::MaxWatchedIds));
        const bool watch = request.verb == PresenceWords::Verb::Watch;
        QVariantMap& state = account.areas[PresenceWords::Area];
        QVariantList watched = state.value(PresenceWords::Field::OnDemand).toList();
        QList<int> told;
        for (const QVariant& each : idsValue.toList()) {
            // Whole numbers of directory contacts; anything else is passed over.
            if (each.userType() != QMetaType::Int && each.userType() != QMetaType::LongLong
                && each.userType() != QMetaType::Double)
                continue;
            // A number counts only when it is whole and names a demo contact: 7.0 becomes 7 and is
            // kept if contact 7 exists, while 7.5 also gives 7, differs from 7.5 and is skipped.
            const double number = each.toDouble();
            const int id = int(number);
            if (number != id || !service()->data().findContact(id))
                continue;
            // Watching an id already in the list changes nothing, and unwatching removes every
            // copy; only newly added ids go into told.
            if (watch && !watched.contains(id)) {
                watched.append(id);
                told.append(id);
            } else if (!watch) {
                watched.removeAll(id);
            }
        }
        // The list is stored back even when nothing changed, and the reply returns it whole.
        state.insert(PresenceWords::Field::OnDemand, watched);
        // What a newly watched person shows now.
        for (int id : told)
            from->send(
                event(area(), PresenceWords::Event::Changed, QString::number(id), presenceRecord(world.presence(id))));
        return AreaHandler::ok(request, {{PresenceWords::Field::Watched, watched}});
    }
    return error(request, QStringLiteral("presence: unknown verb \"%1\"").arg(request.verb));
}

void PresenceArea::sessionOpened(Connection* connection)
{
    World& world = service()->world();
    const QString name = connection->accountName();
    const AccountState& account = world.account(name);
    // An empty location sends nothing; otherwise the stored location map is sent under the own
    // contact's id.
    if (!account.location.isEmpty())
        connection->send(Backend::Event{PresenceWords::Area,
                                        PresenceWords::Event::Location,
                                        QString::number(account.ownContact),
                                        {{PresenceWords::Field::Location, account.location}}});
    // The detected location comes from the demo data and is sent unchanged when it is non-empty.
    if (const Account* data = world.data().findAccount(name)) {
        if (!data->detectedLocation.isEmpty())
            connection->send(Backend::Event{PresenceWords::Area, PresenceWords::Event::LocationDetected, QString(),
                                            data->detectedLocation});
    }
}

// Sends the record to each open connection of the account and returns how many got it, 0 when none
// is open; the record is not stored.
int PresenceArea::detectLocation(Service* service, const QString& account, const QVariantMap& record)
{
    int count = 0;
    for (Connection* connection : service->openConnections(account)) {
        connection->send(
            Backend::Event{PresenceWords::Area, PresenceWords::Event::LocationDetected, QString(), record});
        ++count;
    }
    return count;
}

} // namespace Service
} // namespace Vyx
