/*
 * Handles the call side of the communications windows: outgoing ringback, the incoming ringer,
 * call pop-ups, confirmation questions for extra incoming calls, video window wiring and error
 * boxes. Initialize stores the session manager and collaborators and subscribes to the call and
 * communication-session controllers. connectCallSignals and attachCall then bind each session and
 * its window. sessionOf and windowOf map a call to its session and window, searching the open
 * windows first. Ringback runs through two QActions so that any signal can trigger play or stop,
 * and caller names and contacts come from m_Names.
 */
#include "Utils/Windows/window_manager_call_helper.h"

#include "Dialogs/message_window.h"
#include "Notifications/notification_manager.h"
#include "Providers/Factory/factory.h"
#include "Utils/Sounds/temporary_file_player.h"
#include "Utils/Windows/communications_window_manager.h"
#include "Utils/string_helper.h"
#include "Widgets/Custom/video_call.h"
#include "Widgets/Notifications/communication_notification.h"
#include "libqml/components/communicationswindow/communications_window.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>

namespace Utils {

using Vyx::Controllers::CommunicationSession;
using Vyx::MediaEngine::Call;
using Vyx::MediaEngine::CallBasePtr;

namespace {

// Server configuration value: show the communications window for
// audio-only calls too.
constexpr int ShowWindowForAudioCalls = 81;

// Ringback plays only in these two outgoing states; a ringing signal in any other state is
// ignored.
bool ringingBackState(int state)
{
    return state == CallBasePtr::Calling || state == CallBasePtr::WaitingForThem;
}

} // namespace

// The ringer resolves each call to a contact through this helper's m_Names.
WindowManagerCallHelper::WindowManagerCallHelper(MainWindowLookup mainWindow, const WindowContext& windows,
                                                 QObject* parent)
    : QObject(parent)
    , m_Ringback(new Sounds::TemporaryFilePlayer(QStringLiteral(":/sounds/calling.wav"), this))
    , m_RingbackPlay(new QAction(this))
    , m_RingbackStop(new QAction(this))
    , m_Ringer(new IncomingCallRinger([this](const Call& call) { return getContact(call); }, this))
    , m_MainWindow(std::move(mainWindow))
{
    m_Windows = windows;
    CONNECT4(m_RingbackPlay, &QAction::triggered, this, &WindowManagerCallHelper::playRingback);
    CONNECT4(m_RingbackStop, &QAction::triggered, this, &WindowManagerCallHelper::stopRingback);
    // The flag that preferencesChanged carries is whether any call exists (see
    // onPreferencesChanged).
    CONNECT4(this, &WindowManagerCallHelper::preferencesChanged, ringer(),
             &Sounds::IncomingCallPlayer::onPreferencesChanged);
    // The ringer's start and stop are passed on as this helper's own signals.
    CONNECT4(m_Ringer, &IncomingCallRinger::started, this, &WindowManagerCallHelper::playingIncomingCallAlert);
    CONNECT4(m_Ringer, &IncomingCallRinger::stopped, this, &WindowManagerCallHelper::stoppingIncomingCallAlert);
    // It rings until stopped.
    m_Ringback->setLoopCount(-1);
}

void WindowManagerCallHelper::playRingback()
{
    // The flag is set before playing, so it already reads true while the player starts.
    m_RingbackPlaying = true;
    m_Ringback->play();
}

void WindowManagerCallHelper::stopRingback()
{
    m_RingbackPlaying = false;
    m_Ringback->stop();
}

// Every pointer is stored even when null, so a null session manager clears the earlier one. Every
// path returns true.
bool WindowManagerCallHelper::Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                                         Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
                                         CommunicationsWindowManager* manager, NotificationManager* notificationManager)
{
    LOG_DEBUG() << "Utils::WindowManagerCallHelper::Initialize";
    m_SessionManager = sessionManager;
    m_Names.setSession(contacts, sessionManager);
    m_Factory = factory;
    m_Manager = manager;
    m_NotificationManager = notificationManager;
    if (!sessionManager)
        return true;
    if (Vyx::MediaEngine::CallControllerBase* calls = sessionManager->callController()) {
        using Controller = Vyx::MediaEngine::CallControllerBase;
        CONNECT4(calls, &Controller::confirmIncomingCall, this, &WindowManagerCallHelper::confirmIncomingCall);
        CONNECT4(calls, &Controller::incomingCall, this, &WindowManagerCallHelper::incomingCall);
        CONNECT5(calls, &Controller::failedToStartVideo, this, &WindowManagerCallHelper::failedToStartVideo,
                 Qt::QueuedConnection);
        // Queued, so the ringer re-reads its preferences after the call list has changed.
        CONNECT5(calls, &Controller::activeCalls, ringer(), &Sounds::IncomingCallPlayer::onPreferencesChanged,
                 Qt::QueuedConnection);
        CONNECT4(calls, &Controller::audioDeviceError, this,
                 qOverload<Vyx::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices>(
                     &WindowManagerCallHelper::onAudioDeviceError));
        CONNECT4(calls, &Controller::audioOutputSampleRateNotSupported, this,
                 &WindowManagerCallHelper::onAudioOutputSampleRateNotSupported);
        // The audio handler's own error carries no device kind; the no-argument overload maps it
        // to NoAudioDevice.
        CONNECT4(calls->GetMediaHandlerAudio(), &Vyx::MediaEngine::IMediaHandlerAudio::audioDeviceError, this,
                 qOverload<>(&WindowManagerCallHelper::onAudioDeviceError));
        CONNECT4(calls, &Controller::addingParticipantCallToConferenceFailed, this,
                 &WindowManagerCallHelper::handleSipCallError);
        CONNECT4(calls, &Controller::holdBeforeAnswerFailed, this, &WindowManagerCallHelper::holdBeforeAnswerFailed);
    }
    if (Vyx::Controllers::CommsSessionController* sessions = sessionManager->commsSessionController()) {
        using Controller = Vyx::Controllers::CommsSessionController;
        CONNECT4(sessions, &Controller::emergencyCallNotification, this,
                 &WindowManagerCallHelper::emergencyCallNotification);
        CONNECT4(sessions, &Controller::callTransferred, this, &WindowManagerCallHelper::callTransferredTo);
        CONNECT4(sessions, &Controller::errorJoiningRoom, this, &WindowManagerCallHelper::errorJoiningRoom);
    }
    if (Vyx::Dapi::DapiCallback* dapi = sessionManager->getDapiCallObject())
        CONNECT4(dapi, &Vyx::Dapi::DapiCallback::requestDapiCallErrorDialog, this,
                 &WindowManagerCallHelper::handleDapiCallError);
    // The sample-rate check runs after every connection is made, so a failure it signals reaches
    // onAudioOutputSampleRateNotSupported.
    if (Vyx::MediaEngine::CallControllerBase* calls = sessionManager->callController())
        calls->checkAudioSampleRate();
    return true;
}

