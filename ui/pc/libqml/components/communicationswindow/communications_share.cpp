// The communications window's share road: the share source selector and
// the floating control panel, the suppression list of the windows that
// float over a shared desktop, share reports in the warning line, the
// dismissal box and the sharing notice.
#include "libqml/components/communicationswindow/communications_share.h"

#include "Models/Chat/message_model.h"
#include "Utils/communication_session_ui_helper.h"
#include "Utils/communications_window_alerts.h"
#include "Utils/window_geometry.h"
#include "libqml/window/qml_window.h"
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

// Yields null for a null session, and for a web collaboration that is not a WebcollabBase, because
// qobject_cast fails on it.
WebcollabBase* webcollabOf(const QPointer<CommunicationSession>& session)
{
    return session ? qobject_cast<WebcollabBase*>(session->getWebCollab()) : nullptr;
}

// Only the WebcollabNew kind has a window model, a brev session and share preparation, so callers
// that need those go through this helper and get null for any other kind.
WebcollabNew* webcollabNewOf(const QPointer<CommunicationSession>& session)
{
    return session ? qobject_cast<WebcollabNew*>(session->getWebCollab()) : nullptr;
}

Style* themeOf(const QPointer<Window>& window)
{
    return window ? window->theme() : nullptr;
}

// -1 means "no window", which is what the two id getters report once the floating window is
// closed. Calling winId() makes the widget native if it was not already.
qint64 nativeId(QWidget* window)
{
    return window ? qint64(window->winId()) : -1;
}

} // namespace

qint64 CommsShare::selectorWindowId() const
{
    return nativeId(m_Selector.data());
}

qint64 CommsShare::controlPanelWindowId() const
{
    return nativeId(m_ControlPanel.data());
}

Vyx::Webcollab::WindowModel* CommsShare::windowModel() const
{
    WebcollabNew* share = webcollabNewOf(m_Session);
    return share ? share->windowModel() : nullptr;
}

// The type picks the text and the code only appears in parentheses. The one exception is a
// connection error with code 409, which gets the log-out-elsewhere text. Example: (StartError, 12)
// gives "Error starting share. (12)". Any type not listed gives "Error initiating share."
QString CommsShare::errorText(int code, int type)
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

// Division truncates rather than rounds: 150 seconds gives 2 minutes, 119 gives 1, and 30 gives 1
// through qMax.
QString CommsShare::inactivityText(uint seconds)
{
    // Whole minutes, but never "0 minute(s)": a share closing within a
    // minute says 1.
    const uint minutes = qMax(1u, seconds / 60);
    return tr("Your share will close in %1 minute(s) due to inactivity unless you continue using the share before "
              "that.")
        .arg(minutes);
}

// With a null session nothing is connected and the object does nothing. The final wireWebcollab
// call hooks up a web collaboration the session already has, since webCollabChanged only reports
// later changes.
CommsShare::CommsShare(CommunicationSession* session, Window* window, Utils::CommunicationSessionUiHelper* uiHelper,
                       QObject* parent)
    : QObject(parent)
    , m_Session(session)
    , m_Window(window)
    , m_UiHelper(uiHelper)
{
    if (!session)
        return;
    CONNECT4(session, &CommunicationSession::webCollabChanged, this, &CommsShare::wireWebcollab);
    CONNECT4(session, &CommunicationSession::handleShareActivation, this, &CommsShare::activatedInWindow);
    CONNECT4(session, &CommunicationSession::openBrevShareSelector, this, &CommsShare::openSelector);
    CONNECT4(session, &CommunicationSession::shareInvitationChanged, this, &CommsShare::onInvitationChanged);
    wireWebcollab();
}

void CommsShare::setError(const QString& error)
{
    // An identical text emits nothing, so a repeated report does not signal again. An empty string
    // clears the warning line.
    if (error == m_Error)
        return;
    m_Error = error;
    emit errorChanged();
}

