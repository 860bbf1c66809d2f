#include "application/session_helpers.h"

#include "Providers/Factory/factory.h"
#include "Providers/default_call_action_provider.h"
#include "Providers/menu_action_provider.h"
#include "Tray/tray.h"
#include "Utils/presence_helper.h"
#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Sounds/contact_notification.h"
#include "Utils/Windows/communications_window_manager.h"
#include "media_engine_configurator.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/Models/Smileys.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

using Vyx::Sessions::SessionManagerBase;

SessionHelpers::SessionHelpers(Preferences::Watcher* preferences, Providers::MenuActionProvider* menus,
                               const Utils::WindowContext& windows, QObject* configuratorOwner, QObject* parent)
    : QObject(parent)
    , m_Preferences(preferences)
    , m_Menus(menus)
    , m_Windows(windows)
    , m_ConfiguratorOwner(configuratorOwner)
{}

Providers::DefaultCallActionProvider* SessionHelpers::defaultCallActionProvider() const
{
    return m_DefaultCall.data();
}

MediaEngineConfigurator* SessionHelpers::mediaEngineConfigurator() const
{
    return m_MediaEngineConfigurator.data();
}

void SessionHelpers::createMediaEngineConfigurator(SessionManagerBase& session, const Step& step)
{
    Vyx::MediaEngine::CallControllerBase* calls = session.callController();
    if (!m_Preferences || !calls)
        return;
    Vyx::MediaEngine::IMediaHandlerAudio* audio = calls->GetMediaHandlerAudio();
    Vyx::MediaEngine::IMediaHandlerVideo* video = calls->GetMediaHandlerVideo();
    if (!audio || !video)
        return;
    step("media engine configurator");
    delete m_MediaEngineConfigurator;
    m_MediaEngineConfigurator = new MediaEngineConfigurator(m_Preferences, audio, video, m_ConfiguratorOwner);
}

Vyx::Models::SmileysPtr* SessionHelpers::smileys() const
{
    return m_Smileys.data();
}

void SessionHelpers::openCommsDatabase(SessionManagerBase& session, const QString& folder, const Step& step)
{
    const Vyx::Configuration::Config* configuration = session.getConfig();
    constexpr int CommsDatabaseValue = 129;
    if (!configuration || !configuration->isSet(CommsDatabaseValue))
        return;
    step("communications database");
    session.initCommsDb(folder + QStringLiteral("/comms_encrypted.db"), folder + QStringLiteral("/comms.db"),
                        QString());
}

void SessionHelpers::createEmoticonModel(const Step& step)
{
    step("emoticon model");
    if (m_Smileys)
        m_Smileys->deleteLater();
    m_Smileys = new Vyx::Models::SmileysPtr(m_ConfiguratorOwner);
}

void SessionHelpers::open(SessionManagerBase& session, NotificationManager* notifications,
                          std::function<QWidget*()> mainWindow, const Step& step)
{
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session.contactsManager();
    // The communications windows of the session and its action-provider
    // factory; the windows manager is initialised once the factory exists.
    step("communications window manager");
    delete m_CommsWindowManager;
    m_CommsWindowManager = new Utils::CommunicationsWindowManager(notifications, contacts, m_Preferences, m_Windows,
                                                                  m_Menus, std::move(mainWindow));
    CONNECT4(m_CommsWindowManager, &Utils::CommunicationsWindowManager::preferenceActivated, this,
             &SessionHelpers::preferencesRequested);
    if (session.getSessionType() == 1) {
        step("contact presence sound");
        delete m_ContactOnlinePlayer;
        m_ContactOnlinePlayer = new Utils::ContactNotification::ContactOnlinePlayer(contacts, nullptr);
    }
    step("action-provider factory");
    delete m_ProvidersFactory;
    m_ProvidersFactory
        = new Providers::Factory(&session, contacts, m_CommsWindowManager, session.fileTransferController(), m_Windows);
    CONNECT4(m_ProvidersFactory->getCommsSessionWatcherEnabler(),
             &Vyx::Actions::CommsSessionWatcherEnabler::commsSessionsLimitExceeded, m_CommsWindowManager,
             &Utils::CommunicationsWindowManager::closeLastSessionWithChatOnly);
    // The application's menu actions follow the session: what it shows,
    // and the core actions behind some of them.
    step("menu actions of the session");
    if (m_Menus) {
        m_Menus->updateSessionActions(&session);
        m_Menus->updateContactListActions(&session);
        m_Menus->setSessionActive(true);
        m_Menus->setProviderFactory(m_ProvidersFactory);
        // "Call Settings..." follows the factory's decision.
        if (QAction* callSettings = m_Menus->getAction(Providers::MenuActionProvider::CallSettings))
            m_ProvidersFactory->getCallSettingsEnabler()->aggregate(callSettings);
    }
    createDefaultCallProvider(session);
    step("communications windows initialised");
    m_CommsWindowManager->Initialize(&session, m_ProvidersFactory, m_Smileys.data());
}

void SessionHelpers::createDefaultCallProvider(SessionManagerBase& session)
{
    delete m_DefaultCall.data();
    const Vyx::Configuration::Config* configuration = session.getConfig();
    // Configuration value 5: the account chooses its default kind of call.
    constexpr int DefaultCallTypeValue = 5;
    if (!configuration || !configuration->isSet(DefaultCallTypeValue))
        return;
    m_DefaultCall = new Providers::DefaultCallActionProvider(this);
    m_DefaultCall->initialize(m_ProvidersFactory);
    // Elsewhere the choice also goes to an external meeting program; this
    // platform has none to tell.
    if (!m_NoMeetingProgramLogged) {
        m_NoMeetingProgramLogged = true;
        LOG_DEBUG() << "Default call type: no external meeting program on this platform to hand it to";
    }
}

void SessionHelpers::close()
{
    // The default-call choices go with the session (their menu with them).
    delete m_DefaultCall.data();
    // The factory first, then the windows manager with its windows.
    delete m_ProvidersFactory;
    m_ProvidersFactory = nullptr;
    delete m_CommsWindowManager;
    m_CommsWindowManager = nullptr;
    delete m_ContactOnlinePlayer;
    m_ContactOnlinePlayer = nullptr;
    delete m_MediaEngineConfigurator;
}

void SessionHelpers::sessionShown(Tray* tray, const Step& step)
{
    // The "Default Call Type" menu sits in the tray's menu too.
    if (QMenu* defaultCall = m_DefaultCall ? m_DefaultCall->getMenu() : nullptr) {
        if (tray)
            tray->addMenu(defaultCall);
    }
    // The availability menu also sits in the tray's menu.
    if (Utils::PresenceHelper* presence = m_ProvidersFactory->getPresenceHelper()) {
        step("availability menu in the tray");
        if (tray)
            tray->addMenu(presence->menu());
    }
    // Last: the desktop mail integration's first-run question, when a
    // setting it decides is still missing.
    step("mail integration question");
    m_ProvidersFactory->showOutlookFirstRunDialog();
}

void SessionHelpers::handScreenSize(SessionManagerBase* session)
{
    Vyx::MediaEngine::CallControllerBase* calls = session ? session->callController() : nullptr;
    if (!calls)
        return;
    // Right minus left plus one, bottom minus top plus one: the whole screen.
    const QScreen* primary = QGuiApplication::primaryScreen();
    if (!primary)
        return;
    const QRect screen = primary->geometry();
    calls->setScreenResolution(screen.right() - screen.left() + 1, screen.bottom() - screen.top() + 1);
}
