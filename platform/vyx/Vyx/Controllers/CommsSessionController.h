#pragma once

#include <Vyx/Actions/Action.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Controllers/CommsCallEvents.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QPointer>
#include <QStringList>

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
namespace Webcollab {
class ShareController;
}
namespace Dapi {
class DapiCallback;
}
namespace Actions {
class ActionData;
class Source;
} // namespace Actions
namespace Controllers {

class ContactCommsStarter;
class ExecutiveHandler;
class SupplementaryServicesController;
class XmppChatController;

// The client side of the areas "calls" and "chats": joins each call and
// chat into the communication session the service names ("session-2") and
// tells the program about sessions: sessionCreated(session, incoming)
// before the session's first state change, sessionRemoved when it goes.
// A session whose incoming call ended before it was answered and that has
// nothing else is removed by itself (a missed call); any other session
// stays until close().
class CommsSessionController : public Backend::AreaController
{
    Q_OBJECT

public:
    CommsSessionController(Sessions::SessionManagerBase* session,
                           Vyx::Utils::SharedPointer<Contacts::Contacts> contacts, QObject* parent = nullptr);
    ~CommsSessionController() override;

    // The sessions, oldest first.
    QList<CommunicationSession*> getSessions() const { return m_Sessions; }
    CommunicationSession* findSession(const QString& id) const;
    // The session of a call (null when none has it).
    CommunicationSession* getSession(const MediaEngine::Call& call) const;
    // The session with the contact of that id (the oldest one that is no
    // group; null when none).
    CommunicationSession* getSession(int contactId) const;
    // A consultation call to `to` beside the session's call; the new
    // session becomes its transfer partner when the service names it.
    void consult(CommunicationSession* session, const QString& to, bool video);
    // The attended transfer of `first` to the party of `second`.
    void transferToThis(const MediaEngine::Call& first, const MediaEngine::Call& second);

    // The calls of all sessions, the web services' phone calls and the
    // executives' settings, fed by the calls area.
    MediaEngine::CallControllerBase* callController() const { return m_CallController; }
    Dapi::DapiCallback* dapiCallback() const { return m_Dapi; }
    ExecutiveHandler* executiveHandler() const { return m_Executive; }
    // The account's supplementary call services (told at session opening).
    SupplementaryServicesController* supplementaryServices() const { return m_Services; }

    void handleEvent(const Backend::Event& event) override;
    // The controller of the area "chats" that feeds the sessions' chats;
    // the session manager adds it to the channel beside this one.
    XmppChatController* chatsController() const { return m_Chats; }
    // The controller of the area "share" (screen sharing in the sessions);
    // the session manager adds it to the channel as well.
    Webcollab::ShareController* shareController() const { return m_Share; }
    // Whether the session's server carries screen sharing (its sessions
    // offer a share only then).
    bool offersSharing() const;
    // The contacts manager the sessions' parties are looked up in (null
    // when none).
    Contacts::Contacts* contactsManager() const { return m_Contacts.data(); }
    ContactCommsStarter* contactCommsStarter() const { return m_Starter; }
    // The session a share names, made when new (the party shares first).
    CommunicationSession* shareSessionFor(const QString& id, const QString& peer) { return sessionFor(id, peer, true); }

