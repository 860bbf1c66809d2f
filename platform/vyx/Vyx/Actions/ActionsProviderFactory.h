#pragma once

#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/CallServicesEnabler.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QObject>
#include <QPointer>

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
namespace Actions {

class Provider;
class Source;

// Watches the session's communication sessions and reports when more are
// open than the limit allows (commsSessionsLimitExceeded); the program
// then closes one.
class CommsSessionWatcherEnabler : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultLimit = 10;

    explicit CommsSessionWatcherEnabler(Sessions::SessionManagerBase* session, QObject* parent = nullptr);

    int limit() const { return m_Limit; }
    void setLimit(int limit) { m_Limit = limit > 0 ? limit : DefaultLimit; }
    // Whether a new communication may start now.
    bool isEnabled() const;

signals:
    void commsSessionsLimitExceeded();
    void enabledChanged(bool enabled);

private:
    void onSessionCreated();
    int count() const;

    QPointer<Sessions::SessionManagerBase> m_Session;
    int m_Limit = DefaultLimit;
};

// Whether web collaboration (screen sharing in a meeting) can start: the
// embedded service has none, so it stays disabled.
class WebcollabEnabler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool isEnabled() const { return false; }
    // The sharing service refused the user's credentials (told by the
    // session when the service checks them at sign-in), or could not be
    // reached (failureChanged follows a change).
    bool hasAuthorizationFailed() const { return m_AuthorizationFailed; }
    bool hasConnectionFailed() const { return m_ConnectionFailed; }
    void setAuthorizationFailed(bool failed)
    {
        if (failed == m_AuthorizationFailed)
            return;
        m_AuthorizationFailed = failed;
        emit failureChanged();
    }
    void setConnectionFailed(bool failed)
    {
        if (failed == m_ConnectionFailed)
            return;
        m_ConnectionFailed = failed;
        emit failureChanged();
    }

signals:
    void enabledChanged(bool enabled);
    void failureChanged();

private:
    bool m_AuthorizationFailed = false;
    bool m_ConnectionFailed = false;
};

// Makes the action providers of a session: each runs its actions through
// the factory (a derived factory decides what a triggered action does).
class ActionsProviderFactory : public QObject
{
    Q_OBJECT

public:
    ActionsProviderFactory(Sessions::SessionManagerBase* session,
                           Vyx::Utils::SharedPointer<Contacts::Contacts> contacts, QObject* parent = nullptr);
    ~ActionsProviderFactory() override;

    // A new provider owned by `parent`; `connectActions`: its triggered
    // actions reach the factory's handling.
    virtual Provider* createActionsProvider(QObject* parent, bool connectActions);
    CommsSessionWatcherEnabler* getCommsSessionWatcherEnabler() const { return m_CommsSessionWatcher; }
    // The dialling codes of the account's call services, from the session's
    // server configuration (empty when it has none, and once the session is
    // gone), owned by the factory.
    CallServicesEnabler* getCallServicesEnabler() const { return m_CallServicesEnabler; }
    // Whether web collaboration can start, owned by the factory.
    WebcollabEnabler* getWebcollabEnabler() const { return m_WebcollabEnabler; }

    Sessions::SessionManagerBase* sessionManager() const { return m_Session; }
    // Whether running `id` from `source` starts a call while another one
    // is in progress, which the user confirms first (the one going on is
    // held): a call or video call, unless the source is a session's own
    // entry on its call.
    static bool startsSecondCall(Sessions::SessionManagerBase* session, Action::Id id, Source* source);
    Vyx::Utils::SharedPointer<Contacts::Contacts> contactsManager() const { return m_Contacts; }

protected:
    QPointer<Sessions::SessionManagerBase> m_Session;
    Vyx::Utils::SharedPointer<Contacts::Contacts> m_Contacts;
    CommsSessionWatcherEnabler* m_CommsSessionWatcher;
    CallServicesEnabler* m_CallServicesEnabler;
    WebcollabEnabler* m_WebcollabEnabler;
};

} // namespace Actions
} // namespace Vyx
