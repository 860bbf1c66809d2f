#pragma once

#include <QList>
#include <QObject>

class QWidget;

// Owner and placer of the application's pop-up notifications. One lives for
// the whole run; sign-out, exit and a closed session remove every pop-up.
//
// This first form keeps the list of pop-ups and closes them; the pop-up kinds
// themselves (call, chat, file transfer, guest, short texts) and their corner
// stacking come with the communications window.
class NotificationManager : public QObject
{
    Q_OBJECT

public:
    NotificationManager();

    // Starts tracking a pop-up; the pop-up deletes itself when it closes.
    void trackNotification(QWidget* popup);
    const QList<QWidget*>& notifications() const { return m_Notifications; }

public slots:
    void removeNotifications();
    void closed(QObject* popup);

private:
    QList<QWidget*> m_Notifications;
};
