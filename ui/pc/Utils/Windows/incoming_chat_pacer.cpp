#include "Utils/Windows/incoming_chat_pacer.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>

namespace Utils {

IncomingChatPacer::IncomingChatPacer(std::function<bool(const Session*)> isOpen, QObject* parent)
    : QObject(parent)
    , m_IsOpen(std::move(isOpen))
{
    // A zero-interval single shot fires once the event loop has finished
    // what it is doing now, that is on the next pass.
    m_PassEnd.setSingleShot(true);
    m_PassEnd.setInterval(0);
    CONNECT4(&m_PassEnd, &QTimer::timeout, this, [this] { m_AtOnce.clear(); });
    m_Next.setSingleShot(true);
    CONNECT4(&m_Next, &QTimer::timeout, this, &IncomingChatPacer::nextWindow);
}

void IncomingChatPacer::prune()
{
    for (int i = m_Waiting.size() - 1; i >= 0; --i) {
        Session* session = m_Waiting.at(i);
        if (!session || (m_IsOpen && !m_IsOpen(session))) {
            m_Waiting.removeAt(i);
            m_Crowded = true;
        }
    }
}

bool IncomingChatPacer::admit(Session* session)
{
    if (!session)
        return false;
    if (isWaiting(session))
        return false;
    prune();
    int madeNow = 0;
    for (const QPointer<Session>& made : m_AtOnce)
        if (made && !made->getCall())
            ++madeNow;
    if (!m_Burst && m_Waiting.isEmpty() && madeNow < atOncePerPass()) {
        m_AtOnce.append(session);
        m_PassEnd.start();
        return true;
    }
    LOG_CAT_FN(1, "AppLogger", "Utils::IncomingChatPacer::admit")
        << "Session " << session->getId() << " waits for its window (" << m_Waiting.size() << " before it)";
    m_Waiting.append(session);
    if (!m_Burst) {
        m_Burst = true;
        m_SinceWindow.start();
    }
    // Each newcomer puts the windows off while the burst goes on, but not
    // past the longest wait; while newcomers close waiting sessions to make
    // room, any window made now would soon go with its session: they wait
    // for the end of the burst.
    if (!m_Next.isActive() || m_Crowded || m_SinceWindow.elapsed() < longestWaitMs())
        m_Next.start(m_Crowded ? crowdedQuietMs() : quietMs());
    return false;
}

bool IncomingChatPacer::isWaiting(const Session* session) const
{
    for (const QPointer<Session>& waiting : m_Waiting)
        if (waiting && waiting.data() == session)
            return true;
    return false;
}

void IncomingChatPacer::release(const Session* session)
{
    for (int i = m_Waiting.size() - 1; i >= 0; --i)
        if (m_Waiting.at(i).data() == session)
            m_Waiting.removeAt(i);
}

void IncomingChatPacer::callGained(const Session* session)
{
    for (int i = m_AtOnce.size() - 1; i >= 0; --i)
        if (m_AtOnce.at(i).data() == session)
            m_AtOnce.removeAt(i);
}

QList<IncomingChatPacer::Session*> IncomingChatPacer::waiting() const
{
    QList<Session*> out;
    for (const QPointer<Session>& session : m_Waiting)
        if (session && (!m_IsOpen || m_IsOpen(session)))
            out.append(session);
    return out;
}

void IncomingChatPacer::nextWindow()
{
    prune();
    if (m_Waiting.isEmpty()) {
        // A whole pass with nothing waiting: the burst is over.
        m_Burst = false;
        m_Crowded = false;
        return;
    }
    QPointer<Session> session = m_Waiting.takeFirst();
    // Another pass follows this one: the next window, or the end of the burst.
    m_Next.start(0);
    m_SinceWindow.start();
    m_Crowded = false;
    emit windowDue(session);
}

} // namespace Utils
