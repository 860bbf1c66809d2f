#pragma once

#include <QString>

// The envelope's words of the area "message-waiting", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::MessageWaiting {

inline const QString Area = QStringLiteral("message-waiting");

namespace Event {
inline const QString Messages = QStringLiteral("messages");
} // namespace Event

namespace Field {
inline const QString Voice = QStringLiteral("voice");
inline const QString Video = QStringLiteral("video");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::MessageWaiting
