#pragma once

#include <Vyx/Backend/Session.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QString>

namespace Vyx {

namespace Configuration {
class Config;
}
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils

// What a sign-in starts with: the account of the login type from the
// credentials given, the login address, the directory and web-collaboration
// accounts (as given, else as the store keeps them for that login), the
// proxy settings, the XMPP server reached directly and the certificates
// the user trusted by hand; the settings and stores are read afresh each
// time.
class SignInRequest
{
public:
    // `store` (not owned) keeps the accounts that go with a login;
    // `pinsPath` is the store of the certificates trusted by hand.
    SignInRequest(Utils::Credentials::CredentialsManager* store, const QString& pinsPath);

    // `chosen` is the configuration the user chose, `current` the one in
    // force; either may be null.
    Backend::SignIn build(const Utils::Credentials::UserCredentials& credentials, int loginType,
                          const QString& dapiAddress, const Configuration::Config* chosen,
                          const Configuration::Config* current) const;

    // The login address: `dapiAddress` when given, else the one stored with
    // the credentials, the installation's "dm/url" (base64), the chosen or
    // the current configuration's service address; empty when none.
    static QString address(const QString& dapiAddress, const Utils::Credentials::UserCredentials& credentials,
                           int loginType, const Configuration::Config* chosen, const Configuration::Config* current);

    // A back end that signs in again by itself after a lost connection is
    // told how long to keep trying ("xmpp/reconnect", seconds) and the
    // largest stanza it takes ("xmpp/stanzalimit", KiB), when set.
    static void tune(Backend::Session* connection);

private:
    Utils::Credentials::CredentialsManager* m_Store;
    QString m_PinsPath;
};

} // namespace Vyx
