#pragma once

#include "Utils/window_context.h"

#include <Hyl/Crypto/Blowfish.h>

#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

class ExitQuestion;
class NotificationManager;
class QTranslator;
class SessionFlow;
class TlsReport;
class Tray;

namespace Preferences {
class Watcher;
}
namespace Providers {
class MenuActionProvider;
}
namespace Utils {
class WindowManager;
}
namespace Vyx {
class Client;
namespace ApiProvider {
class Controller;
}
namespace Service {
class Service;
}
} // namespace Vyx

// What the start-up sequence needs of the application it starts: the object
// that the objects of the whole run hang from, and the application's own
// handlers joined to what the start-up makes, each call at its step.
class StartupHost
{
public:
    // The application object; it outlives the start-up sequence.
    virtual QObject& runOwner() = 0;
    // The client made: the application's handlers of its sessions (ahead of
    // every other receiver of the same signals) and its logging switches.
    virtual void connectClient(Vyx::Client& client) = 0;
    // The client's questions to the user and its password-expiry news.
    virtual void connectClientRequests(Vyx::Client& client) = 0;
    // The session flow made: what its windows and sessions ask for.
    virtual void connectSessionFlow(SessionFlow& flow) = 0;
    // A screen's size changed (its place in the list of screens).
    virtual void screenResized(int screen) = 0;
    // The end-user agreement was answered.
    virtual void agreementAnswered(bool accepted) = 0;
    // The login window is up: the messages of later starts are read.
    virtual void listenToLaterStarts() = 0;
    // The context of the windows the start-up and the session flow make.
    virtual Utils::WindowContext windowContext() const = 0;

protected:
    ~StartupHost() = default;
};

// The program's start-up sequence, step by step, and the objects it makes
// that live for the whole run: the cipher, the core client, the preferences
// watcher, the add-in controller, the tray icon, the notification manager,
// the translators and the session flow (which holds the login window).
//
// Its destructor takes them down in the order the program has always used:
// translators, notification manager, tray, login window, client.
class StartupSequence : public QObject
{
    Q_OBJECT

public:
    StartupSequence(StartupHost& host, Providers::MenuActionProvider* menus, Utils::WindowManager& windowManager);
    ~StartupSequence() override;

    // Runs every step in order; false (after a blocking message and a fatal
    // record) when the program cannot start.
    bool run();

    Vyx::Client* client() const { return m_Client; }
    // The embedded service the client signs in through.
    Vyx::Service::Service* service() const { return m_Service; }
    Vyx::ApiProvider::Controller* apiController() const { return m_ApiController; }
    SessionFlow* sessionFlow() const { return m_SessionFlow; }
    Preferences::Watcher* preferencesWatcher() const { return m_PreferencesWatcher; }
    // The user's Exit, which asks first while calls go on.
    ExitQuestion* exitQuestion() const { return m_ExitQuestion; }
    // The cipher list of the TLS back end, written at the first encrypted
    // connection of the network access managers it is told to watch.
    TlsReport* tlsReport() const { return m_TlsReport; }
    // The loaded translators by kind (a TranslatorKind).
    QMap<int, QTranslator*> translators() const;

    // The kinds of translators, one of each at most.
    enum TranslatorKind { UserInterfaceTexts = 0, QtTexts = 1, CustomTexts = 2 };

    // One translator per kind (a TranslatorKind); a file that does not load
    // leaves that kind without one.
    void loadTranslator(int kind, const QString& fileName, const QString& directory);

    // The hooks of the application's LanguageChange and StyleChange events.
    void languageChanged();
    void styleChanged();

signals:
    // The work that waits for the login window's first frame is done.
    void afterFirstFrameDone();

private:
    void nameFoldersAndStartLogging();
    void prepareCipherAndEnvironment();
    bool prepareSettingsFolders();
    void reportSystem();
    bool createClient();
    bool loadTheme();
    void registerTypes();
    void wireClient();
    void createApiController();
    bool openLoginWindow();
    void createTrayAndNotifications();
    void loadLanguage();
    void wireClientRequests();
    void registerLinks();
    void showLoginWindow();
    void listenToLaterStarts();
    void scheduleAfterFirstFrame();
    void afterFirstFrame();

    static void applyLogLevels();

    StartupHost& m_Host;
    Providers::MenuActionProvider* m_Menus;
    Utils::WindowManager& m_WindowManager;

    QString m_ProgramFolder;
    QString m_DataFolder;
    Hyl::Crypto::Blowfish m_Blowfish;
    Vyx::Client* m_Client = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Preferences::Watcher* m_PreferencesWatcher = nullptr;
    Vyx::ApiProvider::Controller* m_ApiController = nullptr;
    SessionFlow* m_SessionFlow = nullptr;
    Tray* m_Tray = nullptr;
    ExitQuestion* m_ExitQuestion = nullptr;
    NotificationManager* m_NotificationManager = nullptr;
    TlsReport* m_TlsReport = nullptr;
    QMap<int, QPointer<QTranslator>> m_Translators;
    bool m_AfterFirstFramePending = false;
};
