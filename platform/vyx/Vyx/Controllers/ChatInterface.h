#pragma once

#include <QObject>
#include <QStringList>

#include <functional>

namespace Vyx {
namespace Models {
class ChatModel;
}
namespace Controllers {

// The chat of a communication session: its messages, in arrival order,
// each as "sender: text", and sending. QML reads `isGroupChat`.
class ChatInterface : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isGroupChat READ isGroupChat NOTIFY groupChanged)
    Q_PROPERTY(QStringList messages READ messages NOTIFY messagesChanged)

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
    // The messages with their senders, times and runs (owned by the chat).
    Models::ChatModel* getChatModel() const { return m_ChatModel; }
    Q_INVOKABLE void sendMessage(const QString& text);
    // Deletes one message by its id from the chat's history.
    Q_INVOKABLE bool deleteMessage(const QString& id);
    // Used by the controller: a message arrived (or was sent).
    void appendMessage(const QString& from, const QString& text);

signals:
    void groupChanged();
    void messagesChanged();
    void messageReceived(const QString& from, const QString& text);
    // Every message, sent (empty from) or received, after it was added.
    void messageAppended(const QString& from, const QString& text);
    void closed(const QString& reason);

private:
    QString m_Id;
    Sender m_Sender;
    bool m_Group = false;
    bool m_AlertsPending = true;
    QStringList m_Messages;
    Models::ChatModel* m_ChatModel;
};

} // namespace Controllers
} // namespace Vyx
