/*
 * Keeps the in-call strip's visibility and height in step with a communication session. Every
 * session, share and panel-flag signal that could change what the strip shows lands in
 * checkIfNeedsToBeVisible. That method recomputes the transfer button flag, closes the panels once
 * there is no call, shows or hides the widget, fixes its height and asks the window to lay out
 * again. The session is held weakly and looked up on each use, so each step copes with it being
 * gone. wireWebcollab moves the share's connections whenever the session swaps its share object.
 */
#include "libqml/components/communicationswindow/notifications_widget.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Webcollab/WebcollabBase.h>

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;
using Vyx::Webcollab::WebcollabBase;

namespace QML {

namespace {

// A missing session, or a session without a call, counts as NotInACall, so callers can compare
// states without null checks of their own.
CallBasePtr::CallState stateOf(const CommunicationSession* session)
{
    return session && session->getCall() ? session->getCall()->getCallState() : CallBasePtr::NotInACall;
}

} // namespace

NotificationsWidget::NotificationsWidget(QObject* sessionObject, Style* style, QQmlEngine* engine, QWidget* parent)
    : View(style, engine, parent)
    , m_Session(sessionObject)
{
    // Without a session only the widget's own flag signals are wired, and the strip never shows,
    // since checkIfNeedsToBeVisible returns at once.
    if (CommunicationSession* s = session()) {
        CONNECT4(s, &CommunicationSession::callStateChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
        CONNECT4(s, &CommunicationSession::callChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
        CONNECT4(s, &CommunicationSession::hasAssociatedFirstCallChanged, this,
                 &NotificationsWidget::checkIfNeedsToBeVisible);
        CONNECT4(s, &CommunicationSession::hasAssociatedSecondCallChanged, this,
                 &NotificationsWidget::checkIfNeedsToBeVisible);
        // A new share object is rewired as well as rechecked: the strip follows the share's state
        // and mismatch signals only through the connections wireWebcollab makes.
        CONNECT4(s, &CommunicationSession::webCollabChanged, this, &NotificationsWidget::wireWebcollab);
        CONNECT4(s, &CommunicationSession::webCollabChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
        CONNECT4(s, &CommunicationSession::shareInvitationChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
        // The share present at construction is wired now, since webCollabChanged only reports
        // later changes.
        wireWebcollab();
    }
    // The panel flags feed back into the check, so opening or closing a panel, from QML or from
    // the triggers below, resizes the strip.
    CONNECT4(this, &NotificationsWidget::addParticipantsVisibleChanged, this,
             &NotificationsWidget::checkIfNeedsToBeVisible);
    CONNECT4(this, &NotificationsWidget::callTransferVisibleChanged, this,
             &NotificationsWidget::checkIfNeedsToBeVisible);
    CONNECT4(this, &NotificationsWidget::callParkVisibleChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
}

NotificationsWidget::~NotificationsWidget() = default;

void NotificationsWidget::wireWebcollab()
{
    CommunicationSession* s = session();
    WebcollabBase* share = s ? qobject_cast<WebcollabBase*>(s->getWebCollab()) : nullptr;
    // Only a different share object rewires; the same one again keeps its connections, so none are
    // duplicated. A share deleted meanwhile leaves the QPointer null, so it is simply replaced.
    if (share != m_WiredWebcollab) {
        if (m_WiredWebcollab)
            disconnect(m_WiredWebcollab.data(), nullptr, this, nullptr);
        m_WiredWebcollab = share;
        if (share) {
            // An invitation (the join question) comes and goes with the
            // share's state.
            CONNECT4(share, &WebcollabBase::stateChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
            CONNECT4(share, &WebcollabBase::mismatchChanged, this, &NotificationsWidget::checkIfNeedsToBeVisible);
        }
    }
}

CommunicationSession* NotificationsWidget::session() const
{
    // Null once the session object is deleted, and also when the object given was not a
    // CommunicationSession.
    return qobject_cast<CommunicationSession*>(m_Session.data());
}

void NotificationsWidget::setAddParticipantsVisible(bool visible)
{
    // An equal value returns before emitting; this bounds the re-entry, since each change signal
    // calls checkIfNeedsToBeVisible, which may call closeContactList and so these setters again.
    if (m_AddParticipantsVisible == visible)
        return;
    m_AddParticipantsVisible = visible;
    emit addParticipantsVisibleChanged();
}

void NotificationsWidget::setCallTransferVisible(bool visible)
{
    if (m_CallTransferVisible == visible)
        return;
    m_CallTransferVisible = visible;
    emit callTransferVisibleChanged();
}

void NotificationsWidget::setCallParkVisible(bool visible)
{
    if (m_CallParkVisible == visible)
        return;
    m_CallParkVisible = visible;
    emit callParkVisibleChanged();
}

void NotificationsWidget::updateTransferButton()
{
    const CommunicationSession* s = session();
    const CallBasePtr::CallState state = stateOf(s);
    // Shown only when the session has its associated first call and the call is in progress or on
    // hold at either end; any ringing or waiting state hides it.
    const bool visible
        = s && s->getCall() && s->getHasAssociatedFirstCall()
          && (state == CallBasePtr::InACall || state == CallBasePtr::OnHold || state == CallBasePtr::OnHoldByPeer);
    if (visible == m_CallTransferButtonVisible)
        return;
    m_CallTransferButtonVisible = visible;
    emit callTransferButtonVisibleChanged();
}

bool NotificationsWidget::shareCannotBeJoined() const
{
    const CommunicationSession* s = session();
    if (!s)
        return false;
    const QObject* webCollab = s->getWebCollab();
    // Any non-null orphan invitation, or a share whose tags mismatch, makes the share unjoinable.
    return !s->property("orphanShareInvitation").isNull()
           || (webCollab && webCollab->property("mismatchTags").toBool());
}

bool NotificationsWidget::notice() const
{
    const CommunicationSession* s = session();
    if (!s)
        return false;
    bool shown = false;
    const QObject* webCollab = s->getWebCollab();
    if (webCollab) {
        // An invitation waits for the user's answer (the join question), and
        // a share tag that matches no share waits for its "OK", whatever
        // handles the share: every session of this service has a
        // screen-sharing handler, and the notice would otherwise never show.
        const int state = webCollab->property("state").toInt();
        // Example: a share in ConfirmingJoin raises the notice even with no tag mismatch.
        shown = state == WebcollabBase::ConfirmingJoin || webCollab->property("mismatchTags").toBool();
    }
    // Asked only when the share gave no reason: a second call waiting for us, or an orphan
    // invitation, also raise the notice.
    if (!shown)
        shown = stateOf(s) == CallBasePtr::WaitingForUs || !s->property("orphanShareInvitation").isNull();
    return shown;
}

bool NotificationsWidget::isNeeded() const
{
    // Any one panel flag, the transfer button or a notice is enough; the height is chosen
    // separately by wantedHeight.
    return m_AddParticipantsVisible || m_CallTransferVisible || m_CallParkVisible || m_CallTransferButtonVisible
           || notice();
}

int NotificationsWidget::wantedHeight() const
{
    // The first match wins. Example: a park panel open while a second call waits gives ParkHeight
    // (110), not ButtonsHeight (40). A strip with nothing to show still reports DefaultHeight.
    if (m_AddParticipantsVisible || m_CallTransferVisible)
        return PanelHeight;
    if (m_CallParkVisible)
        return ParkHeight;
    if (shareCannotBeJoined())
        return ShareNoticeHeight;
    if (stateOf(session()) == CallBasePtr::WaitingForUs || m_CallTransferButtonVisible)
        return ButtonsHeight;
    return DefaultHeight;
}

void NotificationsWidget::checkIfNeedsToBeVisible()
{
    CommunicationSession* s = session();
    if (!s)
        return;
    updateTransferButton();
    // With no call, or a call NotInACall, every panel closes; each setter that changes a flag
    // emits and re-enters this method.
    if (!s->getCall() || stateOf(s) == CallBasePtr::NotInACall)
        closeContactList();
    // Never while the window is hidden, whatever is needed.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const bool show = isNeeded() && window && window->isVisible();
    // Read before setVisible, so a strip that has just hidden still asks the window to lay out
    // again.
    const bool wasShown = !isHidden();
    setVisible(show);
    const int height = wantedHeight();
    // The height is set even while hidden, so the next show starts at the right size.
    setFixedHeight(height);
    resize(width(), height);
    // Shown, or gone: the window lays itself out again (no band left where
    // a panel stood).
    if (show || wasShown)
        emit resizeWindow();
}

void NotificationsWidget::closeContactList()
{
    setCallTransferVisible(false);
    setCallParkVisible(false);
    setAddParticipantsVisible(false);
}

void NotificationsWidget::transferCallTriggered()
{
    // Focus moves to the strip and the flag is set, which reruns the check through its change
    // signal. The window is asked to lay out again even when the flag was already set.
    setFocus(Qt::OtherFocusReason);
    setCallTransferVisible(true);
    emit resizeWindow();
}

void NotificationsWidget::callParkTriggered()
{
    setFocus(Qt::OtherFocusReason);
    setCallParkVisible(true);
    emit resizeWindow();
}

void NotificationsWidget::addParticipantsTriggered()
{
    setFocus(Qt::OtherFocusReason);
    setAddParticipantsVisible(true);
    emit resizeWindow();
}

} // namespace QML
