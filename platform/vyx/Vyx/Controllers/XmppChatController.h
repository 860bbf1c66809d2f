#pragma once

#include <Vyx/Backend/Channel.h>

#include <QPointer>

namespace Vyx {
namespace Controllers {

class ChatInterface;
class CommsSessionController;
class CommunicationSession;

// The client side of the area "chats": the messages of one-to-one chats
// (with their ids and times) and the typing notices go into the chats of
// the communication sessions; sending and typing go out. Made by the
// communication-session controller, whose sessions hold the chats; the
// session manager hands it out as xmppChatController().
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
    // The first message of a chat with an address: the session follows from
    // the service's answer.
    void createChat(const QString& address, const QString& text);
    void closeChat(const QString& chatId);

signals:
    // A message arrived in a chat (after the chat has it).
    void messageReceived(Vyx::Controllers::ChatInterface* chat, const QString& from, const QString& text);

private:
    void onMessage(const Backend::Event& event);
    void onTyping(const Backend::Event& event);

    QPointer<CommsSessionController> m_Sessions;
};

} // namespace Controllers
} // namespace Vyx
