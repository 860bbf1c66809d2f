#pragma once

#include <QString>

namespace Vyx {
namespace Utils {

// XMPP addresses ("user@domain/resource"). Every function takes any text:
// what is not an address gives empty results, never a crash.
namespace Jid {

// "user@domain/resource" -> "user@domain"; lower case (the user and domain
// parts compare without case).
QString toBare(const QString& jid);
QString user(const QString& jid);
QString domain(const QString& jid);
QString resource(const QString& jid);
// A usable address: one "@" with a non-empty user part before it, a
// domain of letters, digits, '-' and '.', no blank, control character or
// any of " & ' : < > in the user part and each part at most 1023 characters.
bool isValid(const QString& jid);
// The XMPP address of a SIP address or an account ("sip:bob@demo.tavo",
// "bob@demo.tavo" -> "bob@demo.tavo"); empty when it is none.
QString fromAddress(const QString& address);
// The SIP address of a bare JID ("bob@demo.tavo" -> "sip:bob@demo.tavo").
QString toSipAddress(const QString& jid);
// Whether two addresses name the same bare JID.
bool sameBare(const QString& a, const QString& b);

} // namespace Jid
} // namespace Utils
} // namespace Vyx
