/*
 * Fills a communications window's Transfer or Conference section with one entry for each other
 * communication session. Each entry asks the session controller to transfer to, or conference
 * with, that session. The constructor connects to the controller, so entries are added, re-checked
 * and removed as sessions appear, change and end. Each entry is a QAction held in m_Actions with
 * its session, and further menus of the section get ProxyAction copies that follow it. An entry is
 * shown only while the window's session allows the transfer or conference, and, for a transfer,
 * while the window's call is not an executive call.
 */
#include "Utils/Menu/Windows/transfer_conference_handler.h"

#include "Utils/Menu/proxy_action.h"
#include "Utils/Windows/communications_window_manager.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>

#include <QAction>
#include <QMenu>

namespace Utils {

using Vyx::Controllers::CommsSessionController;
using Vyx::Controllers::CommunicationSession;

TransferConferenceHandler::TransferConferenceHandler(QMenu* menu, bool transfer, const QString& ownAddress,
                                                     CommunicationsWindowManager* windowManager,
                                                     CommsSessionController* controller, CommunicationSession* session,
                                                     QObject* parent)
    : SectionHandler(menu, parent)
    , m_Session(session)
    , m_CommsSessionController(controller)
    , m_CommsWindowManager(windowManager)
    , m_Transfer(transfer)
    , m_OwnAddress(ownAddress)
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this) << " session: " << static_cast<const void*>(session);
    // Without a menu, session or controller the handler logs and stays empty, with no connections
    // made.
    CHECK_RETURN(menu);
    CHECK_RETURN(m_Session);
    CHECK_RETURN(m_CommsSessionController);
    // Without a window manager (no windows) the entries read as their
    // sessions' parties.
    if (!m_CommsWindowManager)
        LOG_DEBUG() << "Transfer and conference: no window manager";
    // The window's own session is watched as well; its changes reach onSessionModified, which then
    // re-checks every entry.
    connectToSession(m_Session);
    // Whether the window's call is an executive call decides the transfer.
    CONNECT4(session, &CommunicationSession::callChanged, this,
             qOverload<>(&TransferConferenceHandler::onSessionModified));
    // Sessions that already exist, other than the window's own, get entries now; the window's
    // session never gets one.
    for (CommunicationSession* other : controller->commsList())
        if (other != m_Session)
            onSessionCreated(other);
    CONNECT4(controller, &CommsSessionController::sessionCreated, this, &TransferConferenceHandler::onSessionCreated);
    CONNECT4(controller, &CommsSessionController::sessionRemoved, this, &TransferConferenceHandler::onSessionRemoved);
    // Readiness and modification reported by the controller join the per-session signals in
    // onSessionModified's visibility re-check.
    CONNECT4(controller, &CommsSessionController::sessionReady, this,
             qOverload<CommunicationSession*>(&TransferConferenceHandler::onSessionModified));
    CONNECT4(controller, &CommsSessionController::sessionModified, this,
             qOverload<CommunicationSession*>(&TransferConferenceHandler::onSessionModified));
}

TransferConferenceHandler::~TransferConferenceHandler()
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this);
    // Entries are children of their sessions, not of the handler, so the ones still alive are
    // deleted here.
    for (const auto& pair : qAsConst(m_Actions))
        if (pair.second)
            pair.second->deleteLater();
}

// Linear search over m_Actions that returns null when the session has no entry.
QAction* TransferConferenceHandler::entry(const CommunicationSession* session) const
{
    for (const auto& pair : m_Actions)
        if (pair.first == session)
            return pair.second;
    return nullptr;
}

// Entries go before the third separator of a transfer menu and before the first separator of a
// conference menu. With fewer separators the result is null, and insertAction then appends.
// Example: a transfer menu with separators at positions 2, 5 and 7 counts wanted down 3, 2, 1, 0
// and returns the separator at 7.
QAction* TransferConferenceHandler::insertPosition(const QMenu* menu) const
{
    if (!menu)
        return nullptr;
    int wanted = m_Transfer ? 3 : 1;
    for (QAction* action : menu->actions())
        if (action->isSeparator() && --wanted == 0)
            return action;
    return nullptr;
}

void TransferConferenceHandler::connectToSession(CommunicationSession* session)
{
    CONNECT4(session, &CommunicationSession::sessionStateChanged, this,
             qOverload<CommunicationSession*>(&TransferConferenceHandler::onSessionModified));
    // allowedToInviteChanged carries no session, so it goes to the no-argument overload, which
    // finds the session through sender().
    CONNECT4(session, &CommunicationSession::allowedToInviteChanged, this,
             qOverload<>(&TransferConferenceHandler::onSessionModified));
}

void TransferConferenceHandler::showInMenu(QMenu* menu)
{
    // A menu added later gets a proxy for each live entry, each placed at the insert position
    // computed for that menu.
    for (const auto& pair : qAsConst(m_Actions))
        if (pair.second)
            menu->insertAction(insertPosition(menu), new ProxyAction(pair.second, menu));
}

void TransferConferenceHandler::onSessionCreated(CommunicationSession* sess)
{
    LOG_DEBUG() << "session: " << static_cast<const void*>(sess);
    // A null session or the window's own session is refused, because a window cannot transfer to
    // or conference with itself.
    if (!sess || sess == m_Session) {
        LOG_ERROR() << "sess != m_Session"
                    << " failed";
        return;
    }
    connectToSession(sess);
    createAction(sess);
}

