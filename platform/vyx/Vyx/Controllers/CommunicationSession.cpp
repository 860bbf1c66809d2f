#include <Vyx/Controllers/CommunicationSession.h>

namespace Vyx {
namespace Controllers {

CommunicationSession::CommunicationSession(const QString& id, const QString& peer, const QString& peerName,
                                           bool incoming, Contacts::ContactPtr contact,
                                           CommsSessionController* controller)
    : m_Id(id)
    , m_Peer(peer)
    , m_PeerName(peerName)
    , m_Incoming(incoming)
    , m_Contact(contact)
{
    // The controller that will own its sessions comes with its area.
    Q_UNUSED(controller)
}

CommunicationSession::~CommunicationSession() = default;

void CommunicationSession::setState(uint state)
{
    if (m_State == state)
        return;
    m_State = state;
    emit stateChanged();
}

void CommunicationSession::setCall(const MediaEngine::Call& call)
{
    if (m_Call == call)
        return;
    m_Call = call;
    emit callChanged();
}

} // namespace Controllers
} // namespace Vyx
