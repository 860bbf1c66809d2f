#pragma once

#include <Vyx/Data/Message.h>

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>

namespace Vyx {
namespace Models {
class ChatModel;
}
namespace Controllers {

namespace ChatError {
Q_NAMESPACE
// Why entering a chat room failed.
enum ChatRoomJoinError {
    NoError = 0,
    PasswordRequired = 1, // the room has a password and none was given
    WrongPassword = 2,
    MembersOnly = 3, // a private room, and the user is no member
    Banned = 4,
    RoomNotFound = 5,
    ServiceUnavailable = 6,
};
Q_ENUM_NS(ChatRoomJoinError)
} // namespace ChatError

// The chat of a communication session: its messages (the chat model, with
// ids and times), who is typing, and sending. QML reads `isGroupChat`.
class ChatInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isGroupChat READ isGroupChat NOTIFY groupChanged)
    Q_PROPERTY(QStringList messages READ messages NOTIFY messagesChanged)
    // What the chat is about for a pop-up: its last message.
    Q_PROPERTY(QString reason READ getLastMessage NOTIFY messagesChanged)
    Q_PROPERTY(QStringList typers READ typers NOTIFY typersChanged)
    Q_PROPERTY(QString subject READ subject NOTIFY subjectChanged)
    // Whether the user is writing in this chat (the chat line sets it).
    Q_PROPERTY(bool isTyping READ isComposing WRITE setComposing NOTIFY composingChanged)
    Q_PROPERTY(bool isRoomOwner READ isRoomOwner NOTIFY roomDetailsChanged)
    // The chat's room was destroyed while the user was in it.
    Q_PROPERTY(bool roomNotExistent READ roomNotExistent NOTIFY roomNotExistentChanged)
    // The service keeps messages for a party who is offline (the demo
    // service delivers only to signed-in parties: false).
    Q_PROPERTY(bool supportsOfflineMessages READ supportsOfflineMessages CONSTANT)

public:
    // How the chat sends a text, and a typing notice, to its peer.
    using Sender = std::function<void(const QString& text)>;
    using TypingSender = std::function<void(bool typing)>;

    ChatInterface(const QString& id, Sender sender, QObject* parent = nullptr);
    ~ChatInterface() override;

    QString objectId() const { return m_Id; }
    void setObjectId(const QString& id) { m_Id = id; }
    bool isGroupChat() const { return m_Group; }
    void setGroupChat(bool group);
    // A chat room the user entered by its address (first room flag) and a
    // project room (second room flag). Neither opens its window by itself
    // when it becomes a group.
    virtual bool isRoom() const { return false; }
    virtual bool isProjectRoom() const { return false; }
    // Whether new messages alert the user (false while the chat's window
    // takes care of them).
    bool alertsPending() const { return m_AlertsPending; }
    void setAlertsPending(bool pending) { m_AlertsPending = pending; }

    // The messages, oldest first.
    Models::ChatModel* getChatModel() const { return m_Model; }
    // The messages as "sender: text" ("me" for one's own), oldest first;
    // of a message over 4,000 characters its first 3,999 and "\u2026".
    QStringList messages() const;
    // The latest message's text (empty without messages).
    QString getLastMessage() const;

    // A room's names: its name as the room gives it, the owner's name as
    // the room announces it, the room's address; and whether the user owns
    // the room. Empty (false) for a one-to-one chat.
    QString getRoomName() const { return m_RoomName; }
    QString getOwnerName() const { return m_OwnerName; }
    QString getRoomJid() const { return m_RoomJid; }
    bool isRoomOwner() const { return m_RoomOwner; }
    void setRoomDetails(const QString& name, const QString& ownerName, const QString& jid, bool owner);
    bool roomNotExistent() const { return m_RoomGone; }
    void setRoomNotExistent(bool gone);
    bool supportsOfflineMessages() const { return false; }

    QStringList typers() const { return m_Typers; }
    QString subject() const { return m_Subject; }
    void setSubject(const QString& subject);

    void setTypingSender(TypingSender sender) { m_TypingSender = std::move(sender); }
    // A chat that grows into a room sends to the room from then on.
    void setSender(Sender sender) { m_Sender = std::move(sender); }
    // Sends a text: it shows at once, without id, and gets its id and time
    // when the service confirms it (confirmSent), or is marked as not sent
    // (sendingFailed).
    Q_INVOKABLE void sendMessage(const QString& text);
    // Tells the peer whether the user is typing (only changes are sent).
    Q_INVOKABLE void setComposing(bool typing);
    bool isComposing() const { return m_Composing; }
    // Deletes one message of the chat's history by its id.
    Q_INVOKABLE bool deleteMessage(const QString& id);

    // Used by the controller.
    // A message arrived (direction Received) or was sent from elsewhere;
    // the same message again (same id, direction, sender and text) is
    // dropped, another one under an id already here is not. False when
    // dropped.
    bool addMessage(const Data::Message::Data& message);
    // Shortcut: a message from `from` (empty: the user) now.
    void appendMessage(const QString& from, const QString& text);
    void confirmSent(const QString& text, const QString& id, const QDateTime& time);
    void sendingFailed(const QString& text);
    // `who` started or stopped typing.
    void setTyping(const QString& who, bool typing);
    void clearTypers();

signals:
    void groupChanged();
    void messagesChanged();
    void messageReceived(const QString& from, const QString& text);
    void typersChanged(QStringList typers);
    void subjectChanged();
    void composingChanged();
    // A sent message was refused or not confirmed.
    void messageSendingFailed();
    // A file offered in this chat was refused for its extension.
    void ftRejectedByExtension();
    // Entering the chat's room failed.
    void authorizationFailed(const QString& roomJid, Vyx::Controllers::ChatError::ChatRoomJoinError error);
    // The chat ended (reason: 0 by the user, 1 by the peer or the room, 2 the session ended).
    void closed(Vyx::Controllers::ChatInterface* chat, int reason);
    void roomDetailsChanged();
    void roomNotExistentChanged();

private:
    QString m_Id;
    Sender m_Sender;
    TypingSender m_TypingSender;
    bool m_Group = false;
    bool m_AlertsPending = true;
    bool m_Composing = false;
    int m_Unsent = 0;
    Models::ChatModel* m_Model;
    QStringList m_Typers;
    QString m_Subject;
    QString m_RoomName;
    QString m_OwnerName;
    QString m_RoomJid;
    bool m_RoomOwner = false;
    bool m_RoomGone = false;
};

} // namespace Controllers
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::Controllers::ChatError::ChatRoomJoinError)
