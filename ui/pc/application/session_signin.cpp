/*
 * Checks and completes a typed user name, stores the sign-in's credentials with the credentials
 * manager, and tracks an account that only this sign-in added. store() records that account's full
 * name and login type in m_Unproven and m_UnprovenType, or an empty name when the account was
 * already known. Afterwards one of two calls settles the entry: proven() clears it so the account
 * stays, and forgetUnproven() clears it and removes the account's credentials. Calling either
 * before store(), or twice, finds an empty name and does nothing.
 */
#include "application/session_signin.h"

#include "application/shell_log.h"

#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QCoreApplication>
#include <QStringList>

QString SessionSignin::userNameProblem(const QString& typed)
{
    // A typed name is "user" or "user@domain": a second "@" would silently
    // cut the name, and a trailing one would sign in to an empty domain.
    if (typed.count(QLatin1Char('@')) > 1)
        return QCoreApplication::translate("Application", "The user name may contain only one \"@\".");
    if (typed.endsWith(QLatin1Char('@')))
        return QCoreApplication::translate("Application", "Enter the domain after \"@\", or leave out the \"@\".");
    return QString();
}

// Only the first "@" splits the name and anything after a second one is dropped: "ann@corp" gives
// "ann@corp", "ann" gives "ann", "ann@" gives "ann" and "a@b@c" gives "a@b". *noDomain is true
// only when the text has no "@".
QString SessionSignin::fullUserName(const QString& typed, bool* noDomain)
{
    const bool hasDomain = typed.contains(QLatin1Char('@'));
    if (noDomain)
        *noDomain = !hasDomain;
    if (!hasDomain)
        return typed;
    const QStringList parts = typed.split(QLatin1Char('@'));
    const QString user = parts.value(0);
    const QString domain = parts.value(1);
    return domain.isEmpty() ? user : user + QLatin1Char('@') + domain;
}

// Starts from the manager's stored data for this account under its login type, or from new data
// when it has none. It overwrites the password, the default-domain flag and the address, then
// hands the credentials back to the manager.
Vyx::Utils::Credentials::UserCredentials SessionSignin::store(Vyx::Utils::Credentials::CredentialsManager& manager,
                                                              const QString& username, const QString& password,
                                                              const Vyx::Configuration::Config* configuration,
                                                              const QString& dapiAddress, bool remember)
{
    const int type = manager.loginType();

    bool noDomain = true;
    QString full = fullUserName(username, &noDomain);
    // The lookup, the new data and m_Unproven all use the name as it stands after this call.
    Vyx::Utils::Credentials::CredentialsManager::toFullUri(full);

    Vyx::Utils::Credentials::UserCredentials credentials;
    Vyx::Utils::Credentials::CredentialsData data;
    const bool known = manager.getCredentials(type, full, credentials);
    if (known)
        data = credentials.getCredentials(type);
    else
        data = Vyx::Utils::Credentials::CredentialsData(full);
    // Only an account unknown before this call can be removed again; a known account stays
    // whatever the sign-in's outcome.
    m_Unproven = known ? QString() : full;
    m_UnprovenType = type;
    data.setDefaultDomain(noDomain);
    data.setPassword(password);
    data.setDmUrl(dapiAddress);
    credentials.setCredentials(type, data);

    manager.setSavePassword(remember);
    manager.setLoginUsername(full);
    manager.addCredentials(credentials);
    // Read back after adding, so the caller gets what the manager now holds.
    manager.getCredentials(type, full, credentials);
    manager.setConfiguration(configuration);

    // This is the name as typed, not the full URI.
    Vyx::Settings::setLoginUsername(&manager, username);
    if (configuration) {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QString(Vyx::SettingsKey::LoginConfig), configuration->getName());
    }
    return credentials;
}

void SessionSignin::proven()
{
    m_Unproven.clear();
}

void SessionSignin::forgetUnproven(Vyx::Utils::Credentials::CredentialsManager* manager)
{
    // Copied and cleared first, so the entry is gone even when nothing is removed below.
    const QString account = m_Unproven;
    m_Unproven.clear();
    if (account.isEmpty() || !manager)
        return;
    Vyx::Utils::Credentials::UserCredentials credentials;
    // The account may already be gone from the manager, and then there is nothing to remove.
    if (!manager->getCredentials(m_UnprovenType, account, credentials))
        return;
    APP_LOG(EInfo, "signin") << "The user name of a sign-in that did not succeed is not kept";
    manager->removeCredentials(credentials);
}
