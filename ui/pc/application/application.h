#pragma once

#include "application/application_commands.h"
#include "application/application_wiring.h"
#include "application/room_links.h"
#include "application/single_application.h"
#include "application/startup_sequence.h"
#include "Utils/application_shell.h"
#include "Utils/window_context.h"
#include "Utils/Services/window_manager.h"

#include <Vyx/Sessions/SessionManagerBase.h>

#include <QByteArray>
#include <QDir>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace Utils {
class DragStarter;
class TavoUrlHandler;
} // namespace Utils
class SessionFlow;

namespace Vyx {
class Client;
namespace Configuration {
class Config;
}
namespace Service {
class Service;
}
} // namespace Vyx

namespace QML {
class LoginWindow;
class MainWindow;
class Style;
} // namespace QML

namespace Providers {
class DefaultCallActionProvider;
class Factory;
class MenuActionProvider;
} // namespace Providers

// The one application object: a shell. It keeps the application-wide menu
// actions and the window manager, and hands everything else to its
// collaborators:
//
//   StartupSequence      the start-up (initialize) and the objects that live
//                        for the whole run (client, tray, translators, ...);
//   SessionFlow          sign-in, the session's life cycle and sign-out;
//   ApplicationCommands  menu commands, dialogs and the logging switches;
//   ApplicationWiring    its slots' connections, and the start-up's host;
//   RoomLinks            the room links, and the one waiting for a session;
//   Utils::DragStarter   the drags that documents ask for.
//
// Its slots and signals are the program's public wiring points; each slot is
// a short forward. Code below the application reaches it through
// Utils::ApplicationShell, which it implements and registers while it lives;
// its collaborators reach it through the narrow interfaces each needs
// (StartupHost, ApplicationCommandsContext, SessionFlow's signals).
class Application : public SingleApplication, public Utils::ApplicationShell, private ApplicationCommandsContext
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
    // The start-up sequence; null before initialize().
    StartupSequence* startupSequence() const { return m_Startup; }

    // Server configuration of the client; null while no client exists.
    const Vyx::Configuration::Config* config() const override;
    // Never null after construction.
    Providers::MenuActionProvider* menuActionProvider() const;
    // Null while signed out.
    Providers::DefaultCallActionProvider* defaultCallActionProvider() const;
    QPointer<QML::MainWindow> mainWindow() const override;
    // Whether message windows open always on top (the session's choice).
    bool isMessageOnTop() const override;
    Utils::WindowManager& windowManager() { return m_WindowManager; }
    // What the program's windows take from it: this shell and the theme of
    // their documents, which the program's start-up makes and sets.
    Utils::WindowContext windowContext() const override;
    void setWindowTheme(QML::Style* theme);

    // Utils::ApplicationShell, for the code below the application.
    QAction* windowAction(WindowAction action) const override;
    QWidget* mainWindowWidget() const override;
    void registerWindow(QWidget* window) override { m_WindowManager.registerWindow(window); }
    // Click-to-call through the desktop's "callto:" links (UrlProtocols).
    bool isClickToCallHandler() const override;
    void setClickToCallHandler(bool enable) override;

    void loadTranslator(int kind, const QString& fileName, const QString& directory);

    // Opens a room link: a link that cannot be read is logged and shown once
    // in a message box and changes nothing; a readable one replaces the
    // handler of the last link, which waits for the session (now or when one
    // opens) and starts the room. False for a refused link.
    bool openTavoLink(const QString& link);
    // Opens the room links of one start (or one message of a later start)
    // in order, as openTavoLink does, with one message box for all the
    // links refused. The number of links opened.
    int openTavoLinks(const QStringList& links) { return m_RoomLinks.open(links); }
    // The payload of the room-link handler (the last link accepted), or empty.
    QString pendingTavoLink() const { return m_RoomLinks.pendingPayload(); }
    // The handler of the last accepted room link, or null.
    Utils::TavoUrlHandler* tavoUrlHandler() const { return m_RoomLinks.handler(); }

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
    // Utils::ApplicationShell: the drag areas' requests (queued).
    void startDrag(QString mimeType, QByteArray data, QPixmap pixmap) override;
    void screenResized(int n);
    void ensureUserSettingsDirExists(QDir& dir, QString folder);
    void cbSessionOpened(Vyx::Sessions::SessionManagerBase& session);
    void cbSessionClosed(Vyx::Sessions::SessionManagerBase& session);
    void cbSessionError(Vyx::Sessions::SessionManagerBase* session, Vyx::Sessions::SessionManagerBase::State state,
                        Vyx::Sessions::SessionManagerBase::Error error);
    void onMessageReceived(QString message);
    void cbTavoLinkClicked(QString link) { m_RoomLinks.openClicked(link); }
    void newVersionFound(bool mandatory, QUrl url) { m_Commands->newVersionFound(mandatory, url); }
    void cbQuit();
    void cbActionAbout() { m_Commands->about(); }
    void cbActionPreferences();
    void cbActionUpdateEmergencyAddress() { m_Commands->updateEmergencyAddress(); }
    void cbUpdateEmergencyAddressFailed() { m_Commands->emergencyAddressUpdateFailed(); }
    void cbActionHelp() { m_Commands->help(); }
    void cbActionAddContact() { m_Commands->addContact(); }
    void onApplicationActivate() { m_Commands->activate(); }
    void cbActionUpdatePassword() { m_Commands->updatePassword(); }
    void signin(QString username, QString password, const Vyx::Configuration::Config* config, QString dapiAddress);
    void cbAlwaysOnTop() { m_Commands->alwaysOnTop(); }
    void enableBasicLogging(bool enable) { m_Commands->enableBasicLogging(enable); }
    void enableAdvancedLogging(bool enable) { emit advancedLoggingEnabled(enable); }
    void deleteLogFiles();
    void openLogFolder() { m_Commands->openLogFolder(); }
    void checkIfPasswordUpdateNeeded(int days, bool userInitiated)
    {
        m_Commands->checkPasswordUpdate(days, userInitiated);
    }
    void checkIfPasswordUpdateNeeded(int days) { checkIfPasswordUpdateNeeded(days, false); }
    void onLicenceAccepted(bool result);
    void onShowDisclaimerDialog() { m_Commands->askDisclaimer(); }
    void onRequestProxyCredentials(bool error, QString username, QString password, bool isSecured, QObject* caller,
                                   QString callback);
    // Sign Out (the menu action, or the service's forced sign-out) and
    // Exit: the session's windows go, the login window takes over.
    void startSignOut();
    void startExit();
    void showForcedLogoutDialog();
    void showAuthorizationFailedDialog();
    void openPreferences(int tab) { m_Commands->openPreferences(tab); }
    void showSessionDebugWindow() { m_Commands->showSessionDebugWindow(); }

