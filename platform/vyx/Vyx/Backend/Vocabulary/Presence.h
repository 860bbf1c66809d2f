#pragma once

#include <QString>

// The envelope's words of the area "presence", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Presence {

inline const QString Area = QStringLiteral("presence");

// The presence states run from FirstState to LastState.
inline constexpr int FirstState = 1;
inline constexpr int LastState = 19;
inline constexpr bool isValidState(int state)
{
    return state >= FirstState && state <= LastState;
}

namespace Verb {
inline const QString Publish = QStringLiteral("publish");
inline const QString SetStatusText = QStringLiteral("set-status-text");
inline const QString SetLocation = QStringLiteral("set-location");
// Presence on demand: {ids: [contact id]} of directory people outside the
// roster; "changed" events come for them while watched. Replies {watched:
// [id]}, the ids now watched on demand.
inline const QString Watch = QStringLiteral("watch");
inline const QString Unwatch = QStringLiteral("unwatch");
} // namespace Verb

namespace Event {
inline const QString Changed = QStringLiteral("changed");
inline const QString ChangedMany = QStringLiteral("changed-many");
inline const QString Location = QStringLiteral("location");
// The location the service derives from the user's network address, told
// at session opening and when the address changes: {city, country, state,
// countryCode, timeZone, ipAddress, accuracy}.
inline const QString LocationDetected = QStringLiteral("location-detected");
} // namespace Event

namespace Field {
inline const QString State = QStringLiteral("state");
inline const QString Manual = QStringLiteral("manual");
inline const QString Status = QStringLiteral("status");
inline const QString Location = QStringLiteral("location");
inline const QString Changes = QStringLiteral("changes");
// "changed" also carries the contact's own location, the date of the
// change (ms since 1970) and the signed-in devices [{resource, state, status}].
inline const QString Date = QStringLiteral("date");
inline const QString Devices = QStringLiteral("devices");
inline const QString Resource = QStringLiteral("resource");
inline const QString Ids = QStringLiteral("ids");
inline const QString Watched = QStringLiteral("watched");
// The presence area's state in the world: the ids watched on demand.
inline const QString OnDemand = QStringLiteral("onDemand");
} // namespace Field

// The most ids one watch request takes.
inline constexpr int MaxWatchedIds = 500;

// The fields of a location record (set-location, location,
// location-detected); "text" (Keys::Text) is the place as watchers read it.
namespace LocationField {
inline const QString City = QStringLiteral("city");
inline const QString Country = QStringLiteral("country");
inline const QString Region = QStringLiteral("state");
inline const QString CountryCode = QStringLiteral("countryCode");
inline const QString TimeZone = QStringLiteral("timeZone");
inline const QString IpAddress = QStringLiteral("ipAddress");
inline const QString Accuracy = QStringLiteral("accuracy");
inline const QString ManualLocation = QStringLiteral("manualLocation");
inline const QString Source = QStringLiteral("source");
} // namespace LocationField

} // namespace Vyx::Backend::Vocabulary::Presence