// Ringback stops when the session opens, when it closes, or when early media arrives.
void WindowManagerCallHelper::connectCallSignals(CommunicationSession* session)
{
    if (!session)
        return;
    // Unique: the same pair may be bound again (a duplicate logs nothing).
    CONNECT5(session, &CommunicationSession::addVideoRequest, this, &WindowManagerCallHelper::addVideoRequest,
             Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::ringing, this, &WindowManagerCallHelper::ringing, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::closed, m_RingbackStop, &QAction::trigger, Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::closed, this, &WindowManagerCallHelper::cbCallClosed,
             Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::opened, m_RingbackStop, &QAction::trigger, Qt::UniqueConnection);
    CONNECT4(session, &CommunicationSession::earlymediaReceived, m_RingbackStop, &QAction::trigger);
    CONNECT5(session, &CommunicationSession::callStateChanged, this, &WindowManagerCallHelper::callStateChanged,
             Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::videoStateChanged, this, &WindowManagerCallHelper::videoStateChanged,
             Qt::UniqueConnection);
    CONNECT5(session, &CommunicationSession::opened, this, &WindowManagerCallHelper::cbCallOpened,
             Qt::UniqueConnection);
}

// Returns true on every path, including when there is nothing to attach. The caller name is
// refreshed before the window's notification signals are bound.
bool WindowManagerCallHelper::attachCall(QML::CommunicationsWindow* window, CommunicationSession* session)
{
    if (!window || !session || !session->getCall())
        return true;
    window->note(QStringLiteral("attach call"));
    updateCallerName(session);
    // Unique: the same pair may be bound again (a duplicate logs nothing).
    CONNECT5(window, &QML::CommunicationsWindow::callNotificationAccepted, this,
             &WindowManagerCallHelper::notificationAccepted, Qt::UniqueConnection);
    CONNECT5(window, &QML::CommunicationsWindow::callNotificationIgnored, ringerStopAction(), &QAction::trigger,
             Qt::UniqueConnection);
    // Closing the call object itself also stops ringback, in case the session never reports
    // closed.
    CONNECT4(session->getCall().get(), &CallBasePtr::closed, m_RingbackStop, &QAction::trigger);
    CONNECT5(session, &CommunicationSession::transferFailed, this, &WindowManagerCallHelper::onTransferFailed,
             Qt::UniqueConnection);
    return true;
}

