#pragma once

// The server configuration values the contact card reads, by name.
namespace ContactCardConfig {

// Bool: the account has chat and presence (XMPP).
constexpr int XmppEnabled = 372;
// Text: the directory mode; "automatic" and "automatic-ldap" add matching
// directory entries without asking.
constexpr int DirectoryMode = 23;

} // namespace ContactCardConfig
