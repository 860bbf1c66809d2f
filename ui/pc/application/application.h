#pragma once

#include "application/single_application.h"
#include "Utils/window_manager.h"

#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QByteArray>
#include <QDir>
#include <QMap>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

class MediaEngineConfigurator;
class NotificationManager;
class QTranslator;
class Tray;

namespace Vyx {
class Client;
namespace ApiProvider {
class Controller;
}
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace QML {
class About;
class CallSettings;
class ConnectorNotification;
class LoginWindow;
class MainWindow;
class PresenceRequestDialog;
class SessionDebugWindow;
} // namespace QML

namespace Dialogs {
class PasswordChangeNotification;
class PreferencesWindow;
} // namespace Dialogs

namespace Preferences {
class Watcher;
}

namespace Providers {
class DefaultCallActionProvider;
class Factory;
class MenuActionProvider;
} // namespace Providers

namespace Utils {
class CommunicationsWindowManager;
class ExternalServiceVerification;
class TavoUrlHandler;
namespace ContactNotification {
class ContactOnlinePlayer;
}
} // namespace Utils

// The one application object. It owns the core library's client and every
// top-level manager and window; the other parts of the program reach the
// current windows and managers through its accessors:
//
//     if (Application* application = Application::instance()) ...
//
// The start-up sequence (initialize), sign-in and the session's life cycle
// live in files of their own (application_*.cpp); this file declares them all.
class Application : public SingleApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    // The application object, or null when the QApplication of this process
    // is not one (tests).
    static Application* instance();

    // The start-up sequence; false when the program cannot start.
    bool initialize();

    // Server configuration of the client; null while no client exists.
    const Vyx::Configuration::Config* config() const;
    // Never null after construction.
    Providers::MenuActionProvider* menuActionProvider() const;
    // Null while signed out.
    Providers::DefaultCallActionProvider* defaultCallActionProvider() const;
    QPointer<QML::MainWindow> mainWindow() const;
    // Whether message windows open always on top (the session's choice).
    bool isMessageOnTop() const;
    Utils::WindowManager& windowManager();

    void loadTranslator(int kind, const QString& fileName, const QString& directory);

    // Opens a room link: the handler of the last link is kept until a
    // session opens, which then activates it.
    void openTavoLink(const QString& link);
    // The room link waiting for a session (the last one given), or empty.
    QString pendingTavoLink() const;

    // The message a later start sends for its command line: "activate!" with
    // no arguments beyond the program path, else the arguments from the
    // second on as a framed list (see InstanceMessage).
    static QString messageForArguments(const QStringList& arguments);
    // The room links of a command line (each argument that starts with
    // "--tavo:", the rest trimmed), in order. "--callto:" arguments are
    // recognised and give nothing.
    static QStringList tavoLinksFromArguments(const QStringList& arguments);
    // Whether a message of a later start asks to bring the program forward.
    static bool isActivateMessage(const QString& message);
    // The room links in a message of a later start, framed or joined (see
    // InstanceMessage).
    static QStringList tavoLinksFromMessage(const QString& message);

    bool event(QEvent* e) override;

signals:
    void advancedLoggingEnabled(bool enable);
    void clearLogs();
    void drop(QVariant data);
    void disclaimerAccepted();
    void disclaimerRejected();

public slots:
    void startDrag(QString mimeType, QByteArray data, QPixmap pixmap);
    void screenResized(int n);
    void ensureUserSettingsDirExists(QDir& dir, QString folder);
    void cbSessionOpened(Vyx::Sessions::SessionManagerBase& session);
    void cbSessionClosed(Vyx::Sessions::SessionManagerBase& session);
    void cbSessionError(Vyx::Sessions::SessionManagerBase* session, Vyx::Sessions::SessionManagerBase::State state,
                        Vyx::Sessions::SessionManagerBase::Error error);
    void onMessageReceived(QString message);
    void cbTavoLinkClicked(QString link);
    void newVersionFound(bool mandatory, QUrl url);
    void cbQuit();
    void cbActionAbout();
    void cbActionPreferences();
    void cbActionUpdateEmergencyAddress();
    void cbUpdateEmergencyAddressFailed();
    void cbActionHelp();
    void cbActionAddContact();
    void onApplicationActivate();
    void cbActionUpdatePassword();
    void signin(QString username, QString password, const Vyx::Configuration::Config* config, QString dapiAddress);
    void cbAlwaysOnTop();
    void enableBasicLogging(bool enable);
    void enableAdvancedLogging(bool enable);
    void deleteLogFiles();
    void openLogFolder();
    void checkIfPasswordUpdateNeeded(int days, bool userInitiated);
    void checkIfPasswordUpdateNeeded(int days);
    void onLicenceAccepted(bool result);
    void onShowDisclaimerDialog();
    void onRequestProxyCredentials(bool error, QString username, QString password, bool isSecured, QObject* caller,
                                   QString callback);
    void startingLogout();
    void showForcedLogoutDialog();
    void showAuthorizationFailedDialog();
    void openPreferences(int tab);
    void showSessionDebugWindow();

public:
    // Sign-in helpers: why a typed user name cannot be used (empty when it
    // can), and the full user name built from it.
    static QString userNameProblem(const QString& typed);
    static QString fullUserName(const QString& typed, bool* noDomain = nullptr);

