#pragma once

#include <QByteArray>
#include <QString>

namespace Vyx {
namespace Xmpp {

// Contacts' pictures kept between sign-ins, one file per picture named by
// the SHA-1 of its bytes (the hash vCard updates and published avatars give)
// in the user's cache folder. A picture of more than 1 MiB is never kept;
// the whole folder stays below `maxTotalBytes`, the pictures used longest
// ago going first. What a file holds is checked again when read.
class XmppPhotoCache
{
public:
    static constexpr qint64 DefaultMaxTotalBytes = 16 * 1024 * 1024;

    explicit XmppPhotoCache(const QString& folder = defaultFolder(), qint64 maxTotalBytes = DefaultMaxTotalBytes);

    // <the user's cache folder>/contact-photos
    static QString defaultFolder();
    // The SHA-1 of the bytes in lower-case hex, as the file is named.
    static QString hashOf(const QByteArray& bytes);
    // Whether a picture from outside may be shown, before anything is kept
    // or shown: the hash it was announced with (hex, any case; empty: none
    // announced) matches its bytes; it is a PNG or JPEG of at most 1 MiB
    // and 4096 x 4096 pixels by its header; and it decodes whole. Empty when
    // it may; else why not.
    static QString check(const QByteArray& bytes, const QString& announcedHash = QString());

    // The picture of that hash, or nothing (not kept, or the file no longer
    // holds it); a picture read counts as used now.
    QByteArray load(const QString& hash) const;
    // Keeps a picture that passed check(); false when it cannot be written.
    bool store(const QByteArray& bytes);

    QString folder() const { return m_Folder; }
    qint64 maxTotalBytes() const { return m_MaxTotalBytes; }

private:
    void trim() const;

    QString m_Folder;
    qint64 m_MaxTotalBytes;
};

} // namespace Xmpp
} // namespace Vyx
