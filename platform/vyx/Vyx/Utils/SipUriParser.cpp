#include "SipUriParser.h"

#include <Vyx/Utils/Conversions.h>

namespace Vyx {
namespace Utils {

using UriHandle = Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>;

namespace {

UriHandle parse(const QString& text)
{
    QString address = text.trimmed();
    if (address.isEmpty())
        return UriHandle();
    if (!address.contains(QLatin1Char(':')))
        address.prepend(QLatin1String("sip:"));
    return UriHandle(Hyl::Sip::UriPtr::Parse(QSTB(address)));
}

} // namespace

SipUriParser::SipUriParser(const QString& defaultDomain)
    : m_DefaultDomain(defaultDomain.toLower())
{}

QString SipUriParser::matchableUri(const QString& text) const
{
    const UriHandle uri = parse(text);
    if (!uri)
        return text.trimmed();
    const QString user = BTQS(Hyl::Sip::UrlDecode(uri->Username()));
    const QString host = BTQS(uri->Host()).toLower();
    if (user.isEmpty())
        return host;
    if (host.isEmpty())
        return user;
    return user.toLower() + QLatin1Char('@') + host;
}

QString SipUriParser::displayNameFromUri(const UriHandle& uri) const
{
    if (!uri)
        return QString();
    const QString display = BTQS(uri->DisplayName()).trimmed();
    if (!display.isEmpty())
        return display;
    const QString user = BTQS(Hyl::Sip::UrlDecode(uri->Username()));
    if (!user.isEmpty())
        return user;
    return BTQS(uri->Host());
}

QString SipUriParser::displayNameFromUri(const QString& text) const
{
    const UriHandle uri = parse(text);
    return uri ? displayNameFromUri(uri) : text.trimmed();
}

bool PhoneNumberParser::isValidPhoneNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    int digits = 0;
    for (int i = 0; i < trimmed.size(); ++i) {
        const QChar c = trimmed.at(i);
        if (c.isDigit() && c.unicode() < 128)
            ++digits;
        else if (c == QLatin1Char('+') && i == 0)
            continue;
        else if (c != QLatin1Char(' ') && c != QLatin1Char('-') && c != QLatin1Char('.') && c != QLatin1Char('(')
                 && c != QLatin1Char(')'))
            return false;
    }
    return digits >= 3 && digits <= 20;
}

} // namespace Utils
} // namespace Vyx
