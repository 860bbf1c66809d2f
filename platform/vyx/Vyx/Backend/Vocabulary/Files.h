#pragma once

#include <QString>

// The envelope's words of the area "files", for its service handler, its
// client controller and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::Files {

inline const QString Area = QStringLiteral("files");

namespace Verb {
inline const QString Offer = QStringLiteral("offer");
inline const QString Accept = QStringLiteral("accept");
inline const QString Decline = QStringLiteral("decline");
inline const QString Cancel = QStringLiteral("cancel");
} // namespace Verb

namespace Event {
inline const QString Offer = QStringLiteral("offer");
inline const QString Data = QStringLiteral("data");
inline const QString Progress = QStringLiteral("progress");
inline const QString State = QStringLiteral("state");
} // namespace Event

namespace Field {
inline const QString To = QStringLiteral("to");
inline const QString Name = QStringLiteral("name");
inline const QString Size = QStringLiteral("size");
inline const QString State = QStringLiteral("state");
inline const QString Bytes = QStringLiteral("bytes");
inline const QString Data = QStringLiteral("data");
inline const QString Offset = QStringLiteral("offset");
inline const QString Chunk = QStringLiteral("chunk");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::Files
