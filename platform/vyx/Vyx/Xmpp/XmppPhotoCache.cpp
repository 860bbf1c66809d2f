/*
 * Keeps contact pictures as files named by their SHA-1 in one folder, each checked by check()
 * before it is kept and again when load() reads it back. load() sets a read file's modification
 * time to now, and trim(), run after each store(), removes files by that time, oldest first. So
 * the folder's total stays within maxTotalBytes, and the pictures least recently read or written
 * go first. check() also serves on its own for pictures that are shown without being kept.
 */
#include "XmppPhotoCache.h"

#include <Vyx/Backend/AvatarImage.h>

#include <Hyl/Core/Logging/Log.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>
#include <QStandardPaths>

namespace Vyx {
namespace Xmpp {

namespace {

bool isHash(const QString& hash)
{
    // A name passes only as exactly 40 lower-case hex digits, the form hashOf() gives. Anything
    // else, such as a name holding a slash or dots, is turned down before a path is built from it.
    if (hash.size() != 40)
        return false;
    for (const QChar c : hash) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

} // namespace

XmppPhotoCache::XmppPhotoCache(const QString& folder, qint64 maxTotalBytes)
    : m_Folder(folder)
    , m_MaxTotalBytes(maxTotalBytes)
{}

QString XmppPhotoCache::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/contact-photos");
}

QString XmppPhotoCache::hashOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
}

QString XmppPhotoCache::check(const QByteArray& bytes, const QString& announcedHash)
{
    if (bytes.isEmpty())
        return QStringLiteral("the picture is empty");
    if (bytes.size() > Backend::AvatarImage::MaxBytes)
        return QStringLiteral("the picture is larger than 1 MiB (%1 bytes)").arg(bytes.size());
    // The announced hash is lowered first because hashOf() gives lower-case hex, so "AB12…" and
    // "ab12…" match; an empty one skips the comparison.
    if (!announcedHash.isEmpty() && announcedHash.toLower() != hashOf(bytes))
        return QStringLiteral("the picture's bytes do not match the hash it was announced with");
    const Backend::AvatarImage::Info info = Backend::AvatarImage::inspect(bytes);
    if (!info.error.isEmpty())
        return info.error;
    // Only now, its size known to be small, is it decoded.
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, info.type.toLatin1());
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // An invalid size means the reader cannot tell it without decoding, so only a size both sides
    // give is compared.
    if (size.isValid() && size != info.size)
        return QStringLiteral("the picture's header and its decoder disagree on its size");
    const QImage image = reader.read();
    if (image.isNull())
        return QStringLiteral("the picture does not decode: ") + reader.errorString();
    return QString();
}

QByteArray XmppPhotoCache::load(const QString& hash) const
{
    const QString name = hash.toLower();
    // load() lowers the hash itself, so callers may pass any case.
    if (!isHash(name) || m_Folder.isEmpty())
        return QByteArray();
    QFile file(QDir(m_Folder).filePath(name));
    if (!file.open(QIODevice::ReadOnly | QIODevice::ExistingOnly))
        return QByteArray();
    // One byte past the limit is read so that an oversized file shows as larger than 1 MiB in
    // check(), rather than passing cut short.
    const QByteArray bytes = file.read(Backend::AvatarImage::MaxBytes + 1);
    file.close();
    // The bytes must still hash to the file's name, so a file changed or cut short on disk is
    // removed instead of shown.
    if (hashOf(bytes) != name || !check(bytes).isEmpty()) {
        LOG_WARNING() << "XMPP: the cached picture " << name << " is damaged; it is removed";
        QFile::remove(file.fileName());
        return QByteArray();
    }
    // Setting the modification time to now makes this picture the newest in trim()'s order.
    if (file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly)) {
        file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
        file.close();
    }
    return bytes;
}

bool XmppPhotoCache::store(const QByteArray& bytes)
{
    // A picture larger than the whole budget is refused here, so trim() never removes the file
    // just stored: it is newest, and what is left once the older ones are gone fits.
    if (m_Folder.isEmpty() || bytes.isEmpty() || bytes.size() > Backend::AvatarImage::MaxBytes
        || bytes.size() > m_MaxTotalBytes)
        return false;
    if (!QDir().mkpath(m_Folder)) {
        LOG_WARNING() << "XMPP: the picture cache " << m_Folder << " cannot be made";
        return false;
    }
    QSaveFile file(QDir(m_Folder).filePath(hashOf(bytes)));
    // QSaveFile may report success for data that never reached a full disk:
    // the write's own count is checked as well.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.flush() || !file.commit()) {
        LOG_WARNING() << "XMPP: a picture cannot be kept in " << m_Folder << ": " << file.errorString();
        return false;
    }
    trim();
    return true;
}

void XmppPhotoCache::trim() const
{
    QFileInfoList files = QDir(m_Folder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Time); // newest first
    qint64 total = 0;
    for (const QFileInfo& info : qAsConst(files))
        total += info.size();
    // For example, with a 16 MiB budget and 17 MiB of files, the oldest files are removed until at
    // most 16 MiB remain. A removal that fails ends the loop, and the folder stays over budget
    // until the next store.
    while (total > m_MaxTotalBytes && !files.isEmpty()) {
        const QFileInfo oldest = files.takeLast();
        if (QFile::remove(oldest.filePath()))
            total -= oldest.size();
        else
            break;
    }
}

} // namespace Xmpp
} // namespace Vyx
