#pragma once

#include <QString>
#include <QVariant>

namespace Hyl {
namespace Io {

// One value of an INI file (IniFile.h) as its text, in QSettings'
// spelling: plain text, "@Rect(1 2 3 4)", "@Size", "@Point", "@ByteArray",
// "@String", "@Invalid()", or "@Variant(...)" for the other types.
namespace IniValue {

QString toText(const QVariant& value);
// A value of a type the program does not write, or one whose bytes claim
// more items than they hold, is refused: `problem` tells why
// ("a value that claims more than it holds") and nothing is returned.
QVariant fromText(const QString& text, QString* problem);

} // namespace IniValue
} // namespace Io
} // namespace Hyl
