#pragma once

// The server configuration values the team-telephony window reads, by name.
namespace BlfWindowConfig {

// Bool: the alerted contact's tool tip names the remote caller.
constexpr int ShowRemoteCallerName = 160;
// Bool: calls ringing at a monitored line may be picked up.
constexpr int AllowPickup = 161;

} // namespace BlfWindowConfig
