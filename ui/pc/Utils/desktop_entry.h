#pragma once

// Writing desktop entries (the freedesktop.org format of launchers,
// autostart entries and link handlers): the escapes of their string values
// and of the program on an Exec line.

#include <QString>

namespace Utils {
namespace DesktopEntry {

// A string value: backslash, line breaks and tabs escaped, other control
// characters made blanks.
QString stringValue(const QString& text);

// A program or argument on an Exec line. A plain path stays unquoted, which
// every launcher reads (some read only the first word as it stands);
// anything else goes in double quotes where " ` $ and \ take a backslash.
// A literal "%" is "%%" (anything else after "%" is a field code); then the
// whole is a string value.
QString execArgument(const QString& argument);

// Whether the text holds a control character (no line of an entry may).
bool hasControlCharacters(const QString& text);

} // namespace DesktopEntry
} // namespace Utils
