#pragma once

#include "Utils/window_context.h"

#include <Vyx/Sessions/SessionManagerBase.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;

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
class LoginWindow;
class MainWindow;
class PresenceRequestDialog;
} // namespace QML
namespace Utils {
class CommunicationsWindowManager;
}
namespace Vyx {
class Client;
namespace ApiProvider {
class Controller;
}
namespace Configuration {
class Config;
}
} // namespace Vyx

// The windows of the sign-in and the session, made and wired: the login
// window, the main window and, for an account for call settings only, the
// call-settings window. What they ask of the rest of the program leaves as
// signals.
class SessionWindows : public QObject
{
    Q_OBJECT

public:
    // Names a step of the session's opening.
    using Step = std::function<void(const char*)>;

    // `menus` is the application's menu actions; `preferences` and `api`
    // may be null.
    SessionWindows(Vyx::Client* client, Providers::MenuActionProvider* menus, Preferences::Watcher* preferences,
                   Vyx::ApiProvider::Controller* api, const Utils::WindowContext& windows, QObject* parent);
    // Takes the session's presence-request window along.
    ~SessionWindows() override;

    // A new login window wired to the client and the menu actions, or null
    // (logged) when its document fails.
    QML::LoginWindow* makeLoginWindow();
    // The login window (may be null) offers the application's Preferences.
    void setLoginActions(QML::LoginWindow* login);

    // The session's main window, wired to the session and its helpers
    // (`defaultCall` may be null); its document is not made yet.
    QML::MainWindow* makeMainWindow(Vyx::Sessions::SessionManagerBase& session, Providers::Factory* factory,
                                    Utils::CommunicationsWindowManager* comms,
                                    Providers::DefaultCallActionProvider* defaultCall, bool onTop, const Step& step);
    // Before the main window shows: Always on Top, its close with the
    // session's and the team-telephony window.
    void prepareShownMainWindow(Vyx::Sessions::SessionManagerBase& session, QML::MainWindow* main);

    // The call-settings window of a session for call settings only, shown;
    // closing it signs out.
    void openCallSettings(Vyx::Sessions::SessionManagerBase& session);
    // Closes it without the sign-out its closing otherwise asks for.
    void closeCallSettings();

    // The session's presence-request window (made anew at each opening,
    // deleted at the close), or null.
    void openPresenceRequestDialog(Vyx::Sessions::SessionManagerBase& session, bool onTop);
    void closePresenceRequestDialog();
    QML::PresenceRequestDialog* presenceRequestDialog() const;

signals:
    // The login window's Sign In and Help.
    void signinRequested(QString username, QString password, const Vyx::Configuration::Config* configuration,
                         QString dapiAddress);
    void helpRequested();
    // The main window asks for a preferences page, a room link, the session
    // debug window, a password change, or switches Always on Top.
    void preferencesRequested(int tab);
    void passwordUpdateRequested(int days);
    void tavoLinkClicked(QString link);
    void sessionDebugWindowRequested();
    void alwaysOnTopToggled();

private:
    QAction* menuAction(int id) const;
    void connectSavedPreferences(Vyx::Sessions::SessionManagerBase& session);

    Vyx::Client* m_Client;
    Providers::MenuActionProvider* m_Menus;
    Preferences::Watcher* m_Preferences;
    Vyx::ApiProvider::Controller* m_Api;
    Utils::WindowContext m_Windows;
    QPointer<QML::CallSettings> m_CallSettings;
    QPointer<QML::PresenceRequestDialog> m_PresenceRequestDialog;
};
