#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Services {
namespace Xmpp {

// The guest join link of the user's meeting room: a link that lets someone
// without an account join the room. A request for it is answered by
// invitationGenerated; a reset of the link by resettingInvitation. The
// embedded service offers no guest links yet, so a session has none
// (SessionManagerBase::guestHandler() is null); the menus that show the
// link's commands follow these signals once one exists.
class XmppGuestHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    // The program asked for the link of `room`.
    void requestingInvitationData(const QString& room);
    // The link of `room` arrived.
    void invitationGenerated(const QString& room, const QString& invitation);
    // The link of `room` is being replaced by a new one.
    void resettingInvitation(const QString& room);
    // Guest links may (or may no longer) be asked for.
    void enableFeatureActions(bool enabled);
};

} // namespace Xmpp
} // namespace Services
} // namespace Vyx
