/*
 * Keeps the session's knowledge of the web-services credentials. setCredentials checks the type
 * and the user name, then writes the name and password into the signed-in account held by the
 * credentials store and announces the change. The slot form takes its data from an account object
 * and reuses the same path. The password's remaining days are stored and announced on each update,
 * and dismissing the expiry notice saves the current time to user settings.
 */
#include <Vyx/Dapi/DapiCredentialsControl.h>

#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDateTime>

namespace Vyx {
namespace Dapi {

const char* const DapiCredentialsControl::NotificationCancelledKey = "settings/password/expiryNotification";

DapiCredentialsControl::DapiCredentialsControl(Utils::Credentials::CredentialsManager* credentials, QObject* parent)
    : QObject(parent)
    , m_Credentials(credentials)
{}

QString DapiCredentialsControl::cleanUsername(const QString& user, bool* ok)
{
    const QString trimmed = user.trimmed();
    for (QChar c : trimmed) {
        // Control and format characters, zero-width marks among them, are both refused, so a name
        // cannot hide characters the user does not see.
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) {
            *ok = false;
            return QString();
        }
    }
    *ok = true;
    return trimmed;
}

bool DapiCredentialsControl::setCredentials(int type, const QString& user, const QString& password)
{
    // Only types from Sip to WebCollaboration are accepted; anything outside that range is refused
    // before the store is touched.
    if (type < Utils::Credentials::Sip || type > Utils::Credentials::WebCollaboration) {
        LOG_WARNING() << "Credentials of unknown type " << type << " refused";
        return false;
    }
    bool ok = false;
    const QString name = cleanUsername(user, &ok);
    if (!ok) {
        LOG_WARNING() << "A user name with control characters for credentials of type " << type << " refused";
        return false;
    }
    Utils::Credentials::CredentialsManager* store = m_Credentials.data();
    Utils::Credentials::UserCredentials account;
    // The credentials are written into the account the store reports as signed in. Without a store
    // or such an account, nothing is changed.
    if (!store || !store->getCredentials(store->loginType(), store->getLoginUsername(), account)) {
        LOG_WARNING() << "No signed-in account to keep credentials of type " << type << " in";
        return false;
    }
    // Only this type's entry is replaced; the account's other credentials are written back as they
    // were.
    Utils::Credentials::CredentialsData data = account.getCredentials(type);
    data.setUsername(name);
    data.setPassword(password);
    account.setCredentials(type, data);
    store->updateCredentials(account);
    // The user name only: the password stays out of the log.
    LOG_INFO() << "Credentials of type " << type << " changed for user name of " << name.size() << " character(s)";
    emit credentialsChanged(type);
    return true;
}

void DapiCredentialsControl::setCredentials(const Utils::Credentials::UserCredentials& account,
                                            const Utils::Credentials::CredentialsData& old,
                                            Utils::Credentials::Type type)
{
    Q_UNUSED(old)
    const Utils::Credentials::CredentialsData data = account.getCredentials(type);
    // The chosen type's name and password go through the same checks as the direct form; its
    // result is not passed on.
    setCredentials(int(type), data.getUsername(), data.getPassword());
}

void DapiCredentialsControl::setDaysToPasswordExpiry(int days)
{
    LOG_INFO() << "Password expires in " << days << " day(s)";
    // The notice is announced even when the number of days has not changed.
    m_Days = days;
    emit notifyCredentialsExpiry();
}

void DapiCredentialsControl::storeNotificationCancelledTimeStamp()
{
    Vyx::Settings user(Vyx::Settings::User);
    user.setValue(QLatin1String(NotificationCancelledKey), QDateTime::currentMSecsSinceEpoch());
}

} // namespace Dapi
} // namespace Vyx
