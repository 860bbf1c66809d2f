#include "Notifications/notification_manager.h"

#include <Hyl/Core/Logging/Log.h>

#include <QWidget>

NotificationManager::NotificationManager()
    : QObject(nullptr)
{
}

void NotificationManager::trackNotification(QWidget* popup)
{
    CHECK_RETURN(popup);
    m_Notifications.append(popup);
    CONNECT3(popup, SIGNAL(destroyed(QObject*)), SLOT(closed(QObject*)));
}

void NotificationManager::removeNotifications()
{
    const QList<QWidget*> copy = m_Notifications;
    for (QWidget* popup : copy)
        popup->close();
}

void NotificationManager::closed(QObject* popup)
{
    // Only the address is compared: the object is being destroyed.
    m_Notifications.removeAll(static_cast<QWidget*>(popup));
}
