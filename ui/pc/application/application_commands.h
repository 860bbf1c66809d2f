#pragma once

#include "Utils/window_context.h"

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTranslator;
class TlsReport;

namespace Dialogs {
class PasswordChangeNotification;
class PreferencesWindow;
} // namespace Dialogs
namespace Preferences {
class Watcher;
}
namespace QML {
class About;
class LoginWindow;
class SessionDebugWindow;
class StyleView;
class MainWindow;
} // namespace QML

namespace Providers {
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
class ApplicationShell;
class ExternalServiceVerification;
} // namespace Utils
namespace Vyx {
class Client;
namespace ApiProvider {
class Controller;
}
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

// What the application's commands read of the running program (the shell
// answers): the client and its configuration, the open session, its windows
// and factory, and what the start-up made. Each may be null.
class ApplicationCommandsContext
{
public:
    virtual Vyx::Client* client() const = 0;
    virtual const Vyx::Configuration::Config* config() const = 0;
    virtual Vyx::Sessions::SessionManagerBase* session() const = 0;
    virtual QML::LoginWindow* loginWindow() const = 0;
    virtual QPointer<QML::MainWindow> mainWindow() const = 0;
    virtual Providers::Factory* providersFactory() const = 0;
    virtual bool isMessageOnTop() const = 0;
    virtual Preferences::Watcher* preferencesWatcher() const = 0;
    virtual Vyx::ApiProvider::Controller* apiController() const = 0;
    virtual QMap<int, QTranslator*> translators() const = 0;
    // The cipher list's report, waiting for the first encrypted connection.
    virtual TlsReport* tlsReport() const = 0;
    // The shell the windows opened by the commands are handed.
    virtual Utils::ApplicationShell* shell() = 0;
    // The context the windows opened by the commands are made in.
    virtual Utils::WindowContext windowContext() const = 0;

protected:
    ~ApplicationCommandsContext() = default;
};

// The application's menu commands, its dialogs and the logging switches.
// Commands whose windows do not exist yet only say in the log that they
// were asked for.

class ApplicationCommands : public QObject
{
    Q_OBJECT

public:
    ApplicationCommands(ApplicationCommandsContext& context, Providers::MenuActionProvider* menus, QObject* parent);
    // An About window still open goes with the commands (the application
    // deletes them before it ends).
    ~ApplicationCommands() override;

    void about();
    // The Preferences action: the page comes from the sender's "tab"
    // property, which is then reset. Opens the preferences window on that
    // page, or raises the open one on its current tab.
    void preferences(QObject* sender);
    // The open preferences window, or null.
    Dialogs::PreferencesWindow* preferencesWindow() const;
    // The page the last preferences request asked for.
    int lastPreferencesPage() const { return m_LastPreferencesPage; }
    void openPreferences(int tab);
    // The emergency-address verification of a session that opened: made
    // when the session's configuration asks for it (values 428 or 429, and
    // 431), replacing the one of an earlier session; started at once with
    // value 428.
    void initExternalServiceVerification(Vyx::Sessions::SessionManagerBase* session);
    // The session closed: its verification goes.
    void sessionClosed();
    Utils::ExternalServiceVerification* externalServiceVerification() const;
    bool emergencyAddressUpdateRequested() const { return m_EmergencyAddressUpdateRequested; }
    void updateEmergencyAddress();
    void emergencyAddressUpdateFailed();
    void help();
    void addContact();
    // Brings the login window, else the main window, forward when no window
    // of the program is active.
    void activate();
    void updatePassword();
    void alwaysOnTop();
    void enableBasicLogging(bool enable);
    // Deletes the log files; the add-in controller (when there is one) is
    // told to clear its own.
    void deleteLogFiles(Vyx::ApiProvider::Controller* apiController);
    void openLogFolder();
    // The password notice (days to expiry; a form when the user asked or
    // the password expired): one window at a time.
    void checkPasswordUpdate(int days, bool userInitiated);
    Dialogs::PasswordChangeNotification* passwordChangeNotification() const;
    void licenceAccepted(bool result);
    // The emergency-call disclosure: emits disclaimerAccepted() or
    // disclaimerRejected(), or ends the program when the service says so.
    void askDisclaimer();
    // Asks for proxy credentials and answers `caller`'s `callback` (a slot
    // signature as SLOT() gives it) once: the typed values, or two empty
    // strings when the user declines or the request reports an error.
    void requestProxyCredentials(bool error, const QString& username, const QString& password, bool isSecured,
                                 QObject* caller, const QString& callback);
    // The session debug window over the session's links, made on first use
    // and kept for the program's run.
    void showSessionDebugWindow();
    QML::SessionDebugWindow* sessionDebugWindow() const;
    // The style view (the chord of any QML view): the one open view, its
    // document loaded again, or a new one.
    void showStyleView();
    QML::StyleView* styleView() const;
    void newVersionFound(bool mandatory, const QUrl& url);
    void screenResized(int n);

signals:
    void disclaimerAccepted();
    void disclaimerRejected();
    // The preferences' logging page: advanced logging switched, the log
    // files to delete.
    void advancedLoggingSwitched(bool enable);
    void logFilesDeletionRequested();

private:
    ApplicationCommandsContext& m_Context;
    Providers::MenuActionProvider* m_Menus;
    // The one About window while it is open.
    QPointer<QML::About> m_AboutWindow;
    // The one style view while it is open.
    QPointer<QML::StyleView> m_StyleView;
    QPointer<QML::SessionDebugWindow> m_SessionDebugWindow;
    QPointer<Utils::ExternalServiceVerification> m_ExternalServiceVerification;
    QPointer<Dialogs::PasswordChangeNotification> m_PasswordChangeNotification;
    QPointer<Dialogs::PreferencesWindow> m_PreferencesWindow;
    int m_LastPreferencesPage = -1;
    // The user asked for the emergency-address update (a failure then keeps
    // the session).
    bool m_EmergencyAddressUpdateRequested = false;
};
