#include "ChatInterface.h"

#include <Vyx/Models/ChatModel.h>

namespace Vyx {
namespace Controllers {

ChatInterface::ChatInterface(const QString& id, Sender sender, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Sender(std::move(sender))
    , m_ChatModel(new Models::ChatModel(this, QString(), this))
{}

void ChatInterface::setGroupChat(bool group)
{
    if (group == m_Group)
        return;
    m_Group = group;
    emit groupChanged();
}

void ChatInterface::sendMessage(const QString& text)
{
    if (text.trimmed().isEmpty() || !m_Sender)
        return;
    m_Sender(text);
    appendMessage(QString(), text);
}

bool ChatInterface::deleteMessage(const QString& id)
{
    return m_ChatModel->deleteMessage(id);
}

void ChatInterface::appendMessage(const QString& from, const QString& text)
{
    m_Messages.append((from.isEmpty() ? QStringLiteral("me") : from) + QStringLiteral(": ") + text);
    emit messagesChanged();
    emit messageAppended(from, text);
    if (!from.isEmpty())
        emit messageReceived(from, text);
}

} // namespace Controllers
} // namespace Vyx
