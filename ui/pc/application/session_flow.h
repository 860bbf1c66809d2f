#pragma once

#include "Utils/window_context.h"
#include "application/session_signin.h"
#include "media_engine_configurator.h"

#include <Vyx/Sessions/SessionManagerBase.h>

#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QTimer;

class NotificationManager;
class SessionAddins;
class SessionHelpers;
class SessionNotices;
class SessionWindows;
class Tray;

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl
namespace Preferences {
class Watcher;
}
namespace Providers {
class DefaultCallActionProvider;
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace QML {
class CallSettings;
class ConnectorNotification;
class LoginWindow;
class MainWindow;
class PresenceRequestDialog;
} // namespace QML
namespace Utils {
namespace ContactNotification {
class ContactOnlinePlayer;
}
class CommunicationsWindowManager;
class WindowManager;
} // namespace Utils
namespace Vyx {
class Client;
namespace ApiProvider {
class Controller;
}
namespace Configuration {
class Config;
}
} // namespace Vyx

// Sign-in, the session's life cycle and sign-out: the login window, the
// main window (or, for an account for call settings only, the call-settings
// window) and the notices about a session that the service ended. What its
// windows and sessions ask of the rest of the program leaves as signals,
// which the application connects when the start-up makes the flow.
class SessionFlow : public QObject
{
    Q_OBJECT

public:
    SessionFlow(Vyx::Client* client, Providers::MenuActionProvider* menus, Utils::WindowManager& windowManager,
                Hyl::Crypto::Blowfish& cipher, Preferences::Watcher* preferencesWatcher,
                Vyx::ApiProvider::Controller* apiController, const Utils::WindowContext& windows, QObject* runOwner,
                QObject* parent);
    // Takes the windows that outlive a session (the add-ins' notification)
    // along.
    ~SessionFlow() override;

    // The tray icon and the notification manager, made after the login window.
    void setTray(Tray* tray);
    void setNotificationManager(NotificationManager* notifications);

    // Why a typed user name cannot be used (empty when it can), and the full
    // user name built from it.
    static QString userNameProblem(const QString& typed) { return SessionSignin::userNameProblem(typed); }
    static QString fullUserName(const QString& typed, bool* noDomain = nullptr)
    {
        return SessionSignin::fullUserName(typed, noDomain);
    }

    // The first login window of the run; false when its document fails.
    bool openLoginWindow();
    void showLoginWindow(bool autoSignin);
    // Deletes the login window at once (end of the program).
    void deleteLoginWindow();

    QML::LoginWindow* loginWindow() const;
    // The open session's communications windows and action-provider
    // factory (null without a session).
    Utils::CommunicationsWindowManager* commsWindowManager() const;
    MediaEngineConfigurator* mediaEngineConfigurator() const;
    Utils::ContactNotification::ContactOnlinePlayer* contactOnlinePlayer() const;
    Providers::Factory* providersFactory() const;
    // The session's "Default Call Type" choices (configuration value 5),
    // else null.
    Providers::DefaultCallActionProvider* defaultCallActionProvider() const;
    QPointer<QML::MainWindow> mainWindow() const;
    bool hasSession() const;
    // The settings folder of the signed-in account (an empty path before).
    QDir userSettingsDir() const { return m_UserSettingsDir; }
    // The steps the last opening of a session ran, in order.
    QStringList openedSteps() const { return m_OpenedSteps; }
    // The window of add-ins waiting for the user's decision (made at the
    // first session opening, it lives until it is closed) and the session's
    // presence-request window; null when there is none.
    QML::ConnectorNotification* connectorNotification() const;
    QML::PresenceRequestDialog* presenceRequestDialog() const;
    // The desktop changed: the session's call controller is told the
    // primary screen's size.
    void screenResized();
    // Makes the window of add-ins waiting for a decision unless one lives
    // (after the start, and at each session opening).
    void openConnectorNotification();

