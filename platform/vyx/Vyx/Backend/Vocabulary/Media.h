#pragma once

#include <QString>

// The envelope's words of the area "media", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Media {

inline const QString Area = QStringLiteral("media");

namespace Event {
inline const QString Cameras = QStringLiteral("cameras");
inline const QString CameraAdded = QStringLiteral("camera-added");
inline const QString CameraRemoved = QStringLiteral("camera-removed");
} // namespace Event

namespace Field {
inline const QString Cameras = QStringLiteral("cameras");
inline const QString Name = QStringLiteral("name");
inline const QString Display = QStringLiteral("display");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::Media
