#pragma once

#include <QList>
#include <QString>

namespace Utils {
namespace Sounds {

// One "ringer" element of a theme's ring-signal list: every attribute as
// written (a missing one reads as empty), the two default marks only when
// they are exactly "true".
struct RingSignal
{
    QString file;
    QString description;
    bool isDefault = false;
    bool isDefaultTeamTelephony = false;
};

// The ring-signal list of a theme package: an XML document whose root's
// direct children named "ringer" are the ring signals, in file order.
struct RingSignals
{
    // Longer lists are cut here (a damaged theme must not fill a menu with
    // thousands of rows); the cut is logged.
    static constexpr int MaxRingers = 200;
    // The list file itself is read only up to this size.
    static constexpr qint64 MaxListSize = 1024 * 1024;

    // Reads `path` (a Qt resource or a regular file). False (and no rings)
    // when it is missing, not a regular file, too big or not XML; the reason
    // is logged.
    static bool read(const QString& path, QList<RingSignal>& rings);
};

// The largest sound file offered or played as a ring signal.
constexpr qint64 MaxRingFileSize = 32 * 1024 * 1024;

// Whether `path` can be played as a ring signal: a Qt resource or a
// regular file within MaxRingFileSize that starts like a PCM WAVE file
// ("RIFF"...."WAVE"). False with the reason (for the user) in `reason`.
bool isPlayableRingFile(const QString& path, QString* reason = nullptr);

} // namespace Sounds
} // namespace Utils
