/*
 * Cleans up typed phone numbers: it keeps '+', ASCII digits, '*', '#' and ',' and drops
 * separators. getCallableAddress tries a tel: number first, then a plain number, then an address
 * that Validator accepts.
 */
#include <Vyx/Utils/PhoneNumberParser.h>

#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/Validator.h>

namespace Vyx {
namespace Utils {

namespace {

bool isSeparator(QChar c)
{
    switch (c.unicode()) {
    case ' ':
    case '\t':
    case 0x00A0: // no-break space, common in pasted numbers
    case '-':
    case '.':
    case '/':
    case '(':
    case ')': return true;
    default: return false;
    }
}

} // namespace

QString PhoneNumberParser::normalizePhoneNumber(const QString& number)
{
    // The limit is checked before trimming, so 513 characters fail even if most are blanks.
    if (number.size() > MaxInputLength)
        return QString();
    const QString text = number.trimmed();
    QString result;
    result.reserve(text.size());
    int digits = 0;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u == '+') {
            // A '+' is accepted only as the first kept character: "(+44) 20" passes because the
            // parenthesis is dropped, while "44+1" fails.
            if (!result.isEmpty())
                return QString();
            result.append(c);
        } else if (u >= '0' && u <= '9') {
            result.append(c);
            ++digits;
        } else if (u == '*' || u == '#' || u == ',') {
            result.append(c);
        } else if (!isSeparator(c)) {
            return QString();
        }
    }
    // Only digits count here: "*#," alone has none and fails, and "+1 2" has two and fails.
    if (digits < 3 || digits > 20)
        return QString();
    return result;
}

bool PhoneNumberParser::isValidPhoneNumber(const QString& number)
{
    return !normalizePhoneNumber(number).isEmpty();
}

QString PhoneNumberParser::getCallableAddress(const QString& text)
{
    if (text.size() > MaxInputLength)
        return QString();
    const QString trimmed = text.trimmed();
    if (trimmed.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive))
        return normalizePhoneNumber(trimmed.mid(4));
    const QString number = normalizePhoneNumber(trimmed);
    if (!number.isEmpty())
        return number;
    if (Validator().isValidAddress(trimmed))
        return trimmed;
    return QString();
}

} // namespace Utils
} // namespace Vyx
