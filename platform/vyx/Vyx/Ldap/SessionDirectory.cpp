/*
 * Decides from the application settings whether a session gets a corporate directory, and wraps
 * the session's channel in an LdapSearchChannel when it does. serve() builds an LdapConfig from
 * the settings and the sign-in's directory credentials, refuses one that reports a problem, and
 * hands a new LdapDirectory to the channel, which owns it from then on. useCredentials() later
 * changes the config of that same directory. offerIn() uses the same test as isNamed(), so the
 * switch and credentials are offered even where serve() then refuses the config for a problem.
 */
#include "SessionDirectory.h"

#include "LdapConfig.h"
#include "LdapDirectory.h"
#include "LdapSearchChannel.h"

#include <Vyx/Backend/Session.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/ConfigurationIds.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Ldap {

bool SessionDirectory::isNamed(const QSettings& settings)
{
    // Credentials play no part in whether a directory is named, so empty ones are passed.
    return LdapConfig::fromSettings(settings, QString(), QString()).isConfigured();
}

void SessionDirectory::offerIn(const QSettings& settings, QMap<int, QVariant>* values)
{
    if (!values || !isNamed(settings))
        return;
    values->insert(ConfigurationId::LdapSearch, true);
    values->insert(ConfigurationId::LdapCredentials, true);
}

Backend::Channel* SessionDirectory::serve(Backend::Channel* inner, const QSettings& settings,
                                          const Backend::SignIn& signIn, QObject* parent)
{
    // A null inner channel comes back unchanged, with no directory wrapped around it.
    if (!inner)
        return inner;
    const LdapConfig config = LdapConfig::fromSettings(settings, signIn.directoryUser, signIn.directoryPassword);
    if (!config.isConfigured())
        return inner;
    const QString problem = config.problem();
    if (!problem.isEmpty()) {
        LOG_WARNING() << "Corporate directory not used: " << problem;
        return inner;
    }
    // Each value is cut to 300 characters to keep the log line bounded.
    LOG_INFO() << "Corporate directory: " << config.url.left(300) << ", base " << config.base.left(300)
               << (config.isAnonymous() ? QStringLiteral(", anonymous")
                                        : QStringLiteral(", as ") + config.bindDn.left(300));
    auto* directory = new LdapDirectory(config);
    // The switch is read from the user settings at every query and counts as on when the key is
    // missing.
    return new LdapSearchChannel(
        inner, directory,
        [] { return Settings(Settings::User).value(QStringLiteral("settings/ldap_search_enabled"), true).toBool(); },
        parent);
}

bool SessionDirectory::useCredentials(Backend::Channel* channel, const QSettings& settings, const QString& user,
                                      const QString& password)
{
    // Only a channel that serve() built can take new credentials; any other channel, or null,
    // answers false.
    auto* served = qobject_cast<LdapSearchChannel*>(channel);
    if (!served || !served->directory())
        return false;
    const LdapConfig config = LdapConfig::fromSettings(settings, user, password);
    const QString problem = config.problem();
    if (!problem.isEmpty()) {
        LOG_WARNING() << "Corporate directory credentials not taken: " << problem;
        return false;
    }
    LOG_INFO() << "Corporate directory: the next query binds "
               << (config.isAnonymous() ? QStringLiteral("anonymously")
                                        : QStringLiteral("as ") + config.bindDn.left(300));
    served->directory()->setConfig(config);
    return true;
}

} // namespace Ldap
} // namespace Vyx
