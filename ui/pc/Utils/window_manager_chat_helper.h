#pragma once

#include "Providers/factory.h"

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

class NotificationManager;

namespace Providers {
class Factory;
}
namespace QML {
class CommunicationsWindow;
}
namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

// The chat side of the communications window manager: binds a session's
// chat to its window, and shows the notification of a chat someone else
// started (open shows the window) and of a guest.
class WindowManagerChatHelper : public QObject
{
    Q_OBJECT

public:
    WindowManagerChatHelper(NotificationManager* notificationManager, QObject* parent);

    void Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                    Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory);

    // Gives the window its transcript model bound to the session's chat;
    // once per window (a window with a model is left as it is). False
    // without window, session or chat.
    bool setupChat(QML::CommunicationsWindow* window, Vyx::Controllers::CommunicationSession* session);
    // The group bit was gained: the window's model drops its file transfers.
    void onChatBecameGroup(QML::CommunicationsWindow* window);
    void showChatNotification(Vyx::Controllers::CommunicationSession* session, NotificationManager* notifications,
                              QML::CommunicationsWindow* window);
    void showGuestNotification(Vyx::Controllers::CommunicationSession* session, Vyx::Contacts::ContactPtr contact);
    void clearFtModel(QML::CommunicationsWindow* window);

signals:
    void chatAccepted(Vyx::Controllers::CommunicationSession* session);
    void projectRoomCreated();

public slots:
    void failedToAddContacts(const QStringList& contacts);

private:
    QPointer<NotificationManager> m_NotificationManager;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Providers::Factory> m_Factory;
};

} // namespace Utils
