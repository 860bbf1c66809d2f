/*
 * Keeps one bool, sub-session ready and not reconnecting, from a session manager's signals. The
 * constructor connects to the manager and seeds both halves from its current state; each callback
 * then updates its half and emits sessionEnabled only when the combined value flips. The bind
 * methods apply the current value where they can, then connect it to follow.
 */
#include "Utils/Menu/session_state_watcher_enabler.h"

#include "Utils/kept_connection.h"

#include "Utils/Menu/aggregation_enabler.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QMetaObject>
#include <QWidget>

namespace Utils {

namespace {
bool watchesSubSession(int kind)
{
    // Only kinds 0 and 1 name a sub-session; with any other kind the sub-session half stays ready.
    return kind == 0 || kind == 1;
}
} // namespace

SessionStateWatcherEnabler::SessionStateWatcherEnabler(Vyx::Sessions::SessionManagerBase* manager, int subSessionKind,
                                                       QObject* parent)
    : QObject(parent)
    , m_SubSessionKind(subSessionKind)
{
    const Vyx::Sessions::SubSession* watched = nullptr;
    if (manager) {
        CONNECT4(manager, &Vyx::Sessions::SessionManagerBase::subSessionStateChanged, this,
                 &SessionStateWatcherEnabler::cbSubSessionStateChanged);
        CONNECT4(manager, &Vyx::Sessions::SessionManagerBase::reconnectionStateChanged, this,
                 &SessionStateWatcherEnabler::cbReconnectionStateChanged);
        // The manager's first and second sub-sessions are those of kind 0 and 1.
        if (watchesSubSession(subSessionKind))
            watched = manager->getSubSession(subSessionKind);
    }
    // With no watched sub-session (no manager, another kind, or none returned), the ready half is
    // set directly and the reconnection half decides alone.
    if (watched)
        cbSubSessionStateChanged(manager, watched, watched->getState());
    else
        m_SubSessionReady = true;
    // Connected: signed in and not reconnecting.
    const bool connected = manager && manager->isSignedIn() && !manager->reconnectionActive();
    // m_Reconnecting starts true, so without a manager the value stays false; signed in and not
    // reconnecting passes false here.
    cbReconnectionStateChanged(manager, !connected);
}

void SessionStateWatcherEnabler::cbSubSessionStateChanged(Vyx::Sessions::SessionManagerBase*,
                                                          const Vyx::Sessions::SubSession* subSession,
                                                          Vyx::Sessions::SubSession::State state)
{
    // Signals about the manager's other sub-sessions are dropped by comparing their type with the
    // watched kind.
    if (!subSession || !watchesSubSession(m_SubSessionKind) || subSession->getType() != m_SubSessionKind)
        return;
    setReady(state == Vyx::Sessions::SubSession::Connected);
}

void SessionStateWatcherEnabler::setReady(bool ready)
{
    // Comparing before and after limits sessionEnabled to real flips; a repeated Connected state
    // emits nothing.
    const bool before = isSessionEnabled();
    m_SubSessionReady = ready;
    if (isSessionEnabled() != before)
        emit sessionEnabled(isSessionEnabled());
}

void SessionStateWatcherEnabler::cbReconnectionStateChanged(Vyx::Sessions::SessionManagerBase*, bool reconnecting)
{
    const bool before = isSessionEnabled();
    m_Reconnecting = reconnecting;
    if (isSessionEnabled() != before)
        emit sessionEnabled(isSessionEnabled());
}

bool SessionStateWatcherEnabler::bindTo(AggregationEnabler* enabler)
{
    if (!enabler)
        return false;
    enabler->setEnabled(isSessionEnabled(), this);
    // The first vote names this object as voter; later values reach the enabler through its
    // one-argument setEnabled(bool).
    return bool(CONNECTION4(this, &SessionStateWatcherEnabler::sessionEnabled, enabler,
                            qOverload<bool>(&AggregationEnabler::setEnabled)));
}

bool SessionStateWatcherEnabler::bindVisibility(QAction* action)
{
    if (!action)
        return false;
    action->setVisible(isSessionEnabled());
    return bool(CONNECTION4(this, &SessionStateWatcherEnabler::sessionEnabled, action, &QAction::setVisible));
}

bool SessionStateWatcherEnabler::bindTo(QWidget* widget, const char* slot)
{
    if (!widget)
        return false;
    if (!slot) {
        widget->setEnabled(isSessionEnabled());
        return bool(CONNECTION4(this, &SessionStateWatcherEnabler::sessionEnabled, widget, &QWidget::setEnabled));
    }
    // Qt's SLOT() form: a code character, the name, the parameters.
    const QByteArray signature(slot);
    // For a slot string such as "1onReady(bool)", mid(1, ...) drops the code character and stops
    // before the parenthesis, giving onReady; an empty name skips the immediate call only.
    const QByteArray name = signature.mid(1, signature.indexOf('(') - 1);
    if (!name.isEmpty())
        QMetaObject::invokeMethod(widget, name.constData(), Q_ARG(bool, isSessionEnabled()));
    // By signature: the caller names the widget's slot.
    return bool(CONNECTION4(this, SIGNAL(sessionEnabled(bool)), widget, slot));
}

// Unlike the other binds, no current value is applied, so the object keeps its state until the
// value next flips.
bool SessionStateWatcherEnabler::bindEnabled(QObject* object)
{
    if (!object)
        return false;
    // By signature: any object with a setEnabled(bool) slot, QML ones too.
    return bool(CONNECTION4(this, SIGNAL(sessionEnabled(bool)), object, SLOT(setEnabled(bool))));
}

} // namespace Utils
