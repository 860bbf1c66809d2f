/*
 * Drives the Copy and Reset guest-link actions against a session's room controller and guest
 * handler. Copy sets m_Wanted and asks the controller for the link. The handler's request signal
 * then disables Copy and starts the timer. A link that arrives while m_Wanted is set and the timer
 * still runs is checked by problem and put on the clipboard. The timeout, the handler's reset
 * signal and end all clear m_Wanted, so a late link only re-enables Copy. setGuestHandler and end
 * are what cut an old session's handler off from the actions.
 */
#include "Providers/guest_join_link.h"

#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QUrl>

namespace Providers {

GuestJoinLink::GuestJoinLink(QAction* copy, QAction* reset, QML::ViewTimer* timer, QObject* parent)
    : QObject(parent)
    , m_Copy(copy)
    , m_Reset(reset)
    , m_Timer(timer)
{
    // When the wait runs out, releaseCopy drops the pending copy and offers Copy again.
    CONNECT4(m_Timer, &QML::ViewTimer::timeout, this, &GuestJoinLink::releaseCopy);
    if (m_Copy)
        CONNECT4(m_Copy.data(), &QAction::triggered, this, &GuestJoinLink::copy);
    if (m_Reset)
        CONNECT4(m_Reset.data(), &QAction::triggered, this, &GuestJoinLink::reset);
}

QString GuestJoinLink::problem(const QString& link)
{
    if (link.isEmpty())
        return QStringLiteral("the service gave no link");
    if (link.size() > MaxLength)
        return QStringLiteral("the link is longer than %1 characters").arg(MaxLength);
    for (const QChar c : link) {
        if (c.category() == QChar::Other_Control || c.isSpace())
            return QStringLiteral("the link holds blanks or control characters");
    }
    // Strict mode makes QUrl refuse invalid characters instead of repairing them.
    const QUrl url(link, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return QStringLiteral("the link is no http or https address");
    return QString();
}

void GuestJoinLink::setGuestHandler(Vyx::Services::Xmpp::XmppGuestHandler* handler)
{
    // A handler that is set again keeps its one set of connections; connecting again would deliver
    // each signal twice.
    if (m_GuestHandler && m_GuestHandler != handler)
        disconnect(m_GuestHandler, nullptr, this, nullptr);
    // Any wait for a link ends here. Copy is only re-enabled below, by enableActions, when a
    // handler is given.
    m_Timer->stop();
    m_Wanted = false;
    if (handler && m_GuestHandler != handler) {
        using Vyx::Services::Xmpp::XmppGuestHandler;
        CONNECT4(handler, &XmppGuestHandler::requestingInvitationData, this, &GuestJoinLink::waitForInvitation);
        CONNECT4(handler, &XmppGuestHandler::invitationGenerated, this, &GuestJoinLink::invitationReady);
        CONNECT4(handler, &XmppGuestHandler::resettingInvitation, this, &GuestJoinLink::releaseCopy);
        CONNECT4(handler, &XmppGuestHandler::enableFeatureActions, this, &GuestJoinLink::enableActions);
    }
    m_GuestHandler = handler;
    // The handler may have offered the links before this session's menus
    // were set up: they follow what it says now.
    if (handler)
        enableActions(handler->isFeatureEnabled());
}

void GuestJoinLink::setMyRoomController(Vyx::MyRoom::Controller* controller)
{
    m_MyRoom = controller;
}

void GuestJoinLink::end()
{
    // A link that comes after the sign-out is not copied, and the guest
    // link commands have nothing to ask until the next session.
    m_Wanted = false;
    m_Timer->stop();
    setMyRoomController(nullptr);
    if (m_GuestHandler)
        disconnect(m_GuestHandler, nullptr, this, nullptr);
    m_GuestHandler = nullptr;
    enableActions(false);
}

void GuestJoinLink::copy()
{
    if (!m_MyRoom) {
        LOG_WARNING() << "Copy Guest Join Link: no session";
        return;
    }
    // The flag is set before the request. invitationReady also needs the timer, which only the
    // handler's request signal starts, so a link nobody waited for is not copied.
    m_Wanted = true;
    m_MyRoom->copyInvitation();
}

void GuestJoinLink::reset()
{
    if (!m_MyRoom) {
        LOG_WARNING() << "Reset Guest Join Link: no session";
        return;
    }
    // The link a reset produces is not copied.
    m_Wanted = false;
    m_MyRoom->resetInvitation();
}

void GuestJoinLink::waitForInvitation(const QString& room)
{
    Q_UNUSED(room)
    if (m_Copy)
        m_Copy->setEnabled(false);
    // One timer, restarted: a second request waits its own full time, and
    // the first request's time cannot offer Copy while the second waits.
    m_Timer->start(TimeoutMs);
}

void GuestJoinLink::invitationReady(const QString& room, const QString& invitation)
{
    Q_UNUSED(room)
    const bool wanted = m_Wanted && m_Timer->isActive();
    m_Wanted = false;
    m_Timer->stop();
    // Copy is offered again whether or not this link is copied or passes the checks.
    if (m_Copy)
        m_Copy->setEnabled(true);
    if (!wanted)
        return;
    const QString why = problem(invitation);
    if (!why.isEmpty()) {
        LOG_WARNING() << "Guest join link not copied: " << why;
        return;
    }
    // Without a clipboard nothing is copied, yet the success is still logged.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(invitation);
    LOG_INFO() << "Guest join link copied";
}

void GuestJoinLink::releaseCopy()
{
    // A link that comes later is not copied.
    m_Wanted = false;
    m_Timer->stop();
    // Copy is disabled only while a requested link is awaited, so the error is logged only for a
    // real timeout and not for a reset.
    if (m_Copy && !m_Copy->isEnabled()) {
        LOG_ERROR() << "Server did not reply. Enable.";
        m_Copy->setEnabled(true);
    }
}

void GuestJoinLink::enableActions(bool enabled)
{
    // Both actions change together; an action already destroyed is skipped through its null
    // QPointer.
    for (QAction* action : {m_Copy.data(), m_Reset.data()}) {
        if (action)
            action->setEnabled(enabled);
    }
}

} // namespace Providers
