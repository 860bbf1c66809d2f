#pragma once

#include "Utils/window_context.h"

#include <Hyl/Core/Logging/Log.h>

#include <QObject>
#include <QPointer>

class QWidget;

namespace Providers {
class Factory;
}
namespace Vyx {
class Client;
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

// The own presence block at the top of the main window: the user's own
// contact (its availability, note, location and picture), whether the block
// is open (the setting "mainWindow/ownPresenceExpanded", shown at first, for
// every account), the connection it tells (XMPP up or failed, the roster
// received, the offline mode), and the picture's commands.
class OwnPresenceBlock : public QObject
{
    Q_OBJECT

public:
    // `window` is the window the block is drawn in: the parent, and the
    // owner of the picture's file chooser.
    OwnPresenceBlock(Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session, Providers::Factory* factory,
                     const Utils::WindowContext& context, QWidget* window);

    // The user's own contact (null without a session or its contacts).
    QObject* ownContact() const;
    bool isOwnPresenceExpanded() const { return m_Expanded; }
    // Kept in the setting; told when it changes.
    void setOwnPresenceExpanded(bool expanded);
    bool isXmppConnected() const;
    // XMPP failed, or the session is not signed in (false without XMPP).
    bool isXmppError() const;
    // The roster is here (always, without XMPP or in the offline mode).
    bool isRosterReceived() const;
    // The presence is the session's own, without XMPP.
    bool isOfflineMode() const { return m_OfflineMode; }

    // The XMPP connection came or went: the offline mode and the connection
    // state are told again (the roster too, for the sub-session's change).
    void onXmppConnectStateChanged(bool connected);
    void onXmppConnectStateChanged();
    // A file chooser for a new own picture; the picture taken away.
    void changeAvatar();
    void clearAvatar();

    // Passes the block's changes on to the window's signals of the same
    // names (the document reads the window's properties).
    template <typename Window>
    void relayTo(Window* window)
    {
        CONNECT4(this, &OwnPresenceBlock::ownPresenceExpandedChanged, window, &Window::ownPresenceExpandedChanged);
        CONNECT4(this, &OwnPresenceBlock::offlineModeChanged, window, &Window::offlineModeChanged);
        CONNECT4(this, &OwnPresenceBlock::xmppConnectStateChanged, window, &Window::xmppConnectStateChanged);
        CONNECT4(this, &OwnPresenceBlock::xmppRosterReceivedChanged, window, &Window::xmppRosterReceivedChanged);
    }

signals:
    void ownPresenceExpandedChanged();
    void offlineModeChanged();
    void xmppConnectStateChanged();
    void xmppRosterReceivedChanged();

private:
    QPointer<Vyx::Client> m_Client;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Providers::Factory> m_Factory;
    Utils::WindowContext m_Context;
    QWidget* m_Window = nullptr;
    bool m_Expanded = true;
    bool m_OfflineMode = false;
};

} // namespace QML