// Disconnecting first stops the destroyed handlers aimed at this object from running during the
// delete. These are controlPanelClosed, which can stop an owner's share, and the suppression-list
// lambdas. The QPointers clear themselves once the windows are deleted.
void CommsShare::closeFloatingWindows()
{
    for (QWidget* floating : {static_cast<QWidget*>(m_ControlPanel.data()), static_cast<QWidget*>(m_Selector.data())}) {
        if (floating) {
            disconnect(floating, nullptr, this, nullptr);
            delete floating;
        }
    }
}

// Calling again with the same web collaboration does nothing, so connections are never doubled. A
// replaced one loses every connection in both directions, plus its raise link to the window. A
// null one leaves the object unwired.
void CommsShare::wireWebcollab()
{
    WebcollabBase* share = webcollabOf(m_Session);
    if (m_WiredWebcollab == share)
        return;
    if (m_WiredWebcollab) {
        disconnect(m_WiredWebcollab.data(), nullptr, this, nullptr);
        if (m_Window)
            disconnect(m_WiredWebcollab.data(), nullptr, m_Window.data(), nullptr);
        disconnect(this, nullptr, m_WiredWebcollab.data(), nullptr);
    }
    m_WiredWebcollab = share;
    if (!share)
        return;
    // The window's answers to an invitation reach the share through these two signals of this
    // object.
    CONNECT4(this, &CommsShare::invitationAccepted, share, &WebcollabBase::acceptParticipantSession);
    CONNECT4(this, &CommsShare::invitationIgnored, share, &WebcollabBase::rejectParticipantSession);
    CONNECT4(share, &WebcollabBase::stateChanged, this, &CommsShare::webcollabStateChanged);
    CONNECT4(share, &WebcollabBase::isFloorHolderChanged, this, &CommsShare::webcollabStateChanged);
    CONNECT4(share, &WebcollabBase::kicked, this, &CommsShare::onKicked);
    CONNECT4(share, &WebcollabBase::brevError, this, &CommsShare::onError);
    if (m_Window)
        CONNECT4(share, &WebcollabBase::stoppedForContentDestroyed, m_Window.data(), &QWidget::raise);
}

// m_Sharing is set before the checks, so it turns true even when the model or the share is
// missing. UniqueConnection lets repeated calls for the same model add each link only once.
void CommsShare::addNotifications(bool isOwner, Models::Chat::MessageModel* model)
{
    m_Sharing = true;
    LOG_CAT_FN(0, "AppLogger", "QML::CommsShare::addNotifications")
        << "message model: " << static_cast<const void*>(model);
    WebcollabBase* share = webcollabOf(m_Session);
    if (!model || !share)
        return;
    using Model = Models::Chat::MessageModel;
    // Only an owner gets the room-closing warning. An owner gets join, leave and room-closed
    // reports in the transcript only when the session has no BrevHandler.
    if (isOwner) {
        if (!m_Session->getBrevHandler()) {
            CONNECT5(share, &WebcollabBase::notifyUserJoined, model, &Model::participantJoinedShare,
                     Qt::UniqueConnection);
            CONNECT5(share, &WebcollabBase::notifyUserLeft, model, &Model::participantLeftShare, Qt::UniqueConnection);
            CONNECT5(share, &WebcollabBase::roomClosed, model, &Model::onRoomClosed, Qt::UniqueConnection);
        }
        CONNECT5(share, &WebcollabBase::roomIsClosing, this, &CommsShare::onRoomIsClosing, Qt::UniqueConnection);
    }
    CONNECT5(share, &WebcollabBase::currentSharerChanged, model, &Model::onCurrentSharerChanged, Qt::UniqueConnection);
    CONNECT5(share, &WebcollabBase::stoppedForContentDestroyed, this, &CommsShare::onStoppedForContentDestroyed,
             Qt::UniqueConnection);
}

// This drops every link from the share to the model, including the current-sharer one. The share's
// links to this object (room closing, content destroyed) stay in place.
void CommsShare::removeNotifications(Models::Chat::MessageModel* model)
{
    m_Sharing = false;
    LOG_CAT_FN(0, "AppLogger", "QML::CommsShare::removeNotifications")
        << "message model: " << static_cast<const void*>(model);
    WebcollabBase* share = webcollabOf(m_Session);
    if (model && share)
        disconnect(share, nullptr, model, nullptr);
}

