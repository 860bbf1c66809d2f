#pragma once

#include <QString>

namespace Vyx {
namespace Backend {

// The key under which the service and the client compare an account's
// address: without surrounding blanks, in lower case and without a leading
// "sip:" ("  SIP:Bob@Demo.Tavo " -> "bob@demo.tavo"). Any text is taken;
// blank text gives an empty key.
QString addressKey(const QString& address);

} // namespace Backend
} // namespace Vyx
