#pragma once

#include <QString>

// The envelope's words of the area "presence-rules": for each presence
// state of the user, what a call to the user does (ring, forward to a
// number, voice mail, do not disturb). For its service handler, its client
// handler and the scenario commands alike.
namespace Vyx::Backend::Vocabulary::PresenceRules {

inline const QString Area = QStringLiteral("presence-rules");

namespace Verb {
// The account's rules: replies {rules: [{state, action, param}]}; a
// scripted failure replies {code, text}.
inline const QString Get = QStringLiteral("get");
// Replaces the account's rules: {rules}; replies {rules}, or {code, text}
// for rules it refuses or a scripted failure.
inline const QString Save = QStringLiteral("save");
} // namespace Verb

namespace Event {
// The rules changed (another client of the account saved): {rules}.
inline const QString Changed = QStringLiteral("changed");
} // namespace Event

namespace Field {
inline const QString Rules = QStringLiteral("rules");
inline const QString State = QStringLiteral("state");
inline const QString Action = QStringLiteral("action");
inline const QString Param = QStringLiteral("param");
inline const QString Code = QStringLiteral("code");
inline const QString Text = QStringLiteral("text");
} // namespace Field

namespace Value {
// The rule states, one rule each: available, busy (also in a call, in a
// meeting, do not disturb), away and offline.
inline constexpr int Available = 0;
inline constexpr int Busy = 2;
inline constexpr int Away = 4;
inline constexpr int Offline = 5;
// The actions: ring (no rule), forward to the rule's number, voice mail
// (silent alert), do not disturb (the caller hears busy).
inline constexpr int Ring = 0;
inline constexpr int Forward = 1;
inline constexpr int VoiceMail = 2;
inline constexpr int Reject = 3;
inline constexpr int LastAction = 3;
// The longest forwarding number.
inline constexpr int MaxParamLength = 80;
// The code of rules the service refuses.
inline constexpr int InvalidRules = 400;
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::PresenceRules
