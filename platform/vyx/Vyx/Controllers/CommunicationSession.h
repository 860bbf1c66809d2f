#pragma once

#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/Controllers/CommsCallTransfer.h>
#include <Vyx/Controllers/CommsSessionShare.h>
#include <Vyx/MediaEngine/Call.h>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariant>

namespace Vyx {
namespace Data {
class CommsSessionParticipants;
}
namespace Actions {
class Provider;
}
namespace Webcollab {
class ShareController;
}
namespace MyRoom {
class MeetMeDapiActionsHandler;
}
namespace Controllers {

class BrevHandler;
class ChatInterface;
class CommsSessionController;
class XmppChat;

// The communication of the user with one party: its call and its chat,
// by the service's session id ("session-2"). Its state is a word of media
// bits: 1 chat, 2 call, 4 share, 8 group; QML reads it as `commType`.
// Every change is told by sessionStateChanged(session, old, new, incoming).
// Made and deleted by the communication-session controller (deleted from
// the event loop after sessionRemoved); watch it with a QPointer.
class CommunicationSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(uint commType READ getState NOTIFY stateChanged)
    Q_PROPERTY(QString sessionId READ getId CONSTANT)
    Q_PROPERTY(QString peer READ getPeerAddress CONSTANT)
    Q_PROPERTY(QString peerName READ getPeerName CONSTANT)
    // The other party's contact (null when the address matches none).
    Q_PROPERTY(QObject* contact READ contactObject CONSTANT)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY stateChanged)
    Q_PROPERTY(bool myRoom READ isOwnMyRoomSession CONSTANT)
    Q_PROPERTY(bool incoming READ isIncoming CONSTANT)
    Q_PROPERTY(QObject* call READ callObject NOTIFY callChanged)
    Q_PROPERTY(QObject* chat READ chatObject NOTIFY chatActiveChanged)
    // What the window's documents read of the session.
    Q_PROPERTY(bool chatActive READ chatActive WRITE setChatActive NOTIFY stateChanged)
    Q_PROPERTY(bool isMyRoom READ isMyRoomSession NOTIFY myRoomChanged)
    Q_PROPERTY(bool isOwnMyRoom READ isOwnMyRoomSession NOTIFY myRoomChanged)
    Q_PROPERTY(bool isSessionOwner READ isSessionOwner NOTIFY sessionOwnerChanged)
    // A room of the room service (the demo service has none).
    Q_PROPERTY(bool isZeltSession READ isZeltSession CONSTANT)
    Q_PROPERTY(bool myRoomConfNumberDefined READ myRoomConfNumberDefined NOTIFY myRoomChanged)
    Q_PROPERTY(bool hasAssociatedSecondCall READ hasAssociatedSecondCall NOTIFY hasAssociatedSecondCallChanged)
    Q_PROPERTY(bool chatRecordingEnabled READ chatRecordingEnabled CONSTANT)
    Q_PROPERTY(bool callRecordingEnabled READ callRecordingEnabled NOTIFY callRecordingModeChanged)
    Q_PROPERTY(bool chatSecurityClassificationsEnabled READ getChatSecurityClassificationsEnabled NOTIFY
                   securityClassificationsChanged)
    Q_PROPERTY(bool callSecurityClassificationsEnabled READ getCallSecurityClassificationsEnabled NOTIFY
                   securityClassificationsChanged)
    Q_PROPERTY(
        QString chatSecurityClassification READ getChatSecurityClassification NOTIFY chatSecurityClassificationChanged)
    // The personal room's audio conference (the demo service starts none).
    Q_PROPERTY(bool meetMeConferenceStarted READ meetMeConferenceStarted NOTIFY meetMeConferenceChanged)
    Q_PROPERTY(bool meetMeConferenceLocked READ meetMeConferenceLocked NOTIFY meetMeConferenceChanged)
    Q_PROPERTY(QObject* webcollab READ getWebCollab NOTIFY webCollabChanged)
    // A contact's share invitation that names no share ({peer, name}), null
    // when none; the strip's "OK" clears it.
    Q_PROPERTY(QVariant orphanShareInvitation READ getShareInvitationOrphan WRITE setShareInvitationOrphan NOTIFY
                   shareInvitationChanged)
    Q_PROPERTY(QObject* brevHandler READ brevHandlerObject CONSTANT)
    Q_PROPERTY(QObject* participants READ participantsObject CONSTANT)
    // The actions its window offers on the session (null while it has no window).
    Q_PROPERTY(QObject* actionsProvider READ actionsProviderObject NOTIFY actionsProviderChanged)
    Q_PROPERTY(bool allowedToInvite READ isAllowedToInvite NOTIFY allowedToInviteChanged)

public:
    enum Media : uint { NoMedia = 0, ChatMedia = 1, CallMedia = 2, ShareMedia = 4, GroupMedia = 8 };
    Q_ENUM(Media)

