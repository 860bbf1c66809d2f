#pragma once

#include <QString>

// The envelope's words of the area "timeline", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Timeline {

inline const QString Area = QStringLiteral("timeline");

namespace Verb {
inline const QString MarkRead = QStringLiteral("mark-read");
} // namespace Verb

namespace Event {
inline const QString NewComms = QStringLiteral("new-comms");
} // namespace Event

namespace Field {
inline const QString Count = QStringLiteral("count");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::Timeline
