/*
 * Makes the certificates a TLS test server needs by running openssl to its end for each step.
 * make() creates two self-signed authorities, "ca" and "other-ca", then calls
 * issueServerCertificate(), which writes an extensions file, makes a key and a signing request and
 * signs them with ca.key. issueServerCertificate() can run again later on the same folder to
 * replace server.key and server.pem, as long as ca.pem and ca.key are already there. Every step
 * writes its reason into `why` and stops the chain at its first failure.
 */
#include "test_authority.h"

#include "server_process.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QStandardPaths>

namespace TestSupport {
namespace TestAuthority {

namespace {

const QString Openssl = QStringLiteral("openssl");
// The time limit each openssl run gets before it is killed; making an RSA 2048 key can take a few
// seconds.
constexpr int OpensslMs = 30000;

} // namespace

bool make(const QString& folder, const QStringList& names, QString* why)
{
    // Checked first, so a missing openssl gives a clear reason rather than a failed start.
    if (QStandardPaths::findExecutable(Openssl).isEmpty()) {
        *why = QStringLiteral("openssl is not installed: the test's certificate authority cannot be made");
        return false;
    }
    const QDir dir(folder);
    if (!QDir().mkpath(folder)) {
        *why = QStringLiteral("cannot make the folder %1").arg(folder);
        return false;
    }
    // Both authorities are made the same way: an RSA 2048 key without a passphrase (-nodes),
    // self-signed (-x509), valid for 2 days, with the authority's file name at the end of its
    // common name.
    for (const QString& ca : {QStringLiteral("ca"), QStringLiteral("other-ca")}) {
        if (!ServerProcess::run(
                Openssl,
                {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                 QStringLiteral("-nodes"), QStringLiteral("-keyout"), dir.filePath(ca + QStringLiteral(".key")),
                 QStringLiteral("-out"), dir.filePath(ca + QStringLiteral(".pem")), QStringLiteral("-days"),
                 QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=Tavo test authority ") + ca},
                why, OpensslMs))
            return false;
    }
    // The server's certificate lives as long as the authorities, 2 days.
    return issueServerCertificate(folder, names, 2, why);
}

bool issueServerCertificate(const QString& folder, const QStringList& names, int days, QString* why)
{
    if (names.isEmpty()) {
        *why = QStringLiteral("a server's certificate needs a name");
        return false;
    }
    const QDir dir(folder);
    QStringList alternatives;
    for (const QString& name : names) {
        alternatives << QStringLiteral("DNS:") + name;
        if (!QHostAddress(name).isNull())
            alternatives << QStringLiteral("IP:") + name;
    }
    QFile extensions(dir.filePath(QStringLiteral("server.ext")));
    if (!extensions.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = QStringLiteral("cannot write %1").arg(extensions.fileName());
        return false;
    }
    // CA:FALSE and serverAuth make the certificate usable only to identify a server, never to sign
    // others.
    extensions.write(QStringLiteral("subjectAltName=%1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")
                         .arg(alternatives.join(QLatin1Char(',')))
                         .toUtf8());
    extensions.close();
    // The key and request first, named after the first name; the signing step runs only when that
    // succeeded, thanks to &&.
    return ServerProcess::run(Openssl,
                              {QStringLiteral("req"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                               QStringLiteral("-nodes"), QStringLiteral("-keyout"),
                               dir.filePath(QStringLiteral("server.key")), QStringLiteral("-out"),
                               dir.filePath(QStringLiteral("server.csr")), QStringLiteral("-subj"),
                               QStringLiteral("/CN=") + names.first()},
                              why, OpensslMs)
           && ServerProcess::run(Openssl,
                                 {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                                  dir.filePath(QStringLiteral("server.csr")), QStringLiteral("-CA"),
                                  dir.filePath(QStringLiteral("ca.pem")), QStringLiteral("-CAkey"),
                                  dir.filePath(QStringLiteral("ca.key")), QStringLiteral("-CAcreateserial"),
                                  QStringLiteral("-out"), dir.filePath(QStringLiteral("server.pem")),
                                  QStringLiteral("-days"), QString::number(days), QStringLiteral("-extfile"),
                                  dir.filePath(QStringLiteral("server.ext"))},
                                 why, OpensslMs);
}

} // namespace TestAuthority
} // namespace TestSupport
