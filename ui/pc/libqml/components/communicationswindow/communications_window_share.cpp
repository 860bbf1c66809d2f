// The communications window's share road: the share source selector and
// the floating control panel, the suppression list of the windows that
// float over a shared desktop, share reports in the warning line, the
// dismissal box and the sharing notice.
#include "libqml/components/communicationswindow/communications_window.h"

#include "Models/Chat/message_model.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/window_geometry.h"
#include "libqml/components/communicationswindow/share_windows.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Webcollab/BrevHandler.h>
#include <Vyx/Webcollab/BrevSession.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Webcollab/WebcollabBase.h>
#include <Vyx/Webcollab/WindowModel.h>

#include <QMessageBox>
#include <QPushButton>
#include <QQuickItem>
#include <QScreen>

namespace QML {

using Vyx::Controllers::CommunicationSession;
using Vyx::Webcollab::WebcollabBase;
using Vyx::Webcollab::WebcollabNew;

namespace {

// Gives the session's web collaboration object as a WebcollabBase, or null when the session is
// gone or the object is not of that type (qobject_cast yields null on a mismatch).
WebcollabBase* webcollabOf(const QPointer<CommunicationSession>& session)
{
    return session ? qobject_cast<WebcollabBase*>(session->getWebCollab()) : nullptr;
}

// Same as webcollabOf, but only for the WebcollabNew kind; only that kind supplies the window
// model and the brev session used below.
WebcollabNew* webcollabNewOf(const QPointer<CommunicationSession>& session)
{
    return session ? qobject_cast<WebcollabNew*>(session->getWebCollab()) : nullptr;
}

// Gives the native id used as the suppression-list key, or -1 without a window; winId() gives the
// widget a native window if it has none.
qint64 nativeId(QWidget* window)
{
    return window ? qint64(window->winId()) : -1;
}

} // namespace

BrevShareSelector* CommunicationsWindow::shareSelector() const
{
    return m_ShareSelector.data();
}

ShareControlPanel* CommunicationsWindow::shareControlPanel() const
{
    return m_ShareControlPanel.data();
}

QMessageBox* CommunicationsWindow::dismissedFromShareBox() const
{
    return m_ShareKickedBox.data();
}

// -1 while no selector is open, because nativeId maps null to -1.
qint64 CommunicationsWindow::shareSelectorWindowId() const
{
    return nativeId(m_ShareSelector.data());
}

qint64 CommunicationsWindow::shareControlPanelWindowId() const
{
    return nativeId(m_ShareControlPanel.data());
}

// Only a WebcollabNew share has a window model; every suppression-list update below is skipped
// when this is null.
Vyx::Webcollab::WindowModel* CommunicationsWindow::shareWindowModel() const
{
    WebcollabNew* share = webcollabNewOf(m_Session);
    return share ? share->windowModel() : nullptr;
}

// The code always ends up in parentheses. For example, ConnectionError with code 409 gives the
// "already in the share" text, ConnectionError with 500 gives "Unable to connect", and any type
// other than the two named ones gives "Error initiating share".
QString CommunicationsWindow::brevErrorText(int code, int type)
{
    switch (type) {
    case BrevClient::StartError: return tr("Error starting share. (%1)").arg(code);
    case BrevClient::ConnectionError:
        if (code == 409)
            return tr("You are already in the share. Please log out from your other clients. (%1)").arg(code);
        return tr("Unable to connect to share session. (%1)").arg(code);
    default: return tr("Error initiating share. (%1)").arg(code);
    }
}

QString CommunicationsWindow::inactivityText(uint seconds)
{
    // Whole minutes, but never "0 minute(s)": a share closing within a
    // minute says 1.
    const uint minutes = qMax(1u, seconds / 60);
    // Integer division floors, so 150 seconds reads as 2 minutes and 59 seconds reads as 1.
    return tr("Your share will close in %1 minute(s) due to inactivity unless you continue using the share before "
              "that.")
        .arg(minutes);
}

// Needs a live session; it connects the session's share signals, then wires any share that already
// exists, and later replacements arrive through webCollabChanged.
void CommunicationsWindow::wireShare()
{
    if (!m_Session)
        return;
    CommunicationSession* session = m_Session.data();
    CONNECT4(session, &CommunicationSession::webCollabChanged, this, &CommunicationsWindow::wireWebcollab);
    CONNECT4(session, &CommunicationSession::handleShareActivation, this, &CommunicationsWindow::shareActiveInWindow);
    CONNECT4(session, &CommunicationSession::openBrevShareSelector, this,
             &CommunicationsWindow::openBrevTargetSelector);
    CONNECT4(session, &CommunicationSession::shareInvitationChanged, this,
             &CommunicationsWindow::onShareInvitationChanged);
    wireWebcollab();
}

void CommunicationsWindow::wireWebcollab()
{
    WebcollabBase* share = webcollabOf(m_Session);
    // Rewiring the same object would duplicate every connection, so an unchanged share returns
    // early.
    if (m_WiredWebcollab == share)
        return;
    // Both directions are cut: the old share's signals to this window, and this window's
    // accept/ignore signals to the old share.
    if (m_WiredWebcollab) {
        disconnect(m_WiredWebcollab.data(), nullptr, this, nullptr);
        disconnect(this, nullptr, m_WiredWebcollab.data(), nullptr);
    }
    m_WiredWebcollab = share;
    // With no share left, the old one is dropped and nothing is wired.
    if (!share)
        return;
    CONNECT4(this, &CommunicationsWindow::webcollabNotificationAccepted, share,
             &WebcollabBase::acceptParticipantSession);
    CONNECT4(this, &CommunicationsWindow::webcollabNotificationIgnored, share,
             &WebcollabBase::rejectParticipantSession);
    CONNECT4(share, &WebcollabBase::stateChanged, this, &CommunicationsWindow::webcollabStateChanged);
    CONNECT4(share, &WebcollabBase::isFloorHolderChanged, this, &CommunicationsWindow::webcollabStateChanged);
    CONNECT4(share, &WebcollabBase::kicked, this, &CommunicationsWindow::onKickedFromShare);
    CONNECT4(share, &WebcollabBase::brevError, this, &CommunicationsWindow::onBrevError);
    CONNECT4(share, &WebcollabBase::stoppedForContentDestroyed, this, &QWidget::raise);
}

// m_Sharing is set before the checks, so it is true even when there is no model or share to
// connect. UniqueConnection keeps repeated calls from posting each chat message twice. Join, leave
// and room-closed messages are wired only for an owner without a brev handler; roomIsClosing is
// wired for every owner.
void CommunicationsWindow::AddShareNotifications(bool isOwner)
{
    note(isOwner ? QStringLiteral("AddShareNotifications(owner)") : QStringLiteral("AddShareNotifications"));
    m_Sharing = true;
    Models::Chat::MessageModel* model = m_MessageModel.data();
    LOG_CAT_FN(0, "AppLogger", "QML::CommunicationsWindow::AddShareNotifications")
        << "message model: " << static_cast<const void*>(model);
    WebcollabBase* share = webcollabOf(m_Session);
    if (!model || !share)
        return;
    using Model = Models::Chat::MessageModel;
    if (isOwner) {
        if (!m_Session->getBrevHandler()) {
            CONNECT5(share, &WebcollabBase::notifyUserJoined, model, &Model::participantJoinedShare,
                     Qt::UniqueConnection);
            CONNECT5(share, &WebcollabBase::notifyUserLeft, model, &Model::participantLeftShare, Qt::UniqueConnection);
            CONNECT5(share, &WebcollabBase::roomClosed, model, &Model::onRoomClosed, Qt::UniqueConnection);
        }
        CONNECT5(share, &WebcollabBase::roomIsClosing, this, &CommunicationsWindow::onRoomIsClosing,
                 Qt::UniqueConnection);
    }
    CONNECT5(share, &WebcollabBase::currentSharerChanged, model, &Model::onCurrentSharerChanged, Qt::UniqueConnection);
    CONNECT5(share, &WebcollabBase::stoppedForContentDestroyed, this,
             &CommunicationsWindow::onShareStoppedForContentDestroyed, Qt::UniqueConnection);
}

// Cuts every share-to-model connection, currentSharerChanged included; the share's connections to
// this window (roomIsClosing, stoppedForContentDestroyed) stay.
void CommunicationsWindow::RemoveShareNotifications()
{
    note(QStringLiteral("RemoveShareNotifications"));
    m_Sharing = false;
    Models::Chat::MessageModel* model = m_MessageModel.data();
    LOG_CAT_FN(0, "AppLogger", "QML::CommunicationsWindow::RemoveShareNotifications")
        << "message model: " << static_cast<const void*>(model);
    WebcollabBase* share = webcollabOf(m_Session);
    if (model && share)
        disconnect(share, nullptr, model, nullptr);
}

void CommunicationsWindow::openBrevTargetSelector()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::openBrevTargetSelector") << "openBrevTargetSelector";
    // The share the selector prepares (its window model keeps the selector
    // out of the picture from the start).
    if (m_Session && m_Session->shareController())
        m_Session->shareController()->ensureWebcollab(m_Session.data());
    WebcollabBase* share = webcollabOf(m_Session);
    // prepareShare and the preparing flag apply only to WebcollabNew; the flag is cleared again
    // when the selector is destroyed.
    if (WebcollabNew* brev = webcollabNewOf(m_Session)) {
        brev->prepareShare();
        brev->setPreparingShare();
    }
    // A single selector is kept; while it exists, a new request reuses and re-shows it.
    if (!m_ShareSelector) {
        auto* selector = new BrevShareSelector(theme(), m_Session.data(), nullptr);
        // If the QML fails to load, the selector is deleted and nothing is shown.
        if (!selector->loadDocument()) {
            LOG_CAT_FN(4, "AppLogger", "QML::CommunicationsWindow::openBrevTargetSelector")
                << "window->loadQML(\"qrc:/windows/CommunicationsWindow/WebCollab/BrevShareSelector.qml\")"
                << " "
                << "failed. Returning from failed assertion";
            delete selector;
            return;
        }
        // Sized to the QML root item, at least 1x1.
        if (QQuickItem* root = selector->rootObject())
            selector->resize(qMax(1, int(root->width())), qMax(1, int(root->height())));
        m_ShareSelector = selector;
        // Off the suppression list when it goes, by the id it had.
        const qint64 id = nativeId(selector);
        // The id is taken while the widget is alive. self guards against this window being
        // destroyed before the selector.
        QPointer<CommunicationsWindow> self(this);
        CONNECT4(selector, &QObject::destroyed, this, ([self, id]() {
                     if (self && self->shareWindowModel())
                         self->shareWindowModel()->updateSuppressionList(id, false);
                 }));
    }
    BrevShareSelector* selector = m_ShareSelector.data();
    // Centred over this window only when not already visible, so a selector the user has moved
    // stays where it is.
    if (!selector->isVisible())
        selector->move(frameGeometry().center() - selector->rect().center());
    selector->show();
    selector->raise();
    selector->activateWindow();
    // While shown, the selector is on the share's suppression list.
    if (Vyx::Webcollab::WindowModel* windows = shareWindowModel())
        windows->updateSuppressionList(nativeId(selector), true);

