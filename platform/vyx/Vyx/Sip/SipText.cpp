/*
 * Cleans text that comes from the network and reads addresses and tone strings out of it.
 * plainName and plainAddress share one filter that drops control characters and direction marks
 * and cuts the text to a limit. addressOf reduces the forms a SIP address comes in to
 * "user@domain". The tone helpers check a dial string and keep only the characters sent as
 * telephone events.
 */
#include "SipText.h"

#include <QRegularExpression>

namespace Vyx {
namespace Sip {
namespace SipText {

namespace {

QString plainText(const QString& name, int longest)
{
    QString plain;
    // Reserves no more than the limit, since the loop never keeps more than `longest` characters.
    plain.reserve(qMin(name.size(), longest));
    for (const QChar c : name) {
        // The limit counts kept characters, so removed marks do not use it up; the trim at the end
        // can make the result shorter still.
        if (plain.size() >= longest)
            break;
        const ushort u = c.unicode();
        // Control characters, and the marks that embed, override or isolate
        // a direction (they would turn the text around it).
        if (c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
            || u == 0x200E || u == 0x200F || u == 0x061C)
            continue;
        plain.append(c);
    }
    return plain.trimmed();
}

} // namespace

QString plainName(const QString& name)
{
    return plainText(name, MaxNameLength);
}

QString plainAddress(const QString& address)
{
    return plainText(address, MaxAddressLength);
}

QString addressOf(const QString& text, const QString& domain)
{
    QString address = text.trimmed();
    // In a name-addr such as "Front desk" <sip:100@host;tag=1>, only the text between the first
    // '<' and the next '>' is kept; without a '<' the whole text is used.
    const int open = address.indexOf(QLatin1Char('<'));
    if (open >= 0)
        address = address.mid(open + 1).section(QLatin1Char('>'), 0, 0);
    static const QRegularExpression scheme(QStringLiteral("^sips?:"), QRegularExpression::CaseInsensitiveOption);
    address.remove(scheme);
    // Drops URI parameters and headers: "100@host;transport=tcp?x=1" gives "100@host".
    address = address.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('?'), 0, 0).trimmed();
    // A bare user takes the domain: "100" with domain "host" gives "100@host". An empty result
    // stays empty, and an empty domain leaves the user bare.
    if (!address.isEmpty() && !address.contains(QLatin1Char('@')) && !domain.isEmpty())
        address += QLatin1Char('@') + domain;
    return address;
}

bool isToneRequest(const QString& tones)
{
    if (tones.isEmpty() || tones.size() > MaxTones)
        return false;
    static const QString allowed = QStringLiteral("0123456789*#+,");
    for (const QChar c : tones)
        if (!allowed.contains(c))
            return false;
    return true;
}

QString telephoneEvents(const QString& tones)
{
    QString events = tones;
    // "12,3+" becomes "123"; the pause and the plus are not sent as events.
    events.remove(QLatin1Char('+')).remove(QLatin1Char(','));
    return events;
}

bool isTelephoneEvent(int tone)
{
    // Compares raw character codes, so lower-case "a" to "d" are refused.
    return (tone >= '0' && tone <= '9') || tone == '*' || tone == '#' || (tone >= 'A' && tone <= 'D');
}

} // namespace SipText
} // namespace Sip
} // namespace Vyx
