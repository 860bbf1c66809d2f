#pragma once

#include <Vyx/Controllers/ChatInterface.h>

namespace Vyx {
namespace Controllers {

// A chat over the chats area: one-to-one, or a chat room (by the room's
// address). A room has a state: joining while the service has not let the
// user in, creating while a new room waits for its first configuration,
// active, or left.
class XmppChat : public ChatInterface
{
    Q_OBJECT

public:
    enum State { Idle = 0, Joining = 1, Active = 2, Left = 3, Creating = 4 };
    Q_ENUM(State)

    // `roomJid` empty: a one-to-one chat.
    XmppChat(const QString& id, const QString& roomJid, Sender sender, QObject* parent = nullptr);

    bool isRoom() const override { return !m_Room.isEmpty(); }
    QString roomJid() const { return m_Room; }
    int getState() const { return m_State; }
    void setState(State state);

public slots:
    // Ends the chat: a room is left and its session closed.
    void close();

signals:
    void chatStateChanged(int state);
    void closeRequested(Vyx::Controllers::XmppChat* chat);

private:
    QString m_Room;
    State m_State = Idle;
};

} // namespace Controllers
} // namespace Vyx
