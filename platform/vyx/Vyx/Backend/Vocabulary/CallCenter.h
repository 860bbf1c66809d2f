#pragma once

#include <QString>

// The envelope's words of the area "call-center" (the account's call-centre
// agent service), for its service handler, its client handler and the
// scenario commands alike.
namespace Vyx::Backend::Vocabulary::CallCenter {

inline const QString Area = QStringLiteral("call-center");

namespace Event {
// The account was made a call-centre agent (also at session opening when it
// is one): {assigned: true}.
inline const QString Assigned = QStringLiteral("assigned");
} // namespace Event

namespace Field {
inline const QString Assigned = QStringLiteral("assigned");
} // namespace Field

} // namespace Vyx::Backend::Vocabulary::CallCenter
