#pragma once

// The server configuration values the my-room options read, by name.
namespace MyRoomConfig {

// Bool: the account makes calls with the program's own audio; the room
// invitation offers a call.
constexpr int AudioCalls = 85;
// Bool: the local history of communications (chat); the invitation offers
// chat with it and ChatKinds.
constexpr int ChatHistory = 129;
// Text: the kinds of chat the account has; the invitation offers chat when
// it names "im" or "xmpp".
constexpr int ChatKinds = 131;
// Bool: the account has web collaboration.
constexpr int WebCollaboration = 305;
// Bool: the web-collaboration account is the server's own; the invitation
// then offers no web collaboration.
constexpr int WebCollaborationFromServer = 306;
// Bool: the room's dial-in number (key 52) stands in for an empty one
// (key 53).
constexpr int DialInFallback = 61;

} // namespace MyRoomConfig
