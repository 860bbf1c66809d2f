/*
 * Reads a PEM authority file under a size limit and reports one Problem value; describe turns that
 * value into log text.
 */
#include "AuthorityFile.h"

#include <QFile>
#include <QFileInfo>

namespace Vyx {
namespace Backend {

// `problem` must not be null: it is written before any check.
QList<QSslCertificate> AuthorityFile::read(const QString& path, Problem* problem)
{
    *problem = NoProblem;
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        *problem = Unreadable;
        return {};
    }
    // Checked before opening, so an oversized file is refused unread.
    if (info.size() > MaximumBytes) {
        *problem = TooLarge;
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = Unreadable;
        return {};
    }
    // The size may have changed since it was asked: read no more than the
    // limit allows in any case.
    const QByteArray data = file.read(MaximumBytes + 1);
    if (data.size() > MaximumBytes) {
        *problem = TooLarge;
        return {};
    }
    QList<QSslCertificate> certificates;
    // Entries that fail to parse are dropped; the file is refused only when none remain.
    for (const QSslCertificate& certificate : QSslCertificate::fromData(data, QSsl::Pem))
        if (!certificate.isNull())
            certificates << certificate;
    if (certificates.isEmpty())
        *problem = NoCertificate;
    return certificates;
}

QString AuthorityFile::describe(Problem problem)
{
    switch (problem) {
    case NoProblem: return QString();
    case Unreadable: return QStringLiteral("the file cannot be read");
    case TooLarge: return QStringLiteral("the file is larger than %1 MiB").arg(MaximumBytes / (1024 * 1024));
    case NoCertificate: return QStringLiteral("the file holds no PEM certificate");
    }
    return QString();
}

} // namespace Backend
} // namespace Vyx
