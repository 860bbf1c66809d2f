#include "Utils/Windows/incoming_call_ringer.h"

#include "Utils/Sounds/ring_choice.h"
#include "Utils/Sounds/temporary_file_player.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>

#include <QAction>

namespace Utils {

using Vyx::MediaEngine::CallBasePtr;

IncomingCallRinger::IncomingCallRinger(CallerLookup caller, QObject* parent)
    : QObject(parent)
    , m_Caller(std::move(caller))
    , m_Player(new Sounds::IncomingCallPlayer(this))
    , m_Play(new QAction(this))
    , m_Stop(new QAction(this))
{
    CONNECT4(m_Play, &QAction::triggered, this, &IncomingCallRinger::play);
    CONNECT4(m_Stop, &QAction::triggered, this, &IncomingCallRinger::stop);
    // It rings until stopped.
    m_Player->setLoopCount(-1);
}

void IncomingCallRinger::play()
{
    m_Playing = true;
    m_Player->play();
}

void IncomingCallRinger::stop()
{
    m_Playing = false;
    m_Player->stop();
}

void IncomingCallRinger::ring(const Vyx::MediaEngine::Call& call)
{
    if (!call || call->isRingSuppressed())
        return;
    // The pop-up's set-up and the manager's state change both ask for the
    // same call: the ringer starts once (a second start would begin the
    // sound again).
    if (m_Playing && m_Call == call.get())
        return;
    m_Call = call.get();
    CONNECT4(call.get(), &CallBasePtr::closed, this, &IncomingCallRinger::callSettled);
    CONNECT4(call.get(), &CallBasePtr::opened, this, &IncomingCallRinger::callSettled);
    // A listed caller rings with the ring signal chosen on their card.
    const Vyx::Contacts::ContactPtr caller = m_Caller ? m_Caller(call) : Vyx::Contacts::ContactPtr();
    m_Player->setCallerRinger(caller && !caller->isTemporary() ? Sounds::RingChoice::contactRinger(caller->getId())
                                                               : QString());
    m_Play->trigger();
    emit started();
}

bool IncomingCallRinger::stopFor(CallBasePtr* call)
{
    if (!call || !disconnect(call, &CallBasePtr::closed, this, &IncomingCallRinger::callSettled))
        return false;
    disconnect(call, &CallBasePtr::opened, this, &IncomingCallRinger::callSettled);
    m_Stop->trigger();
    emit stopped();
    return true;
}

void IncomingCallRinger::callSettled()
{
    stopFor(qobject_cast<CallBasePtr*>(sender()));
}

} // namespace Utils
