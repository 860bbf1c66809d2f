#pragma once

// The server configuration values the call-settings toolbar helper reads
// (all Bool), by name: which call services the button and the Calls menu
// offer.
namespace CallSettingsToolbarConfig {

// The call-settings button; shown only with at least one service below.
constexpr int Toolbar = 409;
// The "Call Settings..." entry.
constexpr int CallSettings = 410;
// Anywhere.
constexpr int Anywhere = 411;
// Simultaneous Ring.
constexpr int SimultaneousRing = 412;
// Remote Office.
constexpr int RemoteOffice = 413;
// Call Forwarding, with the kinds below.
constexpr int CallForwarding = 414;
// Call Forwarding Always.
constexpr int CallForwardingAlways = 415;
// Call Forwarding Busy.
constexpr int CallForwardingBusy = 416;
// Call Forwarding No Reply.
constexpr int CallForwardingNoReply = 417;
// Call Forwarding Not Reachable.
constexpr int CallForwardingNotReachable = 418;
// Do Not Disturb.
constexpr int DoNotDisturb = 419;
// Hide Number.
constexpr int HideNumber = 420;

} // namespace CallSettingsToolbarConfig
