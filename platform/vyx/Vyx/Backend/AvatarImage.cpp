/*
 * Checks a profile picture from its header bytes alone. inspect refuses empty or oversized data,
 * reads the pixel size from the PNG header or else by walking the JPEG segments, and checks it
 * against MaxSide. dataAddress wraps an accepted picture as a base64 data address.
 */
#include "AvatarImage.h"

#include <Vyx/Backend/Vocabulary/Contacts.h>

namespace Vyx {
namespace Backend {
namespace AvatarImage {

namespace {

// Callers must make sure four bytes exist from `at`, since nothing here checks bounds.
quint32 bigEndian32(const QByteArray& bytes, int at)
{
    return (quint32(quint8(bytes.at(at))) << 24) | (quint32(quint8(bytes.at(at + 1))) << 16)
           | (quint32(quint8(bytes.at(at + 2))) << 8) | quint32(quint8(bytes.at(at + 3)));
}

int bigEndian16(const QByteArray& bytes, int at)
{
    return (int(quint8(bytes.at(at))) << 8) | int(quint8(bytes.at(at + 1)));
}

// The size from the PNG header chunk, which must come first.
bool pngSize(const QByteArray& bytes, QSize* size)
{
    static const QByteArray Signature("\x89PNG\r\n\x1a\n", 8);
    // 24 bytes cover the signature, the chunk length and type, width at 16 and height at 20.
    if (!bytes.startsWith(Signature) || bytes.size() < 24 || bytes.mid(12, 4) != "IHDR")
        return false;
    const quint32 width = bigEndian32(bytes, 16);
    const quint32 height = bigEndian32(bytes, 20);
    *size = QSize(int(qMin<quint32>(width, 0x7fffffff)), int(qMin<quint32>(height, 0x7fffffff)));
    return true;
}

// The size from the first start-of-frame marker, walking the segments.
bool jpegSize(const QByteArray& bytes, QSize* size)
{
    if (bytes.size() < 4 || quint8(bytes.at(0)) != 0xFF || quint8(bytes.at(1)) != 0xD8)
        return false;
    int at = 2;
    while (at + 4 <= bytes.size()) {
        if (quint8(bytes.at(at)) != 0xFF)
            return false;
        const int marker = quint8(bytes.at(at + 1));
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        // These markers carry no length field, so only their two bytes are skipped.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) // end of image or scan before any frame
            return false;
        // The length counts its own two bytes but not the marker, hence the step of 2 + length.
        const int length = bigEndian16(bytes, at + 2);
        if (length < 2)
            return false;
        // Start-of-frame markers, leaving out the three in that range that are not frames.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (at + 9 > bytes.size() || length < 7)
                return false;
            *size = QSize(bigEndian16(bytes, at + 7), bigEndian16(bytes, at + 5));
            return true;
        }
        at += 2 + length;
    }
    return false;
}

} // namespace

Info inspect(const QByteArray& bytes)
{
    Info info;
    if (bytes.isEmpty()) {
        info.error = QStringLiteral("the picture is empty");
        return info;
    }
    if (bytes.size() > MaxBytes) {
        info.error = QStringLiteral("the picture is larger than 1 MiB");
        return info;
    }
    QSize size;
    QString type;
    if (pngSize(bytes, &size))
        type = Vocabulary::Contacts::Value::Png;
    else if (jpegSize(bytes, &size))
        type = Vocabulary::Contacts::Value::Jpeg;
    if (type.isEmpty()) {
        info.error = QStringLiteral("the file is no PNG or JPEG picture");
        return info;
    }
    // A zero side, as from a JPEG frame with height 0, is refused too.
    if (size.width() < 1 || size.height() < 1 || size.width() > MaxSide || size.height() > MaxSide) {
        info.error = QStringLiteral("the picture is %1 x %2 pixels; at most %3 x %3 are taken")
                         .arg(size.width())
                         .arg(size.height())
                         .arg(MaxSide);
        return info;
    }
    info.type = type;
    info.size = size;
    return info;
}

QString dataAddress(const QByteArray& bytes, QString* error)
{
    if (error)
        error->clear();
    // No bytes means no picture rather than an error, so `error` stays empty.
    if (bytes.isEmpty())
        return QString();
    const Info info = inspect(bytes);
    if (!info.error.isEmpty()) {
        if (error)
            *error = info.error;
        return QString();
    }
    return QStringLiteral("data:image/%1;base64,%2").arg(info.type, QString::fromLatin1(bytes.toBase64()));
}

} // namespace AvatarImage
} // namespace Backend
} // namespace Vyx