    // The login window: created and wired (null when its document fails),
    // shown, and handed the application's Preferences action.
    QML::LoginWindow* createLoginWindow();
    void showLoginWindow(bool autoSignin);
    void updateLoginWindowActions();

    // The live login window, or null (tests and the room-link handler).
    QML::LoginWindow* loginWindow() const;
    Vyx::Client* client() const { return m_Client; }

private:
    void loadLanguage(const QString& programFolder);
    void applyLogLevels();
    void afterSessionClosed(void (Application::*notice)());
    // Closes the call-settings window of a session for call settings only,
    // without the sign-out its closing otherwise asks for.
    void closeCallSettingsWindow();
    void forcedLogoutNotice();
    void authorizationFailedNotice();
    void createMenuProviderAndActions();
    void handleCommandLine(const QStringList& arguments);
    // The top-level window of a class that this file only declares (the
    // guarded pointers above tell whether one exists; the window itself is
    // found among the top-level widgets by its class).
    static QWidget* topLevelWindow(const char* className);

    Tray* m_Tray = nullptr;
    QDir m_UserSettingsDir{QString()};
    Hyl::Crypto::Blowfish m_Blowfish;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<QML::LoginWindow> m_LoginWindow;
    QPointer<QML::MainWindow> m_MainWindow;
    QPointer<QML::SessionDebugWindow> m_SessionDebugWindow;
    QPointer<QML::About> m_AboutWindow;
    QPointer<Dialogs::PreferencesWindow> m_PreferencesWindow;
    QPointer<QML::PresenceRequestDialog> m_PresenceRequestDialog;
    QPointer<QML::ConnectorNotification> m_ConnectorNotification;
    Preferences::Watcher* m_PreferencesWatcher = nullptr;
    MediaEngineConfigurator* m_MediaEngineConfigurator = nullptr;
    Utils::ContactNotification::ContactOnlinePlayer* m_ContactOnlinePlayer = nullptr;
    Vyx::Client* m_Client = nullptr;
    QMap<int, QPointer<QTranslator>> m_Translators;
    NotificationManager* m_NotificationManager = nullptr;
    Utils::WindowManager m_WindowManager;
    Utils::CommunicationsWindowManager* m_CommsWindowManager = nullptr;
    Utils::TavoUrlHandler* m_UrlHandler = nullptr;
    Providers::Factory* m_ProvidersFactory = nullptr;
    Vyx::ApiProvider::Controller* m_ApiController = nullptr;
    Providers::MenuActionProvider* m_MenuActionProvider = nullptr;
    Utils::ExternalServiceVerification* m_ExternalServiceVerification = nullptr;
    Providers::DefaultCallActionProvider* m_DefaultCallActionProvider = nullptr;
    bool m_EmergencyAddressUpdateRequested = false;
    QPointer<Dialogs::PasswordChangeNotification> m_PasswordChangeNotification;

    // The room link waiting for the room-link handler of a session.
    QString m_TavoLink;
    // The window of a session for call settings only (configuration value 0).
    QPointer<QML::CallSettings> m_CallSettings;
};
