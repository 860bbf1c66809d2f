#pragma once

#include "Utils/communications_window_layout.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <optional>

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace MediaEngine {
class CallBasePtr;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {
class CommunicationSessionUiHelper;
class PresenceHelper;
} // namespace Utils

namespace QML {

// What a communications window shows of its session, without any view:
// which session, call, chat and share it is, their states and texts
// (`stateText`, `peerName`, the meet-me error), the window's title by the
// session's kind (a party with presence, an executive's call, a transfer, a
// room), the session's part of the layout inputs, and what changes when
// media come and go: a call that gains a chat or a chat that gains a call
// asks for a new arrangement, and for the window to come forward unless the
// other side added it.
//
// It follows the session's and the call's signals from start(); the window
// turns the signals below into its own.
class CommsSessionState : public QObject
{
    Q_OBJECT

public:
    // `texts` gives the titles of rooms and groups; `presence` the presence
    // texts of a party's title (null: "Unknown").
    CommsSessionState(Vyx::Sessions::SessionManagerBase* sessionManager,
                      Vyx::Controllers::CommunicationSession* session, Utils::CommunicationSessionUiHelper* texts,
                      Utils::PresenceHelper* presence, QObject* parent);

    Vyx::Controllers::CommunicationSession* session() const;
    Vyx::Sessions::SessionManagerBase* sessionManager() const;

    // Follows the session and its call from now on (the call as it is now
    // first: callGone without one).
    void start();
    // The title for the session as it is now: the room's, or the party's.
    void showTitle();

    // The texts of the least documents.
    QString peerName() const;
    QString stateText() const;
    bool callOngoing() const;
    // The size of the own video the session's call sends (empty: none).
    QSize localVideoSize() const;
    // The last title worked out (also the one held back while alerted).
    QString title() const { return m_Title; }

    // The session's part of the layout inputs (the window adds its own
    // flags and the strip's height).
    CommsLayout::Inputs layoutInputs() const;
    // A group session opens the left pane unless the configuration hides it
    // for a group without chat or briefing.
    bool wantsLeftPane(const CommsLayout::Inputs& in) const;

    // The signed-in user's side.
    QObject* ownContact() const;
    QString ownName() const;
    bool xmppConnected() const;
    bool audioEnabled() const;

    int newMessageCount() const { return m_NewMessageCount; }

    // A failed conference action, as text ("" when none).
    QString meetMeError() const;
    void setMeetMeError(int kind);
    // One more message arrived while the chat part was not active.
    void countNewMessage();
    void clearMeetMeError();

    // The help page context of the session: "comm", then "|chat" with an
    // active chat, "|call" with an active call shown without video,
    // "|share" with a share, "|myroom" for a personal room, "|video" while
    // the video shows.
    QString helpContext(bool videoVisible) const;

    // Whether the party's presence changes reach the title (a one-to-one
    // session's); false stops that while the window closes.
    void setSessionContactToPresenceController(bool track);
    bool tracksContactPresence() const { return m_TracksPresence; }

    // The call's Answer; End of an ongoing call (false: no call to end).
    void acceptCall();
    bool endCall();
    // The window's activation for the call and for the chat.
    void activateCall();
    void activateChat();

public slots:
    // The session is read again everywhere it shows: the session
    // controller tells its listeners (nothing once the session is gone).
    void updateSession();
    void sessionStateChanged(Vyx::Controllers::CommunicationSession* session, unsigned int oldState,
                             unsigned int newState, bool incoming);
    void callChanged();
    void videoStateChanged();
    void chatActiveChanged();
    void contactChanged();
    void contactNameOrPresenceChanged();
    void setRoomTitle();

signals:
    // A party's title: the window holds it back while it is alerted.
    void titleChanged(const QString& title);
    // A room's title, shown at once.
    void roomTitleChanged(const QString& title);
    // The session's or its call's state changed.
    void sessionUpdated();
    // The media changed: the window arranges its panes again.
    void arrangementChanged();
    // The session lost its chat: the transcript goes with it.
    void chatEnded();
    // The session has no call (any more).
    void callGone();
    // The chat came to the front.
    void chatShown();
    // Media this side added: the window comes forward.
    void raiseWanted();
    // The session was deleted.
    void sessionGone();
    void newMessageCountChanged();
    void meetMeErrorChanged();
    void xmppConnectedChanged();

private:
    void connectCall();
    QString executiveTitle(const QString& title) const;
    void setTitle(const QString& title, bool room);

    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Utils::CommunicationSessionUiHelper> m_Texts;
    QPointer<Utils::PresenceHelper> m_Presence;
    QString m_Title;
    int m_NewMessageCount = 0;
    bool m_TracksPresence = false;
    std::optional<int> m_MeetMeError;
};

} // namespace QML
