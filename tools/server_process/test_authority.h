#pragma once

// Certificates for the loopback servers a test starts over TLS: a
// certificate authority of the test's own (and another one, which signs
// nothing a server shows, for the refusals), and a server's key and
// certificate signed by the first, made with openssl in a folder of the
// test's private home:
//
//     <folder>/ca.pem, ca.key             the authority a client trusts
//     <folder>/other-ca.pem, other-ca.key an authority that signed nothing
//     <folder>/server.pem, server.key     what the server shows

#include <QString>
#include <QStringList>

namespace TestSupport {
namespace TestAuthority {

// Makes both authorities in `folder` (made when missing) and the server's
// certificate for `names` (see issueServerCertificate); false with the
// reason in `why` (openssl missing among them).
bool make(const QString& folder, const QStringList& names, QString* why);

// A new key and certificate for the server (server.key, server.pem in
// `folder`), signed by the authority made there, valid for `days` (-1: it
// expired the moment it was made). Its name is the first of `names`, and
// every one of them is among its subject's alternative names (a DNS name,
// and an address too where it is an IP address).
bool issueServerCertificate(const QString& folder, const QStringList& names, int days, QString* why);

} // namespace TestAuthority
} // namespace TestSupport
