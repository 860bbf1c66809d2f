#include "libqml/components/communicationswindow/communications_window.h"

#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/application_shell.h"
#include "Models/Chat/message_model.h"

#include "Providers/factory.h"
#include "Providers/config_xml.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/ChatInterface.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QApplication>
#include <QCloseEvent>
#include <QQmlContext>

namespace QML {

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::CallBasePtr;

CommunicationsWindow::CommunicationsWindow(Vyx::Sessions::SessionManagerBase* sessionManager,
                                           CommunicationSession* session, Providers::Factory* factory, bool alwaysOnTop,
                                           QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_SessionManager(sessionManager)
    , m_Session(session)
    , m_Factory(factory)
{
    setObjectName(QStringLiteral("CommunicationsWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    if (session) {
        setWindowTitle(session->getPeerName());
        connect(session, &CommunicationSession::stateChanged, this, &CommunicationsWindow::sessionUpdated);
        connect(session, &CommunicationSession::callChanged, this, [this] {
            if (m_Session && m_Session->getCall())
                connect(m_Session->getCall().get(), &CallBasePtr::stateChanged, this,
                        &CommunicationsWindow::sessionUpdated, Qt::UniqueConnection);
            emit sessionUpdated();
        });
        // The session went: so does its window (from the event loop).
        connect(session, &QObject::destroyed, this, &QWidget::close, Qt::QueuedConnection);
    }
}

CommunicationsWindow::~CommunicationsWindow() = default;

void CommunicationsWindow::Activate()
{
    if (m_Activated)
        return;
    m_Activated = true;
    view()->rootContext()->setContextProperty(QStringLiteral("commsWindow"), this);
    // The menu bar: the application's actions and the session's on the party.
    Utils::ApplicationShell* shell = Utils::ApplicationShell::instance();
    m_MenuBarHandler = new Utils::MenuBarHandler(Utils::MenuBarLayout(Utils::MenuBar::Context::ECommsWindow, true),
                                                 m_SessionManager, shell ? shell->menuActionProvider() : nullptr,
                                                 m_Factory, nullptr, nullptr, nullptr, this);
    setMenuBar(m_MenuBarHandler->createMenuBar());
    view()->rootContext()->setContextProperty(QStringLiteral("menuBarHandler"), m_MenuBarHandler);
    if (!loadQML(QStringLiteral("qrc:/windows/CommunicationsWindow/CommunicationsWindow.qml")))
        LOG_ERROR() << "The communications window's document did not load";
    resize(360, 320);
}

void CommunicationsWindow::ActivateCall()
{
    note(QStringLiteral("ActivateCall"));
    if (m_Session && m_Session->getCall())
        connect(m_Session->getCall().get(), &CallBasePtr::stateChanged, this, &CommunicationsWindow::sessionUpdated,
                Qt::UniqueConnection);
    emit sessionUpdated();
}

void CommunicationsWindow::ActivateChat()
{
    note(QStringLiteral("ActivateChat"));
}

void CommunicationsWindow::AddShareNotifications(bool isOwner)
{
    note(isOwner ? QStringLiteral("AddShareNotifications(owner)") : QStringLiteral("AddShareNotifications"));
    m_Sharing = true;
}

void CommunicationsWindow::RemoveShareNotifications()
{
    note(QStringLiteral("RemoveShareNotifications"));
    m_Sharing = false;
}

void CommunicationsWindow::chatBecameGroup()
{
    note(QStringLiteral("chatBecameGroup"));
}

void CommunicationsWindow::updateSession()
{
    note(QStringLiteral("updateSession"));
    emit sessionUpdated();
}

void CommunicationsWindow::showAndActivate()
{
    note(QStringLiteral("showAndActivate"));
    Window::showAndActivate();
}

CommunicationSession* CommunicationsWindow::getSession() const
{
    return m_Session.data();
}

void CommunicationsWindow::setParticipants(Vyx::Data::CommsSessionParticipants* participants)
{
    m_Participants = participants;
}

void CommunicationsWindow::alert(int kind)
{
    m_AlertMask |= kind;
    if (!isActiveWindow()) {
        QApplication::alert(this);
        m_Alerted = true;
    }
    if (kind & MessageAlert)
        emit playIncomingMessageSound();
}

void CommunicationsWindow::setAlerted(bool alerted)
{
    m_Alerted = alerted;
    if (!alerted)
        m_AlertMask = 0;
}

QObject* CommunicationsWindow::sessionObject() const
{
    return m_Session.data();
}

QString CommunicationsWindow::peerName() const
{
    return m_Session ? m_Session->getPeerName() : QString();
}

bool CommunicationsWindow::callOngoing() const
{
    return m_Session && m_Session->getCall() && m_Session->getCall()->getCallState() != CallBasePtr::NotInACall;
}

QString CommunicationsWindow::stateText() const
{
    if (!m_Session)
        return tr("Ended");
    const Vyx::MediaEngine::Call call = m_Session->getCall();
    if (call) {
        switch (call->getCallState()) {
        case CallBasePtr::Calling:
        case CallBasePtr::WaitingForThem: return tr("Calling...");
        case CallBasePtr::Incoming:
        case CallBasePtr::WaitingForUs: return call->isVideo() ? tr("Incoming video call") : tr("Incoming call");
        case CallBasePtr::InACall:
        case CallBasePtr::InConference:
        case CallBasePtr::UpdatingVideo: return tr("In call");
        case CallBasePtr::OnHold:
        case CallBasePtr::OnHoldBoth:
        case CallBasePtr::OnHoldElsewhere: return tr("On hold");
        case CallBasePtr::OnHoldByPeer: return tr("Held by the other party");
        case CallBasePtr::NotInACall: break;
        }
        const QString reason = call->getEndReason();
        if (reason == QLatin1String("busy"))
            return tr("Busy");
        if (reason == QLatin1String("declined"))
            return tr("Call declined");
        if (reason == QLatin1String("unreachable"))
            return tr("Not reachable");
        if (reason == QLatin1String("no-answer"))
            return tr("No answer");
        if (!(m_Session->getState() & CommunicationSession::ChatMedia))
            return tr("Call ended");
    }
    return m_Session->chatActive() ? tr("Chat") : QString();
}

QObject* CommunicationsWindow::configXML() const
{
    return m_Factory ? m_Factory->configXML() : nullptr;
}

void CommunicationsWindow::accept()
{
    if (m_Session)
        m_Session->acceptCall();
}

void CommunicationsWindow::end()
{
    if (callOngoing())
        m_Session->endCall();
    else
        close();
}

void CommunicationsWindow::primarySortFieldChanged() {}

void CommunicationsWindow::messageSendingFailed()
{
    LOG_WARNING() << "CommunicationsWindow: a message could not be sent";
}

void CommunicationsWindow::showEvent(QShowEvent* event)
{
    Window::showEvent(event);
    emit windowVisible(true, this);
}

void CommunicationsWindow::hideEvent(QHideEvent* event)
{
    Window::hideEvent(event);
    emit windowVisible(false, this);
}

void CommunicationsWindow::closeEvent(QCloseEvent* event)
{
    Window::closeEvent(event);
    if (!event->isAccepted())
        return;
    // Closing the window ends its session (the controller deletes the
    // session from the event loop).
    if (m_Session)
        m_Session->close();
}

} // namespace QML

namespace QML {

Models::Chat::MessageModel* CommunicationsWindow::getMessageModel() const
{
    return m_MessageModel.data();
}

void CommunicationsWindow::setMessageModel(Models::Chat::MessageModel* model)
{
    if (m_MessageModel == model)
        return;
    m_MessageModel = model;
    if (model)
        model->setParent(this);
}

} // namespace QML
