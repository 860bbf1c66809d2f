#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace Providers {
class MenuActionProvider;
}
namespace QML {
class ConnectorNotification;
class LoginWindow;
} // namespace QML
namespace Utils {
class CommunicationsWindowManager;
}
namespace Vyx {
namespace ApiProvider {
class Controller;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

// The add-ins' API over the sessions: set up for a session once its main
// window shows (its commands reach the session's communications, the own
// presence and the voice mail), taken down at sign-out and close, and the
// window of add-ins waiting for the user's decision, which outlives the
// session it was made in.
class SessionAddins : public QObject
{
    Q_OBJECT

public:
    // `api` and `menus` may be null (then there is nothing to set up).
    SessionAddins(Vyx::ApiProvider::Controller* api, Providers::MenuActionProvider* menus,
                  const Utils::WindowContext& windows, QObject* parent);
    // Takes the window of add-ins waiting for a decision along.
    ~SessionAddins() override;

    // The session's main window shows: the API serves the session, its
    // commands going to `comms` (may be null); `step` names each step.
    void sessionShown(Vyx::Sessions::SessionManagerBase& session, Utils::CommunicationsWindowManager* comms,
                      const std::function<void(const char*)>& step);
    // Sign Out or Exit: the API stops serving the session.
    void signingOut();
    // The session closed: the API stops serving it, and its command to show
    // the client reaches `login` (may be null).
    void sessionClosed(QML::LoginWindow* login);

    // Makes the window of add-ins waiting for a decision unless one lives
    // (after the start, and at each session opening); the window, or null.
    void openConnectorNotification();
    QML::ConnectorNotification* connectorNotification() const;

private:
    QPointer<Vyx::ApiProvider::Controller> m_Api;
    Providers::MenuActionProvider* m_Menus;
    Utils::WindowContext m_Windows;
    QPointer<QML::ConnectorNotification> m_ConnectorNotification;
    // Until an add-in waits: the waiting add-ins' list's new rows.
    QMetaObject::Connection m_AddinsWaiting;
};
