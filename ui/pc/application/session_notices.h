#pragma once

#include "Utils/window_context.h"

#include <Vyx/Sessions/SessionManagerBase.h>

#include <QObject>
#include <QPointer>

#include <functional>

namespace Utils {
class WindowManager;
}
namespace Vyx {
class Client;
}

// What the user is told about a session that failed or that the service
// ended: the box with why a sign-in or session failed, and the notices of a
// forced sign-out and of credentials the service no longer accepts, shown
// once the session has closed (its close takes down the session's windows).
class SessionNotices : public QObject
{
    Q_OBJECT

public:
    // `onTop`: whether message windows open always on top (empty: never).
    SessionNotices(Vyx::Client* client, Utils::WindowManager& windowManager, const Utils::WindowContext& windows,
                   std::function<bool()> onTop, QObject* parent);

    // The failure logged and told in a box, which neither the session's
    // close nor a sign-out takes off the screen. `session` may be null.
    void sessionError(Vyx::Sessions::SessionManagerBase* session, Vyx::Sessions::SessionManagerBase::State state,
                      Vyx::Sessions::SessionManagerBase::Error error);
    void forcedLogout();
    void authorizationFailed();

private:
    void afterSessionClosed(void (SessionNotices::*notice)());
    void forcedLogoutNotice();
    void authorizationFailedNotice();
    bool onTop() const;

    QPointer<Vyx::Client> m_Client;
    Utils::WindowManager& m_WindowManager;
    Utils::WindowContext m_Windows;
    std::function<bool()> m_OnTop;
};
