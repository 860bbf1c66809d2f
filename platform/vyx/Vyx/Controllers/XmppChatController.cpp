#include "XmppChatController.h"

#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/Message.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDateTime>

namespace Vyx {
namespace Controllers {

namespace {
const QString KeySession = QStringLiteral("session");
const QString KeyPeer = QStringLiteral("peer");
const QString KeyId = QStringLiteral("id");
const QString KeyTime = QStringLiteral("time");
const QString KeyFrom = QStringLiteral("from");
const QString KeyText = QStringLiteral("text");

// The service's time of a message; the local time when it sent none.
QDateTime timeOf(const QVariantMap& data)
{
    bool ok = false;
    const qint64 ms = data.value(KeyTime).toLongLong(&ok);
    // Years 1970 to 9999.
    if (!ok || ms < 0 || ms > 253402300799999LL)
        return QDateTime::currentDateTime();
    return QDateTime::fromMSecsSinceEpoch(ms);
}
} // namespace

XmppChatController::XmppChatController(CommsSessionController* sessions)
    : Backend::AreaController(QStringLiteral("chats"), sessions)
    , m_Sessions(sessions)
{}

void XmppChatController::handleEvent(const Backend::Event& event)
{
    if (event.kind == QLatin1String("message"))
        onMessage(event);
    else if (event.kind == QLatin1String("typing"))
        onTyping(event);
    else
        LOG_DEBUG() << "XmppChatController: event " << event.kind << " ignored";
}

void XmppChatController::onMessage(const Backend::Event& event)
{
    const QString sessionId = event.data.value(KeySession).toString();
    const QString peer = event.data.value(KeyPeer).toString();
    if (!m_Sessions || sessionId.isEmpty() || peer.isEmpty()) {
        LOG_WARNING() << "XmppChatController: message without session or party; ignored";
        return;
    }
    CommunicationSession* session = m_Sessions->sessionFor(sessionId, peer, true);
    ChatInterface* chat = session->ensureChat(event.objectId);
    const QString from = event.data.value(KeyFrom).toString();
    const QString text = event.data.value(KeyText).toString();
    const Data::Message::Data message(event.data.value(KeyId).toString(), Data::Message::Received,
                                      timeOf(event.data), from, text);
    if (!chat->addMessage(message)) {
        LOG_INFO() << "XmppChatController: message " << message.getId() << " came twice; dropped";
        return;
    }
    session->setState(session->getState() | CommunicationSession::ChatMedia);
    emit messageReceived(chat, from, text);
}

void XmppChatController::onTyping(const Backend::Event& event)
{
    if (!m_Sessions)
        return;
    CommunicationSession* session = m_Sessions->findSession(event.data.value(KeySession).toString());
    // Typing opens no session: without one the notice has nobody to tell.
    if (!session || !session->getChat())
        return;
    session->getChat()->setTyping(event.data.value(KeyFrom).toString(),
                                  event.data.value(QStringLiteral("typing")).toBool());
}

void XmppChatController::sendMessage(CommunicationSession* session, const QString& text)
{
    if (!session)
        return;
    QPointer<CommunicationSession> guarded(session);
    request(QStringLiteral("send"), QString(),
            {{QStringLiteral("to"), session->getPeerAddress()}, {KeyText, text}},
            [guarded, text](const Backend::Reply& reply) {
                if (!guarded || !guarded->getChat())
                    return;
                ChatInterface* chat = guarded->getChat();
                if (!reply.success) {
                    LOG_WARNING() << "XmppChatController: message not sent: " << reply.error;
                    chat->sendingFailed(text);
                    return;
                }
                if (chat->objectId().isEmpty())
                    chat->setObjectId(reply.data.value(QStringLiteral("chat")).toString());
                chat->confirmSent(text, reply.data.value(KeyId).toString(), timeOf(reply.data));
            });
}

void XmppChatController::sendTyping(CommunicationSession* session, bool typing)
{
    if (session)
        request(QStringLiteral("typing"), QString(),
                {{QStringLiteral("to"), session->getPeerAddress()}, {QStringLiteral("typing"), typing}});
}

void XmppChatController::createChat(const QString& address, const QString& text)
{
    const QString to = address.trimmed();
    if (to.isEmpty() || text.isEmpty() || !channel())
        return;
    QPointer<XmppChatController> self(this);
    request(QStringLiteral("send"), QString(), {{QStringLiteral("to"), to}, {KeyText, text}},
            [self, to, text](const Backend::Reply& reply) {
                if (!self || !self->m_Sessions || !reply.success)
                    return;
                CommunicationSession* session
                    = self->m_Sessions->sessionFor(reply.data.value(KeySession).toString(), to, false);
                ChatInterface* chat = session->ensureChat(reply.data.value(QStringLiteral("chat")).toString());
                chat->confirmSent(text, reply.data.value(KeyId).toString(), timeOf(reply.data));
                session->setState(session->getState() | CommunicationSession::ChatMedia);
            });
}

void XmppChatController::closeChat(const QString& chatId)
{
    if (!chatId.isEmpty())
        request(QStringLiteral("close"), chatId);
}

} // namespace Controllers
} // namespace Vyx
