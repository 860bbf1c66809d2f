#pragma once

namespace Vyx {

// Numbers of the server configuration values that the core library itself
// reads. The program's own windows read many others; those are named where
// they are read. Values 1000 to 1099 are the library's.
namespace ConfigurationId {

// Text: the service's login point ("demo.tavo"), used when the sign-in
// names no address and the installation sets none.
constexpr int ServiceAddress = 1000;
// Text: the domain added to a user name typed without one.
constexpr int ServiceDomain = 1001;
// Int: the credentials type of the login account (0 SIP, 1 XMPP, 2 Dapi);
// 2 when missing.
constexpr int LoginType = 1002;
// Bool: the account may keep LDAP credentials (type 3).
constexpr int LdapCredentials = 1003;
// Bool: the corporate directory (LDAP) can be searched: the preferences
// offer its switch. Set for every account when the installation names a
// directory.
constexpr int LdapSearch = 190;
// Bool: the account may keep web-collaboration credentials (type 4).
constexpr int WebCollaborationCredentials = 1004;
// Bool: the account has no XMPP service (no chat, no presence).
constexpr int XmppDisabled = 1005;
// Int: the session type (1 full session, 2 call settings only); 1 when missing.
constexpr int SessionType = 1006;
// Text: the code a call dials to pick up a call the user parked (the most
// recent one; the code followed by a park extension: the call parked
// there), and the code a call dials to take over the user's call in
// progress on another of the user's devices. Digits, "*" and "#"
// (Backend::Vocabulary::Calls::isServiceCode); none when missing.
constexpr int RetrieveParkedCallCode = 1007;
constexpr int CallPullCode = 1008;

// Text: the emergency-call disclosure mode; a non-empty value makes the
// sign-in wait for the user's answer ("disabled": only OK is offered,
// "exit": a refusal ends the program).
constexpr int DisclaimerMode = 407;
// Text: the page that tells more about emergency calls, opened when the
// user declines the disclosure.
constexpr int DisclaimerInfoUrl = 408;
// Bool: the main window starts minimised.
constexpr int StartMinimised = 4;
// Bool: the account's instant messages and presence are on: the windows
// show contacts' presence and pictures and offer chats.
constexpr int ImAndPresence = 372;
// Bool: a call-settings-only session.
constexpr int CallSettingsOnly = 0;

} // namespace ConfigurationId
} // namespace Vyx
