#pragma once

#include <Hyl/Core/Refcounting/SmartPtr.h>
#include <Hyl/Sip/Uri.h>

#include <Vyx/Utils/PhoneNumberParser.h>

#include <QString>

namespace Vyx {
namespace Utils {

// Reads SIP addresses as the program compares and shows them.
class SipUriParser
{
public:
    // `defaultDomain`: the domain of the configuration, left out of the
    // names of addresses in it.
    explicit SipUriParser(const QString& defaultDomain = QString());

    // The comparable form: "user@host" in lower case, without scheme,
    // display name and parameters; the trimmed text when it is no address.
    QString matchableUri(const QString& text) const;
    // A presentable name: the display name, else the decoded user name,
    // else the host.
    QString displayNameFromUri(const Hyl::Core::Refcounting::SmartPtr<Hyl::Sip::UriPtr>& uri) const;
    QString displayNameFromUri(const QString& text) const;

private:
    QString m_DefaultDomain;
};

} // namespace Utils
} // namespace Vyx