    void signin(const QString& username, const QString& password, const Vyx::Configuration::Config* configuration,
                const QString& dapiAddress);
    void prepareUserSettingsDir(QDir& dir, const QString& folder);
    void sessionOpened(Vyx::Sessions::SessionManagerBase& session);
    void sessionClosed();
    void sessionError(Vyx::Sessions::SessionManagerBase* session, Vyx::Sessions::SessionManagerBase::State state,
                      Vyx::Sessions::SessionManagerBase::Error error);
    // Sign Out (exiting false) or Exit: the session's windows go, the login
    // window takes over.
    void startLogout(bool exiting);
    void forcedLogout();
    void authorizationFailed();
    // Whether message windows open always on top: the session's factory
    // answers; without a session they do not.
    bool isMessageOnTop() const;

signals:
    // The login window's Sign In and Help.
    void signinRequested(QString username, QString password, const Vyx::Configuration::Config* configuration,
                         QString dapiAddress);
    void helpRequested();
    // The service signed the session out, or refused its web services'
    // authorization: the sign-out runs at once, the notice afterwards.
    void sessionForcedOut();
    void sessionAuthorizationFailed();
    // A session opened past the call-settings-only check: its emergency-
    // address verification is set up now (before the session's helpers).
    void externalServiceVerificationNeeded();
    // The session's windows ask for a preferences page, a room link, the
    // session debug window, or switch Always on Top.
    void preferencesRequested(int tab);
    // The user asked to change the password, which expires in `days`.
    void passwordUpdateRequested(int days);
    void tavoLinkClicked(QString link);
    void sessionDebugWindowRequested();
    void alwaysOnTopToggled();

private:
    void step(const char* name);
    // The opening's later passes: the session's helpers (communications
    // windows, action providers, menus); the main window made (its document
    // over the passes that follow); the presence-request and team-telephony
    // windows; the main window shown, the add-ins and the tray.
    void openSessionHelpers(Vyx::Sessions::SessionManagerBase& session);
    // The login window goes in a pass of its own; the main window is made
    // in the pass after it is gone.
    void releaseLoginWindow();
    void createMainWindow(Vyx::Sessions::SessionManagerBase& session);
    void showMainWindow(Vyx::Sessions::SessionManagerBase& session);
    void prepareMainWindowFrame();
    void finishOpening(Vyx::Sessions::SessionManagerBase& session);
    void nextOpeningStep();
    QML::LoginWindow* createLoginWindow();
    // A user name enters the login window's list only once the service has
    // taken it: an account this sign-in added goes again when it fails or
    // is cancelled.
    void forgetUnprovenAccount();

    Vyx::Client* m_Client;
    Providers::MenuActionProvider* m_Menus;
    Hyl::Crypto::Blowfish& m_Cipher;
    Tray* m_Tray = nullptr;
    NotificationManager* m_NotificationManager = nullptr;

    QDir m_UserSettingsDir{QString()};
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    // The session whose opening waits for its next pass (null otherwise).
    QPointer<Vyx::Sessions::SessionManagerBase> m_Opening;
    QTimer* m_OpeningStep = nullptr;
    enum OpeningStage {
        OpeningHelpers,
        OpeningReleaseLogin,
        OpeningMainWindow,
        OpeningShow,
        OpeningFirstFrame,
        OpeningShown
    };
    OpeningStage m_OpeningStage = OpeningHelpers;
    QPointer<QML::LoginWindow> m_LoginWindow;
    QPointer<QML::MainWindow> m_MainWindow;
    // A child: makes and wires the windows.
    SessionWindows* m_SessionWindows;
    // A child: the objects that serve the open session.
    SessionHelpers* m_Helpers;
    QStringList m_OpenedSteps;
    SessionSignin m_Signin;
    // Children: the notices about failed and ended sessions, and the
    // add-ins' API over the sessions.
    SessionNotices* m_Notices;
    SessionAddins* m_Addins;
};
