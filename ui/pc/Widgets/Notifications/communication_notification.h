#pragma once

#include "libqml/window/qml_view.h"

#include <Vyx/Contacts/ContactPtr.h>

#include <QPoint>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace QML {

// The notification pop-up of one communication session: an incoming call
// (answer or decline), a chat, a file transfer or a guest. A frameless tool
// window that stays on top and deletes itself when closed; the notification
// manager places it. Its document answers through the signals below and is
// given the pop-up as "rootWindow" and the session as "session".
class CommunicationNotification : public View
{
    Q_OBJECT
    Q_PROPERTY(QObject* session READ sessionObject CONSTANT)
    Q_PROPERTY(NotificationType type READ getType CONSTANT)
    Q_PROPERTY(QPoint mousePos READ mousePos)
    Q_PROPERTY(QObject* contact READ guestContactObject NOTIFY guestContactChanged)
    Q_PROPERTY(QString peerName READ peerName CONSTANT)

public:
    // A fixed underlying type: a value read from outside stays a defined value
    // even when it names no type (documentFor() gives nothing for it).
    enum NotificationType : int {
        CallNotification = 0,
        ChatNotification = 1,
        FiletransferNotification = 2,
        GuestNotification = 3,
    };
    Q_ENUM(NotificationType)

    // theme: that of the notification manager that makes it.
    CommunicationNotification(Style* theme, Vyx::Controllers::CommunicationSession* session, NotificationType type,
                              QWidget* parent = nullptr);
    ~CommunicationNotification() override;

    // Sets the document of the pop-up's type (none for an unknown type).
    void load();
    static QString documentFor(NotificationType type);

    // The session (null once it is destroyed).
    Vyx::Controllers::CommunicationSession* getSession() const;
    Vyx::Controllers::CommunicationSession* getCommunicationSession() const { return getSession(); }
    NotificationType getType() const { return m_Type; }
    Vyx::Contacts::ContactPtr getGuestContact() const { return m_GuestContact; }
    // Emits guestContactChanged() on every call, the same contact too.
    void setGuestContact(const Vyx::Contacts::ContactPtr& contact);
    // The cursor in the pop-up's coordinates.
    QPoint mousePos() const;

    QObject* sessionObject() const;
    QObject* guestContactObject() const;
    QString peerName() const;
    // Closed (its deletion is pending): it counts for nothing any more.
    bool isClosed() const { return m_Closed; }

signals:
    void chatNotificationAccepted();
    void callNotificationAccepted();
    void webcollabNotificationAccepted();
    void chatNotificationIgnored();
    void callNotificationIgnored();
    void webcollabNotificationIgnored();
    void guestContactChanged();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool m_Closed = false;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    NotificationType m_Type;
    Vyx::Contacts::ContactPtr m_GuestContact;
};

} // namespace QML
