#pragma once

#include <Vyx/Dapi/DapiErrorInfo.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Utils::Credentials {
class CredentialsManager;
}
namespace Dapi {

// The account's web-services credentials as the session knows them: how
// many days the password has left (told by the service after the session
// opened) and the user's dismissal of the expiry notice. The session
// manager makes one per session and feeds it; the program listens.
class DapiCredentialsControl : public QObject
{
    Q_OBJECT

public:
    // Days to expiry while the service has told nothing.
    static constexpr int NoExpiry = 2147483647;
    // Where the time of the last dismissal of the expiry notice is kept
    // (user settings, milliseconds since 1970).
    static const char* const NotificationCancelledKey;

    // `credentials`: the session's store, which setCredentials writes to
    // (may be null: nothing is kept).
    explicit DapiCredentialsControl(Utils::Credentials::CredentialsManager* credentials = nullptr,
                                    QObject* parent = nullptr);

    // The user changed the account's credentials of `type` (3 directory,
    // 4 web collaboration) in the preferences: the user name is trimmed, a
    // name with control characters is refused (false, nothing kept); the
    // password is kept as typed. Written to the login account of the store
    // (on disk only as the account's "Remember password" allows, sealed by
    // the store's vault), then credentialsChanged(type). The next sign-in
    // uses them. Passwords never reach the log.
    bool setCredentials(int type, const QString& user, const QString& password);
    // A user name the account may hold: trimmed, and empty when it has
    // control characters (`ok` false then).
    static QString cleanUsername(const QString& user, bool* ok);

    // Below 0: expired; NoExpiry while nothing is known.
    int getDaysToPasswordExpiry() const { return m_Days; }
    // The service's word on the password: the days left. Announces the
    // notice (notifyCredentialsExpiry) every time.
    void setDaysToPasswordExpiry(int days);

signals:
    // The user asked to change the password, which expires in `days`.
    void credentialsUpdateNeeded(int days);
    // The expiry notice should be (re)considered.
    void notifyCredentialsExpiry();
    // The expiry notice is no longer needed (the password was changed).
    void removeExpiryNotification();
    void passwordChangeResult(bool succeeded, const Vyx::Dapi::DapiErrorInfo& error);
    // The account's credentials of `type` were changed (setCredentials).
    void credentialsChanged(int type);

public slots:
    // The user dismissed the expiry notice: keep the time.
    void storeNotificationCancelledTimeStamp();
    // The preferences' form of setCredentials: the account with its new
    // credentials of `type` (only that type's data is taken from it).
    void setCredentials(const Vyx::Utils::Credentials::UserCredentials& account,
                        const Vyx::Utils::Credentials::CredentialsData& old, Vyx::Utils::Credentials::Type type);

private:
    int m_Days = NoExpiry;
    QPointer<Utils::Credentials::CredentialsManager> m_Credentials;
};

} // namespace Dapi
} // namespace Vyx
