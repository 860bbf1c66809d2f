#include "ChatModel.h"

#include <Vyx/Controllers/ChatInterface.h>

#include <QTimer>

namespace Vyx {
namespace Models {

ChatModel::ChatModel(Controllers::ChatInterface* chat, const QString& ownId, QObject* parent)
    : QObject(parent)
    , m_Chat(chat)
    , m_OwnId(ownId)
{
    if (chat)
        connect(chat, &Controllers::ChatInterface::messageAppended, this, &ChatModel::chatMessage);
}

void ChatModel::chatMessage(const QString& from, const QString& text)
{
    if (from.isEmpty())
        append(0, m_OwnId, text, QDateTime::currentDateTime());
    else
        append(1, from, text, QDateTime::currentDateTime());
}

void ChatModel::append(int direction, const QString& sender, const QString& text, const QDateTime& time, int status)
{
    Data::Message::Data message;
    message.setDirection(direction);
    message.setSender(sender);
    message.setContentStr(text);
    message.setTimestamp(time);
    message.setStatus(status);
    message.setId(QString::number(m_NextId++));
    message.setIsFirstMessage(m_Messages.isEmpty() || m_Messages.constLast().getSender() != sender
                              || m_Messages.constLast().getDirection() != direction);
    if (direction == 1)
        ++m_Unread;
    m_Messages.append(message);
    emit messageAdded(m_Messages.size() - 1, m_Messages.last());
}

void ChatModel::getMessagesFrom(MessageAge age)
{
    Q_UNUSED(age)
    // Everything of this chat is kept in memory: every age shows it all.
    QTimer::singleShot(0, this, &ChatModel::modelReset);
}

void ChatModel::setMessagesRead()
{
    m_Unread = 0;
}

void ChatModel::deleteHistory()
{
    m_Messages.clear();
    m_Unread = 0;
    emit modelReset();
}

bool ChatModel::deleteMessage(const QString& id)
{
    for (int i = 0; i < m_Messages.size(); ++i) {
        if (m_Messages.at(i).getId() == id) {
            Data::Message::Data removed = m_Messages.takeAt(i);
            emit messageRemoved(i, removed);
            return true;
        }
    }
    return false;
}

} // namespace Models
} // namespace Vyx
