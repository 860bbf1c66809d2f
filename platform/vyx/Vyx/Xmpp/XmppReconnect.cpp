/*
 * Schedules sign-in attempts on a lost connection with a doubling delay, until the link returns or
 * the give-up time passes. begin() starts it, the timer calls attempt(), and the session reports
 * each attempt's result through attemptFailed() or finish(). m_InFlight admits one failure report
 * per attempt.
 */
#include "XmppReconnect.h"

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>

namespace Vyx {
namespace Xmpp {

XmppReconnect::XmppReconnect(QXmppClient* client, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Timer(new QTimer(this))
{
    m_Timer->setSingleShot(true);
    connect(m_Timer, &QTimer::timeout, this, &XmppReconnect::attempt);
}

void XmppReconnect::begin(const QString& why)
{
    if (m_Active)
        return;
    m_Active = true;
    m_InFlight = false;
    m_Attempts = 0;
    // A negative first delay counts as zero.
    m_Delay = qMax(0, m_Policy.firstDelayMs);
    m_Since.start();
    LOG_WARNING() << "XMPP: the connection is lost (" << why << "); signing in again in " << m_Delay << " ms";
    m_Timer->start(m_Delay);
}

void XmppReconnect::attemptFailed(const QString& why)
{
    if (!m_Active || !m_InFlight)
        return;
    m_InFlight = false;
    // The give-up time runs from begin(), not from the last attempt.
    if (m_Since.elapsed() >= m_Policy.giveUpMs) {
        LOG_WARNING() << "XMPP: the server did not come back in " << m_Since.elapsed() / 1000 << " s after "
                      << m_Attempts << " attempts (" << why << "); the session is lost";
        m_Active = false;
        emit gaveUp(why);
        return;
    }
    // For example, with the default policy the delays after each failure run 2000, 4000, 8000 and
    // then 15000 ms, since 16000 is capped. The qMax(1, …) lets a zero first delay grow too: 1, 2,
    // 4 ms.
    m_Delay = qMin(qMax(1, m_Delay * 2), qMax(m_Policy.firstDelayMs, m_Policy.maxDelayMs));
    // The last attempt is made at the give-up time, not after it.
    const qint64 left = qMax<qint64>(0, m_Policy.giveUpMs - m_Since.elapsed());
    // Near the end the wait is shortened, so that the last attempt falls at the give-up time.
    const int delay = int(qMin<qint64>(m_Delay, left));
    LOG_INFO() << "XMPP: attempt " << m_Attempts << " to sign in again failed (" << why << "); next in " << delay
               << " ms";
    m_Timer->start(delay);
}

void XmppReconnect::finish()
{
    if (!m_Active)
        return;
    LOG_INFO() << "XMPP: signed in again after " << m_Since.elapsed() << " ms and " << m_Attempts << " attempts";
    m_Active = false;
    m_InFlight = false;
    m_Timer->stop();
}

void XmppReconnect::stop()
{
    m_Active = false;
    m_InFlight = false;
    m_Timer->stop();
}

void XmppReconnect::attempt()
{
    if (!m_Active || !m_Client)
        return;
    ++m_Attempts;
    // The same account, server and presence as before the drop.
    const QXmppConfiguration config = m_Client->configuration();
    const QXmppPresence presence = m_Client->clientPresence();
    // A client that is not fully disconnected is disconnected first, so that the new connection
    // starts clean.
    if (m_Client->state() != QXmppClient::DisconnectedState)
        m_Client->disconnectFromServer();
    m_InFlight = true;
    m_Client->connectToServer(config, presence);
}

} // namespace Xmpp
} // namespace Vyx
