#pragma once

// Alice signed in to the embedded service the way the benches that drive a
// directory search need her.

#include "bench_support.h"

#include <Vyx/Client.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

namespace BenchSupport {

// Signs alice in with `client`; her session once it may search the
// directory of `searchType`, or null (said on the standard error) when that
// takes more than ten seconds.
inline Vyx::Sessions::SessionManagerBase* signInAlice(Vyx::Client& client, int searchType)
{
    Vyx::Utils::Credentials::CredentialsData account(QStringLiteral("alice@demo.tavo"));
    account.setPassword(QStringLiteral("alice"));
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(2, account);
    client.signin(credentials, nullptr, QStringLiteral("demo.tavo"), nullptr);
    Vyx::Sessions::SessionManagerBase* session = nullptr;
    if (!waitFor(
            [&] {
                session = client.currentSession();
                return session && session->isSignedIn() && session->searchController()
                       && session->searchController()->isSearchEnabled(searchType);
            },
            10000)) {
        std::fprintf(stderr, "no session\n");
        return nullptr;
    }
    return session;
}

} // namespace BenchSupport
