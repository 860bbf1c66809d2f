#pragma once

// The server configuration values the providers' factory reads, by name.
namespace FactoryConfig {

// Bool: the account makes audio calls with the program's own audio.
constexpr int AudioCalls = 85;
// Bool: the account makes video calls with the program's own media.
constexpr int VideoCalls = 100;
// Bool: the service offers presence.
constexpr int Presence = 6;
// Bool: contacts are searched in the mail program.
constexpr int OutlookSearch = 186;
// Bool: the mail program's calendar may set the presence (read with
// Presence).
constexpr int OutlookCalendar = 401;

} // namespace FactoryConfig
