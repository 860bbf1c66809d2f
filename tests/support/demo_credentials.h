#pragma once

// The credentials a test signs in with to the embedded service.

#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QString>

namespace TestSupport {

// The service credentials of `user`; without a password, the demo accounts'
// own (the user part of the address: "alice" for "alice@demo.tavo").
inline Vyx::Utils::Credentials::UserCredentials credentialsFor(const QString& user, const QString& password = QString(),
                                                               bool defaultDomain = false)
{
    Vyx::Utils::Credentials::CredentialsData data(user);
    data.setPassword(password.isNull() ? user.section(QLatin1Char('@'), 0, 0) : password);
    data.setDefaultDomain(defaultDomain);
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(Vyx::Utils::Credentials::Dapi, data);
    return credentials;
}

} // namespace TestSupport
