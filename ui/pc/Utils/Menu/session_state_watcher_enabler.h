#pragma once

// Turns the state of the session into one bool: enabled while the watched
// sub-session (kind 0 or 1, the session manager's first or second) is
// connected and the session is not reconnecting. A kind that names no
// sub-session (such as 2) follows the reconnection alone. The value is
// announced by sessionEnabled(bool) only when it changes, and can be bound
// as a vote into an aggregated state, to an action's visibility or to a
// widget.

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Sessions/SubSession.h>

#include <QObject>

class QAction;
class QWidget;

namespace Utils {

class AggregationEnabler;

class SessionStateWatcherEnabler : public QObject
{
    Q_OBJECT

public:
    SessionStateWatcherEnabler(Vyx::Sessions::SessionManagerBase* manager, int subSessionKind, QObject* parent);

    bool isSessionEnabled() const { return m_SubSessionReady && !m_Reconnecting; }

    // Each returns whether the connection was made (false for a null target).
    // Votes the current value into the enabler, then follows.
    bool bindTo(AggregationEnabler* enabler);
    // Shows or hides the action by the current value, then follows.
    bool bindVisibility(QAction* action);
    // Applies the current value through `slot` (Qt's SLOT() form, one bool
    // argument) or, without one, through setEnabled, then follows.
    bool bindTo(QWidget* widget, const char* slot = nullptr);
    // Only follows, through the object's setEnabled(bool).
    bool bindEnabled(QObject* object);

signals:
    void sessionEnabled(bool enabled);

public slots:
    void cbSubSessionStateChanged(Vyx::Sessions::SessionManagerBase* manager,
                                  const Vyx::Sessions::SubSession* subSession, Vyx::Sessions::SubSession::State state);
    void cbReconnectionStateChanged(Vyx::Sessions::SessionManagerBase* manager, bool reconnecting);

private:
    void setReady(bool ready);

    int m_SubSessionKind;
    bool m_SubSessionReady = false;
    bool m_Reconnecting = true;
};

} // namespace Utils
