#pragma once

#include <QObject>
#include <QPointer>

namespace Providers {
class Factory;
}
namespace Vyx {
namespace Actions {
class Provider;
}
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

// The footer's toolbar of a communications window: the provider of the
// session's actions (call, phone call, video call, chat and the rest of
// the toolbar's buttons, acting on the session's party). What they do is
// the communication-session controller's (sessionActionTriggered, on the
// window's session). Made by the window, its child.
class CommsToolbar : public QObject
{
    Q_OBJECT

public:
    CommsToolbar(Vyx::Sessions::SessionManagerBase* sessionManager, Vyx::Controllers::CommunicationSession* session,
                 QObject* parent);

    // Made once, by the factory (none without one).
    void makeActionsProvider(Providers::Factory* factory);
    Vyx::Actions::Provider* actionsProvider() const { return m_Provider; }

private:
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    Vyx::Actions::Provider* m_Provider = nullptr;
};

} // namespace QML
