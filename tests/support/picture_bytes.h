#pragma once

// The bytes of a small picture of one colour in a format Qt writes ("PNG",
// "JPEG"), for tests of what takes pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace TestSupport {

inline QByteArray pictureBytes(QRgb colour, const char* format, int side = 8)
{
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace TestSupport
