#pragma once

#include "Providers/Factory/factory.h"

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

#include <functional>

class NotificationManager;

namespace Preferences {
class Watcher;
}
namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace QML {
class CommunicationsWindow;
}
namespace Vyx {
namespace Actions {
class Provider;
}
namespace Contacts {
class IContact;
}
namespace Controllers {
class ChatInterface;
class CommunicationSession;
} // namespace Controllers
namespace Models {
class SmileysPtr;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {
class ShareBackground;

class IncomingChatPacer;
class WindowManagerCallHelper;
class WindowManagerChatHelper;

// Keeps one communications window for every communication session of the
// signed-in user. It hears the communication-session controller announce a
// session, makes the session's window (hidden), and decides whether the
// window opens at once or a notification pop-up asks the user first; then
// it follows every change of the session's media bits (1 chat, 2 call,
// 4 share, 8 group), handing the call and chat work to its helpers. The
// window of an incoming session without a call may wait for a later pass of
// the event loop (IncomingChatPacer): a flood of chats from many people
// keeps the program answering, and a chat closed to make room before its
// window came never gets one. It also
// owns the voice-mail contact (server configuration value 128) and its
// actions, and shows the notice of a call diverted elsewhere.
//
// One manager per open session: made when the session opens, initialised
// once the session's action-provider factory exists, deleted when the
// session closes (its windows with it, the last first).
class CommunicationsWindowManager : public QObject
{
    Q_OBJECT

public:
    // Server configuration values read here.
    enum ConfigId { OpenWindowAtOnceId = 81, VideoCallsId = 85, VoiceMailId = 128, OpenVideoWindowId = 372 };

    // `applicationActions`: the application-wide menu actions the windows'
    // menu bars offer (none when null). `mainWindow`: the main window, which
    // comes forward when an audio-only call is taken (none when empty).
    CommunicationsWindowManager(NotificationManager* notificationManager,
                                Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                Preferences::Watcher* preferencesWatcher, const WindowContext& windows,
                                Providers::MenuActionProvider* applicationActions = nullptr,
                                std::function<QWidget*()> mainWindow = {});
    ~CommunicationsWindowManager() override;

    // False (and nothing done) without a session manager. `smileys` is the
    // emoticon model of the chats (not owned; may be null).
    bool Initialize(Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
                    Vyx::Models::SmileysPtr* smileys = nullptr);

    WindowManagerCallHelper* callHelper() const { return m_CallHelper; }
    WindowManagerChatHelper* chatHelper() const { return m_ChatHelper; }
    IncomingChatPacer* chatPacer() const { return m_ChatPacer; }
    QML::CommunicationsWindow* findWindow(const Vyx::Controllers::CommunicationSession* session) const;
    QML::CommunicationsWindow* windowOfSession(const QString& id) const;
    QObject* menuActions(const Vyx::Controllers::CommunicationSession* session) const;
    QList<QML::CommunicationsWindow*> windows() const { return m_Windows; }
    Vyx::Contacts::IContact* voiceMailContact() const { return m_VoiceMailContact; }
    Vyx::Actions::Provider* voiceMailProvider() const { return m_VoiceMailProvider; }
    bool isAnyWindowAlwaysOnTop() const;
    // The application-wide menu actions handed to the windows' menu bars.
    Providers::MenuActionProvider* applicationActions() const;

signals:
    void primarySortFieldChanged();
    void windowVisible(bool visible, const QML::CommunicationsWindow* window);
    void startFileTransfer(Vyx::Controllers::ChatInterface* chat, QString file);
    // A window asked for the preferences at that tab (its credentials link).
    void preferenceActivated(int tab);
    // Something was dropped on a communications window (the main window
    // clears its search field).
    void droppedOnCommunication();

public slots:
    void closeLastSessionWithChatOnly();
    void sessionCreated(Vyx::Controllers::CommunicationSession* session, bool incoming);
    void sessionStateChanged(Vyx::Controllers::CommunicationSession* session, uint oldState, uint newState,
                             bool incoming);
    void createCommsWindow(Vyx::Controllers::CommunicationSession* session);
    void showCommsWindow(Vyx::Controllers::CommunicationSession* session);
    void onAssociatedFirstCallChanged();
    void cbCallDiverted();
    void comWindowDestroyed();
    void addParticipant(Vyx::Controllers::CommunicationSession* session, QString uri, int contactId);
    void checkShareAutoAccept(Vyx::Controllers::CommunicationSession* session, bool& allowAutoAccept);
    void displayGuestNotification(Vyx::Controllers::CommunicationSession* session, Vyx::Contacts::ContactPtr contact);
    void destroyGuestNotification(Vyx::Controllers::CommunicationSession* session, Vyx::Contacts::ContactPtr contact);
    void onStyleChanged();
    void checkVoiceMails();
    void showCommsWindowsWithPendingAlert();

private:
    void showNotification(Vyx::Controllers::CommunicationSession* session);
    // The window of a session that waited for it, made now (and shown
    // first when `show`); the session's state so far reaches it as gained
    // from nothing.
    void makeWaitingWindow(Vyx::Controllers::CommunicationSession* session, bool show);
    // One window per person: the window of an ended one-to-one communication
    // with the party of `session` (nothing left in it) closes with its
    // session, as the new one opens.
    void retireEndedWindowsOfParty(const Vyx::Controllers::CommunicationSession* session);
    void buildVoiceMailContact();
    bool configFlag(int id) const;

    QList<QML::CommunicationsWindow*> m_Windows;
    QPointer<Providers::Factory> m_Factory;
    // The application-wide menu actions of the menu bars (from the creator).
    QPointer<Providers::MenuActionProvider> m_ApplicationActions;
    // The context of the communications windows.
    WindowContext m_WindowContext;
    QPointer<NotificationManager> m_NotificationManager;
    Vyx::Contacts::IContact* m_VoiceMailContact = nullptr;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    WindowManagerChatHelper* m_ChatHelper;
    WindowManagerCallHelper* m_CallHelper;
    IncomingChatPacer* m_ChatPacer;
    ShareBackground* m_ShareBackground;
    Vyx::Actions::Provider* m_VoiceMailProvider = nullptr;
};

} // namespace Utils
