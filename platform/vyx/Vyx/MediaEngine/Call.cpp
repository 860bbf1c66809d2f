#include "Call.h"

namespace Vyx {
namespace MediaEngine {

CallBasePtr::CallBasePtr(const QString& id, const QString& peer, bool incoming, bool video, Requester requester,
                         QObject* parent)
    : QObject(parent)
    , m_Id(id)
    , m_Peer(peer)
    , m_Incoming(incoming)
    , m_Video(video)
    , m_State(incoming ? Incoming : Calling)
    , m_Requester(std::move(requester))
{}

void CallBasePtr::accept()
{
    if (m_Incoming && (m_State == Incoming || m_State == WaitingForUs) && m_Requester)
        m_Requester(QStringLiteral("answer"), m_Id);
}

void CallBasePtr::acceptAudioOnly()
{
    accept();
}

void CallBasePtr::close()
{
    if (m_State == NotInACall || !m_Requester)
        return;
    const bool ringingHere = m_Incoming && (m_State == Incoming || m_State == WaitingForUs);
    m_Requester(ringingHere ? QStringLiteral("decline") : QStringLiteral("hang-up"), m_Id);
}

void CallBasePtr::hold()
{
    if (m_State == InACall && m_Requester)
        m_Requester(QStringLiteral("hold"), m_Id);
}

void CallBasePtr::resume()
{
    if (m_State == OnHold && m_Requester)
        m_Requester(QStringLiteral("resume"), m_Id);
}

void CallBasePtr::setCallState(CallState state)
{
    if (state == m_State)
        return;
    m_State = state;
    emit stateChanged();
    emit callStateChanged(this, state);
    if (m_Video)
        emit videoStateChanged(this, state);
}

void CallBasePtr::setEnded(const QString& reason)
{
    m_EndReason = reason;
    setCallState(NotInACall);
}

CallBasePtr::CallState callStateFromService(const QString& state, bool incoming)
{
    if (state == QLatin1String("ringing"))
        return incoming ? CallBasePtr::Incoming : CallBasePtr::Calling;
    if (state == QLatin1String("active"))
        return CallBasePtr::InACall;
    if (state == QLatin1String("held"))
        return CallBasePtr::OnHold;
    if (state == QLatin1String("held-by-peer"))
        return CallBasePtr::OnHoldByPeer;
    return CallBasePtr::NotInACall;
}

} // namespace MediaEngine
} // namespace Vyx