// The order matters: the web collaboration is made sure to exist, then prepared, and only then is
// the selector made or reused. After that it is shown, put on the suppression list, and its
// outcomes are wired.
void CommsShare::openSelector()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommsShare::openSelector") << "openBrevTargetSelector";
    // The share the selector prepares (its window model keeps the selector
    // out of the picture from the start).
    if (m_Session && m_Session->shareController())
        m_Session->shareController()->ensureWebcollab(m_Session.data());
    // The share is read only after ensureWebcollab, so one created by that call is seen.
    WebcollabBase* share = webcollabOf(m_Session);
    if (WebcollabNew* brev = webcollabNewOf(m_Session)) {
        brev->prepareShare();
        brev->setPreparingShare();
    }
    if (!m_Selector) {
        auto* selector = new BrevShareSelector(themeOf(m_Window), m_Session.data(), nullptr);
        // If loading fails, the selector is deleted before m_Selector is set, so the next call
        // tries again. Any share preparation already done stays in effect.
        if (!selector->loadDocument()) {
            LOG_CAT_FN(4, "AppLogger", "QML::CommsShare::openSelector")
                << "window->loadQML(\"qrc:/windows/CommunicationsWindow/WebCollab/BrevShareSelector.qml\")"
                << " "
                << "failed. Returning from failed assertion";
            delete selector;
            return;
        }
        // The window takes the size of its QML root, but never less than 1 px per side. A root
        // that is 0 wide yields a width of 1.
        if (QQuickItem* root = selector->rootObject())
            selector->resize(qMax(1, int(root->width())), qMax(1, int(root->height())));
        m_Selector = selector;
        // Off the suppression list when it goes, by the id it had.
        const qint64 id = nativeId(selector);
        // The native id is captured now, while the widget exists; by the time destroyed fires it
        // can no longer be asked.
        QPointer<CommsShare> self(this);
        CONNECT4(selector, &QObject::destroyed, this, ([self, id]() {
                     if (self && self->windowModel())
                         self->windowModel()->updateSuppressionList(id, false);
                 }));
    }
    BrevShareSelector* selector = m_Selector.data();
    // Centering happens only when the selector is hidden, so reopening a visible selector leaves
    // it where it is. Example: a frame centered at (800,450) and a 400×300 selector (rect center
    // (199,149)) put it at (601,301).
    if (!selector->isVisible() && m_Window)
        selector->move(m_Window->frameGeometry().center() - selector->rect().center());
    selector->show();
    selector->raise();
    selector->activateWindow();
    if (Vyx::Webcollab::WindowModel* windows = windowModel())
        windows->updateSuppressionList(nativeId(selector), true);

    // Cancelling hands the focus back to the chat and deletes the selector. Its destroyed handlers
    // then take it off the suppression list and clear the preparing state.
    CONNECT4(selector, &BrevShareSelector::cancelled, this, &CommsShare::chatFocusWanted);
    CONNECT4(selector, &BrevShareSelector::cancelled, selector, &QObject::deleteLater);
    // A running share is paused while the user picks a source; on cancel, selectorCancelled
    // resumes it.
    if (share && share->getState() == WebcollabBase::Sharing) {
        share->pauseForSelector();
        CONNECT4(selector, &BrevShareSelector::cancelled, this, &CommsShare::selectorCancelled);
    }
    CONNECT4(selector, &BrevShareSelector::accepted, selector, &QObject::deleteLater);
    CONNECT4(selector, &BrevShareSelector::accepted, this, &CommsShare::openControlPanel);
    // The preparing state is cleared whichever way the selector ends: accepted, cancelled or
    // closed.
    if (share)
        CONNECT4(selector, &QObject::destroyed, share, &WebcollabBase::unsetPreparingShare);
}

// The deletion is deferred, so m_Selector stays set and the destroyed handlers run only later from
// the event loop.
void CommsShare::closeSelector()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommsShare::closeSelector") << "closeBrevTargetSelector";
    if (m_Selector)
        m_Selector->deleteLater();
}