    CommunicationSession(const QString& id, const QString& peer, const QString& peerName, bool incoming,
                         Contacts::ContactPtr contact, CommsSessionController* controller);
    ~CommunicationSession() override;

    QString getId() const { return m_Id; }
    QString getPeerAddress() const { return m_Peer; }
    QString getPeerName() const { return m_PeerName; }
    // A private chat through a room ("<room>/<nick>"): the occupant's nick
    // in the room (empty for any other session).
    QString privateChatNick() const { return m_PrivateChatNick; }
    void setPrivateChatNick(const QString& nick) { m_PrivateChatNick = nick; }
    bool isIncoming() const { return m_Incoming; }
    uint getState() const { return m_State; }
    Contacts::ContactPtr getContact() const { return m_Contact; }
    QObject* contactObject() const;

    MediaEngine::Call getCall() const { return m_Call; }
    ChatInterface* getChat() const { return m_Chat; }
    QObject* callObject() const { return m_Call.get(); }
    QObject* chatObject() const;
    // The session's screen sharing (a Vyx::Webcollab::WebcollabBase, made
    // by the share area's controller with the session's first share;
    // properties "isOwner" and "state", 0 idle); null before.
    // The rest of the session's sharing is CommsSessionShare's.
    QObject* getWebCollab() const { return m_Share->share(); }
    void setWebCollab(QObject* webCollab) { m_Share->setShare(webCollab); }
    QVariant getShareInvitationOrphan() const { return m_Share->orphanInvitation(); }
    void setShareInvitationOrphan(const QVariant& invitation) { m_Share->setOrphanInvitation(invitation); }
    BrevHandler* getBrevHandler() const { return m_Share->brevHandler(); }
    QObject* brevHandlerObject() const { return m_Share->brevHandlerObject(); }
    Webcollab::ShareController* shareController() const { return m_Share->shareController(); }
    // Leaves the session's share: ends it as its owner or sharer; a viewer
    // only stops viewing (the share's state goes to 0 on this side).
    Q_INVOKABLE void closeWebcollab() { m_Share->close(); }
    Data::CommsSessionParticipants* getParticipants() const { return m_Participants; }
    QObject* participantsObject() const;
    // Opens the chat part (true) or closes it (false: closeChat()).
    void setChatActive(bool active);
    bool isZeltSession() const { return false; }
    // The personal room's dial-in number is known (set with the room).
    bool myRoomConfNumberDefined() const { return m_MyRoomConfNumber; }
    void setMyRoomConfNumberDefined(bool defined);
    // The transfer and conferencing of the session's call (CommsCallTransfer).
    CommsCallTransfer* callTransfer() const { return m_Transfer; }
    bool hasAssociatedSecondCall() const { return m_Transfer->hasAssociatedSecondCall(); }
    bool chatRecordingEnabled() const { return false; }
    bool callRecordingEnabled() const { return m_RecordingMode >= 3; }
    // A conference the user holds in this session (the calls area's
    // "conference" events): started, locked; its participants carry their
    // call role, mute and talking.
    bool meetMeConferenceStarted() const { return m_MeetMeStarted; }
    bool meetMeConferenceLocked() const { return m_MeetMeLocked; }
    // One of the calls area's conference events (conference,
    // conference-participant, conference-left) for this session.
    void conferenceEvent(const QString& kind, const QVariantMap& data);
    // The conference's meet-me requests (mute {jid}, mute-all {on}, lock
    // {on}, dismiss {jids}); a refusal comes back as a meet-me error.
    void meetMeRequest(const QString& verb, const QVariantMap& arguments);
    // The moderator's controls of the conference (made on first use; the session owns it).
    MyRoom::MeetMeDapiActionsHandler* getMeetMeDapiActionsHandler();
    // The chat's security class (empty: none), as the service reports it.
    QString getChatSecurityClassification() const { return m_ChatClassification; }
    void setChatSecurityClassification(const QString& name);
    // Asks the service to give the call, or the chat, a class of the account's.
    Q_INVOKABLE void setCurrentCallSecurityClassification(const QString& name);
    Q_INVOKABLE void setCurrentChatSecurityClassification(const QString& name);

    bool getHasAssociatedFirstCall() const { return m_Transfer->hasAssociatedFirstCall(); }
    bool isOnlyAudioCall() const;
    bool callActive() const { return m_State & CallMedia; }
    bool dapiCallActive() const { return false; }
    bool webCollabActive() const { return m_State & ShareMedia; }
    // The chat part is there and shown. The user may fold a running chat
    // away (chatActive written false): it keeps its transcript and its
    // messages, which the window counts until it is shown again.
    bool chatActive() const { return (m_State & ChatMedia) && !m_ChatFolded; }
    bool isGroup() const { return m_State & GroupMedia; }
    bool chatAccepted() const { return m_ChatAccepted; }
    // The chat part was ever started in this session (its window shows the
    // chat header from then on).
    bool chatActivated() const { return m_Chat != nullptr; }

