#pragma once

#include <QString>

// The envelope's words of the area "blf", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Blf {

inline const QString Area = QStringLiteral("blf");

namespace Event {
inline const QString Lines = QStringLiteral("lines");
inline const QString State = QStringLiteral("state");
} // namespace Event

namespace Field {
inline const QString Lines = QStringLiteral("lines");
inline const QString State = QStringLiteral("state");
} // namespace Field

namespace Value {
inline const QString Offline = QStringLiteral("offline");
inline const QString Idle = QStringLiteral("idle");
inline const QString Ringing = QStringLiteral("ringing");
inline const QString RingingOut = QStringLiteral("ringing-out");
inline const QString InCall = QStringLiteral("in-call");
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::Blf
