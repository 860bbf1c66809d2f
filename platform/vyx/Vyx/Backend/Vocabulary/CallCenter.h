#pragma once

#include <QString>

// The envelope's words of the area "call-center" (the account's call-centre
// agent service), for its service handler, its client handler and the
// scenario commands alike.
namespace Vyx::Backend::Vocabulary::CallCenter {

inline const QString Area = QStringLiteral("call-center");

namespace Verb {
// The agent's record: {basic, state, code, codesRequired, defaultReason,
// states, codes, queues} (the fields below).
inline const QString Get = QStringLiteral("get");
// Publishes the agent's state and queue choices: {state (0 to 4), code
// (a reason code, may be empty), queues: [{userId, available}]}; replies
// with the record as stored.
inline const QString Put = QStringLiteral("put");
} // namespace Verb

namespace Event {
// The account was made a call-centre agent (also at session opening when it
// is one): {assigned: true, agent: the record as Get answers it}.
inline const QString Assigned = QStringLiteral("assigned");
// The agent's record changed (published by one of the account's sessions):
// the record as Get answers it, to every session of the account.
inline const QString AgentChanged = QStringLiteral("agent-changed");
} // namespace Event

namespace Field {
inline const QString Assigned = QStringLiteral("assigned");
// The record as the demo data and Get give it.
inline const QString Agent = QStringLiteral("agent");
inline const QString Basic = QStringLiteral("basic");
inline const QString State = QStringLiteral("state");
inline const QString Code = QStringLiteral("code");
inline const QString CodesRequired = QStringLiteral("codesRequired");
inline const QString DefaultReason = QStringLiteral("defaultReason");
// {"0": name, ... "4": name}
inline const QString States = QStringLiteral("states");
// [{code, name}]
inline const QString Codes = QStringLiteral("codes");
inline const QString Name = QStringLiteral("name");
// [{userId, name, number, available, logOffAllowed}]
inline const QString Queues = QStringLiteral("queues");
inline const QString UserId = QStringLiteral("userId");
inline const QString Number = QStringLiteral("number");
inline const QString Available = QStringLiteral("available");
inline const QString LogOffAllowed = QStringLiteral("logOffAllowed");
// Scripted failures of the next request: "get", "put" or "none".
inline const QString FailNext = QStringLiteral("failNext");
} // namespace Field

namespace Value {
// The agent states.
inline constexpr int SignInNotReady = 0;
inline constexpr int Ready = 1;
inline constexpr int Unavailable = 2;
inline constexpr int WrapUp = 3;
inline constexpr int SignedOut = 4;
} // namespace Value

} // namespace Vyx::Backend::Vocabulary::CallCenter
