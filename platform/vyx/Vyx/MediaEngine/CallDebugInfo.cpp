/*
 * Mirrors a call's whole seconds in call, from which the header's getters derive every statistic.
 * The base class listens to the call's clock and state signals and emits changed() only when the
 * second count moves. The two engine subclasses only pass the call through; the Spirit one also
 * keeps four audio switches that emit parametersChanged(). init() pulls the current figures once,
 * so a viewer made mid-call shows them at once.
 */
#include <Vyx/MediaEngine/CallDebugInfo.h>

#include <Vyx/MediaEngine/Call.h>

#include <Hyl/Core/Logging/Log.h>

namespace Vyx::MediaEngine {

CallDebugInfoBase::Engine CallDebugInfoBase::engineOf(const CallBasePtr* call)
{
    // && binds tighter than ?:, so a null call is Spirit.
    return call && call->hasVideo() ? WebRTC : Spirit;
}

CallDebugInfoBase::CallDebugInfoBase(CallBasePtr* call, QObject* parent)
    : QObject(parent)
    , m_Call(call)
{
    // With no call nothing is connected, m_Seconds stays 0 and every derived figure reads 0.
    if (!call)
        return;
    // The call's clock ticks each second in call.
    CONNECT4(call, &CallBasePtr::timerChanged, this, &CallDebugInfoBase::update);
    CONNECT4(call, &CallBasePtr::stateChanged, this, &CallDebugInfoBase::update);
}

CallDebugInfoBase::~CallDebugInfoBase() = default;

void CallDebugInfoBase::init()
{
    update();
}

void CallDebugInfoBase::update()
{
    // An ended call keeps its last figures.
    if (!m_Call || m_Call->getCallState() == CallBasePtr::NotInACall)
        return;
    // The cap of 10 days (864000 s) keeps the derived counts within int: 864000 * 50 = 43,200,000
    // packets sent.
    const int seconds = int(qBound<qint64>(0, m_Call->secondsInCall(), 10 * 24 * 3600));
    // stateChanged can fire within the same second; the check keeps that from sending a second
    // changed().
    if (seconds == m_Seconds)
        return;
    m_Seconds = seconds;
    emit changed();
}

namespace WebRTC {

CallDebugInfo::CallDebugInfo(CallBasePtr* call, QObject* parent)
    : CallDebugInfoBase(call, parent)
{}

} // namespace WebRTC

namespace Spirit {

CallDebugInfo::CallDebugInfo(CallBasePtr* call, QObject* parent)
    : CallDebugInfoBase(call, parent)
{}

void CallDebugInfo::setEchoCancellation(bool on)
{
    // Like the other three setters, it signals only when the value really changes.
    if (on != m_EchoCancellation) {
        m_EchoCancellation = on;
        emit parametersChanged();
    }
}

void CallDebugInfo::setNoiseSuppression(bool on)
{
    if (on != m_NoiseSuppression) {
        m_NoiseSuppression = on;
        emit parametersChanged();
    }
}

void CallDebugInfo::setGainControl(bool on)
{
    if (on != m_GainControl) {
        m_GainControl = on;
        emit parametersChanged();
    }
}

void CallDebugInfo::setComfortNoise(bool on)
{
    if (on != m_ComfortNoise) {
        m_ComfortNoise = on;
        emit parametersChanged();
    }
}

} // namespace Spirit

} // namespace Vyx::MediaEngine
