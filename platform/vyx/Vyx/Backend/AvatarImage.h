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

} // namespace AvatarImage
} // namespace Backend
} // namespace Vyx
