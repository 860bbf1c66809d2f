#include "LocalEpoch.h"

#include <QTimeZone>

#include <limits>

namespace Vyx {
namespace Utils {

namespace {

constexpr qint64 kDay = 24 * 3600 * qint64(1000);
constexpr qint64 kEpochJulianDay = 2440588; // 1970-01-01

} // namespace

qint64 LocalEpoch::wallMSecs(const QDateTime& time)
{
    return (time.date().toJulianDay() - kEpochJulianDay) * kDay + time.time().msecsSinceStartOfDay();
}

qint64 LocalEpoch::msecsSinceEpoch(const QDateTime& time)
{
    if (time.timeSpec() != Qt::LocalTime || !time.isValid())
        return time.toMSecsSinceEpoch();
    const qint64 wall = wallMSecs(time);
    if (wall >= m_From && wall < m_To && m_Found.isValid() && m_Found.elapsed() < m_MaxAge)
        return wall - m_Offset;

    const qint64 epoch = time.toMSecsSinceEpoch();
    ++m_Conversions;
    m_From = m_To = 0;
    const qint64 offset = wall - epoch;
    // The zone's own account must agree with the C library's conversion,
    // or nothing is kept.
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QDateTime utc = QDateTime::fromMSecsSinceEpoch(epoch, Qt::UTC);
    if (!zone.isValid() || qint64(zone.offsetFromUtc(utc)) * 1000 != offset)
        return epoch;
    // The changes around it: the last one at or before it (a change at this
    // very instant counts), and the next one.
    const QTimeZone::OffsetData before = zone.previousTransition(utc.addMSecs(1));
    const QTimeZone::OffsetData after = zone.nextTransition(utc);
    if (before.atUtc.isValid() && qint64(before.offsetFromUtc) * 1000 != offset)
        return epoch;
    // Without a change before (or after), the range reaches as far as a
    // wall-clock time can.
    const qint64 from = before.atUtc.isValid() ? before.atUtc.toMSecsSinceEpoch() + offset + kDay
                                               : std::numeric_limits<qint64>::min();
    const qint64 to
        = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() + offset - kDay : std::numeric_limits<qint64>::max();
    if (from < wall && wall < to) {
        m_From = from;
        m_To = to;
        m_Offset = offset;
        m_Found.start();
    }
    return epoch;
}

} // namespace Utils
} // namespace Vyx