// The pop-up follows the call: it closes when the call closes, and it runs its accepted handling
// when the call opens elsewhere. Its accepted signal then reaches notificationAccepted.
void WindowManagerCallHelper::showCallNotification(CommunicationSession* session)
{
    if (!m_NotificationManager || !session || !session->getCall())
        return;
    QML::CommunicationNotification* popup = m_NotificationManager->showCommunicationNotification(
        session, QML::CommunicationNotification::CallNotification);
    if (!popup)
        return;
    if (QML::CommunicationsWindow* window = windowOf(session))
        window->note(QStringLiteral("call notification"));
    const Call call = session->getCall();
    CONNECT4(call.get(), &CallBasePtr::closed, popup, &QWidget::close);
    CONNECT4(call.get(), &CallBasePtr::opened, popup, &QML::CommunicationNotification::callNotificationAccepted);
    updateCallerName(session);
    // Ignore (the pop-up's ×) only silences the ringer and takes the pop-up
    // away: the call rings on until the caller gives up, and then counts as
    // missed. Decline has already closed the call on the call object itself.
    CONNECT4(popup, &QML::CommunicationNotification::callNotificationIgnored, ringerStopAction(), &QAction::trigger);
    CONNECT4(popup, &QML::CommunicationNotification::callNotificationAccepted, this,
             &WindowManagerCallHelper::notificationAccepted);
    // The ringer starts only after the pop-up exists and is wired, so ignoring the pop-up can
    // always stop it.
    m_Ringer->ring(call);
}

void WindowManagerCallHelper::startIncomingRinger(const Call& call)
{
    // A call with ringing suppressed never starts the ringer, so no note is added to its window.
    if (!call || call->isRingSuppressed())
        return;
    if (QML::CommunicationsWindow* window = windowOf(sessionOf(call.get())))
        window->note(QStringLiteral("ringer started"));
    m_Ringer->ring(call);
}

bool WindowManagerCallHelper::showWindowForAudioCalls() const
{
    // Without a session manager or configuration, the answer is false and audio-only calls keep
    // their windows hidden.
    const Vyx::Configuration::Config* configuration = m_SessionManager ? m_SessionManager->getConfig() : nullptr;
    return configuration && configuration->isSet(ShowWindowForAudioCalls);
}

CommunicationSession* WindowManagerCallHelper::senderSession() const
{
    // Gives a session only inside slots invoked by a CommunicationSession signal; anywhere else it
    // is null.
    return qobject_cast<CommunicationSession*>(sender());
}

