#pragma once

#include <QString>

namespace Vyx {
namespace Sip {
namespace SipText {

// The longest display name taken from the network.
constexpr int MaxNameLength = 256;
// The longest address (user@domain) taken from the network.
constexpr int MaxAddressLength = 512;
// The most tones one request sends, as the embedded service takes them.
constexpr int MaxTones = 256;

// A display name from the network as plain text: control characters and
// the marks that reorder text removed, cut to MaxNameLength.
QString plainName(const QString& name);
// An address from the network as plain text: control characters and the
// marks that reorder text removed, cut to MaxAddressLength.
QString plainAddress(const QString& address);
// "user@domain" of an address given as "sip:user@domain;params", a
// name-addr or a bare user (which takes `domain`).
QString addressOf(const QString& text, const QString& domain);

// Whether `tones` is what the calls area's dtmf verb takes: 1 to MaxTones
// of the dial pad's keys ("0"-"9", "*", "#") and the dial string's "+" and
// "," (a pause), as the embedded service takes them.
bool isToneRequest(const QString& tones);
// The tones of such a request that travel as telephone events: the keys,
// without "+" and ",".
QString telephoneEvents(const QString& tones);
// Whether a tone received from the network is one of the sixteen
// telephone events (the keys and "A" to "D").
bool isTelephoneEvent(int tone);

} // namespace SipText
} // namespace Sip
} // namespace Vyx