void TransferConferenceHandler::createAction(CommunicationSession* session)
{
    // Entries live in the first menu, and further menus only hold proxies of them; without a first
    // menu nothing is created.
    QMenu* menu = firstMenu();
    CHECK_RETURN(menu);
    CHECK_RETURN(session);
    // A session that is already listed is not added again, so a repeated sessionCreated still
    // yields one entry.
    CHECK_RETURN(!entry(session));
    // The action is the session's child, so it goes when the session does; the QPointer in
    // m_Actions then reads null.
    auto* action = new QAction(session);
    // The entry reads as the session's window does.
    QML::CommunicationsWindow* window = m_CommsWindowManager ? m_CommsWindowManager->findWindow(session) : nullptr;
    if (window) {
        QPointer<QML::CommunicationsWindow> guarded(window);
        auto setTitle = [action, guarded] {
            if (guarded)
                action->setText(SectionHandler::menuTitle(guarded->windowTitle2()));
        };
        CONNECT4(window, &QML::Window::windowTitle2Changed, action, setTitle);
        setTitle();
    }
    if (action->text().isEmpty())
        action->setText(SectionHandler::menuTitle(session->getPeerAddress()));
    menu->insertAction(insertPosition(menu), action);
    // Recorded before checkActionVisibility runs, because that method finds the entry through
    // m_Actions.
    m_Actions.append(qMakePair(QPointer<CommunicationSession>(session), QPointer<QAction>(action)));
    for (QMenu* further : furtherMenus())
        further->insertAction(insertPosition(further), new ProxyAction(action, further));
    QPointer<CommunicationSession> other(session);
    // other is a QPointer, so a trigger after the session is destroyed passes null, which trigger
    // refuses.
    CONNECT4(action, &QAction::triggered, this, ([this, other] { trigger(other); }));
    // The entry's initial visibility is computed now instead of keeping QAction's default of
    // visible.
    checkActionVisibility(session);
}

void TransferConferenceHandler::trigger(CommunicationSession* other)
{
    CommsSessionController* controller = m_CommsSessionController;
    // Both sessions must still be in the controller's list at click time, because an open menu can
    // still show an entry after either communication has ended.
    if (!controller || !m_Session || !other || !controller->commsList().contains(other)
        || !controller->commsList().contains(m_Session)) {
        LOG_WARNING() << (m_Transfer ? "Transfer to" : "Conference with") << ": the communication has gone";
        return;
    }
    // The kind tells handleAction whether to transfer or to conference the pair; a refusal is only
    // logged.
    const int kind
        = m_Transfer ? CommsSessionController::TransferActionData : CommsSessionController::ConferenceActionData;
    if (!controller->handleAction(kind, m_Session, other))
        LOG_WARNING() << (m_Transfer ? "Transfer to" : "Conference with") << ": refused for "
                      << other->getPeerAddress();
}

void TransferConferenceHandler::checkActionVisibility(CommunicationSession* sess)
{
    // This window's communication or the other one may have ended while
    // the other still tells its changes: there is nothing to offer then.
    if (!m_Session || !sess)
        return;
    QAction* action = entry(sess);
    CHECK_RETURN(action);
    // A conference counts as allowed when any conferencing option is non-zero. For example,
    // allowed true with a non-executive call shows the entry, while allowed true with an executive
    // call on a transfer hides it.
    const bool allowed = m_Transfer ? m_Session->canTransferWith(sess, m_OwnAddress)
                                    : m_Session->getConferencingOptions(sess, m_OwnAddress) != 0;
    const Vyx::MediaEngine::CallBasePtr* call = m_Session->getCall().get();
    const bool executive = m_Transfer && call && call->isExecutiveCall();
    // Only this handler decides whether its own entries show (proxies in
    // further menus follow them): set directly, without an aggregator per
    // entry, which would cost more than building the menus anew.
    action->setVisible(allowed && !executive);
    LOG_TRACE() << action->text() << " : " << allowed << " && " << !executive << " --> " << action->isVisible();
}

void TransferConferenceHandler::onSessionModified(CommunicationSession* sess)
{
    if (!sess)
        return;
    if (sess == m_Session) {
        // A change to the window's own session can alter the answer for every other session, so
        // each entry is re-checked; the loop runs over a copy of m_Actions.
        const auto entries = m_Actions;
        for (const auto& pair : entries)
            checkActionVisibility(pair.first);
        return;
    }
    // Sessions without an entry are ignored, such as the controller's reports about the window's
    // own session or about sessions never added.
    if (entry(sess))
        checkActionVisibility(sess);
}

void TransferConferenceHandler::onSessionModified()
{
    // A sender that is not a CommunicationSession gives null, and the overload ignores null.
    onSessionModified(qobject_cast<CommunicationSession*>(sender()));
}

void TransferConferenceHandler::onSessionRemoved(CommunicationSession* sess)
{
    LOG_DEBUG() << "session: " << static_cast<const void*>(sess);
    // When the window's own session ends, only m_Session is cleared. Entries stay, but trigger and
    // checkActionVisibility then do nothing.
    if (sess && sess == m_Session) {
        m_Session = nullptr;
        return;
    }
    // Only the first matching pair is removed; createAction keeps at most one entry per session.
    for (int i = 0; i < m_Actions.size(); ++i) {
        if (m_Actions.at(i).first != sess)
            continue;
        QPointer<QAction> action = m_Actions.takeAt(i).second;
        if (action) {
            // Gone from every list; an open menu shows it disabled until
            // the deletion reaches it.
            action->setEnabled(false);
            action->deleteLater();
        }
        return;
    }
    LOG_ERROR() << "m_Actions.remove( sess )"
                << " failed";
}

} // namespace Utils
