#pragma once

#include <QString>

// The envelope's words of the area "blf", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Blf {

inline const QString Area = QStringLiteral("blf");

namespace Verb {
// pickup <contact id>: takes the ringing call of a watched line.
inline const QString Pickup = QStringLiteral("pickup");
} // namespace Verb

namespace Event {
inline const QString Lines = QStringLiteral("lines");
inline const QString State = QStringLiteral("state");
} // namespace Event

namespace Field {
inline const QString Lines = QStringLiteral("lines");
inline const QString State = QStringLiteral("state");
// {name, address} of who calls a ringing line.
inline const QString Caller = QStringLiteral("caller");
inline const QString Name = QStringLiteral("name");
inline const QString Address = QStringLiteral("address");
inline const QString Error = QStringLiteral("error");
} // namespace Field

namespace Value {
inline const QString Offline = QStringLiteral("offline");
inline const QString Idle = QStringLiteral("idle");
inline const QString Ringing = QStringLiteral("ringing");
inline const QString RingingOut = QStringLiteral("ringing-out");
inline const QString InCall = QStringLiteral("in-call");
// The refusal of a pickup whose line does not ring.
inline const QString NotRinging = QStringLiteral("not-ringing");
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::Blf
