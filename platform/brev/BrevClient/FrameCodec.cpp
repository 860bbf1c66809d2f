/*
 * Converts frames to and from a map of width, height, format and tightly packed 32-bit RGB rows.
 * encode() scales an oversized image to fit within MaxSide and converts it to RGB32. decode()
 * checks each field in turn and reports the first failure through the optional error text.
 * sizeAllowed() is the single limit both sides apply.
 */
#include "FrameCodec.h"

#include <cstring>

namespace BrevClient {

const QString FrameCodec::Width = QStringLiteral("width");
const QString FrameCodec::Height = QStringLiteral("height");
const QString FrameCodec::Format = QStringLiteral("format");
const QString FrameCodec::Bytes = QStringLiteral("bytes");

namespace {

// A whole number of the variant, without fractions or text that only looks
// like one; false when it is none.
bool wholeNumber(const QVariant& value, qint64* out)
{
    switch (value.userType()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: {
        bool ok = false;
        *out = value.toLongLong(&ok);
        return ok;
    }
    case QMetaType::Double: {
        const double number = value.toDouble();
        // number != number is true only for NaN.
        if (number != number || number < -9e15 || number > 9e15 || qint64(number) != number)
            return false;
        *out = qint64(number);
        return true;
    }
    default: return false;
    }
}

} // namespace

bool FrameCodec::sizeAllowed(qint64 width, qint64 height)
{
    // The sides are bounded before the product is taken, so width * height stays well within
    // qint64.
    return width > 0 && height > 0 && width <= MaxSide && height <= MaxSide && width * height <= MaxPixels;
}

QVariantMap FrameCodec::encode(const QImage& frame)
{
    if (frame.isNull())
        return QVariantMap();
    QImage image = frame;
    if (!sizeAllowed(image.width(), image.height())) {
        // The fit may still exceed MaxPixels, hence the second check, which returns an empty map.
        // expandedTo() keeps a very thin image from shrinking to zero pixels.
        const QSize fitted = image.size().scaled(QSize(MaxSide, MaxSide), Qt::KeepAspectRatio);
        image = image.scaled(fitted.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (!sizeAllowed(image.width(), image.height()))
            return QVariantMap();
    }
    if (image.format() != QImage::Format_RGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int rowBytes = image.width() * 4;
    QByteArray bytes(rowBytes * image.height(), Qt::Uninitialized);
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(bytes.data() + y * rowBytes, image.constScanLine(y), size_t(rowBytes));
    return {{Width, image.width()}, {Height, image.height()}, {Format, WireFormat}, {Bytes, bytes}};
}

QImage FrameCodec::decode(const QVariantMap& data, QString* error)
{
    // Each refusal sets the error text, when one is given, and returns a null image.
    const auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return QImage();
    };
    qint64 width = 0;
    qint64 height = 0;
    qint64 format = 0;
    if (!wholeNumber(data.value(Width), &width) || !wholeNumber(data.value(Height), &height))
        return refuse(QStringLiteral("the frame's size is no pair of whole numbers"));
    if (!sizeAllowed(width, height))
        return refuse(QStringLiteral("the frame's size %1 x %2 is outside 1 to %3 pixels a side, %4 in all")
                          .arg(width)
                          .arg(height)
                          .arg(MaxSide)
                          .arg(MaxPixels));
    if (!wholeNumber(data.value(Format), &format) || format != WireFormat)
        return refuse(QStringLiteral("the frame's format is not 32-bit RGB"));
    // Only a real QByteArray is accepted; a string holding pixels is refused.
    if (data.value(Bytes).userType() != QMetaType::QByteArray)
        return refuse(QStringLiteral("the frame carries no pixels"));
    const QByteArray bytes = data.value(Bytes).toByteArray();
    // A 2 x 3 frame needs exactly 24 bytes.
    if (qint64(bytes.size()) != width * height * 4)
        return refuse(
            QStringLiteral("the frame's %1 bytes do not fill %2 x %3 pixels").arg(bytes.size()).arg(width).arg(height));
    QImage image(int(width), int(height), QImage::Format_RGB32);
    // QImage is null when its memory cannot be allocated.
    if (image.isNull())
        return refuse(QStringLiteral("no memory for a frame of %1 x %2").arg(width).arg(height));
    const int rowBytes = int(width) * 4;
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(image.scanLine(y), bytes.constData() + qint64(y) * rowBytes, size_t(rowBytes));
    if (error)
        error->clear();
    return image;
}

} // namespace BrevClient
