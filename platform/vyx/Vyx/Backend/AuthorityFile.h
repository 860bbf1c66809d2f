#pragma once

#include <QList>
#include <QSslCertificate>
#include <QString>

namespace Vyx {
namespace Backend {

// A PEM file of certificate authorities that a user names for a server the
// back end reaches directly (SignIn::caCertificatesFile), read the one way
// both the settings page that takes its name and the sign-in that uses it
// read it: a regular file of at most MaximumBytes holding at least one PEM
// certificate. Anything else is refused whole, with the reason.
class AuthorityFile
{
public:
    enum Problem {
        NoProblem = 0,
        Unreadable,    // missing, a folder or a device, or no permission
        TooLarge,      // over MaximumBytes
        NoCertificate, // read, but no PEM certificate in it
    };

    // Far above any bundle of authorities (the system's own is some 200 KB).
    static constexpr qint64 MaximumBytes = 4 * 1024 * 1024;

    // The certificates of `path`; none, with the reason in `problem`, when
    // the file is refused. A file over the limit is not read.
    static QList<QSslCertificate> read(const QString& path, Problem* problem);

    // The reason, in words for the log.
    static QString describe(Problem problem);
};

} // namespace Backend
} // namespace Vyx