// Searches the open windows' sessions first, then asks the controller. The const_cast is needed
// only to build a Call for that lookup.
CommunicationSession* WindowManagerCallHelper::sessionOf(const CallBasePtr* call) const
{
    if (!call)
        return nullptr;
    if (m_Manager) {
        for (QML::CommunicationsWindow* window : m_Manager->windows()) {
            CommunicationSession* session = window->getSession();
            if (session && session->getCall().get() == call)
                return session;
        }
    }
    if (!m_SessionManager || !m_SessionManager->commsSessionController())
        return nullptr;
    return m_SessionManager->commsSessionController()->getSession(Call(const_cast<CallBasePtr*>(call)));
}

QML::CommunicationsWindow* WindowManagerCallHelper::windowOf(CommunicationSession* session) const
{
    return session && m_Manager ? m_Manager->findWindow(session) : nullptr;
}

void WindowManagerCallHelper::notificationAccepted()
{
    // The pop-up path runs only when a pop-up sent the signal. A window's callNotificationAccepted
    // skips it but still stops the ringer at the end.
    if (auto* popup = qobject_cast<QML::CommunicationNotification*>(sender())) {
        // The pop-up's button has already answered on the call object (Audio
        // or Video): answering here again would send a second request.
        CommunicationSession* session = popup->getSession();
        QML::CommunicationsWindow* window = windowOf(session);
        // Example: an audio-only call with ShowWindowForAudioCalls unset gives showWindow false,
        // so the main window is raised instead.
        const bool showWindow = session && (!session->isOnlyAudioCall() || showWindowForAudioCalls());
        // An open confirmation box wins: it is raised rather than the call window.
        if (window && !m_CallConfirmation && showWindow) {
            window->show();
            window->raise();
        } else {
            // An audio-only call keeps its window hidden: the main window
            // comes forward instead.
            if (!showWindow) {
                if (QWidget* main = m_MainWindow ? m_MainWindow() : nullptr)
                    main->raise();
            }
            if (m_CallConfirmation)
                m_CallConfirmation->raise();
        }
        // If a chat pop-up for the same session is showing, accepting the call accepts the chat as
        // well and brings the window forward.
        if (session && m_NotificationManager
            && m_NotificationManager->findCommunicationNotification(session,
                                                                    QML::CommunicationNotification::ChatNotification)) {
            session->acceptChat();
            if (window)
                window->showAndActivate();
        }
    }
    // The ringer stops whichever object sent the signal.
    ringerStopAction()->trigger();
}

// The pop-up for the new call is closed because the confirmation box asks instead.
void WindowManagerCallHelper::confirmIncomingCall(Call newCall, Call otherCall)
{
    Q_UNUSED(otherCall)
    if (!newCall)
        return;
    if (m_NotificationManager)
        if (CommunicationSession* session = sessionOf(newCall.get()))
            m_NotificationManager->closeCallNotification(session);
    // Every waiting call gets its own question: a call that arrives while
    // one is open waits for its turn.
    if (m_CallConfirmation) {
        // Example: calls A then B arrive, then A again. A is being asked about, B waits in the
        // queue, and the repeat of A is dropped.
        if (m_ConfirmCall != newCall.get() && !m_WaitingConfirmations.contains(newCall.get()))
            m_WaitingConfirmations.append(newCall.get());
        return;
    }
    // Queuing first keeps askNextConfirmation as the only place that opens a box.
    m_WaitingConfirmations.append(newCall.get());
    askNextConfirmation();
}

