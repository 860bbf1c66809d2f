/*
 * Finds and makes the communication sessions of chat rooms on top of a CommsSessionController. A
 * room's session is found by scanning all sessions for a room XmppChat whose bare address matches.
 * When none exists, the SessionMaker callback makes one under a temporary "local-room:" id, which
 * name later swaps for the service's id. It also marks and opens private chats with a room's
 * occupants.
 */
#include "XmppRoomSessions.h"

#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Utils/Jid.h>

#include <Hyl/Core/Logging/Log.h>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;

namespace Vyx {
namespace Controllers {

namespace {
const QString LocalRoom = QStringLiteral("local-room:");
} // namespace

XmppRoomSessions::XmppRoomSessions(CommsSessionController* sessions, SessionMaker make)
    : m_Sessions(sessions)
    , m_Make(std::move(make))
{}

QString XmppRoomSessions::roomKey(const QString& roomJid)
{
    return Vyx::Utils::Jid::toBare(roomJid);
}

CommunicationSession* XmppRoomSessions::sessionOf(const QString& roomJid) const
{
    if (!m_Sessions)
        return nullptr;
    const QString room = roomKey(roomJid);
    // The scan is linear over every session and compares bare addresses, so any resource in
    // roomJid is ignored.
    for (CommunicationSession* session : m_Sessions->getSessions()) {
        auto* chat = qobject_cast<XmppChat*>(session->getChat());
        if (chat && chat->isRoom() && roomKey(chat->roomJid()) == room)
            return session;
    }
    return nullptr;
}

XmppChat* XmppRoomSessions::chatOf(const QString& roomJid) const
{
    CommunicationSession* session = sessionOf(roomJid);
    return session ? qobject_cast<XmppChat*>(session->getChat()) : nullptr;
}

CommunicationSession* XmppRoomSessions::sessionFor(const QString& room)
{
    if (CommunicationSession* session = sessionOf(room))
        return session;
    // The temporary id is the prefix followed by the room exactly as passed, not its bare form.
    return m_Sessions && m_Make ? m_Make(LocalRoom + room, room) : nullptr;
}

void XmppRoomSessions::name(CommunicationSession* session, const QString& sessionId) const
{
    // Only a session still under its temporary id is renamed, and only when no other session
    // already has the new id, so ids stay unique.
    if (session && m_Sessions && session->getId().startsWith(LocalRoom) && !sessionId.isEmpty()
        && !m_Sessions->findSession(sessionId))
        session->setId(sessionId);
}

void XmppRoomSessions::notePrivateChat(CommunicationSession* session, const QString& peer) const
{
    const QString room = Vyx::Utils::Jid::toBare(peer);
    // A peer counts as a room occupant only if it has a resource and its bare address is a room
    // with a different session. A nick already set is kept.
    if (session && session->privateChatNick().isEmpty() && !Vyx::Utils::Jid::resource(peer).isEmpty() && sessionOf(room)
        && sessionOf(room) != session)
        session->setPrivateChatNick(Vyx::Utils::Jid::resource(peer));
}

CommunicationSession* XmppRoomSessions::openPrivateChat(const QVariantMap& answer)
{
    const QString to = answer.value(ChatsWords::Field::To).toString();
    const QString sessionId = answer.value(Backend::Keys::Session).toString();
    const QString chatId = answer.value(ChatsWords::Field::Chat).toString();
    // Party, session id and chat id are all required; the chat id goes to ensureChat below.
    if (to.isEmpty() || sessionId.isEmpty() || chatId.isEmpty()) {
        LOG_WARNING() << "XmppChatController: a private chat's answer without party, session or chat; ignored";
        return nullptr;
    }
    CommunicationSession* session = m_Sessions && m_Make ? m_Make(sessionId, to) : nullptr;
    if (!session)
        return nullptr;
    // The occupant's nickname is the resource part of "to". The session then gains chat media and
    // is made the active one.
    session->setPrivateChatNick(Vyx::Utils::Jid::resource(to));
    session->ensureChat(chatId);
    session->setState(session->getState() | CommunicationSession::ChatMedia);
    m_Sessions->activateSession(session);
    return session;
}

} // namespace Controllers
} // namespace Vyx
