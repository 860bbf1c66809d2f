/*
 * Tracks one link of a session (SIP, XMPP or Dapi): whether it is enabled, its connection state
 * and the reason of a failure. Owners report progress through setState(), which logs transitions
 * and emits stateChanged, stateValueChanged and, on reaching Connected, connected. start() and
 * stop() do nothing themselves; they call the starter set by the owner, passing this link's type.
 */
#include "SubSession.h"

#include <Hyl/Core/Logging/Log.h>

#include <QMetaEnum>

namespace Vyx {
namespace Sessions {

SubSession::SubSession(int type, bool enabled, QObject* parent)
    : QObject(parent)
    , m_Type(type)
    , m_Enabled(enabled)
{
    // The function-local static runs the registration once per process, however many sub-sessions
    // are made.
    static const bool registered = [] {
        qRegisterMetaType<Vyx::Sessions::SubSession::State>("Vyx::Sessions::SubSession::State");
        qRegisterMetaType<const Vyx::Sessions::SubSession*>("const Vyx::Sessions::SubSession*");
        return true;
    }();
    Q_UNUSED(registered);
}

SubSession::~SubSession() = default;

QString SubSession::getName() const
{
    return typeToString(m_Type);
}

bool SubSession::isStarted() const
{
    // Relies on the enum order: every state from Initializing through Disconnecting counts as
    // started.
    return m_State >= Initializing && m_State <= Disconnecting;
}

QString SubSession::sessionStateToString(State state)
{
    // Names come from the enum's meta-data; a value with no name is shown as its number.
    const char* key = QMetaEnum::fromType<State>().valueToKey(state);
    return key ? QString::fromLatin1(key) : QString::number(int(state));
}

QString SubSession::typeToString(int type)
{
    switch (type) {
    case Sip: return QStringLiteral("SIP");
    case Xmpp: return QStringLiteral("XMPP");
    case Dapi: return QStringLiteral("Dapi");
    default: return QString::number(type);
    }
}

void SubSession::setState(State state, const QString& failure)
{
    // A failure reason is kept only with Failed; any other state stores an empty reason.
    const QString kept = state == Failed ? failure : QString();
    if (state == m_State && kept == m_Failure)
        return;
    m_Failure = kept;
    // Same state with a new reason: readers are signalled, but nothing is logged and connected is
    // not emitted again.
    if (state == m_State) {
        // The same state for another reason: its readers look again.
        emit stateChanged(this, state);
        emit stateValueChanged();
        return;
    }
    setState(state);
}

void SubSession::setState(State state)
{
    // Cleared even when the state does not change, so a non-failed state never carries a reason.
    if (state != Failed)
        m_Failure.clear();
    if (state == m_State)
        return;
    LOG_DEBUG() << typeToString(m_Type) << " sub-session: " << sessionStateToString(m_State) << " -> "
                << sessionStateToString(state);
    m_State = state;
    emit stateChanged(this, state);
    emit stateValueChanged();
    // Emitted only on a transition into Connected, never when the state repeats.
    if (state == Connected)
        emit connected();
}

bool SubSession::start()
{
    // False without calling anything when the link is disabled or has no starter; otherwise the
    // starter's answer.
    return m_Enabled && m_Starter && m_Starter(m_Type, true);
}

bool SubSession::stop()
{
    return m_Enabled && m_Starter && m_Starter(m_Type, false);
}

} // namespace Sessions
} // namespace Vyx
