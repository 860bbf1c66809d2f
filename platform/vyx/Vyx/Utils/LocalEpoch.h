#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QtGlobal>

namespace Vyx {
namespace Utils {

// The time since the epoch of local times that come one after another, as
// the messages of a chat do. A local time's conversion asks the C library,
// which looks at the time-zone file every time; here the offset found by
// one conversion serves the times after it as long as they stay more than
// a day away from any change of the zone's offset (where a local time may
// be missing or doubled). Other times, times of other kinds, and a zone
// whose offsets this cannot see are converted as QDateTime does it, so the
// result is QDateTime::toMSecsSinceEpoch(). An offset is used for at most
// `maxAgeMs` of real time, so that a change of the system's zone while the
// program runs is followed soon after.
class LocalEpoch
{
public:
    explicit LocalEpoch(qint64 maxAgeMs = 60 * 1000)
        : m_MaxAge(maxAgeMs)
    {}

    qint64 msecsSinceEpoch(const QDateTime& time);
    // How many local times were converted by QDateTime, not by the offset.
    int conversions() const { return m_Conversions; }

private:
    static qint64 wallMSecs(const QDateTime& time);

    // Wall-clock times (local milliseconds since 1970-01-01 00:00) in
    // [m_From, m_To) are m_Offset ahead of their time since the epoch.
    qint64 m_From = 0;
    qint64 m_To = 0;
    qint64 m_Offset = 0;
    qint64 m_MaxAge;
    QElapsedTimer m_Found;
    int m_Conversions = 0;
};

} // namespace Utils
} // namespace Vyx
