#include "Call.h"

#include <Vyx/Utils/Conversions.h>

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

namespace {

CallBasePtr::Uri parsed(const QString& text)
{
    if (text.trimmed().isEmpty())
        return CallBasePtr::Uri();
    return CallBasePtr::Uri(Hyl::Sip::UriPtr::Parse(QSTB(text.trimmed())));
}

} // namespace

void CallBasePtr::setAddresses(const QString& from, const QString& transferred, const QString& executive,
                               const QString& conference, const QStringList& identities)
{
    m_FromUri = parsed(from);
    m_TransferredUri = parsed(transferred);
    m_ExecutiveUri = parsed(executive);
    m_ConferenceUri = conference.trimmed();
    m_Identities = identities;
}

void CallBasePtr::setCallerName(const QString& name)
{
    if (name == m_CallerName)
        return;
    m_CallerName = name;
    emit callerNameChanged();
}

void CallBasePtr::setVideoWindowIds(quintptr previewId, quintptr remoteId)
{
    m_PreviewWindowId = previewId;
    m_VideoWindowId = remoteId;
}

void CallBasePtr::accept()
{
    if (!m_Incoming || (m_State != Incoming && m_State != WaitingForUs) || !m_Requester)
        return;
    if (m_AnswerGate && !m_AnswerGate(this))
        return;
    m_Requester(QStringLiteral("answer"), m_Id);
}

void CallBasePtr::cbCallConfirmed()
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
    const CallState old = m_State;
    m_State = state;
    emit stateChanged();
    emit callStateChanged(this, state);
    if (m_Video)
        emit videoStateChanged(this, state);
    const bool wasSettingUp = old == Calling || old == Incoming || old == WaitingForThem || old == WaitingForUs;
    if (wasSettingUp && state == InACall)
        emit opened();
    else if (state == NotInACall)
        emit closed();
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
