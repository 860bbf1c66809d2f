/*
 * Reads the two call-service codes from a server configuration, turning each configured value into
 * a service code and logging a value that yields none.
 */
#include "CallServicesEnabler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/ConfigurationIds.h>

namespace Vyx {
namespace Actions {

namespace {

QString codeOf(const Configuration::Config* configuration, int id)
{
    // A null configuration or a missing id gives an empty code without a warning.
    if (!configuration || !configuration->contains(id))
        return QString();
    const QVariant value = configuration->value(id);
    const QString code = Backend::Vocabulary::Calls::serviceCodeOf(value);
    // Warns only when the value has non-blank text that yields no code; a blank value is silently
    // taken as none.
    if (code.isEmpty() && !value.toString().trimmed().isEmpty())
        LOG_WARNING() << "CallServicesEnabler: configuration value " << id << " is no code; none taken";
    return code;
}

} // namespace

QString CallServicesEnabler::retrievalCodeOf(const Configuration::Config* configuration)
{
    return codeOf(configuration, ConfigurationId::RetrieveParkedCallCode);
}

QString CallServicesEnabler::pullCodeOf(const Configuration::Config* configuration)
{
    return codeOf(configuration, ConfigurationId::CallPullCode);
}

} // namespace Actions
} // namespace Vyx
