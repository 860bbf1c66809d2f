#pragma once

#include <Vyx/Dapi/DapiErrorInfo.h>

#include <QObject>

namespace Vyx {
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

    explicit DapiCredentialsControl(QObject* parent = nullptr);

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

public slots:
    // The user dismissed the expiry notice: keep the time.
    void storeNotificationCancelledTimeStamp();

private:
    int m_Days = NoExpiry;
};

} // namespace Dapi
} // namespace Vyx