void WindowManagerCallHelper::askNextConfirmation()
{
    // The loop skips calls that were destroyed or ended while waiting, and stops once a box is
    // open or the queue is empty.
    while (!m_WaitingConfirmations.isEmpty() && !m_CallConfirmation) {
        QPointer<CallBasePtr> call = m_WaitingConfirmations.takeFirst();
        if (!call || call->getCallState() == CallBasePtr::NotInACall)
            continue;
        m_ConfirmCall = call;
        Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
            m_Windows, tr("Confirm Call"), tr("Answering a call will put ongoing call on hold. Continue?"),
            m_Factory && m_Factory->isAlwaysOnTop(), QDialogButtonBox::Yes | QDialogButtonBox::No, false, false);
        m_CallConfirmation = box;
        // The box carries the call's object id as its user data.
        box->setUserData(call->objectId());
        CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, call.data(), &CallBasePtr::cbCallConfirmed);
        CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, &WindowManagerCallHelper::handleCallAccepted);
        CONNECT4(box, &Dialogs::MessageWindow::messageRejected, call.data(), &CallBasePtr::close);
        // When the caller gives up, the box closes. The queued destroyed hook below runs only
        // after the box is gone and m_CallConfirmation reads null, so the next question can open.
        CONNECT4(call.data(), &CallBasePtr::closed, box, &QWidget::close);
        // The next waiting call is asked about once this box has gone.
        CONNECT5(
            box, &QObject::destroyed, this, [this] { askNextConfirmation(); }, Qt::QueuedConnection);
    }
}

// windowOf gives null for a null session, so session is never null where it is dereferenced below.
void WindowManagerCallHelper::handleCallAccepted()
{
    if (!m_ConfirmCall)
        return;
    CommunicationSession* session = sessionOf(m_ConfirmCall.data());
    QML::CommunicationsWindow* window = windowOf(session);
    if (window && (!session->isOnlyAudioCall() || showWindowForAudioCalls())) {
        window->show();
        window->raise();
    }
}

// A call with no window gets neither a raise nor an alert.
void WindowManagerCallHelper::incomingCall(Call call)
{
    if (QML::CommunicationsWindow* window = windowOf(sessionOf(call.get()))) {
        window->raise();
        window->alerts()->alert(2);
    }
}

// The box names the other party when its session is found. If the new call still rings, its pop-up
// is shown again so it can be answered another way.
void WindowManagerCallHelper::holdBeforeAnswerFailed(Call newCall, Call otherCall, const QString& error)
{
    LOG_WARNING() << "Utils::WindowManagerCallHelper::holdBeforeAnswerFailed "
                  << (otherCall ? otherCall->objectId() : QString()) << ": " << error;
    CommunicationSession* other = otherCall ? sessionOf(otherCall.get()) : nullptr;
    const QString party = other ? other->getPeerName() : QString();
    errorBox(true, tr("Call Not Answered"),
             party.isEmpty()
                 ? tr("The ongoing call could not be put on hold, so the new call was not answered.")
                 : tr("The call with %1 could not be put on hold, so the new call was not answered.").arg(party));
    // The new call still rings: its notification offers the answers again.
    if (newCall && newCall->getCallState() != CallBasePtr::NotInACall)
        if (CommunicationSession* session = sessionOf(newCall.get()))
            showCallNotification(session);
}

// A minimized window is restored as well as shown, so the video request is seen.
void WindowManagerCallHelper::addVideoRequest(Call call)
{
    Q_UNUSED(call)
    if (QML::CommunicationsWindow* window = windowOf(senderSession())) {
        window->show();
        if (window->isMinimized())
            window->showNormal();
        window->raise();
        window->alerts()->alert(2);
    }
}

// Callers check window for null before calling this. The engine is given native window ids taken
// from the video widget.
void WindowManagerCallHelper::showVideo(QML::CommunicationsWindow* window, const Call& call)
{
    window->showAndActivate();
    Widgets::Custom::VideoCall* video = window->views()->video();
    if (call && call->hasVideo() && video) {
        // The media engine paints the own camera into the preview and the
        // other party into the widget itself.
        const auto preview = quintptr(video->getPreviewWindowId().value<void*>());
        const auto remote = quintptr(video->getVideoWindowId().value<void*>());
        call->setVideoWindowIds(preview, remote);
        // Qt painting stays off while the engine draws. videoStateChanged with state 0, and
        // cbCallClosed, turn it back on.
        video->setUpdatesEnabled(false);
        // The windows go with the communications window: the engine must
        // not paint into them after that.
        QPointer<CallBasePtr> guarded(call.get());
        // The call is the connection's context, so the hook is dropped if the call goes first. The
        // ids are cleared only if they are still these, so ids set later are left alone.
        CONNECT4(video, &QObject::destroyed, call.get(), ([guarded, preview, remote] {
                     if (guarded && guarded->getPreviewWindowId() == preview && guarded->getVideoWindowId() == remote)
                         guarded->setVideoWindowIds(0, 0);
                 }));
    }
}

