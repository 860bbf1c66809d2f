/*
 * Builds the Backend::SignIn a sign-in starts with, and tunes the back-end session it runs on.
 * build takes the login type's own account from the credentials given and the address from
 * address(). It then fills the directory, web-collaboration and calls accounts, asking the store
 * only for those left empty. Last come the proxy and direct-server settings and the pinned
 * certificates. Nothing is cached between calls, so a setting or pin changed since the last
 * sign-in counts at the next. tune is independent of build and only reaches setters that the
 * session's meta-object declares.
 */
#include "SignInRequest.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/CertificatePins.h>
#include <Vyx/Utils/ConfigurationIds.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

namespace Vyx {

using Utils::Credentials::CredentialsData;
using Utils::Credentials::UserCredentials;

// `store` may be null; build then keeps only the side accounts present in the credentials given.
SignInRequest::SignInRequest(Utils::Credentials::CredentialsManager* store, const QString& pinsPath)
    : m_Store(store)
    , m_PinsPath(pinsPath)
{}

// Each source is trimmed and the first that is not empty wins; a `dapiAddress` of only spaces
// counts as none and falls through to the stored address.
QString SignInRequest::address(const QString& dapiAddress, const UserCredentials& credentials, int loginType,
                               const Configuration::Config* chosen, const Configuration::Config* current)
{
    if (!dapiAddress.trimmed().isEmpty())
        return dapiAddress.trimmed();
    const QString stored = credentials.getCredentials(loginType).getDmUrl().trimmed();
    if (!stored.isEmpty())
        return stored;

    // A value wrapped in double quotes loses its first and last byte before decoding, so `"abc"`
    // is decoded as abc; a decoded text that is empty after trimming falls through to the
    // configurations.
    QByteArray installation = Vyx::Settings(Vyx::Settings::Defaults).value(QStringLiteral("dm/url")).toByteArray();
    if (installation.startsWith('"'))
        installation = installation.mid(1, installation.size() - 2);
    const QString decoded = QString::fromUtf8(QByteArray::fromBase64(installation)).trimmed();
    if (!decoded.isEmpty())
        return decoded;

    // The chosen configuration is asked before the one in force, and a null one counts as having
    // no address.
    for (const Configuration::Config* config : {chosen, current}) {
        const QString address = config ? config->getString(ConfigurationId::ServiceAddress).trimmed() : QString();
        if (!address.isEmpty())
            return address;
    }
    return QString();
}

Backend::SignIn SignInRequest::build(const UserCredentials& credentials, int loginType, const QString& dapiAddress,
                                     const Configuration::Config* chosen, const Configuration::Config* current) const
{
    // The user name is trimmed and the password is kept exactly as given.
    const CredentialsData data = credentials.getCredentials(loginType);
    Backend::SignIn request;
    request.user = data.getUsername().trimmed();
    request.password = data.getPassword();
    request.defaultDomain = data.isDefaultDomain();
    request.address = address(dapiAddress, credentials, loginType, chosen, current);
    {
        // The directory account: as given, or as the store keeps it for
        // this login (the preferences change it there).
        CredentialsData directory = credentials.getCredentials(Utils::Credentials::Ldap);
        // Each side account asks the store again, by login type and the trimmed user name, and
        // only when the credentials given leave that account empty; an account given in the
        // credentials is never replaced.
        UserCredentials stored;
        if (directory.isEmpty() && m_Store && m_Store->getCredentials(loginType, request.user, stored))
            directory = stored.getCredentials(Utils::Credentials::Ldap);
        request.directoryUser = directory.getUsername().trimmed();
        request.directoryPassword = directory.getPassword();
        // The web-collaboration account, found the same way.
        CredentialsData webCollab = credentials.getCredentials(Utils::Credentials::WebCollaboration);
        if (webCollab.isEmpty() && m_Store && m_Store->getCredentials(loginType, request.user, stored))
            webCollab = stored.getCredentials(Utils::Credentials::WebCollaboration);
        request.webCollabUser = webCollab.getUsername().trimmed();
        request.webCollabPassword = webCollab.getPassword();
        // The calls account (SIP), found the same way, unless the sign-in
        // is that account itself.
        if (loginType != Utils::Credentials::Sip) {
            // For a SIP login the calls account is skipped, so callsUser and callsPassword keep
            // the defaults of SignIn.
            CredentialsData calls = credentials.getCredentials(Utils::Credentials::Sip);
            if (calls.isEmpty() && m_Store && m_Store->getCredentials(loginType, request.user, stored))
                calls = stored.getCredentials(Utils::Credentials::Sip);
            request.callsUser = calls.getUsername().trimmed();
            request.callsPassword = calls.getPassword();
        }
    }
    {
        // The proxy settings the preferences keep.
        const Settings proxy(Settings::Proxy);
        // An absent type reads as 0; host and port are passed on as stored text, unchecked.
        request.proxyType = proxy.value(QStringLiteral("proxy_settings/type"), 0).toInt();
        request.proxyHost = proxy.value(QStringLiteral("proxy_settings/httpserver")).toString();
        request.proxyPort = proxy.value(QStringLiteral("proxy_settings/httpport")).toString();
        request.secureProxyHost = proxy.value(QStringLiteral("proxy_settings/httpsserver")).toString();
        request.secureProxyPort = proxy.value(QStringLiteral("proxy_settings/httpsport")).toString();
    }
    {
        // An XMPP server reached directly: where it listens when that is
        // not the account's domain and port, the TLS policy and the
        // authorities trusted beside the system's.
        const Settings application(Settings::Application);
        request.serverHost = application.value(QStringLiteral("xmpp/host")).toString().trimmed();
        // An absent or non-numeric port becomes 0.
        request.serverPort = application.value(QStringLiteral("xmpp/port"), 0).toInt();
        const QString tls = application.value(QStringLiteral("xmpp/tls")).toString().trimmed().toLower();
        // The policy text is trimmed and lower-cased first, so " Off " disables TLS; any other
        // value, including none, requires it.
        request.tlsPolicy = tls == QLatin1String("optional") ? Backend::SignIn::TlsWhenOffered
                            : tls == QLatin1String("off")    ? Backend::SignIn::TlsDisabled
                                                             : Backend::SignIn::TlsRequired;
        request.caCertificatesFile = application.value(QStringLiteral("xmpp/cafile")).toString().trimmed();
    }
    {
        // The pins file is loaded afresh on each build, so a certificate trusted by hand since the
        // last sign-in is included.
        Utils::CertificatePins pins(m_PinsPath);
        pins.load();
        request.trustedCertificates = pins.all();
    }
    return request;
}

void SignInRequest::tune(Backend::Session* connection)
{
    // A null session is left alone.
    if (!connection)
        return;
    const Settings application(Settings::Application);
    // The setter is called by name, and only where the session's class declares this exact
    // signature; a back end without it is not touched.
    if (connection->metaObject()->indexOfMethod("setReconnectSeconds(int)") >= 0) {
        bool given = false;
        // given is false when the key is absent or not a whole number. "30" sends 30 seconds,
        // while "-1" or "soon" sends nothing and leaves the back end's own value.
        const int seconds = application.value(QStringLiteral("xmpp/reconnect")).toInt(&given);
        if (given && seconds >= 0)
            QMetaObject::invokeMethod(connection, "setReconnectSeconds", Q_ARG(int, seconds));
    }
    if (connection->metaObject()->indexOfMethod("setStanzaLimitKiB(int)") >= 0) {
        bool given = false;
        // Unlike the reconnect time, any whole number is passed on, zero or negative included.
        const int kib = application.value(QStringLiteral("xmpp/stanzalimit")).toInt(&given);
        if (given)
            QMetaObject::invokeMethod(connection, "setStanzaLimitKiB", Q_ARG(int, kib));
    }
}

} // namespace Vyx
