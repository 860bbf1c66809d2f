#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

class QTimer;
class QXmppClient;

namespace Vyx {
namespace Xmpp {

// How a session that lost its server tries to get it back: the first
// attempt after `firstDelayMs`, each further one after twice the last
// delay up to `maxDelayMs`; after `giveUpMs` without success the session
// is lost for good.
struct ReconnectPolicy
{
    int firstDelayMs = 1000;
    int maxDelayMs = 15000;
    int giveUpMs = 5 * 60 * 1000;
};

// Signs an open session's QXmppClient in again after its link dropped,
// with the configuration and presence it had. The session tells it when
// the link dropped (`begin`), when an attempt failed (`attemptFailed`) and
// when the client is connected again (`finish`); it says when the time is
// up (`gaveUp`). Nothing is attempted once stopped.
class XmppReconnect : public QObject
{
    Q_OBJECT

public:
    XmppReconnect(QXmppClient* client, QObject* parent = nullptr);

    void setPolicy(const ReconnectPolicy& policy) { m_Policy = policy; }
    const ReconnectPolicy& policy() const { return m_Policy; }

    // Between a drop and the link's return (or the give-up).
    bool isActive() const { return m_Active; }
    // Attempts made since the drop.
    int attempts() const { return m_Attempts; }

    // The link dropped: attempts start after the first delay. Nothing
    // happens when already active.
    void begin(const QString& why);
    // The attempt under way failed; the next is scheduled, or the time is
    // up. Ignored when no attempt is under way (a second report of one
    // failure).
    void attemptFailed(const QString& why);
    // The client is connected again.
    void finish();
    // No more attempts (sign-out, abandon, a failure that no attempt mends).
    void stop();

signals:
    void gaveUp(const QString& why);

private:
    void schedule();
    void attempt();

    QPointer<QXmppClient> m_Client;
    ReconnectPolicy m_Policy;
    QTimer* m_Timer = nullptr;
    QElapsedTimer m_Since;
    int m_Delay = 0;
    int m_Attempts = 0;
    bool m_Active = false;
    bool m_InFlight = false;
};

} // namespace Xmpp
} // namespace Vyx
