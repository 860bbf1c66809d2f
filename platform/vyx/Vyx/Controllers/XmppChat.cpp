/*
 * Keeps a chat's room address and room state. A chat made without a room starts Active; a room
 * starts Idle and is a group chat. A one-to-one chat can become a room once, and close() acts only
 * once.
 */
#include "XmppChat.h"

namespace Vyx {
namespace Controllers {

XmppChat::XmppChat(const QString& id, const QString& roomJid, Sender sender, QObject* parent)
    : ChatInterface(id, std::move(sender), parent)
    , m_Room(roomJid)
    , m_State(roomJid.isEmpty() ? Active : Idle)
{
    qRegisterMetaType<Vyx::Controllers::XmppChat*>("Vyx::Controllers::XmppChat*");
    if (!roomJid.isEmpty())
        setGroupChat(true);
}

void XmppChat::setState(State state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit chatStateChanged(state);
}

bool XmppChat::becomeRoom(const QString& roomJid)
{
    if (isRoom() || roomJid.isEmpty())
        return false;
    m_Room = roomJid;
    m_State = Idle;
    setObjectId(roomJid);
    setGroupChat(true);
    return true;
}

void XmppChat::close()
{
    if (m_CloseRequested)
        return;
    m_CloseRequested = true;
    // The state is read before setState(Left), so a chat that was already Left emits only
    // closeRequested, and every other chat also emits closed(this, 0).
    const bool ended = m_State == Left;
    setState(Left);
    emit closeRequested(this);
    if (!ended)
        emit closed(this, 0);
}

} // namespace Controllers
} // namespace Vyx
