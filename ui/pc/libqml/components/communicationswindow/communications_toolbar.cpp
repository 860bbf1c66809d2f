/*
 * Asks the factory for an action provider, limits it to the toolbar's actions and shares it with
 * the window's session. Triggered actions go to the session manager's communication-session
 * controller, with the window's session attached.
 */
#include "libqml/components/communicationswindow/communications_toolbar.h"

#include "Providers/Factory/factory.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/ActionData.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>

namespace QML {

using Vyx::Controllers::CommunicationSession;

CommsToolbar::CommsToolbar(Vyx::Sessions::SessionManagerBase* sessionManager, CommunicationSession* session,
                           QObject* parent)
    : QObject(parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
{}

// Without a factory, m_Provider stays null and nothing is wired. The provider is parented to the
// toolbar's parent, not to the toolbar.
void CommsToolbar::makeActionsProvider(Providers::Factory* factory)
{
    CommunicationSession* session = m_Session;
    if (!factory)
        return;
    m_Provider = factory->createActionsProvider(parent(), false);
    using Id = Vyx::Actions::Action::Id;
    // Id(7) is accepted only when the session is missing or has no BrevHandler. The other ids are
    // always accepted.
    QList<Id> accepted{Id(3), Id(4), Id(5), Id(6), Id(10), Id(21)};
    if (!session || !session->getBrevHandler())
        accepted << Id(7);
    // A factory that returns no provider leaves the session's provider and action source as they
    // were.
    if (!m_Provider)
        return;
    // Only these (the toolbar's buttons).
    m_Provider->setAcceptedActions(accepted, true);
    // The session's pop-ups offer them as well.
    if (session)
        session->setActionsProvider(m_Provider);
    // The actions act on the session's party; the controller carries them
    // out on the session.
    if (session && session->getContact())
        m_Provider->setActionSource(session->getContact().data());
    // The controller is looked up each time an action fires, so an action is dropped if the
    // session manager is gone or has no controller. If the session itself is gone, a null session
    // is passed on.
    CONNECT4(m_Provider, &Vyx::Actions::Provider::actionTriggered, this,
             [this](Vyx::Actions::ActionData& data, Vyx::Actions::Source&) {
                 if (Vyx::Controllers::CommsSessionController* comms
                     = m_SessionManager ? m_SessionManager->commsSessionController() : nullptr)
                     comms->sessionActionTriggered(m_Session.data(), data);
             });
}

} // namespace QML