    // Cancelling returns focus to the chat line and deletes the selector.
    CONNECT4(selector, &BrevShareSelector::cancelled, this, &CommunicationsWindow::setChatWindowFocus);
    CONNECT4(selector, &BrevShareSelector::cancelled, selector, &QObject::deleteLater);
    // A running share is paused while a new source is chosen; cancelling then resumes it through
    // shareSelectorCancelled.
    if (share && share->getState() == WebcollabBase::Sharing) {
        share->pauseForSelector();
        CONNECT4(selector, &BrevShareSelector::cancelled, this, &CommunicationsWindow::shareSelectorCancelled);
    }
    // Accepting deletes the selector and opens, or re-shows, the control panel.
    CONNECT4(selector, &BrevShareSelector::accepted, selector, &QObject::deleteLater);
    CONNECT4(selector, &BrevShareSelector::accepted, this, &CommunicationsWindow::openShareControlPanel);
    // Any destruction of the selector, whether cancelled, accepted or closed, clears the share's
    // preparing flag.
    if (share)
        CONNECT4(selector, &QObject::destroyed, share, &WebcollabBase::unsetPreparingShare);
}

// The deferred delete fires the destroyed handlers, which take the selector off the suppression
// list and clear the preparing flag.
void CommunicationsWindow::closeBrevTargetSelector()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::closeBrevTargetSelector") << "closeBrevTargetSelector";
    if (m_ShareSelector)
        m_ShareSelector->deleteLater();
}

