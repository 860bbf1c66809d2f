#pragma once

#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Backend/Vocabulary/Presence.h>

namespace Vyx {
namespace Service {

struct PresenceState;

// Area "presence": the own presence, status text and location of an
// account, and what every watcher sees of it.
//
// Verbs: publish {state 1..19, manual}; set-status-text {text};
// set-location {location}. Event "changed" <contact id> {state, status,
// manual, location, date, devices} reaches every session that has the contact on its roster or as
// its own contact; "changed-many" {changes} carries many contacts at once; "location" <contact id> {location} the account's own.
class PresenceArea : public AreaHandler
{
public:
    using AreaHandler::AreaHandler;
    QString area() const override { return Backend::Vocabulary::Presence::Area; }
    Backend::Reply handle(Connection* from, const Backend::Request& request) override;
    // At opening: the location last published for the account ("location",
    // when there is one) and the one its network address gives
    // ("location-detected", from the account's data).
    void sessionOpened(Connection* connection) override;

    // The service derives a new location for the account's network address:
    // its open sessions get "location-detected" with the record (fields of
    // Vocabulary::Presence::LocationField). Returns how many sessions.
    static int detectLocation(Service* service, const QString& account, const QVariantMap& record);

    // Sets a contact's presence and tells its watchers (scripts, profiles);
    // the location and devices stay, the date becomes now.
    static void change(Service* service, int contactId, int state, const QString& statusText, bool manual);
    // The contact's own location (at most MaxLocationLength characters;
    // longer is cut) or its signed-in devices (at most MaxDevices) change;
    // its watchers get "changed" with the whole presence.
    static void changeLocation(Service* service, int contactId, const QString& location);
    static void changeDevices(Service* service, int contactId, const QList<Device>& devices);
    // A presence as "changed" carries it: {state, status, manual, location,
    // date, devices: [{resource, state, status}]}.
    static QVariantMap presenceRecord(const PresenceState& presence);
    static QVariantList deviceRecords(const QList<Device>& devices);
    // Every directory contact takes this presence at once (as after the
    // presence server restarted): each session gets one event
    // "changed-many" {changes: [{id, state, status, manual}]} with the
    // contacts it watches.
    static void changeEveryone(Service* service, int state, const QString& statusText);
};

} // namespace Service
} // namespace Vyx
