#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace Vyx {
namespace Controllers {

// The chat of a communication session: its messages, in arrival order,
// each as "sender: text", and sending. QML reads `isGroupChat`.
class ChatInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isGroupChat READ isGroupChat NOTIFY groupChanged)
    Q_PROPERTY(QStringList messages READ messages NOTIFY messagesChanged)
    // What the chat is about for a pop-up: its last message.
    Q_PROPERTY(QString reason READ getLastMessage NOTIFY messagesChanged)

public:
    // How the chat sends a text to its peer.
    using Sender = std::function<void(const QString& text)>;

    ChatInterface(const QString& id, Sender sender, QObject* parent = nullptr);

    QString objectId() const { return m_Id; }
    void setObjectId(const QString& id) { m_Id = id; }
    bool isGroupChat() const { return m_Group; }
    void setGroupChat(bool group);
    // A chat room the user entered by its address (first room flag) and a
    // project room (second room flag). Neither opens its window by itself
    // when it becomes a group; the service has neither yet.
    bool isRoom() const { return false; }
    bool isProjectRoom() const { return false; }
    // Whether new messages alert the user (false while the chat's window
    // takes care of them).
    bool alertsPending() const { return m_AlertsPending; }
    void setAlertsPending(bool pending) { m_AlertsPending = pending; }

    QStringList messages() const { return m_Messages; }
    // The text of the last message (sent or received), empty before any.
    QString getLastMessage() const { return m_LastMessage; }

    // A room's names: its name as the room gives it, the owner's name as
    // the room announces it, the room's address; and whether the user owns
    // the room. Empty (false) for a one-to-one chat.
    QString getRoomName() const { return m_RoomName; }
    QString getOwnerName() const { return m_OwnerName; }
    QString getRoomJid() const { return m_RoomJid; }
    bool isRoomOwner() const { return m_RoomOwner; }
    void setRoomDetails(const QString& name, const QString& ownerName, const QString& jid, bool owner);
    Q_INVOKABLE void sendMessage(const QString& text);
    // Used by the controller: a message arrived (or was sent).
    void appendMessage(const QString& from, const QString& text);

signals:
    void groupChanged();
    void messagesChanged();
    void messageReceived(const QString& from, const QString& text);
    void closed(const QString& reason);
    void subjectChanged();

private:
    QString m_Id;
    Sender m_Sender;
    bool m_Group = false;
    bool m_AlertsPending = true;
    QStringList m_Messages;
    QString m_LastMessage;
    QString m_RoomName;
    QString m_OwnerName;
    QString m_RoomJid;
    bool m_RoomOwner = false;
};

} // namespace Controllers
} // namespace Vyx
