#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

namespace Vyx {
namespace Webcollab {
class ShareController;
}
namespace Controllers {

class BrevHandler;
class CommsSessionController;
class CommunicationSession;

// The screen sharing of a communication session: its share handler (only
// a session of a server that carries sharing has one, and a chat room's
// session none: its participants are the room's occupants), the share the
// share area made for it, a contact's share invitation that names no
// share, and leaving the share. Its changes are the session's
// webCollabChanged() and shareInvitationChanged().
class CommsSessionShare : public QObject
{
    Q_OBJECT

public:
    // Part of `session` (its parent); without a controller the session
    // has no share handler.
    CommsSessionShare(CommunicationSession* session, CommsSessionController* controller);

    BrevHandler* brevHandler() const { return m_BrevHandler; }
    QObject* brevHandlerObject() const;
    // The share (a Vyx::Webcollab::WebcollabBase; null before the first).
    QObject* share() const { return m_Share.data(); }
    void setShare(QObject* share);
    // {peer, name}, or null; anything but a map with a name clears it.
    QVariant orphanInvitation() const { return m_OrphanInvitation; }
    void setOrphanInvitation(const QVariant& invitation);
    // The client of the share area (null once signed out).
    Webcollab::ShareController* shareController() const;
    // Ends the share as its owner or sharer; a viewer only stops viewing
    // (the share's state goes to 0 on this side). A share that ended takes
    // the share bit from the session's state.
    void close();

private:
    CommunicationSession* const m_Session;
    QPointer<CommsSessionController> m_Controller;
    BrevHandler* m_BrevHandler;
    QPointer<QObject> m_Share;
    QVariant m_OrphanInvitation;
};

} // namespace Controllers
} // namespace Vyx
