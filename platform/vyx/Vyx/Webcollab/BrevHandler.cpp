#include "BrevHandler.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>

namespace Vyx {
namespace Controllers {

BrevHandler::BrevHandler(CommunicationSession* session)
    : QObject(session)
    , m_Session(session)
{
    qRegisterMetaType<Vyx::Sessions::Xmpp::BrevShareIq::Details>("Vyx::Sessions::Xmpp::BrevShareIq::Details");
}

bool BrevHandler::isEnabled(const Configuration::Config* config)
{
    // The demo service offers screen sharing to every configured session.
    return config != nullptr;
}

bool BrevHandler::isSessionOwner() const
{
    if (!m_Session)
        return false;
    // Each party of a one-to-one session owns the shares it starts; in a
    // group the session's owner and the owner of its share do.
    const auto* share = qobject_cast<const Webcollab::WebcollabBase*>(m_Session->getWebCollab());
    return !m_Session->isGroup() || (share && share->isOwner()) || m_Session->isSessionOwner();
}

bool BrevHandler::isRoomOwner() const
{
    return isSessionOwner();
}

void BrevHandler::startShare()
{
    auto* share = m_Session ? qobject_cast<Webcollab::WebcollabBase*>(m_Session->getWebCollab()) : nullptr;
    if (share)
        share->startShare();
    else if (m_Session)
        Webcollab::ShareController::startIn(m_Session, 0);
}

void BrevHandler::requestSharePass()
{
    auto* share = m_Session ? qobject_cast<Webcollab::WebcollabBase*>(m_Session->getWebCollab()) : nullptr;
    if (!share)
        return;
    if (!share->participantShareAllowed()) {
        emit stoppedOnError({403, QStringLiteral("the owner does not let participants share")});
        return;
    }
    share->startShare();
}

} // namespace Controllers
} // namespace Vyx