// Only a paused share is resumed: the owner restarts it and anyone else asks for the pass again. A
// missing share or handler, or any other state, does nothing.
void CommsShare::selectorCancelled()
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

// This uses the current id, which is -1 once the selector is already gone.
void CommsShare::selectorDestroyed()
{
    if (Vyx::Webcollab::WindowModel* windows = windowModel())
        windows->updateSuppressionList(selectorWindowId(), false);
}

// created makes sure the panel goes on the suppression list only once, when it is made, and not on
// every reopen.
void CommsShare::openControlPanel()
{
    bool created = false;
    if (!m_ControlPanel) {
        auto* panel = new ShareControlPanel(themeOf(m_Window), m_Session.data(), m_UiHelper, nullptr);
        m_ControlPanel = panel;
        created = true;
        if (WebcollabBase* share = webcollabOf(m_Session)) {
            // The panel is taken down when the share reports an error or stops, or when the
            // handler stops on an error.
            CONNECT4(share, &WebcollabBase::brevError, this, &CommsShare::onShareStopped);
            CONNECT4(share, &WebcollabBase::shareStopped, this, &CommsShare::onShareStopped);
        }
        if (Vyx::Controllers::BrevHandler* handler = m_Session ? m_Session->getBrevHandler() : nullptr)
            CONNECT4(handler, &Vyx::Controllers::BrevHandler::stoppedOnError, this, &CommsShare::onShareStopped);
        // The queued connection lets the panel's signal finish before the selector opens.
        CONNECT5(panel, &ShareControlPanel::showShareSelector, this, &CommsShare::openSelector, Qt::QueuedConnection);
        CONNECT4(panel, &QObject::destroyed, this, &CommsShare::controlPanelClosed);
        if (QQuickItem* root = panel->rootObject())
            panel->resize(qMax(1, int(root->width())), qMax(1, int(root->height())));
        const qint64 id = nativeId(panel);
        QPointer<CommsShare> self(this);
        CONNECT4(panel, &QObject::destroyed, this, ([self, id]() {
                     if (self && self->windowModel())
                         self->windowModel()->updateSuppressionList(id, false);
                 }));
        // The panel sits 20 px in from the top-right corner of the available area of the window's
        // screen. If there is no window or screen, the general available area is used. Example:
        // (0,0,1920×1040) with a 300 px panel gives x = 1919 − 300 − 20 = 1599 and y = 20.
        QScreen* shown = m_Window ? m_Window->screen() : nullptr;
        const QRect area = shown ? shown->availableGeometry() : Utils::WindowGeometry::availableGeometry();
        panel->move(area.right() - panel->width() - 20, area.top() + 20);
    }
    ShareControlPanel* panel = m_ControlPanel.data();
    panel->show();
    if (created) {
        if (Vyx::Webcollab::WindowModel* windows = windowModel())
            windows->updateSuppressionList(nativeId(panel), true);
    }
    // A minimized window is left alone; otherwise it is brought up and the chat takes the focus.
    if (m_Window && !m_Window->isMinimized()) {
        m_Window->showAndActivate();
        emit chatFocusWanted();
    }
}

// controlPanelClosed is unhooked, and m_ControlPanel is cleared before close. This way ending the
// panel here never calls stopFromPanel, and a later openControlPanel makes a fresh panel.
void CommsShare::onShareStopped()
{
    if (!m_ControlPanel)
        return;
    ShareControlPanel* panel = m_ControlPanel.data();
    if (Vyx::Webcollab::WindowModel* windows = windowModel())
        windows->updateSuppressionList(nativeId(panel), false);
    disconnect(panel, &QObject::destroyed, this, &CommsShare::controlPanelClosed);
    m_ControlPanel = nullptr;
    panel->close();
}

// The panel going away stops the share only for the owner of a running share. A viewer's share or
// a paused share is left as it is.
void CommsShare::controlPanelClosed()
{
    WebcollabBase* share = webcollabOf(m_Session);
    if (share && share->isOwner() && share->getState() == WebcollabBase::Sharing)
        share->stopFromPanel();
}

