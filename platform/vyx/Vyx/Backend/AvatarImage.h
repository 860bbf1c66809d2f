#pragma once

#include <QByteArray>
#include <QSize>
#include <QString>

namespace Vyx {
namespace Backend {

// The checks a profile picture passes before it is sent or stored: PNG or
// JPEG, at most MaxBytes, at most MaxSide pixels on each side. Only the
// header is read (the PNG header chunk, the JPEG frame marker), so a huge
// picture is refused without being decoded.
namespace AvatarImage {

inline constexpr int MaxBytes = 1024 * 1024;
inline constexpr int MaxSide = 4096;

struct Info
{
    QString type; // "png" or "jpeg"; empty when refused
    QSize size;
    QString error; // why it was refused; empty when accepted
};

Info inspect(const QByteArray& bytes);

// The picture as an address the windows show ("data:image/png;base64,...");
// empty for no bytes, or when inspect() refuses them (why in `error`).
QString dataAddress(const QByteArray& bytes, QString* error = nullptr);

} // namespace AvatarImage
} // namespace Backend
} // namespace Vyx
