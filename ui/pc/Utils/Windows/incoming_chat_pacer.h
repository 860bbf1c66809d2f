#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
} // namespace Vyx

namespace Utils {

// Paces the windows of incoming sessions that have no call, so that a flood
// of chat messages from many people keeps the event loop answering: each
// window with its chat page and its pop-up costs the user-interface thread
// a good part of a second.
//
// Such a session gets its window at once while fewer than `atOncePerPass()`
// of them got one in this pass of the event loop and none is waiting; any
// other waits, in the order they came. The waiting ones get their windows
// (`windowDue`) once no new one has come for `quietMs()`, or at the latest
// `longestWaitMs()` after the last window came, one per pass: a burst is
// taken whole before its windows are made. While newcomers close waiting
// sessions to make room, no window would last: they wait for the burst to
// end (no newcomer for `crowdedQuietMs()`), however long it goes on. A
// session closed while it waits
// (the limit of open sessions makes room for a newer one) never gets a
// window. A session whose window was made at once and which then gains a
// call no longer counts for the pass; a waiting one that gains a call is
// taken out (`release`) by the manager, which makes its window at once:
// calls never wait.
class IncomingChatPacer : public QObject
{
    Q_OBJECT

public:
    using Session = Vyx::Controllers::CommunicationSession;

    // `isOpen` tells whether a session is still one of the user's (not
    // closed); a session gone from memory is never open.
    explicit IncomingChatPacer(std::function<bool(const Session*)> isOpen, QObject* parent = nullptr);

    static constexpr int atOncePerPass() { return 2; }
    static constexpr int quietMs() { return 50; }
    static constexpr int crowdedQuietMs() { return 500; }
    static constexpr int longestWaitMs() { return 1000; }

    // Whether the window of this incoming session without a call is made
    // now (it then counts for this pass); otherwise the session waits.
    bool admit(Session* session);
    bool isWaiting(const Session* session) const;
    // The session waits no more (its window is made now, or never).
    void release(const Session* session);
    // The session, given its window at once in this pass, gained a call.
    void callGained(const Session* session);
    // The sessions waiting, the longest waiting first (closed ones left out).
    QList<Session*> waiting() const;

signals:
    // The window of this session, which waited, is due now.
    void windowDue(Vyx::Controllers::CommunicationSession* session);

private:
    void prune();
    void nextWindow();

    std::function<bool(const Session*)> m_IsOpen;
    QList<QPointer<Session>> m_Waiting;
    // The sessions without a call given their window at once in this pass.
    QList<QPointer<Session>> m_AtOnce;
    // Set from the first session that waits until a pass with none left.
    bool m_Burst = false;
    // A waiting session was closed since the last window came.
    bool m_Crowded = false;
    QTimer m_PassEnd;
    QTimer m_Next;
    // Since the burst began or its last window came.
    QElapsedTimer m_SinceWindow;
};

} // namespace Utils
