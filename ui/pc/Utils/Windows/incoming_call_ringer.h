#pragma once

#include <Vyx/Contacts/ContactPtr.h>
#include <Vyx/MediaEngine/Call.h>

#include <QObject>
#include <QPointer>

#include <functional>

class QAction;

namespace Utils {
namespace Sounds {
class IncomingCallPlayer;
}

// The ringer of incoming calls: it rings once per call, with the ring
// signal chosen on the caller's card when the caller is a listed contact,
// until the call is answered or ends or the ringer is stopped. The sound
// starts and stops only through its two actions (play and stop), so other
// objects can trigger them too.
class IncomingCallRinger : public QObject
{
    Q_OBJECT

public:
    // The contact a call comes from (null when none is known).
    using CallerLookup = std::function<Vyx::Contacts::ContactPtr(const Vyx::MediaEngine::Call&)>;

    IncomingCallRinger(CallerLookup caller, QObject* parent);

    // Rings for the call until it is answered or ends (nothing for a call
    // whose ring is suppressed, nor again for the call already ringing).
    void ring(const Vyx::MediaEngine::Call& call);
    // The call ends while it may still ring: the ringer stops if it rang
    // for it; true when it did.
    bool stopFor(Vyx::MediaEngine::CallBasePtr* call);

    bool isRinging() const { return m_Playing; }
    Sounds::IncomingCallPlayer* player() const { return m_Player; }
    QAction* playAction() const { return m_Play; }
    QAction* stopAction() const { return m_Stop; }

signals:
    // The ringer started for a call, or stopped at its call's answer or end.
    void started();
    void stopped();

private:
    void play();
    void stop();
    // The call the ringer rings for was answered or ended.
    void callSettled();

    CallerLookup m_Caller;
    Sounds::IncomingCallPlayer* m_Player;
    QAction* m_Play;
    QAction* m_Stop;
    bool m_Playing = false;
    // The call the ringer last started for.
    QPointer<Vyx::MediaEngine::CallBasePtr> m_Call;
};

} // namespace Utils
