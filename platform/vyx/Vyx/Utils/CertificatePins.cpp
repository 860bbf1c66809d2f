/*
 * Keeps a map from lower-case server name to upper-case SHA-256 fingerprint and stores it as a
 * versioned JSON object of the form {"version":1,"servers":{name:fingerprint}}. load() resets all
 * state. Any problem with the whole file leaves the map empty and marks the store damaged; single
 * bad entries are skipped and counted in problem(). pin() changes only the map in memory until
 * save() writes it, and save() first moves a damaged file aside.
 */
#include "CertificatePins.h"

#include "Path.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace Vyx {
namespace Utils {

namespace {

const QString ServersKey = QStringLiteral("servers");
const QString VersionKey = QStringLiteral("version");
const int Version = 1;

} // namespace

QString CertificatePins::defaultPath()
{
    return Path::writableDataPath() + QStringLiteral("/trusted-certificates.json");
}

CertificatePins::CertificatePins(const QString& path)
    : m_Path(path)
{}

bool CertificatePins::isFingerprint(const QString& sha256)
{
    // 31 "XX:" groups plus a final pair make 95 characters; upper case only, so callers upper-case
    // first.
    static const QRegularExpression form(QStringLiteral("^([0-9A-F]{2}:){31}[0-9A-F]{2}$"));
    return form.match(sha256).hasMatch();
}

bool CertificatePins::isServerName(const QString& server)
{
    // The 255 limit counts UTF-16 units.
    if (server.isEmpty() || server.size() > 255)
        return false;
    for (const QChar c : server)
        if (c.isSpace() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || c.category() == QChar::Other_Surrogate)
            return false;
    return true;
}

bool CertificatePins::load()
{
    m_Pins.clear();
    m_Problem.clear();
    m_Damaged = false;
    // A missing file is not damage. A dangling symlink still goes on, so the open below reports
    // it.
    if (!QFileInfo::exists(m_Path) && !QFileInfo(m_Path).isSymLink())
        return true;
    // Every whole-file failure empties the map, records the reason, marks the store damaged and
    // makes load() return false.
    const auto damaged = [this](const QString& why) {
        m_Pins.clear();
        m_Problem = why;
        m_Damaged = true;
        LOG_WARNING() << "The trusted certificates in " << m_Path << " are ignored: " << why;
        return false;
    };
    QFile file;
    QString error;
    if (!Hyl::Io::RegularFile::open(file, m_Path, &error))
        return damaged(error);
    if (file.size() > MaxFileBytes)
        return damaged(QStringLiteral("the file is larger than %1 KiB").arg(MaxFileBytes / 1024));
    // Reading one byte past the limit catches a file that grew after the size check.
    const QByteArray data = file.read(MaxFileBytes + 1);
    if (data.size() > MaxFileBytes)
        return damaged(QStringLiteral("the file is larger than %1 KiB").arg(MaxFileBytes / 1024));
    QJsonParseError parse;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parse);
    if (parse.error != QJsonParseError::NoError)
        return damaged(QStringLiteral("no JSON (%1 at %2)").arg(parse.errorString()).arg(parse.offset));
    if (!document.isObject())
        return damaged(QStringLiteral("no JSON object"));
    const QJsonObject root = document.object();
    // A missing or non-integer version reads as -1 and counts as unknown.
    if (root.value(VersionKey).toInt(-1) != Version)
        return damaged(QStringLiteral("a version this program does not know"));
    if (!root.value(ServersKey).isObject())
        return damaged(QStringLiteral("no servers"));
    const QJsonObject servers = root.value(ServersKey).toObject();
    if (servers.size() > MaxServers)
        return damaged(QStringLiteral("more than %1 servers").arg(MaxServers));
    QStringList refused;
    for (auto it = servers.constBegin(); it != servers.constEnd(); ++it) {
        const QString server = it.key().toLower();
        // A non-string value becomes empty and is refused by isFingerprint().
        const QString sha256 = it.value().toString().toUpper();
        if (!isServerName(server) || !isFingerprint(sha256)) {
            refused << server.left(64);
            continue;
        }
        m_Pins.insert(server, sha256);
    }
    if (!refused.isEmpty()) {
        // Refused entries are only counted; they neither fail load() nor mark the store damaged.
        m_Problem = QStringLiteral("%1 entries are not a server and a fingerprint").arg(refused.size());
        LOG_WARNING() << "Trusted certificates in " << m_Path << ": " << m_Problem << "; they are ignored";
    }
    return true;
}

QString CertificatePins::fingerprintFor(const QString& server) const
{
    return m_Pins.value(server.toLower());
}

bool CertificatePins::pin(const QString& server, const QString& sha256)
{
    // Here sha256 is not upper-cased, so lower-case hex is refused.
    if (!isServerName(server) || !isFingerprint(sha256))
        return false;
    // At the limit an existing server may still be replaced, but a new one is refused.
    if (m_Pins.size() >= MaxServers && !m_Pins.contains(server.toLower()))
        return false;
    m_Pins.insert(server.toLower(), sha256);
    return true;
}

bool CertificatePins::save(QString* error)
{
    QJsonObject servers;
    for (auto it = m_Pins.constBegin(); it != m_Pins.constEnd(); ++it)
        servers.insert(it.key(), it.value());
    const QByteArray data
        = QJsonDocument(QJsonObject{{VersionKey, Version}, {ServersKey, servers}}).toJson(QJsonDocument::Indented);
    QDir().mkpath(QFileInfo(m_Path).absolutePath());
    // Only a file that load() found damaged, and only if it is still a regular file.
    if (m_Damaged && QFileInfo(m_Path).isFile()) {
        // What could not be read stays for a person to look at.
        const QString aside = m_Path + QStringLiteral(".damaged");
        // QFile::rename does not overwrite, so an older aside copy is removed first.
        QFile::remove(aside);
        if (!QFile::rename(m_Path, aside))
            LOG_WARNING() << "The damaged " << m_Path << " cannot be kept aside";
    }
    if (!Hyl::Io::CheckedWriter::writeFile(m_Path, data, error, QStringLiteral("Trusted certificates file")))
        return false;
    // Cleared so that the next save does not move the freshly written file aside.
    m_Damaged = false;
    // Readable and writable by the owner only.
    QFile::setPermissions(m_Path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

} // namespace Utils
} // namespace Vyx