void WindowManagerCallHelper::videoStateChanged(CallBasePtr* call)
{
    QML::CommunicationsWindow* window = windowOf(senderSession());
    if (!window || !call)
        return;
    // State 0 turns widget painting back on, states 1 to 3 show video, and any other value changes
    // nothing.
    const int state = call->getVideoState();
    if (state == 0) {
        if (QWidget* video = window->views()->video())
            video->setUpdatesEnabled(true);
    } else if (state >= 1 && state <= 3) {
        showVideo(window, Call(call));
    }
}

// Clears the engine's window ids, stops any ringing for this session's call and closes its pop-up.
void WindowManagerCallHelper::cbCallClosed()
{
    CommunicationSession* session = senderSession();
    if (!session)
        return;
    if (QML::CommunicationsWindow* window = windowOf(session))
        if (QWidget* video = window->views()->video())
            video->setUpdatesEnabled(true);
    if (CallBasePtr* call = session->getCall().get())
        call->setVideoWindowIds(0, 0);
    // The session's call is over: whatever of it still rings stops.
    m_Ringer->stopFor(session->getCall().get());
    if (m_NotificationManager)
        m_NotificationManager->closeCallNotification(session);
}

void WindowManagerCallHelper::callTransferredTo(CommunicationSession* session)
{
    QML::CommunicationsWindow* window = windowOf(session);
    // A non-null window means session is non-null, because windowOf returns null for a null
    // session.
    if (!window || !session->getCall() || !session->getCall()->hasVideo())
        return;
    // The ids are cleared first so showVideo hands the same windows to the transferred call
    // afresh.
    session->getCall()->setVideoWindowIds(0, 0);
    showVideo(window, session->getCall());
}

void WindowManagerCallHelper::ringing(Call call)
{
    // A ringing signal outside Calling and WaitingForThem plays no ringback.
    if (!call || !ringingBackState(call->getCallState()))
        return;
    updateCallerName(senderSession());
    m_RingbackPlay->trigger();
}

void WindowManagerCallHelper::callStateChanged(CallBasePtr* call)
{
    // Entering a conference ends ringback, whatever other signals have done.
    if (call && call->getCallState() == CallBasePtr::InConference)
        m_RingbackStop->trigger();
}

void WindowManagerCallHelper::cbCallOpened()
{
    CommunicationSession* session = senderSession();
    if (!session || !session->getCall())
        return;
    LOG_DEBUG() << "call is not NULL : Extra logging added";
    // Conference calls keep the name they already show; only other calls refresh the caller name.
    if (!session->getCall()->isConferenceCall()) {
        LOG_DEBUG() << "!call->isConferenceCall() : Extra logging added";
        updateCallerName(session);
    }
}

void WindowManagerCallHelper::onPreferencesChanged()
{
    Vyx::MediaEngine::CallControllerBase* calls = m_SessionManager ? m_SessionManager->callController() : nullptr;
    // Tells the ringer whether any call currently exists; no session manager counts as none.
    emit preferencesChanged(calls && !calls->getCalls().isEmpty());
}

// The always-on-top setting follows the factory. The box is returned so callers can close it when
// its call ends.
Dialogs::MessageWindow* WindowManagerCallHelper::errorBox(bool warning, const QString& title, const QString& text)
{
    const bool onTop = m_Factory && m_Factory->isAlwaysOnTop();
    return warning ? Dialogs::MessageWindow::warning(m_Windows, title, text, onTop)
                   : Dialogs::MessageWindow::information(m_Windows, title, text, onTop);
}

