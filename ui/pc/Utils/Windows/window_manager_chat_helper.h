#pragma once

#include "Providers/Factory/factory.h"

#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/SharedPointer.h>

#include <Vyx/Controllers/DataForm.h>

#include <QHash>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStringList>

class NotificationManager;

namespace Dialogs {
class ConfigureRoom;
}
namespace Providers {
class Factory;
}
namespace QML {
class CommunicationsWindow;
}
namespace Vyx {
namespace Models {
class SmileysPtr;
}
} // namespace Vyx

namespace Utils {
namespace Sounds {
class IncomingMessagePlayer;
}
} // namespace Utils
namespace Vyx {
namespace Controllers {
class CommunicationSession;
class XmppChat;
class XmppChatController;
} // namespace Controllers
} // namespace Vyx

namespace Utils {

// The chat side of the communications window manager: gives every window
// its transcript model bound to its session's chat, shows the chat,
// file-transfer and guest notifications with the incoming-message sound,
// and handles what the chat rooms ask of the user: the password prompt,
// the configuration windows with their member lists, the deletion with its
// confirmation, and the error boxes.
class WindowManagerChatHelper : public QObject
{
    Q_OBJECT

public:
    // `windows`: the context of the dialogs the helper opens.
    WindowManagerChatHelper(NotificationManager* notificationManager, const WindowContext& windows, QObject* parent);

    // `smileys`: the emoticon model of the session's chats (not owned; none:
    // the codes stay text and the chat line offers no selector).
    bool Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                    Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
                    Vyx::Models::SmileysPtr* smileys = nullptr);
    Vyx::Models::SmileysPtr* smileys() const;

    // Gives the window its transcript model bound to the session's chat;
    // once per window (a window with a model is left as it is). False
    // without window, session or chat.
    bool setupChat(QML::CommunicationsWindow* window, Vyx::Controllers::CommunicationSession* session);
    // The group bit was gained: the window's model drops its file transfers.
    void onChatBecameGroup(QML::CommunicationsWindow* window);
    void showChatNotification(Vyx::Controllers::CommunicationSession* session, NotificationManager* notifications,
                              QML::CommunicationsWindow* window);
    void showGuestNotification(Vyx::Controllers::CommunicationSession* session, Vyx::Contacts::ContactPtr contact,
                               QML::CommunicationsWindow* window = nullptr);
    void clearFtModel(QML::CommunicationsWindow* window);

    // The open configuration window of a room (null when none).
    Dialogs::ConfigureRoom* configurationWindow(const QString& roomJid) const;
    Sounds::IncomingMessagePlayer* messagePlayer() const { return m_MessagePlayer; }
    // Whether a text carries the tags of a screen-sharing invitation.
    static bool containsShareTags(const QString& text);

signals:
    void passwordEntered(const QString& roomJid, const QString& password);
    void passwordEnterCanceled(const QString& roomJid);
    void xmppRoomListFetched(QMap<QString, QString> rooms);
    void roomConfigured(const QString& roomJid, const Vyx::Controllers::DataForm& configuration);
    void projectRoomCreated();
    void chatAccepted(Vyx::Controllers::CommunicationSession* session);

public slots:
    void roomConfigAccepted(const QString& roomJid, const Vyx::Controllers::DataForm& configuration, bool createMode);
    void roomConfigDestroyed(QObject* window);
    void handleAuthFailError(const QString& roomJid, Vyx::Controllers::ChatError::ChatRoomJoinError error);
    void xmppRoomConfigReceived(const QString& roomJid, const Vyx::Controllers::DataForm& configuration,
                                Vyx::Controllers::XmppChat* chat);
    void deleteRoom(const QString& roomJid, const QString& roomName);
    void roomDestructionFailed();
    void roomConfigurationForbidden();
    void failedToAddContacts(const QStringList& contactNames);
    // A call the session could not place (no address, or the back end
    // refused it): a box that says so, with the back end's reason.
    void callNotPlaced(const QString& address, const QString& reason);
    void onMemberListReceived(const QString& roomJid, const QStringList& members);
    void chatNotificationAccepted();

private:
    bool alwaysOnTop() const;
    void showBox(int kind, const QString& title, const QString& text);
    Vyx::Controllers::XmppChatController* chatController() const;

    QPointer<NotificationManager> m_NotificationManager;
    QHash<QString, QPointer<Dialogs::ConfigureRoom>> m_RoomWindows;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    WindowContext m_Windows;
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    Sounds::IncomingMessagePlayer* m_MessagePlayer;
    // The smiley set every transcript shares.
    QPointer<Vyx::Models::SmileysPtr> m_Smileys;
    QPointer<Providers::Factory> m_Factory;
    // The chats controller whose signals are connected (once).
    QPointer<QObject> m_ConnectedController;
};

} // namespace Utils
