#pragma once

#include <QMap>
#include <QVariant>

class QObject;
class QString;

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions {
namespace SessionConfiguration {

// The session's configuration: the values of `chosen` (the configuration
// chosen at sign-in; may be null) with the server's values for the account
// laid over them and the corporate directory's offer from the
// application's settings, named as `chosen` or else after the service's
// address. A result that does not parse is logged (and stays invalid).
Configuration::Config* merged(const Configuration::Config* chosen, const QMap<int, QVariant>& server,
                              const QString& serviceAddress, QObject* parent);

} // namespace SessionConfiguration
} // namespace Sessions
} // namespace Vyx
