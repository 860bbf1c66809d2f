#pragma once

#include <QMetaType>

namespace BrevClient {

// The code of a share report: the service's numeric code (409: the user is
// in the share already). Any number may arrive; only the texts depend on it.
using BREVLIBERROR = int;

// What failed: starting the share, connecting to the share session, or
// setting it up; every other number is reported as a setup failure.
enum ErrorType : int {
    StartError = 0,
    ConnectionError = 1,
    InitError = 2,
};

// The codes a report may carry; outside this range the report is refused.
constexpr int MinErrorCode = 0;
constexpr int MaxErrorCode = 999999;
// The types a report may carry (0 to 2 have texts of their own).
constexpr int MinErrorType = 0;
constexpr int MaxErrorType = 99;

} // namespace BrevClient

Q_DECLARE_METATYPE(BrevClient::ErrorType)
