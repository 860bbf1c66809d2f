/*
 * Keeps one chat's state for QML and the controller. A ChatModel it owns holds the messages, while
 * the object itself tracks group and room details, who is typing and the user's composing flag.
 * Sending goes through the Sender function, which is given at construction and may be replaced
 * later. A sent text enters the model at once without an id, and the controller settles it with
 * confirmSent or sendingFailed. Each setter emits only on a real change.
 */
#include "ChatInterface.h"

#include <Vyx/Models/ChatModel.h>

namespace Vyx {
namespace Controllers {

namespace Msg = Vyx::Data::Message;
using MessageData = Msg::Data;

ChatInterface::ChatInterface(const QString& id, Sender sender, QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Sender(std::move(sender))
    , m_Model(new Models::ChatModel(this))
{
    // Registering both types under their full names lets queued connections and QML carry the
    // arguments of authorizationFailed and closed.
    qRegisterMetaType<Vyx::Controllers::ChatError::ChatRoomJoinError>("Vyx::Controllers::ChatError::ChatRoomJoinError");
    qRegisterMetaType<Vyx::Controllers::ChatInterface*>("Vyx::Controllers::ChatInterface*");
}

ChatInterface::~ChatInterface() = default;

void ChatInterface::setGroupChat(bool group)
{
    // Only a real change emits; showAddUsersInfo fires only when the chat switches to a group, not
    // when true is set again.
    if (group == m_Group)
        return;
    m_Group = group;
    emit groupChanged();
    if (group)
        emit m_Model->showAddUsersInfo();
}

QStringList ChatInterface::messages() const
{
    // A line holds the start of its message: a message of megabytes costs
    // no more than one of a few thousand characters, at every reading.
    constexpr int kShown = 4000;
    QStringList lines;
    for (const MessageData& message : m_Model->getMessages()) {
        const QString who = message.getDirection() == Msg::Sent ? QStringLiteral("me") : message.getSender();
        const QString text = message.getContentStr();
        if (text.size() <= kShown) {
            lines.append(who + QStringLiteral(": ") + text);
            continue;
        }
        // For a 5,000-character text, cut is 3,999, so characters 0 to 3,998 are kept. If
        // character 3,998 is a high surrogate, cut drops to 3,998 so its low half is not split
        // off, and the ellipsis ends the line either way.
        int cut = kShown - 1;
        // A pair of surrogates stays whole.
        if (text.at(cut - 1).isHighSurrogate())
            --cut;
        QString line = who + QStringLiteral(": ");
        line.append(text.leftRef(cut));
        line.append(QChar(0x2026));
        lines.append(line);
    }
    return lines;
}

QString ChatInterface::getLastMessage() const
{
    const QList<MessageData>& all = m_Model->getMessages();
    return all.isEmpty() ? QString() : all.last().getContentStr();
}

void ChatInterface::setSubject(const QString& subject)
{
    if (subject == m_Subject)
        return;
    m_Subject = subject;
    emit subjectChanged();
}

void ChatInterface::sendMessage(const QString& text)
{
    // The empty test uses the trimmed text, but the untrimmed text is stored and sent; without a
    // sender nothing is stored either.
    if (text.trimmed().isEmpty() || !m_Sender)
        return;
    // The empty id and sender mark the user's waiting message, which confirmSent and sendingFailed
    // look up by that empty id.
    m_Model->addMessage(MessageData(QString(), Msg::Sent, QDateTime::currentDateTime(), QString(), text));
    emit messagesChanged();
    // Sending ends composing locally; composingChanged fires after the sender runs and only if the
    // flag was set, and no notice goes through m_TypingSender.
    const bool wasComposing = m_Composing;
    m_Composing = false;
    m_Sender(text);
    if (wasComposing)
        emit composingChanged();
}

void ChatInterface::setComposing(bool typing)
{
    if (typing == m_Composing)
        return;
    m_Composing = typing;
    if (m_TypingSender)
        m_TypingSender(typing);
    emit composingChanged();
}

bool ChatInterface::addMessage(const MessageData& message)
{
    if (m_Model->hasSameMessage(message))
        return false;
    const QString from = message.getSender();
    // A received message means its sender stopped typing, so they leave the typers list before the
    // message is added.
    if (message.getDirection() == Msg::Received)
        setTyping(from, false);
    m_Model->addMessage(message);
    emit messagesChanged();
    if (message.getDirection() == Msg::Received)
        emit messageReceived(from, message.getContentStr());
    return true;
}

void ChatInterface::appendMessage(const QString& from, const QString& text)
{
    // An empty `from` makes a Sent message without a sender: it shows as "me" and emits no
    // messageReceived.
    addMessage(
        MessageData(QString(), from.isEmpty() ? Msg::Sent : Msg::Received, QDateTime::currentDateTime(), from, text));
}

void ChatInterface::confirmSent(const QString& text, const QString& id, const QDateTime& time)
{
    MessageData confirmed(id, Msg::Sent, time.isValid() ? time : QDateTime::currentDateTime(), QString(), text,
                          Vyx::Data::Comms::Status::Delivered);
    // The model is asked to update the message waiting under the empty id; if it updates none, the
    // confirmation goes in through addMessage, which drops an exact repeat.
    if (!m_Model->updateMessage(QString(), confirmed))
        addMessage(confirmed);
}

void ChatInterface::sendingFailed(const QString& text)
{
    MessageData failed(QString(), Msg::Sent, QDateTime::currentDateTime(), QString(), text,
                       Vyx::Data::Comms::Status::TimedOut);
    // The service gave it no id: it gets one of its own, so that a second
    // failure of the same text marks the next waiting message.
    failed.setId(QStringLiteral("unsent-%1").arg(++m_Unsent));
    // The fallback adds straight to the model, so no duplicate check runs; messagesChanged and
    // messageSendingFailed fire in both cases.
    if (!m_Model->updateMessage(QString(), failed))
        m_Model->addMessage(failed);
    emit messagesChanged();
    emit messageSendingFailed();
}

void ChatInterface::setTyping(const QString& who, bool typing)
{
    if (who.isEmpty())
        return;
    // The change is made on a copy and compared: adding a name already listed or removing an
    // absent one emits nothing. For example, ["p1"] with ("p2", true) gives ["p1", "p2"] and one
    // typersChanged.
    QStringList typers = m_Typers;
    if (typing && !typers.contains(who))
        typers.append(who);
    else if (!typing)
        typers.removeAll(who);
    if (typers == m_Typers)
        return;
    m_Typers = typers;
    emit typersChanged(m_Typers);
}

void ChatInterface::clearTypers()
{
    if (m_Typers.isEmpty())
        return;
    m_Typers.clear();
    emit typersChanged(m_Typers);
}

bool ChatInterface::deleteMessage(const QString& id)
{
    return m_Model->removeMessage(id);
}

void ChatInterface::setRoomDetails(const QString& name, const QString& ownerName, const QString& jid, bool owner)
{
    // subjectChanged fires only when the room name differs; roomDetailsChanged fires on every
    // call.
    const bool subject = name != m_RoomName;
    m_RoomName = name;
    m_OwnerName = ownerName;
    m_RoomJid = jid;
    m_RoomOwner = owner;
    if (subject)
        emit subjectChanged();
    emit roomDetailsChanged();
}

void ChatInterface::setRoomNotExistent(bool gone)
{
    if (gone == m_RoomGone)
        return;
    m_RoomGone = gone;
    emit roomNotExistentChanged();
}

} // namespace Controllers
} // namespace Vyx
