#pragma once

#include <QDateTime>
#include <QMetaType>
#include <QString>

namespace Vyx {
namespace Backend {

// A server's certificate as the user is shown it when no authority the
// program trusts vouches for it.
struct ServerCertificate
{
    QString server;  // the name the certificate was checked against
    QString subject; // whom it was issued to
    QString issuer;  // who issued it
    QDateTime validFrom;
    QDateTime validUntil;
    // SHA-256 of the certificate (DER), as upper-case hexadecimal pairs
    // joined by ':'.
    QString sha256;
    // The user trusted another certificate of this server before.
    bool changed = false;

    bool isValid() const { return !server.isEmpty() && !sha256.isEmpty(); }
};

} // namespace Backend
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Backend::ServerCertificate)
