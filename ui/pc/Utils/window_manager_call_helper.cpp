/*
 * Drives the alerts of incoming calls for communications windows. showCallNotification shows the
 * pop-up and starts the looping ringer. The pop-up's accept or ignore, or the session's opened and
 * closed signals wired by connectCallSignals, stop it again. The ringing state is m_RingingCall,
 * the call that rang last: ring sets it and starts the sound only when it was empty,
 * stopIncomingRinger clears it, and isRinging tests it. m_Manager and m_NotificationManager are
 * null until Initialize runs, so no notification or window note happens before that.
 */
#include "Utils/window_manager_call_helper.h"

#include "Notifications/notification_manager.h"
#include "Utils/Sounds/temporary_file_player.h"
#include "Utils/communications_window_manager.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Controllers/CommunicationSession.h>

namespace Utils {

using Vyx::Controllers::CommunicationSession;

WindowManagerCallHelper::WindowManagerCallHelper(QObject* parent)
    : QObject(parent)
    , m_Ringer(new Sounds::IncomingCallPlayer(this))
{
    // It rings until the call is answered or ends.
    m_Ringer->setLoopCount(0);
}

void WindowManagerCallHelper::Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                         Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
                                         CommunicationsWindowManager* manager, NotificationManager* notificationManager)
{
    m_Contacts = contacts;
    m_SessionManager = sessionManager;
    m_Factory = factory;
    m_Manager = manager;
    m_NotificationManager = notificationManager;
}

void WindowManagerCallHelper::connectCallSignals(CommunicationSession* session)
{
    if (!session)
        return;
    // Qt::UniqueConnection makes a repeated call for the same session connect nothing new, so each
    // signal reaches its slot once.
    connect(session, &CommunicationSession::closed, this, &WindowManagerCallHelper::cbCallClosed, Qt::UniqueConnection);
    connect(session, &CommunicationSession::opened, this, &WindowManagerCallHelper::cbCallOpened, Qt::UniqueConnection);
}

void WindowManagerCallHelper::attachCall(QML::CommunicationsWindow* window, CommunicationSession* session)
{
    // Only a note is recorded on the window, and only when the session already has a call.
    if (window && session && session->getCall())
        window->note(QStringLiteral("attach call"));
}

void WindowManagerCallHelper::showCallNotification(CommunicationSession* session)
{
    if (!m_NotificationManager || !session)
        return;
    QML::CommunicationNotification* popup = m_NotificationManager->showCommunicationNotification(
        session, QML::CommunicationNotification::CallNotification);
    // Without a pop-up the ringer is not started.
    if (!popup)
        return;
    if (m_Manager) {
        if (QML::CommunicationsWindow* window = m_Manager->findWindow(session))
            window->note(QStringLiteral("call notification"));
    }
    ring(session->getCall());
    // The lambdas run later, so the session and the manager are held through QPointer and checked
    // first. A session deleted meanwhile still stops the ringer.
    QPointer<CommunicationSession> guarded(session);
    QPointer<CommunicationsWindowManager> manager(m_Manager);
    // The connections use this helper as context, so they drop when it is destroyed. Accepting
    // first accepts the call, then shows the session's window.
    connect(popup, &QML::CommunicationNotification::callNotificationAccepted, this, [this, guarded, manager] {
        stopIncomingRinger();
        if (!guarded)
            return;
        guarded->acceptCall();
        if (manager)
            manager->showCommsWindow(guarded);
    });
    connect(popup, &QML::CommunicationNotification::callNotificationIgnored, this, [this, guarded] {
        stopIncomingRinger();
        if (guarded)
            guarded->endCall();
    });
}

void WindowManagerCallHelper::startIncomingRinger(const Vyx::MediaEngine::Call& call)
{
    // A null call neither rings nor notes anything on the windows.
    if (!call)
        return;
    if (m_Manager) {
        for (QML::CommunicationsWindow* window : m_Manager->windows()) {
            CommunicationSession* session = window->getSession();
            if (session && session->getCall() == call)
                window->note(QStringLiteral("ringer started"));
        }
    }
    ring(call);
}

void WindowManagerCallHelper::ring(const Vyx::MediaEngine::Call& call)
{
    // A second ring while one is already ringing only switches m_RingingCall to the new call. The
    // sound keeps playing and incomingRingerStarted is not sent again: two calls arriving give one
    // started signal.
    const bool wasRinging = isRinging();
    m_RingingCall = call.get();
    if (!wasRinging) {
        m_Ringer->play();
        emit incomingRingerStarted();
    }
}

void WindowManagerCallHelper::stopIncomingRinger()
{
    // When nothing rings, neither the player nor the stopped signal is touched, so repeated stops
    // are harmless.
    if (!isRinging())
        return;
    m_RingingCall = nullptr;
    m_Ringer->stop();
    emit incomingRingerStopped();
}

void WindowManagerCallHelper::cbCallClosed()
{
    // sender() is the session only when this slot runs from the connected signal. Called any other
    // way, it does nothing.
    auto* session = qobject_cast<CommunicationSession*>(sender());
    if (!session)
        return;
    // Only the call that rang last stops the ringer; the closing of an earlier call leaves it
    // ringing.
    if (session->getCall() && session->getCall().get() == m_RingingCall.data())
        stopIncomingRinger();
    // The session's notification closes whether or not its call was the ringing one.
    if (m_NotificationManager)
        m_NotificationManager->closeCallNotification(session);
}

void WindowManagerCallHelper::cbCallOpened()
{
    auto* session = qobject_cast<CommunicationSession*>(sender());
    if (session && session->getCall() && session->getCall().get() == m_RingingCall.data())
        stopIncomingRinger();
    if (session && m_NotificationManager)
        m_NotificationManager->closeCallNotification(session);
}

void WindowManagerCallHelper::onPreferencesChanged() {}

} // namespace Utils
