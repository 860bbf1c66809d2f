#include <Vyx/Dapi/DapiCredentialsControl.h>

#include <Vyx/Settings.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDateTime>

namespace Vyx {
namespace Dapi {

const char* const DapiCredentialsControl::NotificationCancelledKey = "settings/password/expiryNotification";

DapiCredentialsControl::DapiCredentialsControl(QObject* parent)
    : QObject(parent)
{}

void DapiCredentialsControl::setDaysToPasswordExpiry(int days)
{
    LOG_INFO() << "Password expires in " << days << " day(s)";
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
