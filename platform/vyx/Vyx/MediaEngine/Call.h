#pragma once

#include <Hyl/Core/RefCountable.h>
#include <Hyl/Core/Refcounting/SmartPtr.h>

#include <QMetaType>
#include <QObject>
#include <QString>

#include <functional>

namespace Vyx {
namespace MediaEngine {

// A call of the session, by the id the service gives it ("call-3"), held
// through `Call` (a reference-counted handle). The call controller, which
// comes with the calls area, makes it and keeps its state; so far it
// carries its id, its party and its state.
class CallBasePtr : public QObject, public Hyl::Core::RefCountable
{
    Q_OBJECT
    Q_PROPERTY(int state READ getCallStateValue NOTIFY stateChanged)

public:
    // 1 and 11 calling, 2 and 12 incoming, 3 and 5 active, 7 to 10 held.
    enum CallState {
        NotInACall = 0,
        Calling = 1,
        Incoming = 2,
        InACall = 3,
        UpdatingVideo = 4,
        InConference = 5,
        OnHold = 7,
        OnHoldByPeer = 8,
        OnHoldBoth = 9,
        OnHoldElsewhere = 10,
        WaitingForThem = 11,
        WaitingForUs = 12,
    };
    Q_ENUM(CallState)

    // How a call asks the service for something: a verb for this call's id.
    using Requester = std::function<void(const QString& verb, const QString& callId)>;

    CallBasePtr(const QString& id, const QString& peer, bool incoming, bool video, Requester requester,
                QObject* parent = nullptr)
        : QObject(parent)
        , m_Id(id)
        , m_Peer(peer)
        , m_Incoming(incoming)
        , m_Video(video)
        , m_State(incoming ? Incoming : Calling)
        , m_Requester(std::move(requester))
    {
    }

    QString objectId() const { return m_Id; }
    QString getPeer() const { return m_Peer; }
    bool isIncoming() const { return m_Incoming; }
    bool isVideo() const { return m_Video; }
    CallState getCallState() const { return m_State; }
    int getCallStateValue() const { return m_State; }

    // The state the service reported.
    void setCallState(CallState state)
    {
        if (m_State == state)
            return;
        m_State = state;
        emit stateChanged();
    }

signals:
    void stateChanged();

private:
    QString m_Id;
    QString m_Peer;
    bool m_Incoming;
    bool m_Video;
    CallState m_State;
    Requester m_Requester;
};

using Call = Hyl::Core::Refcounting::SmartPtr<CallBasePtr>;

} // namespace MediaEngine
} // namespace Vyx

Q_DECLARE_METATYPE(Vyx::MediaEngine::Call)
