#pragma once

#include <QImage>
#include <QString>
#include <QVariantMap>

namespace BrevClient {

// A shared frame on the wire: {width, height, format, bytes}, the pixels as
// 32-bit RGB rows without padding. Shared screens are untrusted: decode()
// refuses anything whose sizes, format or byte count do not agree, or that
// is larger than the limits, and says why.
class FrameCodec
{
public:
    static constexpr int MaxSide = 8192;
    // 3840 x 2160 twice over: a frame never costs more than 64 MiB.
    static constexpr qint64 MaxPixels = qint64(3840) * 2160 * 2;
    // The one format frames travel in (QImage::Format_RGB32).
    static constexpr int WireFormat = QImage::Format_RGB32;

    static const QString Width;
    static const QString Height;
    static const QString Format;
    static const QString Bytes;

    // The frame as wire data; a null image gives an empty map. A frame over
    // the limits is scaled down to fit them first.
    static QVariantMap encode(const QImage& frame);
    // The image of wire data; null (with *error set) when it is refused.
    static QImage decode(const QVariantMap& data, QString* error = nullptr);
    // Whether a frame of that size is within the limits.
    static bool sizeAllowed(qint64 width, qint64 height);
};

} // namespace BrevClient
