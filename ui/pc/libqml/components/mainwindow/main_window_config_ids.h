#pragma once

// The server configuration values the main window reads, by name (the
// window also reads Vyx::ConfigurationId::StartMinimised).
namespace MainWindowConfig {

// Bool: the account has visual voice mail; the window then reports the
// failures of voice-mail operations.
constexpr int VisualVoiceMail = 126;
// Bool: the web button and its links.
constexpr int WebButton = 421;
// Bool: active communications may be dragged onto contacts (transfers by
// drag and drop), in the main and the team-telephony window.
constexpr int ActiveCommsDragDrop = 74;
// Bool: the account has chat and presence (XMPP): the presence entries of
// the Contacts menu, the own presence pane and the debug console.
constexpr int XmppEnabled = 372;
// Bool: presence rules; used together with XmppEnabled.
constexpr int PresenceRules = 15;
// Bool: a banner above the window; its height is added to the window's
// minimum height.
constexpr int Banner = 402;
// Int: the banner's height in pixels (read only with Banner).
constexpr int BannerHeight = 404;
// List of pairs (language code, number): the test-call number per language.
constexpr int TestCallNumbers = 72;
// Bool: project rooms; the own room's tool tip then leaves out its heading.
constexpr int ProjectRooms = 63;
// Bool: the own room's tool tip leaves out the moderator PIN.
constexpr int RoomHideModeratorPin = 61;
// Bool: the team-telephony window is offered when the line has team
// telephony.
constexpr int TeamTelephony = 159;

} // namespace MainWindowConfig
