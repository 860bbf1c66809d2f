/*
 * Escapes text for desktop entry files. stringValue escapes backslash, line breaks and tabs.
 * execArgument leaves a plain argument as it is or double-quotes it, then passes the quoted form
 * through stringValue and doubles "%".
 */
#include "Utils/desktop_entry.h"

namespace Utils {
namespace DesktopEntry {

QString stringValue(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        // Other characters below 0x20 become blanks.
        default: out += c.unicode() < 0x20 ? QChar(QLatin1Char(' ')) : c;
        }
    }
    return out;
}

QString execArgument(const QString& argument)
{
    // An empty argument counts as not plain and comes out as a pair of quotes.
    bool plain = !argument.isEmpty();
    for (const QChar c : argument) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !QStringLiteral("/._-+,:@%").contains(c))
            plain = false;
    }
    if (plain)
        return QString(argument).replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Example: a$b c becomes "a\$b c" here, and stringValue then doubles that backslash.
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return stringValue(quoted).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        // DEL (0x7f) counts as a control character along with everything below 0x20.
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace DesktopEntry
} // namespace Utils
