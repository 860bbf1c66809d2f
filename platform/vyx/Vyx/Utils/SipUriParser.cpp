/*
 * Turns typed or received SIP address text into a key for comparing and a name for showing. The
 * anonymous parse helper normalizes the text and hands it to the SIP library's URI parser. Both
 * public methods fall back to the trimmed input when no URI results.
 */
#include "SipUriParser.h"

#include <Vyx/Utils/Conversions.h>

namespace Vyx {
namespace Utils {

using UriHandle = Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>;

namespace {

// Blank text gives a null handle. Text without any ':' is read as a bare "user@host" and gets the
// sip: scheme first.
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

} // namespace Utils
} // namespace Vyx