// A connected brev session clears the warning line. A layout is requested on every change, even
// without a WebcollabNew. Sharing opens the panel, and ViewingShare closes the selector.
void CommsShare::webcollabStateChanged()
{
    if (!m_Session)
        return;
    WebcollabNew* brev = webcollabNewOf(m_Session);
    if (brev && brev->getBrevSession()->getState() == Vyx::Webcollab::BrevSession::Connected)
        setError(QString());
    emit layoutWanted();
    if (!brev)
        return;
    if (brev->getState() == WebcollabBase::Sharing)
        openControlPanel();
    else if (brev->getState() == WebcollabBase::ViewingShare)
        closeSelector();
}

void CommsShare::onError(BrevClient::BREVLIBERROR code, BrevClient::ErrorType type)
{
    const QString text = errorText(code, type);
    LOG_CAT_FN(2, "AppLogger", "QML::CommsShare::onError")
        << QStringLiteral("Showing error for error code %1 and type %2").arg(code).arg(int(type));
    setError(text);
    emit chatFocusWanted();
}

void CommsShare::onRoomIsClosing(uint seconds)
{
    setError(inactivityText(seconds));
}

void CommsShare::onStoppedForContentDestroyed()
{
    setError(tr("Unable to share selected application. Ensure that the application is not minimized or closed "
                "and try again."));
}

// Only one box at a time: a second kick while the box is open is ignored. WA_DeleteOnClose deletes
// the box on close, which nulls m_KickedBox.
void CommsShare::onKicked()
{
    if (m_KickedBox)
        return;
    auto* box = new QMessageBox(m_Window);
    box->setObjectName(QStringLiteral("dismissedFromShareBox"));
    box->setWindowTitle(tr("Dismissed from Share"));
    box->setText(tr("You have been dismissed from share."));
    box->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    box->setWindowModality(Qt::WindowModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_KickedBox = box;
    // The session is held as a QPointer so the lambda checks that it still exists. Any button
    // closes the web collaboration, then the chat if there is one.
    QPointer<CommunicationSession> session = m_Session;
    CONNECT4(box, &QMessageBox::buttonClicked, this, [session]() {
        if (!session)
            return;
        session->closeWebcollab();
        if (session->getChat())
            session->closeChat();
    });
    box->show();
}

void CommsShare::onInvitationChanged()
{
    LOG_CAT_FN(2, "AppLogger", "QML::CommsShare::onInvitationChanged") << "onShareInvitationChanged";
}

// Each call makes a new notice that is neither parented nor tracked. It is centered on the general
// available area, not on the window's screen.
void CommsShare::showSharingNotification()
{
    auto* notice = new WebcollabSharingNotification(themeOf(m_Window), nullptr);
    notice->show();
    const QRect area = Utils::WindowGeometry::availableGeometry();
    notice->move(area.center() - notice->rect().center());
}

BrevShareSelector* CommsShare::selector() const
{
    return m_Selector.data();
}

ShareControlPanel* CommsShare::controlPanel() const
{
    return m_ControlPanel.data();
}

QMessageBox* CommsShare::dismissedBox() const
{
    return m_KickedBox.data();
}

// If the window is gone, nothing happens, not even the own-video signal or clearing the alert.
void CommsShare::shareChanged(bool started, CommsWindowAlerts* alerts)
{
    if (!m_Window)
        return;
    if (started) {
        emit ownVideoWanted(false);
        if (!(alerts && alerts->alerted()) && !m_Window->isFullScreen())
            m_Window->showMaximized();
        return;
    }
    // The full-screen wish is dropped before showNormal, so the restored window does not go back
    // to full screen.
    if (m_Window->wantsFullscreen())
        m_Window->setWantsFullscreen(false);
    m_Window->showNormal();
    emit ownVideoWanted(true);
    if (alerts)
        alerts->clear(CommsWindowAlerts::ShareAlert);
}

} // namespace QML
