#pragma once

#include "Utils/Windows/caller_names.h"
#include "Utils/Windows/incoming_call_ringer.h"
#include "Utils/window_context.h"

#include "Dialogs/message_window.h"

#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Dapi/DapiCallback.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class NotificationManager;
class QAction;

namespace Providers {
class Factory;
}
namespace QML {
class CommunicationsWindow;
}
namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {
namespace Sounds {
class IncomingCallPlayer;
class TemporaryFilePlayer;
} // namespace Sounds

class CommunicationsWindowManager;

// The call side of the communications window manager: the incoming call's
// notification and ringer (see IncomingCallRinger), the outgoing call's
// ring-back tone, the question asked before a second call is answered,
// raising windows for incoming calls and video, the calls' error boxes, and
// the name shown for a caller.
//
// Sounds start and stop only through the four actions (ringer and
// ring-back, play and stop), so other objects can trigger them too.
class WindowManagerCallHelper : public QObject
{
    Q_OBJECT

public:
    // The main window, or null while there is none (an empty look-up: none).
    using MainWindowLookup = std::function<QWidget*()>;

    // mainWindow: what comes forward when an audio-only call is taken.
    WindowManagerCallHelper(MainWindowLookup mainWindow, const WindowContext& windows, QObject* parent);
    // The main window now (null while there is none).
    QWidget* mainWindow() const { return m_MainWindow ? m_MainWindow() : nullptr; }

    bool Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                    Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
                    CommunicationsWindowManager* manager, NotificationManager* notificationManager);

    // Once per window: the session's call signals.
    void connectCallSignals(Vyx::Controllers::CommunicationSession* session);
    // Binds the session's current call to its window.
    bool attachCall(QML::CommunicationsWindow* window, Vyx::Controllers::CommunicationSession* session);
    void showCallNotification(Vyx::Controllers::CommunicationSession* session);
    void startIncomingRinger(const Vyx::MediaEngine::Call& call);

    // The caller's name and contact (see CallerNames).
    QString getDisplayName(const Vyx::MediaEngine::Call& call, bool& anonymousCaller) const;
    Vyx::Utils::SharedPointer<Vyx::Contacts::IContact> getContact(const Vyx::MediaEngine::Call& call) const;
    void addExecutiveInfo(QString& name, const Vyx::MediaEngine::Call& call) const;
    void updateCallerName(Vyx::Controllers::CommunicationSession* session);

    bool isRinging() const { return m_Ringer->isRinging(); }
    bool isRingingBack() const { return m_RingbackPlaying; }
    Sounds::IncomingCallPlayer* ringer() const { return m_Ringer->player(); }
    QAction* ringerPlayAction() const { return m_Ringer->playAction(); }
    QAction* ringerStopAction() const { return m_Ringer->stopAction(); }
    QAction* ringbackPlayAction() const { return m_RingbackPlay; }
    QAction* ringbackStopAction() const { return m_RingbackStop; }
    // The open question before a second call is answered (null when none).
    Dialogs::MessageWindow* callConfirmation() const { return m_CallConfirmation; }

signals:
    void preferencesChanged(bool inACall);
    void playingIncomingCallAlert();
    void stoppingIncomingCallAlert();

public slots:
    void onPreferencesChanged();
    void failedToStartVideo();
    void confirmIncomingCall(Vyx::MediaEngine::Call newCall, Vyx::MediaEngine::Call otherCall);
    void onTransferFailed(Vyx::MediaEngine::Call call, int code);
    void cbCallOpened();
    void cbCallClosed();
    void addVideoRequest(Vyx::MediaEngine::Call call);
    void ringing(Vyx::MediaEngine::Call call);
    void callStateChanged(Vyx::MediaEngine::CallBasePtr* call);
    void videoStateChanged(Vyx::MediaEngine::CallBasePtr* call);
    void notificationAccepted();
    void emergencyCallNotification();
    void errorJoiningRoom(QString name);
    void handleCallAccepted();
    void handleDapiCallError(Vyx::Dapi::DapiCallback::Error err);
    void callTransferredTo(Vyx::Controllers::CommunicationSession* session);
    void onAudioDeviceError(Vyx::MediaEngine::IMediaHandlerAudio::AvailableAudioDevices availableDevices);
    void onAudioDeviceError();
    void onAudioOutputSampleRateNotSupported();
    void handleSipCallError(int errorCode, QString userdata);
    void incomingCall(Vyx::MediaEngine::Call call);
    // The call that goes on could not be held: the confirmed call was not
    // answered. Says so, and shows the waiting call's notification again.
    void holdBeforeAnswerFailed(Vyx::MediaEngine::Call newCall, Vyx::MediaEngine::Call otherCall, const QString& error);

private:
    // The session that sent the current signal, or the session of a call.
    Vyx::Controllers::CommunicationSession* senderSession() const;
    // The server's choice to show the window of audio-only calls too.
    bool showWindowForAudioCalls() const;
    Vyx::Controllers::CommunicationSession* sessionOf(const Vyx::MediaEngine::CallBasePtr* call) const;
    QML::CommunicationsWindow* windowOf(Vyx::Controllers::CommunicationSession* session) const;
    void showVideo(QML::CommunicationsWindow* window, const Vyx::MediaEngine::Call& call);
    Dialogs::MessageWindow* errorBox(bool warning, const QString& title, const QString& text);
    // Opens the question for the next call waiting for one.
    void askNextConfirmation();
    void playRingback();
    void stopRingback();

    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    CallerNames m_Names;
    Sounds::TemporaryFilePlayer* m_Ringback;
    QAction* m_RingbackPlay;
    QAction* m_RingbackStop;
    IncomingCallRinger* m_Ringer;
    MainWindowLookup m_MainWindow;
    QPointer<Providers::Factory> m_Factory;
    QPointer<CommunicationsWindowManager> m_Manager;
    QPointer<NotificationManager> m_NotificationManager;
    QPointer<Dialogs::MessageWindow> m_CallConfirmation;
    QPointer<Vyx::MediaEngine::CallBasePtr> m_ConfirmCall;
    // Calls waiting for their own question while one is open, oldest first.
    QList<QPointer<Vyx::MediaEngine::CallBasePtr>> m_WaitingConfirmations;
    bool m_RingbackPlaying = false;
    // The context of the message boxes it shows.
    Utils::WindowContext m_Windows;
};

} // namespace Utils
