#pragma once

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
} // namespace Vyx

// The account of a sign-in: the typed user name checked and completed, the
// credentials stored for the sign-in, and a user name that only this
// sign-in added, which enters the list of accounts for good only once the
// service has taken it.
class SessionSignin
{
public:
    // Why a typed user name cannot be used (empty when it can), and the full
    // user name built from it.
    static QString userNameProblem(const QString& typed);
    static QString fullUserName(const QString& typed, bool* noDomain = nullptr);

    // Stores the sign-in's credentials with `manager` (the password kept
    // with `remember`), and its user name and configuration (may be null)
    // as the last sign-in's; the credentials to sign in with.
    Vyx::Utils::Credentials::UserCredentials store(Vyx::Utils::Credentials::CredentialsManager& manager,
                                                   const QString& username, const QString& password,
                                                   const Vyx::Configuration::Config* configuration,
                                                   const QString& dapiAddress, bool remember);
    // The service took the user name: it stays in the list.
    void proven();
    // The sign-in failed or was cancelled: an account it added goes again
    // (`manager` may be null: nothing to forget).
    void forgetUnproven(Vyx::Utils::Credentials::CredentialsManager* manager);

private:
    // The full user name of the account the running sign-in added, until
    // the session opens; empty when it was known before.
    QString m_Unproven;
    int m_UnprovenType = 0;
};
