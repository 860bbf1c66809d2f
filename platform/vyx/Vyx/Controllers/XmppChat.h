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
    Q_PROPERTY(int ownAffiliation READ getOwnAffiliation NOTIFY ownAffiliationChanged)

public:
    enum State { Idle = 0, Joining = 1, Active = 2, Left = 3, Creating = 4 };
    Q_ENUM(State)

    // `roomJid` empty: a one-to-one chat.
    XmppChat(const QString& id, const QString& roomJid, Sender sender, QObject* parent = nullptr);

    bool isRoom() const override { return !m_Room.isEmpty(); }
    QString roomJid() const { return m_Room; }
    int getState() const { return m_State; }
    // A one-to-one chat grows into the room `roomJid`: the same chat, its
    // messages kept as the room's history context, becomes the room's
    // (group, not yet entered). False for a chat that is a room already.
    bool becomeRoom(const QString& roomJid);
    void setState(State state);
    // The user's affiliation in the room (7 owner, 6 administrator, 5 and below members; 0 unknown).
    int getOwnAffiliation() const { return m_OwnAffiliation; }
    void setOwnAffiliation(int affiliation)
    {
        if (affiliation == m_OwnAffiliation)
            return;
        m_OwnAffiliation = affiliation;
        emit ownAffiliationChanged();
    }

public slots:
    // Ends the chat: a room is left and its session closed. A chat the room
    // already ended (dismissed, destroyed) is still closed once, so that its
    // session lets it go.
    void close();

signals:
    void chatStateChanged(int state);
    void closeRequested(Vyx::Controllers::XmppChat* chat);
    void ownAffiliationChanged();

private:
    QString m_Room;
    State m_State = Idle;
    bool m_CloseRequested = false;
    int m_OwnAffiliation = 0;
};

} // namespace Controllers
} // namespace Vyx
