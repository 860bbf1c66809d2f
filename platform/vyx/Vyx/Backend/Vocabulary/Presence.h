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
} // namespace Verb

namespace Event {
inline const QString Changed = QStringLiteral("changed");
inline const QString ChangedMany = QStringLiteral("changed-many");
inline const QString Location = QStringLiteral("location");
} // namespace Event

namespace Field {
inline const QString State = QStringLiteral("state");
inline const QString Manual = QStringLiteral("manual");
inline const QString Status = QStringLiteral("status");
inline const QString Location = QStringLiteral("location");
inline const QString Changes = QStringLiteral("changes");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::Presence