    // A personal room: anyone's, and the user's own one.
    bool isMyRoomSession() const { return m_MyRoom; }
    bool isOwnMyRoomSession() const { return m_MyRoom && m_OwnMyRoom; }
    void setMyRoomSession(bool myRoom, bool own);
    // The user owns the session (a room's or a group's owner): set by hand
    // until the share area tells it.
    bool isSessionOwner() const { return m_SessionOwner; }
    void setSessionOwner(bool owner);
    // Whether the service classifies the security of chats and calls (it
    // does not yet: false unless set).
    bool getChatSecurityClassificationsEnabled() const { return m_ChatClassifications; }
    bool getCallSecurityClassificationsEnabled() const { return m_CallClassifications; }
    void setSecurityClassificationsEnabled(bool chat, bool call);

    // The actions the session's window offers on it (its toolbar's); the
    // session does not own them and forgets them when they go.
    Actions::Provider* getActionsProvider() const;
    QObject* actionsProviderObject() const;
    void setActionsProvider(Actions::Provider* provider);

    // The user takes the incoming chat.
    Q_INVOKABLE void acceptChat();
    // Answers the ringing call; ends the call (declines a ringing one).
    Q_INVOKABLE void acceptCall();
    Q_INVOKABLE void endCall();
    // Ends everything and removes the session.
    Q_INVOKABLE void close();
    // The user asked for the session (a double click in a list): its
    // window comes forward, as for a session made ready.
    Q_INVOKABLE void activated();
    // The user's answer to a guest who asks to join the room (by the
    // guest's jid): the guest's pop-up goes either way.
    Q_INVOKABLE void handleNewGuestRequestAccepted(const QString& jid);
    Q_INVOKABLE void handleNewGuestRequestRejected(const QString& jid);
    // Ends the chat (a notification the user ignored): the session goes
    // when nothing else is in it.
    Q_INVOKABLE void closeChat();
    // The call's recording mode the service gives the session (3 to 5;
    // below 3 the call is not recorded): set by hand until the service
    // tells it.
    int getCallRecordingMode() const { return m_RecordingMode; }
    void setCallRecordingMode(int mode);
    // Start, pause or resume; stop the call's recording.
    Q_INVOKABLE void callRecordClicked();
    Q_INVOKABLE void callRecordStopClicked();
    // Whether others may be invited: a call goes on and the session is no
    // other user's room.
    bool isAllowedToInvite() const;
    bool canTransferBySelf(const QString& ownAddress) const { return m_Transfer->canTransferBySelf(ownAddress); }
    bool canTransferWith(const CommunicationSession* other, const QString& ownAddress) const
    {
        return m_Transfer->canTransferWith(other, ownAddress);
    }
    int getConferencingOptions(const CommunicationSession* other, const QString& ownAddress) const
    {
        return m_Transfer->conferencingOptions(other, ownAddress);
    }
    bool isConferenceCall() const { return m_Call && m_Call->isConferenceCall(); }
    // Adds parties by contact id: one id, or ids joined by "," (a contact
    // drop). With a call in progress the service is asked to invite them
    // (the call becomes a conference and the session a group when it
    // answers); without, a single party is only listed (by `uri`). Ids that
    // are no numbers are left out with a warning. Without ids, a `uri` in a
    // call in progress is dialled into it as a typed number.
    void addParticipants(const QString& contactIds, const QString& uri);
    // Transfers the call: to `to` without consulting; with an empty `to`,
    // to the transfer partner's party (the attended transfer of the two
    // calls: both parties are connected and the user's calls end). The
    // service's answer comes as transferDone() or transferFailed().
    Q_INVOKABLE void transferCall(const QString& to) { m_Transfer->transfer(to); }
    // Completes the attended transfer from the consultation call.
    Q_INVOKABLE void transferCallToThis() { transferCall(QString()); }
    // A consultation call to `to` beside this session's call (held
    // meanwhile); its session becomes this one's transfer partner.
    Q_INVOKABLE void createSecondCall(const QString& to, bool audioOnly) { m_Transfer->consult(to, audioOnly); }
    // Parks the call at `extension` (digits, at most 20), or at the user's
    // own extension when it is empty.
    Q_INVOKABLE void parkCall(const QString& extension);
    // A file dropped on the session's window: offered to the party of a
    // one-to-one session (a local file only); false, with the reason in
    // *reason, when it is not sent.
    bool fileDropped(const QUrl& url, QString* reason = nullptr);

