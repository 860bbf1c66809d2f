#include <Vyx/Controllers/CommunicationSession.h>

namespace Vyx {
namespace Controllers {

CommunicationSession::CommunicationSession(QObject* parent)
    : QObject(parent)
{}

CommunicationSession::CommunicationSession(const Contacts::ContactPtr& contact, QObject* parent)
    : QObject(parent)
    , m_Contact(contact)
{}

CommunicationSession::~CommunicationSession() = default;

QObject* CommunicationSession::contactObject() const
{
    return const_cast<Contacts::IContact*>(m_Contact.data());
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
