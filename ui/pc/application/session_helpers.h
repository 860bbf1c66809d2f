#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>

#include <functional>

class MediaEngineConfigurator;
class NotificationManager;
class QWidget;
class Tray;

namespace Preferences {
class Watcher;
}
namespace Providers {
class DefaultCallActionProvider;
class Factory;
class MenuActionProvider;
} // namespace Providers
namespace Utils {
namespace ContactNotification {
class ContactOnlinePlayer;
}
class CommunicationsWindowManager;
} // namespace Utils
namespace Vyx {
namespace Models {
class SmileysPtr;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

// The objects that serve one session while it lives: its communications
// windows, its action-provider factory (with the application's menu actions
// following the session), the "Default Call Type" choices, the sound of
// contacts coming online and the media engine's configuration. Made as the
// session opens, deleted when it closes.
class SessionHelpers : public QObject
{
    Q_OBJECT

public:
    // Names a step of the session's opening.
    using Step = std::function<void(const char*)>;

    // `preferences` and `menus` may be null; the media-engine configurator
    // hangs from `configuratorOwner`.
    SessionHelpers(Preferences::Watcher* preferences, Providers::MenuActionProvider* menus,
                   const Utils::WindowContext& windows, QObject* configuratorOwner, QObject* parent);

    // The user's audio and video preferences reach the media engine while
    // the session lives; without the preferences watcher or either media
    // handler there is nothing to configure.
    void createMediaEngineConfigurator(Vyx::Sessions::SessionManagerBase& session, const Step& step);
    // Configuration value 129: the session opens its local communications
    // database in the account's settings folder `folder`.
    static void openCommsDatabase(Vyx::Sessions::SessionManagerBase& session, const QString& folder, const Step& step);
    // The emoticon model of the session's chats, a child of the
    // configurator's owner; the one of an earlier session goes from the
    // event loop (its windows are gone by then).
    void createEmoticonModel(const Step& step);
    // The communications windows (over `notifications`, may be null; their
    // owner window given by `mainWindow`), the contact sound, the factory,
    // the session's menu actions and its default call choices.
    void open(Vyx::Sessions::SessionManagerBase& session, NotificationManager* notifications,
              std::function<QWidget*()> mainWindow, const Step& step);
    // The session's main window shows: the default call choices and the
    // availability menu join `tray`'s menu (may be null), and the desktop
    // mail integration asks its first-run question.
    void sessionShown(Tray* tray, const Step& step);
    // The session closed: everything goes, the factory before the windows.
    void close();
    // The session's calls are told the primary screen's size (`session` may
    // be null).
    static void handScreenSize(Vyx::Sessions::SessionManagerBase* session);

    Utils::CommunicationsWindowManager* commsWindowManager() const { return m_CommsWindowManager; }
    Providers::Factory* providersFactory() const { return m_ProvidersFactory; }
    // The session's "Default Call Type" choices (configuration value 5),
    // else null.
    Providers::DefaultCallActionProvider* defaultCallActionProvider() const;
    MediaEngineConfigurator* mediaEngineConfigurator() const;
    Utils::ContactNotification::ContactOnlinePlayer* contactOnlinePlayer() const { return m_ContactOnlinePlayer; }
    Vyx::Models::SmileysPtr* smileys() const;

signals:
    // The communications windows ask for a preferences page.
    void preferencesRequested(int tab);

private:
    void createDefaultCallProvider(Vyx::Sessions::SessionManagerBase& session);

    Preferences::Watcher* m_Preferences;
    Providers::MenuActionProvider* m_Menus;
    Utils::WindowContext m_Windows;
    QObject* m_ConfiguratorOwner;
    // Owned; made when a session opens, deleted when it closes.
    Utils::CommunicationsWindowManager* m_CommsWindowManager = nullptr;
    Providers::Factory* m_ProvidersFactory = nullptr;
    QPointer<Providers::DefaultCallActionProvider> m_DefaultCall;
    // The default call type has no external meeting program to go to here:
    // said once in the log.
    bool m_NoMeetingProgramLogged = false;
    // A child of the configurator's owner; deleted when the session closes.
    QPointer<MediaEngineConfigurator> m_MediaEngineConfigurator;
    Utils::ContactNotification::ContactOnlinePlayer* m_ContactOnlinePlayer = nullptr;
    QPointer<Vyx::Models::SmileysPtr> m_Smileys;
};
