#pragma once

#include <QMetaType>
#include <QString>

namespace Vyx {
namespace Utils {
namespace Location {

// A location for the own presence: the one the service determined from the
// network address (city, country, state, time zone), or the user's manual
// description with a time zone. The time zone is a UTC offset ("+02:00").
struct Info
{
    int source = 0;   // 0 none, 1 determined by the service, 2 the user's
    int accuracy = 0; // how sure the service is (0 unknown)
    QString ipAddress;
    QString timeZone;
    QString manualLocation;
    QString city;
    QString country;
    QString state;
    QString countryCode;

    bool isEmpty() const
    {
        return ipAddress.isEmpty() && timeZone.isEmpty() && manualLocation.isEmpty() && city.isEmpty()
               && country.isEmpty() && state.isEmpty() && countryCode.isEmpty();
    }

    bool operator==(const Info& other) const
    {
        return source == other.source && accuracy == other.accuracy && ipAddress == other.ipAddress
               && timeZone == other.timeZone && manualLocation == other.manualLocation && city == other.city
               && country == other.country && state == other.state && countryCode == other.countryCode;
    }
    bool operator!=(const Info& other) const { return !(*this == other); }
};

} // namespace Location
} // namespace Utils
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Utils::Location::Info)
