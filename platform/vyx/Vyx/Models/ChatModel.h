#pragma once

#include <Vyx/Data/Message.h>

#include <QList>
#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Controllers {
class ChatInterface;
}
namespace Models {

// The messages of one chat with their senders, times and runs, fed by the
// chat of a communication session. A message that starts a run (a sender
// other than the previous message's) has getIsFirstMessage() set.
class ChatModel : public QObject
{
    Q_OBJECT

public:
    enum MessageAge { Recent = 0, Yesterday = 1, LastWeek = 2, LastMonth = 3, All = 4 };
    Q_ENUM(MessageAge)

    // `ownId` is the sender id of the user's own messages.
    ChatModel(Controllers::ChatInterface* chat, const QString& ownId, QObject* parent = nullptr);

    const QList<Data::Message::Data>& getMessages() const { return m_Messages; }
    // Answers with modelReset() (from the event loop).
    void getMessagesFrom(MessageAge age);
    void setMessagesRead();
    void deleteHistory();
    bool deleteMessage(const QString& id);
    int unreadCount() const { return m_Unread; }

    // Adds a message as the chat delivers it (direction 0 sent, 1 received).
    void append(int direction, const QString& sender, const QString& text, const QDateTime& time,
                int status = Data::Comms::Status::Sent);

signals:
    void messageAdded(int index, Vyx::Data::Message::Data& message);
    void messageRemoved(int index, Vyx::Data::Message::Data& message);
    void messageUpdated(int index, Vyx::Data::Message::Data& message);
    void modelReset();
    void showAddUsersInfo();

private:
    void chatMessage(const QString& from, const QString& text);

    QPointer<Controllers::ChatInterface> m_Chat;
    QString m_OwnId;
    QList<Data::Message::Data> m_Messages;
    int m_Unread = 0;
    int m_NextId = 1;
};

} // namespace Models
} // namespace Vyx
