#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/DataForm.h>
#include <Vyx/Controllers/XmppRoomForms.h>
#include <Vyx/Controllers/XmppRoomSessions.h>

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QStringList>

namespace Vyx {
namespace Models {
class ChatRoomsFilter;
}
namespace Controllers {

class CommsSessionController;
class CommunicationSession;
class XmppChat;

// The client side of the area "chats": the messages of one-to-one chats
// and rooms (with their ids and times) and the typing notices go into the
// chats of the communication sessions; sending and typing go out. Rooms:
// joining (with a password when the room asks for one; a failure reaches
// the room's chat as authorizationFailed), configuration forms
// (DataForm), member lists and deletion. Also the vCards of the
// XMPP service. Made by the communication-session controller, whose
// sessions hold the chats; the session manager hands it out as
// xmppChatController().
class XmppChatController : public Backend::AreaController
{
    Q_OBJECT

public:
    explicit XmppChatController(CommsSessionController* sessions);

    void handleEvent(const Backend::Event& event) override;

    // Sends a message of the session's chat (shown at once; confirmed or
    // marked as not sent when the service answers).
    void sendMessage(CommunicationSession* session, const QString& text);
    // Tells the session's party whether the user types.
    void sendTyping(CommunicationSession* session, bool typing);
    // Asks the service to give the session's chat a security class.
    void classify(CommunicationSession* session, const QString& name);
    // The first message of a chat with an address: the session follows from
    // the service's answer.
    void createChat(const QString& address, const QString& text);
    void closeChat(const QString& chatId);
    // The service forgets the chat's messages on this side.
    void deleteHistory(const QString& chatId);

    // Rooms. The room's session (local until the service names it) and its
    // chat exist from the start, so that a failure reaches the chat.
    // Enters a room; with existingOnly, a room the service does not know is
    // refused (RoomNotFound) instead of being created.
    XmppChat* joinRoom(const QString& roomJid, const QString& password = QString(), bool existingOnly = false);
    XmppChat* roomChat(const QString& roomJid) const;
    // Enters a room the my-room area started: its session is a my-room
    // session (the user's own when `own`).
    XmppChat* joinMyRoom(const QString& roomJid, bool own);
    void sendRoomMessage(const QString& roomJid, const QString& text);
    void sendRoomTyping(const QString& roomJid, bool typing);

    // The room configuration as it travels on the envelope, and back. A
    // field of a type the form standard does not name arrives hidden, its
    // type in `unknownTypes` (key -> type), and leaves with that type again.
    static QVariantList formToVariant(const DataForm& form,
                                      const QHash<QString, QString>& unknownTypes = QHash<QString, QString>());
    static DataForm formFromVariant(const QVariant& fields, QHash<QString, QString>* unknownTypes = nullptr);
    // The join error of the service's word ("password-required", ...).
    static ChatError::ChatRoomJoinError joinErrorOf(const QString& kind);

    // The main window's rooms list over this controller (made on first use,
    // owned by the controller).
    Models::ChatRoomsFilter* getChatRoomsFilter();

public slots:
    void passwordEntered(const QString& roomJid, const QString& password);
    void passwordEnterCanceled(const QString& roomJid);
    void requestRoomConfiguration(const QString& roomJid);
    void roomConfigured(const QString& roomJid, const DataForm& configuration);
    void requestRoomMembers(const QString& roomJid);
    // Asks for the rooms the account lists; roomsReceived answers.
    void requestRooms();
    void removeParticipantsFromChat(const QString& roomJid, const QStringList& jids);
    void destroyRoom(const QString& roomJid);
    // Occupants: dismisses one (kick), or makes one a moderator or a member again.
    void kickParticipant(const QString& roomJid, const QString& jid);
    void promoteParticipant(const QString& roomJid, const QString& jid);
    void demoteParticipant(const QString& roomJid, const QString& jid);
    // A one-to-one chat with the room's occupant `nick` through the room
    // (its party is "<room>/<nick>"): its session's window opens, empty
    // until someone writes; asked again, the same chat comes back.
    void privateChat(const QString& roomJid, const QString& nick);
    // A pending guest of the room becomes a guest (affiliation 4).
    void admitParticipant(const QString& roomJid, const QString& jid);
    // A new room of the user's own with the room's default settings (no
    // configuration asked), into which the accounts `jids` are invited:
    // their programs enter it as well.
    XmppChat* createPrivateGroupChat(const QString& roomJid, const QStringList& jids);
    // The same for a one-to-one chat's session, which becomes the room's:
    // its chat and window stay, with the messages so far.
    XmppChat* growIntoGroupChat(CommunicationSession* session, const QString& roomJid, const QStringList& jids);
    // Asks for the vCard of `jid` (vCardReceived answers; `force`: not
    // from a cache, which this controller does not keep).
    bool requestVCard(const QString& jid, bool force);

signals:
    // A message arrived in a chat (after the chat has it).
    void messageReceived(Vyx::Controllers::ChatInterface* chat, const QString& from, const QString& text);
    // A room's configuration to edit (for a new room, `chat` is in state
    // Creating); `chat` may be null.
    void xmppRoomConfigReceived(const QString& roomJid, const DataForm& configuration,
                                Vyx::Controllers::XmppChat* chat);
    void roomConfigurationForbidden();
    void roomConfigurationApplied(const QString& roomJid);
    void roomDestructionFailed(const QString& roomJid);
    void roomDestroyed(const QString& roomJid);
    // The user was sent out of a room (kicked or banned) by `by`; the room's
    // session `sessionId` stays until its window lets it go.
    void dismissedFromRoom(const QString& sessionId, const QString& roomJid, const QString& by);
    void memberListReceived(const QString& roomJid, const QStringList& members);
    // The rooms the account lists: maps {jid, name, owner, public, mine},
    // each checked (an entry without a room address is left out).
    void roomsReceived(const QVariantList& rooms);
    // A room was made or destroyed somewhere: the list is to be asked again.
    void roomsChanged();
    // A vCard arrived: its name and its conference-chat value (the room
    // link's chat address, Base64 as the vCard carries it).
    void vCardReceived(const QString& jid, const QString& conferenceChat);
    void vCardDetailsReceived(const QString& jid, const QString& fullName, const QString& conferenceChat);

private:
    void onMessage(const Backend::Event& event);
    void onTyping(const Backend::Event& event);
    void onClassification(const Backend::Event& event);
    void onRoomMessage(const Backend::Event& event);
    void onRoomDestroyed(const Backend::Event& event);
    void onOccupants(const Backend::Event& event);
    void setAffiliation(const QString& roomJid, const QString& jid, int affiliation);
    // A received message's share tags reach the session's share (a tag
    // naming no share of the session marks it mismatched).
    void applyShareTags(CommunicationSession* session, const QString& text);

    QPointer<CommsSessionController> m_Sessions;
    // Per room, the fields of unknown types of the last configuration form.
    XmppRoomForms m_Forms;
    XmppRoomSessions m_Rooms;
    // Rooms being made as private group chats: they keep the default settings.
    QSet<QString> m_DefaultSettingsRooms;
    Models::ChatRoomsFilter* m_ChatRoomsFilter = nullptr;
};

} // namespace Controllers
} // namespace Vyx

// Room configurations travel in signals (queued ones too).