    // Used by the controller.
    // The service named a session the user opened (it had a local id).
    void setId(const QString& id) { m_Id = id; }
    void setState(uint state);
    void setCall(const MediaEngine::Call& call);
    ChatInterface* ensureChat(const QString& chatId);
    // The chat of a room session (the room's address).
    XmppChat* ensureRoomChat(const QString& roomJid);
    // A one-to-one chat session grows into the room `roomJid`: its chat,
    // with the messages so far, becomes the room's, and the session goes by
    // the room's address (a local id until the service names it). Null when
    // the session has no one-to-one chat or has a call.
    XmppChat* growIntoRoom(const QString& roomJid);
    // Adding people would grow this one-to-one chat into a room.
    bool canGrowIntoRoom() const;
    void setHasAssociatedFirstCall(bool associated) { m_Transfer->setHasAssociatedFirstCall(associated); }
    // The consultation controller's sessions of a transfer: `other`'s call
    // is the first call of the transfer (`otherIsFirst`, this session then
    // holds the consultation call) or its second; null forgets the partner.
    Q_INVOKABLE void setCallTransferAssociatedSession(Vyx::Controllers::CommunicationSession* other, bool otherIsFirst)
    {
        m_Transfer->setPartner(other, otherIsFirst);
    }
    CommunicationSession* getCallTransferAssociatedSession() const { return m_Transfer->partner(); }
    // The same for the windows' documents.
    Q_INVOKABLE QObject* callTransferAssociatedSession() const { return m_Transfer->partner(); }
    // The service added parties (event "invited"): they are listed and the
    // session becomes a group.
    void partiesInvited(const QVariantList& parties);

signals:
    void meetMeConferenceChanged();
    void sessionStateChanged(Vyx::Controllers::CommunicationSession* session, uint oldState, uint newState,
                             bool incoming);
    void stateChanged();
    void callChanged();
    void chatActiveChanged();
    // The session became active away from the program (another device of
    // the user answered): its window comes forward.
    void backgroundActiveChanged();
    void showGuestNotification(Vyx::Controllers::CommunicationSession* session, Vyx::Contacts::ContactPtr contact);
    void hideGuestNotification(Vyx::Controllers::CommunicationSession* session, Vyx::Contacts::ContactPtr contact);
    void hasAssociatedFirstCallChanged();
    void guestRequestAnswered(const QString& jid, bool admitted);
    void callStateChanged(Vyx::MediaEngine::CallBasePtr* call, Vyx::MediaEngine::CallBasePtr::CallState state);
    void videoStateChanged(Vyx::MediaEngine::CallBasePtr* call, Vyx::MediaEngine::CallBasePtr::CallState state);
    void ringing(Vyx::MediaEngine::Call call);
    void addVideoRequest(Vyx::MediaEngine::Call call);
    void earlymediaReceived();
    // The call was answered; the call ended.
    void opened();
    void closed();
    // Transferring the call failed with the network's code.
    void transferFailed(Vyx::MediaEngine::Call call, int code);
    // An attended transfer of this session's call completed.
    void transferDone();
    void callRecordingStateChanged();
    void allowedToInviteChanged();
    void myRoomChanged();
    void sessionOwnerChanged();
    void hasAssociatedSecondCallChanged();
    void callRecordingModeChanged();
    void securityClassificationsChanged();
    void chatSecurityClassificationChanged();
    void webCollabChanged();
    // A share of someone else became viewable in the session (its window
    // asks for attention); the user asked to choose what to share; a share
    // invitation came or went.
    void handleShareActivation();
    void openBrevShareSelector();
    void shareInvitationChanged();
    void actionsProviderChanged();

private:
    // A room chat sends and types to the room, and its close ends the session.
    void wireRoomChat(XmppChat* chat, const QString& roomJid);
    QString m_Id;
    QString m_Peer;
    QString m_PeerName;
    QString m_PrivateChatNick;
    bool m_Incoming;
    uint m_State = NoMedia;
    bool m_ChatAccepted = false;
    bool m_ChatFolded = false;
    bool m_MyRoom = false;
    bool m_OwnMyRoom = false;
    bool m_ChatClassifications = false;
    bool m_CallClassifications = false;
    int m_RecordingMode = 0;
    bool m_SessionOwner = false;
    bool m_MyRoomConfNumber = false;
    QString m_ChatClassification;
    Contacts::ContactPtr m_Contact;
    QPointer<CommsSessionController> m_Controller;
    MediaEngine::Call m_Call;
    ChatInterface* m_Chat = nullptr;
    Data::CommsSessionParticipants* m_Participants;
    QPointer<QObject> m_ActionsProvider;
    bool m_MeetMeStarted = false;
    bool m_MeetMeLocked = false;
    QPointer<MyRoom::MeetMeDapiActionsHandler> m_MeetMeActions;
    CommsSessionShare* m_Share;
    CommsCallTransfer* m_Transfer;
};

} // namespace Controllers
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Controllers::CommunicationSession*)
