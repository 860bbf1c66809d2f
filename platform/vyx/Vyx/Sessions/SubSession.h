#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace Vyx {
namespace Sessions {

// One service connection of a session: the SIP registration (calls), the
// XMPP stream (chat and presence) or the Dapi web services (call services,
// history, credentials). A session manager owns one per service the account
// uses; the library creates and deletes them.
class SubSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int type READ getType CONSTANT)
    Q_PROPERTY(QString name READ getName CONSTANT)
    Q_PROPERTY(int state READ getStateValue NOTIFY stateValueChanged)
    Q_PROPERTY(bool enabled READ isEnabled CONSTANT)
    Q_PROPERTY(bool started READ isStarted NOTIFY stateValueChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY stateValueChanged)
    Q_PROPERTY(bool reconnecting READ reconnectionActive NOTIFY stateValueChanged)
    Q_PROPERTY(QString currentHost READ currentHost CONSTANT)

public:
    // The service a sub-session connects to; the numbers are those of the
    // credentials types of the same services.
    enum Type { Sip = 0, Xmpp = 1, Dapi = 2 };
    Q_ENUM(Type)

    // 3 (`Connected`) is the ready state.
    enum State {
        Idle = 0,
        Initializing = 1,
        Connecting = 2,
        Connected = 3,
        Reconnecting = 4,
        Disconnecting = 5,
        Disconnected = 6,
        Failed = 7,
    };
    Q_ENUM(State)

    SubSession(int type, bool enabled, QObject* parent = nullptr);
    ~SubSession() override;

    int getType() const { return m_Type; }
    QString getName() const;
    State getState() const { return m_State; }
    int getStateValue() const { return m_State; }
    bool isEnabled() const { return m_Enabled; }
    // Started: asked to connect and not yet stopped (any state from
    // Initializing to Disconnecting).
    bool isStarted() const;
    bool isConnected() const { return m_State == Connected; }
    bool reconnectionActive() const { return m_State == Reconnecting; }
    // Why the link failed, in the back end's words (empty unless Failed).
    QString failure() const { return m_Failure; }

    // The key of a state ("Connected"), or its number as text when unknown.
    static QString sessionStateToString(State state);
    static QString typeToString(int type);

    // Moves to `state` and tells the listeners; nothing when unchanged. Used
    // by the session manager, which follows the service connection.
    void setState(State state);
    // The same, with why a failed link failed (kept while it stays Failed).
    void setState(State state, const QString& failure);

    // Asks the back end to start or stop this link (the session debug
    // window); the state follows when the back end reports it. False when
    // nothing can ask (no back end, a disabled link).
    using Starter = std::function<bool(int type, bool started)>;
    void setStarter(Starter starter) { m_Starter = std::move(starter); }
    Q_INVOKABLE bool start();
    Q_INVOKABLE bool stop();
    // The host the link reaches (the session's service address).
    QString currentHost() const { return m_Host; }
    void setCurrentHost(const QString& host) { m_Host = host; }

signals:
    void stateChanged(const Vyx::Sessions::SubSession* session, Vyx::Sessions::SubSession::State state);
    // Reached the Connected state (first connection or after a reconnection).
    void connected();
    void stateValueChanged();

private:
    const int m_Type;
    const bool m_Enabled;
    State m_State = Idle;
    QString m_Failure;
    Starter m_Starter;
    QString m_Host;
};

} // namespace Sessions
} // namespace Vyx
