#pragma once

#include <QObject>
#include <QPointer>

class QAction;

namespace QML {
class ViewTimer;
}

namespace Vyx {
namespace MyRoom {
class Controller;
}
namespace Services {
namespace Xmpp {
class XmppGuestHandler;
}
} // namespace Services
} // namespace Vyx

namespace Providers {

// "Copy Guest Join Link" and "Reset Guest Join Link" of a session: Copy asks
// the session's room for the link and puts it on the clipboard when it comes
// in time, Reset asks for a new one. The two actions are enabled together as
// the session's guest handler offers the links; Copy waits, disabled, for an
// asked link at most TimeoutMs.
class GuestJoinLink : public QObject
{
    Q_OBJECT

public:
    // How long Copy waits for the link before it is offered again; a later
    // answer is dropped.
    static constexpr int TimeoutMs = 3000;
    // The longest link put on the clipboard.
    static constexpr int MaxLength = 2048;

    // `timer` (not taken over) times the wait for the link.
    GuestJoinLink(QAction* copy, QAction* reset, QML::ViewTimer* timer, QObject* parent);

    // Why a link from the service is not put on the clipboard (empty, not
    // http or https, longer than MaxLength), or an empty text when it may be.
    static QString problem(const QString& link);

    // The session's guest handler (null: none): its requests, links and
    // offers reach the actions from now on, and a wait for a link ends.
    void setGuestHandler(Vyx::Services::Xmpp::XmppGuestHandler* handler);
    // The session's room controller, which Copy and Reset ask (null: none).
    void setMyRoomController(Vyx::MyRoom::Controller* controller);
    // The session ended: a link that comes later is not copied, and both
    // actions are disabled until the next session.
    void end();

public slots:
    // The link was asked for: Copy waits for it.
    void waitForInvitation(const QString& room);
    void invitationReady(const QString& room, const QString& invitation);
    // Offers Copy again when it still waits ("Server did not reply").
    void releaseCopy();
    void enableActions(bool enabled);
    // The user chose Copy or Reset.
    void copy();
    void reset();

private:
    QPointer<QAction> m_Copy;
    QPointer<QAction> m_Reset;
    QML::ViewTimer* m_Timer;
    QPointer<Vyx::Services::Xmpp::XmppGuestHandler> m_GuestHandler;
    QPointer<Vyx::MyRoom::Controller> m_MyRoom;
    // The user asked for the link to copy and it has not come yet.
    bool m_Wanted = false;
};

} // namespace Providers
