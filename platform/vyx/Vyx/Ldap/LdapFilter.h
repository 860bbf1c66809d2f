#pragma once

#include <QByteArray>
#include <QString>

namespace Vyx {
namespace Ldap {

// The corporate directory's search filter: the typed text goes into the
// configured filter as a value, never as filter syntax.
namespace LdapFilter {

// The filter used when the configuration names none: a person whose names,
// address, user id or numbers start with the text.
QString defaultTemplate();

// The text as an assertion value (RFC 4515): "*", "(", ")", "\" and NUL
// as \2a, \28, \29, \5c and \00; every other character, ASCII or not, as
// its UTF-8 bytes.
QByteArray escapeValue(const QString& text);

// The most characters of the typed text a filter takes (no name is longer;
// a pasted page would make a filter the server refuses).
constexpr int MaxTextLength = 256;

// The filter for the typed text (its first MaxTextLength characters, control
// characters dropped): each "%s" of the template replaced by the escaped
// text. One "*" at the end of the text (the search field asks for
// any ending) is dropped, as the template already matches any ending; any
// other "*" is a character to find. Empty when nothing is left to look for
// or when the template is no filter (it must be one parenthesised whole).
QByteArray build(const QString& filterTemplate, const QString& text);

// Whether the template is one parenthesised filter whose parentheses match.
bool isWellFormed(const QString& filterTemplate);

} // namespace LdapFilter
} // namespace Ldap
} // namespace Vyx