public:
    // Sign-in helpers: why a typed user name cannot be used (empty when it
    // can), and the full user name built from it.
    static QString userNameProblem(const QString& typed);
    static QString fullUserName(const QString& typed, bool* noDomain = nullptr);

    // The live login window, or null (tests and the room-link handler).
    QML::LoginWindow* loginWindow() const override;
    // The core library's client; null before the start-up sequence made it.
    Vyx::Client* client() const override;
    // The embedded service behind the client (tests and scenarios steer it).
    Vyx::Service::Service* service() const;
    // The set-up steps the last session opening ran, in order.
    QStringList sessionOpenedSteps() const;
    // The open full session (null while signed out and for a session for
    // the call settings only).
    Vyx::Sessions::SessionManagerBase* session() const override;
    // The menu commands and dialogs.
    ApplicationCommands* commands() const { return m_Commands; }
    // The open session's action-provider factory, or null.
    Providers::Factory* providersFactory() const override;
    // Sets up the emergency-address verification of the open session.
    void initExternalServiceVerification() { m_Commands->initExternalServiceVerification(session()); }

protected:
    // A message of a later start with more room links than one start hands
    // over is refused before it is acknowledged.
    QString refusalOf(const QString& message) const override;

private:
    // ApplicationCommandsContext: what the start-up made.
    Preferences::Watcher* preferencesWatcher() const override;
    Vyx::ApiProvider::Controller* apiController() const override;
    QMap<int, QTranslator*> translators() const override;
    TlsReport* tlsReport() const override;
    Utils::ApplicationShell* shell() override { return this; }

    SessionFlow* sessionFlow() const;

    Providers::MenuActionProvider* m_MenuActionProvider = nullptr;
    Utils::WindowManager m_WindowManager;
    // The theme of the windows' documents (not owned).
    QPointer<QML::Style> m_WindowTheme;
    ApplicationCommands* m_Commands = nullptr;
    Utils::DragStarter* m_Drags = nullptr;
    // Made by initialize(); null before.
    StartupSequence* m_Startup = nullptr;
    ApplicationWiring m_Wiring{*this};
    // The handler of the last room link is deleted when the session closes.
    RoomLinks m_RoomLinks{[this] { return windowContext(); }};
};
