#pragma once

#include "Providers/factory.h"

#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/MediaEngine/Call.h>
#include <Vyx/Utils/SharedPointer.h>

#include <QObject>
#include <QPointer>

class NotificationManager;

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
}

class CommunicationsWindowManager;

// The call side of the communications window manager: the incoming call's
// notification (answer opens the window, decline ends the call) and the
// ringer (the theme's incoming-call sound, repeated), which stops when the
// call is answered, declined or ends.
class WindowManagerCallHelper : public QObject
{
    Q_OBJECT

public:
    explicit WindowManagerCallHelper(QObject* parent);

    void Initialize(Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                    Vyx::Sessions::SessionManagerBase* sessionManager, Providers::Factory* factory,
                    CommunicationsWindowManager* manager, NotificationManager* notificationManager);

    // Once per window: the session's call signals.
    void connectCallSignals(Vyx::Controllers::CommunicationSession* session);
    // Binds the session's current call to its window.
    void attachCall(QML::CommunicationsWindow* window, Vyx::Controllers::CommunicationSession* session);
    void showCallNotification(Vyx::Controllers::CommunicationSession* session);
    void startIncomingRinger(const Vyx::MediaEngine::Call& call);
    void stopIncomingRinger();
    bool isRinging() const { return !m_RingingCall.isNull(); }
    // The ringer's sound (silent without the media engine's sound factory).
    Sounds::IncomingCallPlayer* ringer() const { return m_Ringer; }

signals:
    void incomingRingerStarted();
    void incomingRingerStopped();

public slots:
    void onPreferencesChanged();

private:
    void ring(const Vyx::MediaEngine::Call& call);
    void cbCallClosed();
    void cbCallOpened();

    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> m_Contacts;
    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Providers::Factory> m_Factory;
    QPointer<CommunicationsWindowManager> m_Manager;
    QPointer<NotificationManager> m_NotificationManager;
    QPointer<Vyx::MediaEngine::CallBasePtr> m_RingingCall;
    Sounds::IncomingCallPlayer* m_Ringer = nullptr;
};

} // namespace Utils
