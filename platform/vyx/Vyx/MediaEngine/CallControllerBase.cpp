/*
 * Keeps the session's list of calls and, through the gate and confirmed-answer callbacks it sets
 * on each added call, decides whether an incoming call may be answered at once. While another call
 * is answered, mayAnswer() emits confirmIncomingCall() and holds the answer back. Once the user
 * confirms, answerAfterHolding() has holdCallsThen() hold every other call with sound, and only
 * then calls answerNow().
 */
#include "CallControllerBase.h"
#include "MediaHandlerBase.h"

#include <QPointer>

#include <memory>

namespace Vyx {
namespace MediaEngine {

namespace {

// Unlike inProgress(), this counts a call the far party holds, so such a call still triggers the
// question even though it is never put on hold.
bool answered(const CallBasePtr* call)
{
    switch (call->getCallState()) {
    case CallBasePtr::InACall:
    case CallBasePtr::UpdatingVideo:
    case CallBasePtr::InConference:
    case CallBasePtr::OnHoldByPeer: return true;
    default: return false;
    }
}

} // namespace

CallControllerBase::CallControllerBase(QObject* parent)
    : QObject(parent)
    , m_Audio(new IMediaHandlerAudio(this))
    , m_Video(new IMediaHandlerVideo(this))
{
    // The program's sounds play on this session's devices.
    if (MediaHandlerBase::m_This)
        MediaHandlerBase::m_This->setSessionAudio(m_Audio);
}

void CallControllerBase::addCall(const Call& call)
{
    // Null calls and duplicates are ignored, so each call is listed at most once.
    if (!call || m_Calls.contains(call))
        return;
    const bool wasEmpty = m_Calls.isEmpty();
    m_Calls.append(call);
    QPointer<CallControllerBase> self(this);
    // The QPointer keeps a call that outlives the controller off a deleted controller: the gate
    // then lets the answer through and the confirmed answer does nothing.
    call->setAnswerGate([self](CallBasePtr* c) { return !self || self->mayAnswer(c); });
    call->setConfirmedAnswer([self](CallBasePtr* c) {
        if (self)
            self->answerAfterHolding(c);
    });
    if (call->isIncoming())
        emit incomingCall(call);
    // activeCalls(true) fires only when the list goes from empty to one call; removeCall() emits
    // false only when the list empties again.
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
        // The call being answered is skipped. The first other answered call found is the one named
        // in the question.
        if (other.get() != call && answered(other.get())) {
            emit confirmIncomingCall(Call(call), other);
            return false;
        }
    }
    return true;
}

void CallControllerBase::answerAfterHolding(CallBasePtr* call)
{
    QPointer<CallControllerBase> self(this);
    QPointer<CallBasePtr> waiting(call);
    holdCallsThen(call, [self, waiting](bool held, const Call& failed, const QString& error) {
        if (!waiting)
            return;
        // On failure the waiting call is not answered and keeps ringing.
        if (held)
            waiting->answerNow();
        else if (self)
            emit self->holdBeforeAnswerFailed(Call(waiting.data()), failed, error);
    });
}

QList<Call> CallControllerBase::inProgress(const CallBasePtr* except) const
{
    // The calls that go on with sound; one the other party holds is silent
    // already.
    QList<Call> calls;
    for (const Call& other : qAsConst(m_Calls)) {
        const CallBasePtr::CallState state = other->getCallState();
        if (other.get() != except
            && (state == CallBasePtr::InACall || state == CallBasePtr::UpdatingVideo
                || state == CallBasePtr::InConference))
            calls.append(other);
    }
    return calls;
}

void CallControllerBase::holdCallsThen(const CallBasePtr* except, const AfterHolding& then)
{
    const QList<Call> others = inProgress(except);
    if (others.isEmpty()) {
        // With nothing to hold, `then` runs before this returns.
        then(true, Call(), QString());
        return;
    }
    // One answer per held call; the first failure ends the wait.
    struct Wait
    {
        int left = 0;
        bool failed = false;
    };
    // Shared because the answers arrive later. With three calls, three ok answers bring `left` to
    // 0 and run `then` with success. With ok, fail, ok, `then` runs once with the failed call, and
    // the last answer is ignored.
    auto wait = std::make_shared<Wait>();
    wait->left = others.size();
    for (const Call& other : qAsConst(others)) {
        QPointer<CallBasePtr> held(other.get());
        other->holdThen([held, wait, then](bool ok, const QString& error) {
            if (wait->failed)
                return;
            if (!ok) {
                wait->failed = true;
                then(false, Call(held.data()), error);
                return;
            }
            if (--wait->left == 0)
                then(true, Call(), QString());
        });
    }
}

void CallControllerBase::checkAudioSampleRate()
{
    if (!m_SampleRateSupported)
        emit audioOutputSampleRateNotSupported();
}

void CallControllerBase::setScreenResolution(int width, int height)
{
    const QSize size(width, height);
    // Non-positive or unchanged sizes are ignored, so the signal fires only on a real change.
    if (width <= 0 || height <= 0 || size == m_ScreenResolution)
        return;
    m_ScreenResolution = size;
    emit screenResolutionChanged(size);
}

} // namespace MediaEngine
} // namespace Vyx
