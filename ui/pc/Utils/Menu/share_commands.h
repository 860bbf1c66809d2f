#pragma once

// The sharing and file entries of a communications window's menus (Send
// File, Start, Pause, Resume and End Sharing, End another's share, Show the
// program when sharing, Allow Participant Share) bound to the window's
// communication session: each entry is shown and enabled only while it can
// act on the session now, and does what it says to the session's share.
//
// When an entry applies (isVisible; isEnabled is the same but for Start
// Sharing, which stays in sight, greyed, while another's share is viewed):
// - Send File: a one-to-one session whose chat is active, with the
//   session's file transfers at hand.
// - Start Sharing: the share is not reconnecting, the user may share (owns
//   the session's share handler, or the share lets participants share), a
//   call or chat runs, no share is being prepared, and neither Pause nor
//   Resume applies.
// - Pause Sharing: the user shares (state Sharing).
// - Resume Sharing: the user holds the floor of a paused share that is not
//   being prepared.
// - End Sharing: Pause or Resume applies.
// - End another's share: the user owns the share, does not hold its floor,
//   and has joined or views it.
// - Allow Participant Share: the user owns the share of a group session
//   that has a share; checked while the share lets participants share.
// - Show the program when sharing: never (the share has no such switch).

#include "Utils/Menu/menu_bar.h"

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>

class QAction;

namespace Vyx {
namespace Actions {
class Provider;
}
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

class AggregationEnabler;

class ShareCommands : public QObject
{
    Q_OBJECT

public:
    // What decides the entries, as read from the session and its share.
    struct Facts
    {
        bool group = false;
        bool chatActive = false;
        // A call or chat runs.
        bool live = false;
        bool fileTransfer = false;
        // The session has a share (its state below is that share's).
        bool hasShare = false;
        int shareState = 0;
        bool floorHolder = false;
        bool preparing = false;
        bool participantShareAllowed = false;
        // The user owns the session's share handler.
        bool shareOwner = false;
    };

    static bool isShareCommand(int id);
    static bool isVisible(MenuBar::ActionId::Value id, const Facts& facts);
    static bool isEnabled(MenuBar::ActionId::Value id, const Facts& facts);

    // `window` (the communications window) offers the share selector and
    // the file chooser; `session` is its communication session, `sessions`
    // the session manager with the file transfers, `provider` the core
    // actions Send File is linked to. All are guarded: an entry whose
    // session went stays hidden and does nothing.
    ShareCommands(QObject* window, Vyx::Controllers::CommunicationSession* session,
                  Vyx::Sessions::SessionManagerBase* sessions, Vyx::Actions::Provider* provider, QObject* parent);

    // Makes `action` the entry `id` of the session (false for an id that
    // is no share command, or one already bound).
    bool bind(QAction* action, MenuBar::ActionId::Value id);
    Facts facts() const;

private slots:
    void followShare();
    void update();

private:
    void wire(QAction* action, MenuBar::ActionId::Value id);
    QObject* share() const;
    // Whether the window has that slot (its entry is hidden when not).
    bool windowOffers(const char* slot) const;

    QPointer<QObject> m_Window;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Sessions;
    QPointer<Vyx::Actions::Provider> m_Provider;
    QPointer<QObject> m_Share;
    QMap<int, QPointer<QAction>> m_Actions;
    QMap<int, QPointer<AggregationEnabler>> m_Enablers;
    // Entries whose window command is missing.
    QSet<int> m_Unwired;
};

} // namespace Utils