    // Places a call to an address; the session follows from the service.
    // While the executive handler names an executive of the user, the call
    // goes out as that executive.
    void createCall(const QString& address, bool video = false);
    // The park codes where calls the user parked wait (a call to one picks
    // the parked call up), oldest first as the service names them.
    QStringList parkedCalls() const { return m_CallEvents->parkedCalls(); }
    // The address of the executive the user's calls go out as (empty: as
    // the user, also when the chosen contact is no executive any more).
    QString executiveCallAddress() const { return m_CallEvents->executiveCallAddress(); }
    // Sends the first message of a chat to an address.
    void createChat(const QString& address, const QString& text);
    // Used by sessions.
    void sendChatMessage(CommunicationSession* session, const QString& text);
    // Asks the service to add the contacts (ids) and typed numbers to the session's call.
    void invite(CommunicationSession* session, const QVariantList& contactIds,
                const QStringList& numbers = QStringList());
    // A one-to-one chat with more people: the session grows into a new
    // "groupchat-..." room of the user's, keeping its messages as the room's
    // history context, and its party and the contacts (ids) are invited.
    void growChat(CommunicationSession* session, const QVariantList& contactIds);
    // A meet-me request for the session's conference (calls area verbs
    // mute {jid}, mute-all {on}, lock {on}, dismiss {jids}).
    void meetMe(CommunicationSession* session, const QString& verb, const QVariantMap& arguments);
    // Offers a file to the session's party; false with the reason when it
    // is not sent.
    bool sendFile(CommunicationSession* session, const QString& path, QString* reason);
    void closeSession(CommunicationSession* session);
    // The user asked for one of the sessions: sessionReady(session) again.
    void activateSession(CommunicationSession* session);
    // Whoever shows the session reads it again: sessionModified(session),
    // for one of the controller's sessions only.
    void updateSession(CommunicationSession* session);

public slots:
    // The add-in API's and the menus' requests.
    void createCall(const QList<Vyx::Contacts::ContactPtr>& contacts, Vyx::Contacts::Properties::Key key,
                    Vyx::Actions::Action::Id action);
    void createChat(const QList<Vyx::Contacts::ContactPtr>& contacts);
    void createMyRoomSession(Vyx::Contacts::Const::ContactPtr contact, const QString& text);
    // A room named by a room link: its call, chat and sharing addresses
    // (each may be empty). Reported as roomSessionRequested.
    void createMyRoomSession(const QString& call, const QString& chat, const QString& webcollab);
    void createWebCollabSession(const QStringList& addresses);
    // Enters the chat room with that address (its session and window follow).
    void createGroupChat(const QString& roomJid);
    void handleActivateSessionOfCall(Vyx::MediaEngine::Call call);
    // A menu's transfer (data 29) or conference (data 28) action: its
    // dynamic properties named by getOriginatorKey() and
    // getDestinationKey() hold the two sessions' addresses. The sender is
    // read; a sender without them does nothing.
    void handleCommsCustomActions();
    // A provider's triggered action, and a communications window's toolbar
    // action on its session: every communication action, carried out once
    // here (ContactCommsStarter); the contact's own commands are the factory's.
    void actionTriggered(Vyx::Actions::ActionData& data, Vyx::Actions::Source& source);
    void sessionActionTriggered(Vyx::Controllers::CommunicationSession* session, Vyx::Actions::ActionData& data);
    // Starts a group chat with the contacts, after the service agreed to
    // their number (else groupCommunicationError(max, false)).
    void startGroupChat(const QList<Vyx::Contacts::ContactPtr>& contacts);

public:
    static const char* getOriginatorKey() { return "originatorUri"; }
    static const char* getDestinationKey() { return "destinationUri"; }
    static constexpr int ConferenceActionData = 28;
    static constexpr int TransferActionData = 29;
    // The sessions the menus list (getSessions()).
    QList<CommunicationSession*> commsList() const { return m_Sessions; }
    // Carries out a transfer or conference between two sessions by their
    // addresses; false when either is unknown or has no call in progress.
    bool transferOrJoin(int kind, const QString& originatorUri, const QString& destinationUri);
    // The same between two of its sessions (a menu entry bound to them);
    // false, and logged, when either is not one of them any more or has no
    // call in progress.
    bool handleAction(int kind, CommunicationSession* session, CommunicationSession* other);

signals:
    // The user's preferences were saved (relayed from the program's watcher).
    void preferencesChanged();
    void parkedCallsChanged();
    void sessionCreated(Vyx::Controllers::CommunicationSession* session, bool incoming);
    void sessionReady(Vyx::Controllers::CommunicationSession* session);
    void sessionModified(Vyx::Controllers::CommunicationSession* session);
    void sessionRemoved(Vyx::Controllers::CommunicationSession* session);
    void failedToAddContacts(const QStringList& contacts);
    void checkShareAutoAccept(Vyx::Controllers::CommunicationSession* session, bool& allowAutoAccept);
    // A call failed before it reached the service (no address, the service refused).
    void callFailed(const QString& address, const QString& reason);
    // Failures the calls area reports (event "failure").
    void emergencyCallNotification();
    void callTransferred(Vyx::Controllers::CommunicationSession* session);
    void errorJoiningRoom(const QString& name);
    // A room link asked for a room session (createMyRoomSession with addresses).
    void roomSessionRequested(const QString& call, const QString& chat, const QString& webcollab);
    // A group chat or call, or parties added to a session
    // (existingSession), would exceed the account's limit `max`.
    void groupCommunicationError(int max, bool existingSession);
    // A session of the user became active away from the program (another
    // device of the user answered its call). Emitted before the session's
    // own backgroundActiveChanged(), so that the main window comes forward
    // first and the call's window ends above it, active.
    void handleBackgroundActivationChange();

private:
    friend class CommsCallEvents;
    friend class XmppChatController;
    // The session of that id, made (with the call recording mode) when new.
    CommunicationSession* sessionFor(const QString& id, const QString& peer, bool incoming, int recordingMode = 0);
    void removeSession(CommunicationSession* session);
    QString addressOf(const Contacts::ContactPtr& contact, Contacts::Properties::Key key) const;

    QPointer<Sessions::SessionManagerBase> m_Session;
    Vyx::Utils::SharedPointer<Contacts::Contacts> m_Contacts;
    XmppChatController* m_Chats;
    Webcollab::ShareController* m_Share;
    MediaEngine::CallControllerBase* m_CallController;
    Dapi::DapiCallback* m_Dapi;
    ExecutiveHandler* m_Executive;
    SupplementaryServicesController* m_Services;
    ContactCommsStarter* m_Starter;
    // The calls area's events: the sessions' calls and the account's call lists.
    CommsCallEvents* m_CallEvents;
    QList<CommunicationSession*> m_Sessions;
};

} // namespace Controllers
} // namespace Vyx
