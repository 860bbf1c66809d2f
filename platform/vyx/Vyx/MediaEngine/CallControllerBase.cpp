#include "CallControllerBase.h"

#include <QPointer>

namespace Vyx {
namespace MediaEngine {

namespace {

bool answered(const CallBasePtr* call)
{
    switch (call->getCallState()) {
    case CallBasePtr::InACall:
    case CallBasePtr::UpdatingVideo:
    case CallBasePtr::InConference:
    case CallBasePtr::OnHoldByPeer:
        return true;
    default:
        return false;
    }
}

} // namespace

CallControllerBase::CallControllerBase(QObject* parent)
    : QObject(parent)
    , m_Audio(new IMediaHandlerAudio(this))
    , m_Video(new IMediaHandlerVideo(this))
{}

void CallControllerBase::addCall(const Call& call)
{
    if (!call || m_Calls.contains(call))
        return;
    const bool wasEmpty = m_Calls.isEmpty();
    m_Calls.append(call);
    QPointer<CallControllerBase> self(this);
    call->setAnswerGate([self](CallBasePtr* c) { return !self || self->mayAnswer(c); });
    if (call->isIncoming())
        emit incomingCall(call);
    if (wasEmpty)
        emit activeCalls(true);
}

void CallControllerBase::removeCall(CallBasePtr* call)
{
    for (int i = 0; i < m_Calls.size(); ++i) {
        if (m_Calls.at(i).get() == call) {
            m_Calls.removeAt(i);
            if (m_Calls.isEmpty())
                emit activeCalls(false);
            return;
        }
    }
}

bool CallControllerBase::mayAnswer(CallBasePtr* call)
{
    for (const Call& other : m_Calls) {
        if (other.get() != call && answered(other.get())) {
            emit confirmIncomingCall(Call(call), other);
            return false;
        }
    }
    return true;
}

void CallControllerBase::checkAudioSampleRate()
{
    if (!m_SampleRateSupported)
        emit audioOutputSampleRateNotSupported();
}

void CallControllerBase::setScreenResolution(int width, int height)
{
    const QSize size(width, height);
    if (width <= 0 || height <= 0 || size == m_ScreenResolution)
        return;
    m_ScreenResolution = size;
    emit screenResolutionChanged(size);
}

} // namespace MediaEngine
} // namespace Vyx
