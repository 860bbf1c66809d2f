/*
 * Splits and checks XMPP addresses given as free text. toBare trims the text, cuts it at the first
 * '/' and lowercases it. user, domain and isValid all work on that bare form. fromAddress also
 * drops a leading sip: or xmpp: scheme and answers empty unless isValid accepts the result;
 * toSipAddress and sameBare build on it.
 */
#include "Jid.h"

namespace Vyx {
namespace Utils {
namespace Jid {

namespace {
constexpr int PartLimit = 1023;

bool domainChar(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
           || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('-') || c == QLatin1Char('.');
}
} // namespace

QString toBare(const QString& jid)
{
    const int slash = jid.indexOf(QLatin1Char('/'));
    return (slash < 0 ? jid : jid.left(slash)).trimmed().toLower();
}

QString user(const QString& jid)
{
    const QString bare = toBare(jid);
    const int at = bare.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : bare.left(at);
}

QString domain(const QString& jid)
{
    const QString bare = toBare(jid);
    const int at = bare.indexOf(QLatin1Char('@'));
    return bare.mid(at + 1);
}

QString resource(const QString& jid)
{
    const int slash = jid.indexOf(QLatin1Char('/'));
    // Taken from the raw text, so the resource keeps its case.
    return slash < 0 ? QString() : jid.mid(slash + 1);
}

bool isValid(const QString& jid)
{
    const QString bare = toBare(jid);
    const int at = bare.indexOf(QLatin1Char('@'));
    // at <= 0 rejects both a missing '@' and an empty user part; a second '@' anywhere also fails.
    if (at <= 0 || bare.indexOf(QLatin1Char('@'), at + 1) >= 0)
        return false;
    const QString userPart = bare.left(at);
    const QString domainPart = bare.mid(at + 1);
    if (userPart.size() > PartLimit || domainPart.isEmpty() || domainPart.size() > PartLimit
        || resource(jid).size() > PartLimit)
        return false;
    for (const QChar c : userPart) {
        if (c.isSpace() || c.category() == QChar::Other_Control || c == QLatin1Char('"') || c == QLatin1Char('<')
            || c == QLatin1Char('>') || c == QLatin1Char('&') || c == QLatin1Char('\'') || c == QLatin1Char(':'))
            return false;
    }
    if (domainPart.startsWith(QLatin1Char('.')) || domainPart.endsWith(QLatin1Char('.')))
        return false;
    for (const QChar c : domainPart) {
        if (!domainChar(c))
            return false;
    }
    return true;
}

QString fromAddress(const QString& address)
{
    QString text = address.trimmed();
    if (text.startsWith(QLatin1String("sip:"), Qt::CaseInsensitive)
        || text.startsWith(QLatin1String("xmpp:"), Qt::CaseInsensitive))
        text = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    const QString bare = toBare(text);
    return isValid(bare) ? bare : QString();
}

QString toSipAddress(const QString& jid)
{
    const QString bare = fromAddress(jid);
    return bare.isEmpty() ? QString() : QStringLiteral("sip:") + bare;
}

bool sameBare(const QString& a, const QString& b)
{
    const QString left = fromAddress(a);
    // An empty left side never matches, so two texts that are both no address are not the same.
    return !left.isEmpty() && left == fromAddress(b);
}

} // namespace Jid
} // namespace Utils
} // namespace Vyx
