/*
 * Decides, for one communication session, whether its call can be transferred or joined, and
 * carries out the transfer or the consultation call. Each check reads the call's state through
 * inProgress and compares peer and own addresses by Backend::addressKey rather than as raw
 * strings. The partner link set by setPartner decides which of the two calls is the first and
 * which is the consultation call. transfer hands both calls to the controller's transferToThis.
 * Changes to the partner or its direction are reported through the session's signals, not through
 * signals of this object.
 */
#include "CommsCallTransfer.h"

#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <Vyx/Backend/AddressKey.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx {
namespace Controllers {

CommsCallTransfer::CommsCallTransfer(CommunicationSession* session, CommsSessionController* controller)
    : QObject(session)
    , m_Session(session)
    , m_Controller(controller)
{}

// A null call counts as not in progress, and so does any state outside these five, NotInACall
// among them.
bool CommsCallTransfer::inProgress(const MediaEngine::Call& call)
{
    if (!call)
        return false;
    const auto state = call->getCallState();
    return state == MediaEngine::CallBasePtr::InACall || state == MediaEngine::CallBasePtr::InConference
           || state == MediaEngine::CallBasePtr::OnHold || state == MediaEngine::CallBasePtr::OnHoldByPeer
           || state == MediaEngine::CallBasePtr::OnHoldBoth;
}

void CommsCallTransfer::setHasAssociatedFirstCall(bool associated)
{
    // Emits only on a real change, so setting the same value again stays silent.
    if (associated == m_AssociatedFirstCall)
        return;
    m_AssociatedFirstCall = associated;
    emit m_Session->hasAssociatedFirstCallChanged();
}

void CommsCallTransfer::setPartner(CommunicationSession* other, bool otherIsFirst)
{
    if (other == m_Session)
        other = nullptr;
    // hasAssociatedSecondCall depends on both the partner and the first-call flag, so it is
    // sampled before and after the change and signalled only when it flips. Example: with no
    // partner, setPartner(s, false) turns it from false to true.
    const bool hadSecond = hasAssociatedSecondCall();
    m_Partner = other;
    setHasAssociatedFirstCall(other && otherIsFirst);
    if (hadSecond != hasAssociatedSecondCall())
        emit m_Session->hasAssociatedSecondCallChanged();
}

bool CommsCallTransfer::canTransferBySelf(const QString& ownAddress) const
{
    const MediaEngine::Call call = m_Session->getCall();
    // With an empty ownAddress, the check against a call to the user's own address is skipped.
    return inProgress(call) && !call->isConferenceCall() && !m_Session->isGroup()
           && (ownAddress.isEmpty()
               || Backend::addressKey(m_Session->getPeerAddress()) != Backend::addressKey(ownAddress));
}

bool CommsCallTransfer::canTransferWith(const CommunicationSession* other, const QString& ownAddress) const
{
    // Both sessions must pass canTransferBySelf on their own, so a group or a conference on either
    // side rules the transfer out.
    return other && other != m_Session && canTransferBySelf(ownAddress) && other->canTransferBySelf(ownAddress);
}

int CommsCallTransfer::conferencingOptions(const CommunicationSession* other, const QString& ownAddress) const
{
    // Unlike a transfer, this session's own call may be a group or a conference call. Only the
    // joining session must be one-to-one and must not be the user's own address. Every other case
    // gives 1.
    if (!other || other == m_Session || !inProgress(m_Session->getCall()) || !inProgress(other->getCall())
        || other->isGroup()
        || (!ownAddress.isEmpty() && Backend::addressKey(other->getPeerAddress()) == Backend::addressKey(ownAddress)))
        return 0;
    return 1;
}

void CommsCallTransfer::transfer(const QString& to)
{
    const MediaEngine::Call call = m_Session->getCall();
    if (!call || !m_Controller) {
        LOG_WARNING() << "Session " << m_Session->getId() << ": no call to transfer";
        return;
    }
    // A target that is not blank after trimming means a blind transfer on the call itself, and the
    // partner is ignored.
    if (!to.trimmed().isEmpty()) {
        call->transfer(to.trimmed());
        return;
    }
    CommunicationSession* partner = m_Partner.data();
    if (!partner || !partner->getCall()) {
        LOG_WARNING() << "Session " << m_Session->getId() << ": no consultation call to transfer to";
        return;
    }
    // The first call is the one transferred; the consultation gives the target.
    const MediaEngine::Call first = m_AssociatedFirstCall ? partner->getCall() : call;
    const MediaEngine::Call second = m_AssociatedFirstCall ? call : partner->getCall();
    m_Controller->transferToThis(first, second);
}

void CommsCallTransfer::consult(const QString& to, bool audioOnly)
{
    if (!m_Session->getCall() || !m_Controller || to.trimmed().isEmpty()) {
        LOG_WARNING() << "Session " << m_Session->getId() << ": no consultation call without a call and an address";
        return;
    }
    // The controller's flag asks for video, so audioOnly is inverted here.
    m_Controller->consult(m_Session, to.trimmed(), !audioOnly);
}

} // namespace Controllers
} // namespace Vyx