void WindowManagerCallHelper::failedToStartVideo()
{
    errorBox(true, tr("Video Call Failed"),
             tr("Unable to start video, please check that other applications are not using the camera. Please also "
                "ensure that your web-camera drivers are up to date."));
}

void WindowManagerCallHelper::emergencyCallNotification()
{
    errorBox(false, tr("Call Failed"), tr("Emergency calls are not supported. Please use another phone."));
}

void WindowManagerCallHelper::errorJoiningRoom(QString name)
{
    errorBox(true, tr("Error Joining Room"), tr("%1's room is not available.").arg(StringHelper::isolate(name)));
}

void WindowManagerCallHelper::onTransferFailed(Call call, int code)
{
    Q_UNUSED(code)
    Dialogs::MessageWindow* box
        = errorBox(false, tr("Error Transferring Call"),
                   tr("There was an error while transferring your call. Please check the number and try again."));
    // The error box is closed when the call it concerns closes.
    if (call)
        CONNECT4(call.get(), &CallBasePtr::closed, box, &QWidget::close);
}

void WindowManagerCallHelper::handleSipCallError(int errorCode, QString userdata)
{
    LOG_INFO() << "Utils::WindowManagerCallHelper::handleSipCallError Error: " << errorCode << " on user: " << userdata;
    // Only code 403 shows a box; every other code is only logged.
    if (errorCode == 403)
        errorBox(true, tr("Call Failed"), QStringLiteral("%1: %2").arg(tr("Action failed"), userdata));
}

void WindowManagerCallHelper::handleDapiCallError(Vyx::Dapi::DapiCallback::Error err)
{
    const QString text = StringHelper::conferenceErrorText(err);
    // An error with no text shows no box.
    if (!text.isEmpty())
        errorBox(true, tr("Call to Phone failed!"), text);
}

void WindowManagerCallHelper::onAudioDeviceError(
    Vyx::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices availableDevices)
{
    // Any other device value shows nothing.
    switch (availableDevices) {
    case Vyx::MediaEngine::IMediaHandlerAudio::NoAudioDevice:
        errorBox(true, tr("Audio Device Error"),
                 tr("Could not detect a working audio device. Please confirm that your audio device is connected "
                    "and working."));
        break;
    case Vyx::MediaEngine::IMediaHandlerAudio::NoOutputDevice:
        errorBox(true, tr("Output Device Error"),
                 tr("Could not detect a working output device. Please confirm that your audio device is connected "
                    "and working."));
        break;
    case Vyx::MediaEngine::IMediaHandlerAudio::NoInputDevice:
        errorBox(true, tr("Input Device Error"),
                 tr("Could not detect a working input device. Please confirm that your audio device is connected "
                    "and working."));
        break;
    }
}

void WindowManagerCallHelper::onAudioDeviceError()
{
    onAudioDeviceError(Vyx::MediaEngine::IMediaHandlerAudio::NoAudioDevice);
}

void WindowManagerCallHelper::onAudioOutputSampleRateNotSupported()
{
    LOG_INFO() << "Showing error popup for unsupported audio sample rate";
    errorBox(true, tr("Audio Device Error"),
             tr("The current output device is not supported. Check your device settings to ensure that the sample "
                "rate is no more than 96 kHz or change output device."));
}

// The name lookups delegate to m_Names, which Initialize bound to the contacts and session
// manager.
QString WindowManagerCallHelper::getDisplayName(const Call& call, bool& anonymousCaller) const
{
    return m_Names.displayName(call, anonymousCaller);
}

Vyx::Contacts::ContactPtr WindowManagerCallHelper::getContact(const Call& call) const
{
    return m_Names.contact(call);
}

void WindowManagerCallHelper::addExecutiveInfo(QString& name, const Call& call) const
{
    m_Names.addExecutiveInfo(name, call);
}

void WindowManagerCallHelper::updateCallerName(CommunicationSession* session)
{
    m_Names.updateCallerName(session);
}

} // namespace Utils