// Acts only if the share is still paused from the selector: an owner restarts the share, anyone
// else calls requestSharePass.
void CommunicationsWindow::shareSelectorCancelled()
{
    WebcollabBase* share = webcollabOf(m_Session);
    Vyx::Controllers::BrevHandler* handler = m_Session ? m_Session->getBrevHandler() : nullptr;
    if (!share || !handler || share->getState() != WebcollabBase::SharePaused)
        return;
    if (handler->isSessionOwner())
        handler->startShare();
    else
        handler->requestSharePass();
}

void CommunicationsWindow::shareSelectorDestroyed()
{
    if (Vyx::Webcollab::WindowModel* windows = shareWindowModel())
        windows->updateSuppressionList(shareSelectorWindowId(), false);
}

// The panel is created and wired once; later calls only show it again and bring this window
// forward.
void CommunicationsWindow::openShareControlPanel()
{
    bool created = false;
    if (!m_ShareControlPanel) {
        auto* panel = new ShareControlPanel(theme(), m_Session.data(), m_UiHelper, nullptr);
        m_ShareControlPanel = panel;
        created = true;
        if (WebcollabBase* share = webcollabOf(m_Session)) {
            // Any share error, stop or handler error-stop closes the panel through onShareStopped.
            CONNECT4(share, &WebcollabBase::brevError, this, &CommunicationsWindow::onShareStopped);
            CONNECT4(share, &WebcollabBase::shareStopped, this, &CommunicationsWindow::onShareStopped);
        }
        if (Vyx::Controllers::BrevHandler* handler = m_Session ? m_Session->getBrevHandler() : nullptr)
            CONNECT4(handler, &Vyx::Controllers::BrevHandler::stoppedOnError, this,
                     &CommunicationsWindow::onShareStopped);
        // Queued, so the selector opens after the panel's emission has returned.
        CONNECT5(panel, &ShareControlPanel::showShareSelector, this, &CommunicationsWindow::openBrevTargetSelector,
                 Qt::QueuedConnection);
        // A panel closed by the user reaches shareControlPanelClosed, which can stop the share;
        // onShareStopped disconnects this first.
        CONNECT4(panel, &QObject::destroyed, this, &CommunicationsWindow::shareControlPanelClosed);
        if (QQuickItem* root = panel->rootObject())
            panel->resize(qMax(1, int(root->width())), qMax(1, int(root->height())));
        const qint64 id = nativeId(panel);
        QPointer<CommunicationsWindow> self(this);
        CONNECT4(panel, &QObject::destroyed, this, ([self, id]() {
                     if (self && self->shareWindowModel())
                         self->shareWindowModel()->updateSuppressionList(id, false);
                 }));
        QScreen* shown = screen();
        const QRect area = shown ? shown->availableGeometry() : Utils::WindowGeometry::availableGeometry();
        // Top-right corner, 20 px in, on this window's screen. For example, with an area right
        // edge of 1919 and a width of 300, x = 1599.
        panel->move(area.right() - panel->width() - 20, area.top() + 20);
    }
    ShareControlPanel* panel = m_ShareControlPanel.data();
    panel->show();
    // Only a newly created panel is added to the suppression list.
    if (created) {
        if (Vyx::Webcollab::WindowModel* windows = shareWindowModel())
            windows->updateSuppressionList(nativeId(panel), true);
    }
    // A minimized window stays minimized; otherwise it is shown, activated and focused on the chat
    // line.
    if (!isMinimized()) {
        showAndActivate();
        setChatWindowFocus();
    }
}

