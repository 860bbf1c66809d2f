#pragma once

#include <QString>

namespace Vyx {
namespace Backend {

// Field names that a service area and its client controller both read and
// write in the envelopes' data; an area's own fields stay in its files.
namespace Keys {

inline const QString Session = QStringLiteral("session");
inline const QString Peer = QStringLiteral("peer");
inline const QString Id = QStringLiteral("id");
inline const QString Time = QStringLiteral("time");
inline const QString From = QStringLiteral("from");
inline const QString Text = QStringLiteral("text");

} // namespace Keys

} // namespace Backend
} // namespace Vyx
