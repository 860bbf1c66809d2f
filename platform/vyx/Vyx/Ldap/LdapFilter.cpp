/*
 * Builds the LDAP search filter from a configured template and the typed text. build() checks the
 * template's shape with isWellFormed(), cleans and bounds the text, escapes it with escapeValue()
 * and puts it in place of every "%s".
 */
#include "LdapFilter.h"

namespace Vyx {
namespace Ldap {
namespace LdapFilter {

QString defaultTemplate()
{
    return QStringLiteral("(&(objectClass=person)(|(cn=%s*)(displayName=%s*)(givenName=%s*)(sn=%s*)(mail=%s*)"
                          "(uid=%s*)(telephoneNumber=%s*)(mobile=%s*)))");
}

QByteArray escapeValue(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    QByteArray escaped;
    escaped.reserve(bytes.size() + 8);
    // Works on UTF-8 bytes, so multibyte characters pass unchanged and only the five special bytes
    // are rewritten; "a*(b" gives a\2a\28b.
    for (const char c : bytes) {
        switch (c) {
        case '*': escaped += "\\2a"; break;
        case '(': escaped += "\\28"; break;
        case ')': escaped += "\\29"; break;
        case '\\': escaped += "\\5c"; break;
        case '\0': escaped += "\\00"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

bool isWellFormed(const QString& filterTemplate)
{
    const QString trimmed = filterTemplate.trimmed();
    if (!trimmed.startsWith(QLatin1Char('(')) || !trimmed.endsWith(QLatin1Char(')')))
        return false;
    int depth = 0;
    // "(a)(b)" reaches depth 0 at its third character and is refused; "(&(a)(b))" first reaches 0
    // at its last character.
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')') && --depth < 0)
            return false;
        // The whole template is one filter: it closes only at its end.
        if (depth == 0 && i + 1 < trimmed.size())
            return false;
    }
    return depth == 0;
}

QByteArray build(const QString& filterTemplate, const QString& text)
{
    if (!isWellFormed(filterTemplate))
        return QByteArray();
    // Control characters are no part of a name, and a directory may end a
    // value at a NUL: dropped.
    QString value;
    value.reserve(qMin(text.size(), MaxTextLength + 1));
    for (const QChar c : text)
        if (c.unicode() >= 0x20 && c.unicode() != 0x7f)
            value.append(c);
    // Only one star goes: "smith**" becomes "smith*", whose remaining star is escaped as \2a.
    if (value.endsWith(QLatin1Char('*')))
        value.chop(1);
    // Truncated after the star is dropped, so a long text ending in "*" loses the star first.
    if (value.size() > MaxTextLength) {
        value.truncate(MaxTextLength);
        if (value.at(value.size() - 1).isHighSurrogate())
            value.chop(1);
    }
    // Spaces alone count as nothing to look for; otherwise the value keeps its spaces.
    if (value.trimmed().isEmpty())
        return QByteArray();
    const QByteArray escaped = escapeValue(value);
    QByteArray filter = filterTemplate.trimmed().toUtf8();
    // Every "%s" gets the same value; the default template has eight.
    filter.replace("%s", escaped);
    return filter;
}

} // namespace LdapFilter
} // namespace Ldap
} // namespace Vyx