// The panel is taken off the suppression list and its closed handler is disconnected, so closing
// it here does not call stopFromPanel on a share that has already stopped. The pointer is cleared
// before close, so re-entry sees no panel.
void CommunicationsWindow::onShareStopped()
{
    if (!m_ShareControlPanel)
        return;
    ShareControlPanel* panel = m_ShareControlPanel.data();
    if (Vyx::Webcollab::WindowModel* windows = shareWindowModel())
        windows->updateSuppressionList(nativeId(panel), false);
    disconnect(panel, &QObject::destroyed, this, &CommunicationsWindow::shareControlPanelClosed);
    m_ShareControlPanel = nullptr;
    panel->close();
}

// Closing the panel stops the share only when this user owns it and it is still sharing.
void CommunicationsWindow::shareControlPanelClosed()
{
    WebcollabBase* share = webcollabOf(m_Session);
    if (share && share->isOwner() && share->getState() == WebcollabBase::Sharing)
        share->stopFromPanel();
}

void CommunicationsWindow::webcollabStateChanged()
{
    if (!m_Session)
        return;
    WebcollabNew* brev = webcollabNewOf(m_Session);
    // A connected brev session clears any error in the warning line.
    if (brev && brev->getBrevSession()->getState() == Vyx::Webcollab::BrevSession::Connected)
        setBrevError(QString());
    setWindowState();
    if (!brev)
        return;
    // Sharing opens or re-shows the panel; viewing someone else's share closes the selector.
    if (brev->getState() == WebcollabBase::Sharing)
        openShareControlPanel();
    else if (brev->getState() == WebcollabBase::ViewingShare)
        closeBrevTargetSelector();
}

