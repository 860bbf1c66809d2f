#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/MediaEngine/Call.h>

#include <QObject>
#include <QPointer>
#include <QStringList>

namespace Vyx {
namespace Sessions {
class SessionManagerBase;
}
namespace Controllers {

class CommsSessionController;
class CommunicationSession;

// What the calls area tells the communication-session controller, carried
// into its sessions and the account's call lists: the supplementary
// services, the user's executives (listed in the contacts manager as they
// become contacts), the park codes of the user's parked calls, and each
// call: an incoming or outgoing call makes (or joins) its session and its
// call; its state, mute, video, class, recording, transfer, diversion and
// end follow on that call, conference events and invited parties on the
// session, and failures go to whoever reports them. A session changed by
// a call's event is told by the controller's sessionModified(session).
class CommsCallEvents : public QObject
{
    Q_OBJECT

public:
    // Made by the controller, whose sessions it feeds (its parent).
    CommsCallEvents(CommsSessionController* sessions, Sessions::SessionManagerBase* session);

    // One event of the calls area.
    void handle(const Backend::Event& event);

    // The park codes where calls the user parked wait, oldest first as the
    // service names them.
    QStringList parkedCalls() const { return m_ParkedCalls; }
    // The address of the executive the user's calls go out as (empty: as
    // the user, also when the chosen contact is no executive any more).
    QString executiveCallAddress() const;

signals:
    void parkedCallsChanged();

private:
    // The executives the service named that are contacts by now, into the
    // contacts manager's model 0x8000.
    void resolveExecutives();
    void callStarted(const Backend::Event& event, const QString& sessionId);
    void callChanged(CommunicationSession* session, const Backend::Event& event);
    void handleFailure(const Backend::Event& event);
    // A call's request through the controller; `done` (when set) hears the
    // service's answer.
    static void requestForCall(CommsSessionController* sessions, const QString& verb, const QString& callId,
                               const QVariantMap& arguments, const MediaEngine::CallBasePtr::Done& done);
    void setExecutives(const QVariantList& addresses);
    void setParkedCalls(const QVariantList& codes);

    CommsSessionController* const m_Sessions;
    QPointer<Sessions::SessionManagerBase> m_Session;
    QStringList m_ExecutiveAddresses; // as the service last named them
    QStringList m_ParkedCalls;
};

} // namespace Controllers
} // namespace Vyx
