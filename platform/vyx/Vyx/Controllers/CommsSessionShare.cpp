/*
 * Holds a communication session's screen-sharing state: an optional share handler chosen once at
 * construction, the current share object, and a pending invitation that names no share. Each
 * change notifies watchers through the owning session's webCollabChanged() or
 * shareInvitationChanged(). close() also clears the session's ShareMedia bit once the share has
 * ended.
 */
#include "CommsSessionShare.h"

#include <Vyx/Backend/Vocabulary/Share.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/BrevHandler.h>
#include <Vyx/Webcollab/WebcollabBase.h>

namespace Vyx {
namespace Controllers {

// The handler is made only when there is a controller, its server offers sharing, and the session
// id does not start with "local-room:". The decision is not revisited if the controller or the id
// changes later.
CommsSessionShare::CommsSessionShare(CommunicationSession* session, CommsSessionController* controller)
    : QObject(session)
    , m_Session(session)
    , m_Controller(controller)
    , m_BrevHandler(controller && controller->offersSharing()
                            && !session->getId().startsWith(QLatin1String("local-room:"))
                        ? new BrevHandler(session)
                        : nullptr)
{}

QObject* CommsSessionShare::brevHandlerObject() const
{
    return m_BrevHandler;
}

void CommsSessionShare::setShare(QObject* share)
{
    if (m_Share == share)
        return;
    m_Share = share;
    emit m_Session->webCollabChanged();
}

void CommsSessionShare::setOrphanInvitation(const QVariant& invitation)
{
    const QVariantMap map = invitation.toMap();
    // A map whose "name" is missing or empty is stored as a null QVariant. For example, {peer:
    // "x"} clears the invitation, so watchers hear of a change only when the kept value really
    // differs.
    const QVariant kept = map.value(QStringLiteral("name")).toString().isEmpty() ? QVariant() : QVariant(map);
    if (kept == m_OrphanInvitation)
        return;
    m_OrphanInvitation = kept;
    emit m_Session->shareInvitationChanged();
}

Webcollab::ShareController* CommsSessionShare::shareController() const
{
    return m_Controller ? m_Controller->shareController() : nullptr;
}

void CommsSessionShare::close()
{
    // The cast yields null both when no share is set or it was destroyed (QPointer) and when the
    // object is no WebcollabBase; either way nothing happens.
    auto* share = qobject_cast<Webcollab::WebcollabBase*>(m_Share.data());
    if (!share)
        return;
    if (share->isOwner() || share->isFloorHolder())
        share->stop();
    else
        share->applyState(share->shareId(), {{Backend::Vocabulary::Share::Field::State, 0}});
    // Checked after stop() or applyState(), so the bit is cleared only if that call left the share
    // in None.
    if (share->getState() == Webcollab::WebcollabBase::None)
        m_Session->setState(m_Session->getState() & ~uint(CommunicationSession::ShareMedia));
}

} // namespace Controllers
} // namespace Vyx