// The error goes to the warning line, and focus returns to the chat line.
void CommunicationsWindow::onBrevError(BrevClient::BREVLIBERROR code, BrevClient::ErrorType type)
{
    const QString text = brevErrorText(code, type);
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::onBrevError")
        << QStringLiteral("Showing error for error code %1 and type %2").arg(code).arg(int(type));
    setBrevError(text);
    setChatWindowFocus();
}

void CommunicationsWindow::onRoomIsClosing(uint seconds)
{
    setBrevError(inactivityText(seconds));
}

void CommunicationsWindow::onShareStoppedForContentDestroyed()
{
    setBrevError(tr("Unable to share selected application. Ensure that the application is not minimized or closed "
                    "and try again."));
}

void CommunicationsWindow::onKickedFromShare()
{
    // Only one box at a time; WA_DeleteOnClose deletes it on close, and the QPointer then reads
    // null, so a later dismissal shows a new box.
    if (m_ShareKickedBox)
        return;
    auto* box = new QMessageBox(this);
    box->setObjectName(QStringLiteral("dismissedFromShareBox"));
    box->setWindowTitle(tr("Dismissed from Share"));
    box->setText(tr("You have been dismissed from share."));
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_ShareKickedBox = box;
    QPointer<CommunicationSession> session = m_Session;
    // The session is held by QPointer, so clicking after the session is gone does nothing.
    // Otherwise the click closes the share and, if there is one, the chat.
    CONNECT4(box, &QMessageBox::buttonClicked, this, [session]() {
        if (!session)
            return;
        session->closeWebcollab();
        if (session->getChat())
            session->closeChat();
    });
    box->show();
}

void CommunicationsWindow::shareActiveInWindow()
{
    // Alerts only when this window is not the active one.
    if (!isActiveWindow())
        alert(ShareAlert);
}

void CommunicationsWindow::onShareInvitationChanged()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommunicationsWindow::onShareInvitationChanged") << "onShareInvitationChanged";
}

void CommunicationsWindow::handleShareChanged(bool shareStarted)
{
    // When a share starts, own video is hidden and the window maximized, unless an alert is
    // pending or it is already full screen.
    if (shareStarted) {
        setShowOwnVideo(false);
        if (!m_Alerted && !isFullScreen())
            showMaximized();
        return;
    }
    // When it stops, full screen is dropped, the window returns to normal, own video comes back
    // and the ShareAlert bit is cleared from the alert mask.
    if (wantsFullscreen())
        setWantsFullscreen(false);
    showNormal();
    setShowOwnVideo(true);
    m_AlertMask &= ~int(ShareAlert);
}

void CommunicationsWindow::showSharingNotification()
{
    // The notice has no parent and is centred on the available geometry after it is shown.
    auto* notice = new WebcollabSharingNotification(theme(), nullptr);
    notice->show();
    const QRect area = Utils::WindowGeometry::availableGeometry();
    notice->move(area.center() - notice->rect().center());
}

} // namespace QML
