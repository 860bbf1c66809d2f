#pragma once

#include <QObject>
#include <QString>

namespace Vyx {
namespace Services {
namespace Xmpp {

// The guest join link of the user's meeting room: a link that lets someone
// without an account join the room. A request for it is answered by
// invitationGenerated; a reset of the link by resettingInvitation. The
// session's my-room controller emits them; the menus that show the link's
// commands follow them.
class XmppGuestHandler : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Whether guest links may be asked for now (what enableFeatureActions
    // said last; false at first).
    bool isFeatureEnabled() const { return m_FeatureEnabled; }
    // Records it and emits enableFeatureActions when it changes.
    void setFeatureEnabled(bool enabled)
    {
        if (m_FeatureEnabled == enabled)
            return;
        m_FeatureEnabled = enabled;
        emit enableFeatureActions(enabled);
    }

signals:
    // The program asked for the link of `room`.
    void requestingInvitationData(const QString& room);
    // The link of `room` arrived.
    void invitationGenerated(const QString& room, const QString& invitation);
    // The link of `room` is being replaced by a new one.
    void resettingInvitation(const QString& room);
    // Guest links may (or may no longer) be asked for.
    void enableFeatureActions(bool enabled);

private:
    bool m_FeatureEnabled = false;
};

} // namespace Xmpp
} // namespace Services
} // namespace Vyx
