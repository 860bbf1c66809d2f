#include "ChatInterface.h"

namespace Vyx {
namespace Controllers {

ChatInterface::ChatInterface(const QString& id, Sender sender, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Sender(std::move(sender))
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

void ChatInterface::appendMessage(const QString& from, const QString& text)
{
    m_LastMessage = text;
    m_Messages.append((from.isEmpty() ? QStringLiteral("me") : from) + QStringLiteral(": ") + text);
    emit messagesChanged();
    if (!from.isEmpty())
        emit messageReceived(from, text);
}

void ChatInterface::setRoomDetails(const QString& name, const QString& ownerName, const QString& jid, bool owner)
{
    const bool subject = name != m_RoomName;
    m_RoomName = name;
    m_OwnerName = ownerName;
    m_RoomJid = jid;
    m_RoomOwner = owner;
    if (subject)
        emit subjectChanged();
}

} // namespace Controllers
} // namespace Vyx
