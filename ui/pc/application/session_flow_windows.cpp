// The steps of a session's opening and closing that concern the small
// windows around the main window and the screen: the window of add-ins
// waiting for the user's decision, the presence-request window and the
// screen size handed to the session's calls.

#include "application/session_flow.h"

#include "application/shell_log.h"
#include "libqml/components/connectornotification/connector_notification.h"
#include "libqml/components/presencerequest/presence_request_dialog.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/MediaEngine/CallControllerBase.h>

#include <QAbstractItemModel>
#include <QGuiApplication>
#include <QScreen>
#include <QRect>

using Vyx::Sessions::SessionManagerBase;

SessionFlow::~SessionFlow()
{
    delete m_PresenceRequestDialog.data();
    delete m_ConnectorNotification.data();
}

QML::ConnectorNotification* SessionFlow::connectorNotification() const
{
    return m_ConnectorNotification.data();
}

QML::PresenceRequestDialog* SessionFlow::presenceRequestDialog() const
{
    return m_PresenceRequestDialog.data();
}

void SessionFlow::screenResized()
{
    if (m_Session)
        handScreenSize();
}

void SessionFlow::handScreenSize()
{
    Vyx::MediaEngine::CallControllerBase* calls = m_Session ? m_Session->callController() : nullptr;
    if (!calls)
        return;
    // Right minus left plus one, bottom minus top plus one: the whole screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect screen = primary->geometry();
    calls->setScreenResolution(screen.right() - screen.left() + 1, screen.bottom() - screen.top() + 1);
}

void SessionFlow::openConnectorNotification()
{
    // The window outlives the session it was made in; one that the user
    // closed is made again. It is made when an add-in waits: most starts
    // and sessions have none, and the window would only wait hidden.
    if (m_ConnectorNotification || !m_ApiController)
        return;
    QAbstractItemModel* pending = m_ApiController->getModel(1);
    if (!pending)
        return;
    if (pending->rowCount(QModelIndex()) > 0) {
        QObject::disconnect(m_AddinsWaiting);
        m_AddinsWaiting = {};
        m_ConnectorNotification = new QML::ConnectorNotification(pending, m_Windows);
    } else if (!m_AddinsWaiting) {
        // Made in the pass after the list changed, not inside its change.
        m_AddinsWaiting = connect(
            pending, &QAbstractItemModel::rowsInserted, this, [this] { openConnectorNotification(); },
            Qt::QueuedConnection);
    }
}

void SessionFlow::openPresenceRequestDialog(SessionManagerBase& session)
{
    delete m_PresenceRequestDialog.data();
    m_PresenceRequestDialog
        = new QML::PresenceRequestDialog(&session, session.contactsManager(), isMessageOnTop(), m_Windows);
}

void SessionFlow::closePresenceRequestDialog()
{
    delete m_PresenceRequestDialog.data();
}
