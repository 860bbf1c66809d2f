#include "libqml/components/mainwindow/main_window.h"

#include "Providers/config_xml.h"
#include "Providers/factory.h"
#include "Providers/media_volume_helper.h"
#include "Providers/profile_picture_helper.h"

#include "Providers/menu_action_provider.h"
#include "Utils/badge_handler.h"
#include "Utils/communications_window_manager.h"
#include "Utils/window_manager_chat_helper.h"
#include "Utils/window_manager.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/window/qml_view.h"

#include <Hyl/Core/Logging/Log.h>
#include <QQmlContext>
#include <QQmlEngine>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Client.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Settings.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAction>
#include <QQmlContext>

namespace QML {

MainWindow::MainWindow(Vyx::Client* client, Providers::Factory* factory, Providers::MenuActionProvider* menuActions,
                       Vyx::Databases::Comms* commsDatabase, Utils::CommunicationsWindowManager* commsManager,
                       bool alwaysOnTop, QWidget* parent)
    : Window(alwaysOnTop, parent)
    , m_Client(client)
    , m_MenuActions(menuActions)
{
    m_Factory = factory;
    if (factory) {
        m_ConfigXml = factory->configXML();
        m_ProfilePictureHelper = factory->profilePictureHelper();
        m_MediaVolumeHelper = factory->mediaVolumeHelper();
    }
    Q_UNUSED(commsDatabase)
    m_CommsManager = commsManager;
    // A project room made in a chat shows in the rooms list.
    if (commsManager && commsManager->chatHelper())
        connect(commsManager->chatHelper(), &Utils::WindowManagerChatHelper::projectRoomCreated, this,
                &MainWindow::showRoomsList, Qt::UniqueConnection);
    setObjectName(QStringLiteral("MainWindow"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    Vyx::Sessions::SessionManagerBase* s = session();
    if (s)
        CONNECT4(s, SIGNAL(accountChanged()), this, SIGNAL(accountChanged()));
    m_BadgeHandler = new Utils::BadgeHandler(s ? s->timeline() : nullptr,
                                             s ? static_cast<QObject*>(s->messageWaiting()) : nullptr,
                                             QQuickImageProvider::Pixmap, this);
}

MainWindow::~MainWindow()
{
    delete m_BlfWindow.data();
}

Utils::CommunicationsWindowManager* MainWindow::commsWindowManager() const
{
    return m_CommsManager.data();
}

QObject* MainWindow::configXml() const
{
    return m_ConfigXml.data();
}

void MainWindow::activate()
{
    CHECK_RETURN(!m_Activated);
    m_Activated = true;
    view()->rootContext()->setContextProperty(QStringLiteral("mainWindow"), this);
    view()->rootContext()->setContextProperty(QStringLiteral("session"), session());
    view()->rootContext()->setContextProperty(QStringLiteral("profilePictureHelper"), m_ProfilePictureHelper.data());
    view()->rootContext()->setContextProperty(QStringLiteral("mediaVolumeHelper"), m_MediaVolumeHelper.data());
    if (m_BadgeHandler) {
        view()->rootContext()->setContextProperty(QStringLiteral("badgeHandler"), m_BadgeHandler.data());
        // The engine owns its image providers and deletes them with itself.
        m_BadgeHandler->setParent(nullptr);
        view()->engine()->addImageProvider(QStringLiteral("badge"), m_BadgeHandler.data());
    }
    loadQML(QStringLiteral("qrc:/windows/MainWindow/MainWindow.qml"));
    resize(320, 560);
    Utils::WindowManager::centerWindow(this);
}

Vyx::Sessions::SessionManagerBase* MainWindow::session() const
{
    return m_Client ? m_Client->currentSession() : nullptr;
}

QString MainWindow::displayName() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    return s ? s->getDisplayName() : QString();
}

QString MainWindow::userName() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    return s ? s->getUsername() : QString();
}

QString MainWindow::serviceAddress() const
{
    Vyx::Sessions::SessionManagerBase* s = session();
    return s ? s->getServiceAddress() : QString();
}

void MainWindow::triggerAction(int id)
{
    CHECK_RETURN(m_MenuActions);
    QAction* action = m_MenuActions->getAction(id);
    CHECK_RETURN(action);
    action->trigger();
}

void MainWindow::signOut()
{
    triggerAction(Providers::MenuActionProvider::SignOut);
}

void MainWindow::exitApplication()
{
    triggerAction(Providers::MenuActionProvider::Exit);
}

void MainWindow::preferencesChanged()
{
    placeBlfWindow();
}
void MainWindow::cbSessionClosed() {}
void MainWindow::myRoomReady() {}
void MainWindow::createBlfWindow(bool available)
{
    LOG_INFO() << "blfAvailable: " << available;
    Vyx::Sessions::SessionManagerBase* s = session();
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    if (!available || m_BlfWindow || !s || !config || !config->isSet(159))
        return;
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = s->contactsManager();
    CHECK_RETURN(contacts);
    const bool onTop = Vyx::Settings(Vyx::Settings::User)
                           .value(QStringLiteral("settings/teamTelephonyWindowAlwaysOnTop"), true)
                           .toBool();
    m_BlfWindow = new BlfWindow(contacts->getModel(Vyx::Contacts::Contacts::BlfContactsModel), s, nullptr,
                                m_Factory.data(), m_CommsManager.data(), onTop, config->isSet(74), nullptr);
    placeBlfWindow();
    // The user works in this window: the new one beside it leaves it the
    // focus that showing it may have taken.
    if (isVisible() && m_BlfWindow->isVisible())
        activateWindow();
}

void MainWindow::placeBlfWindow()
{
    const Vyx::Configuration::Config* config = m_Client ? m_Client->getConfig() : nullptr;
    if (!m_BlfWindow || (config && config->isSet(4)))
        return;
    const QRect frame = frameGeometry();
    m_BlfWindow->placeBeside(frame.left(), frame.top(), frame.right(), frame.bottom());
    m_BlfWindow->applySettings();
}

void MainWindow::showBlfWindow()
{
    CHECK_RETURN(m_BlfWindow);
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("settings/showTeamTelephonyWindow"), true);
    m_BlfWindow->showAndActivate();
    placeBlfWindow();
}
void MainWindow::onMessages(const QVariant&, const QVariant&) {}
void MainWindow::showRoomsList()
{
    // The rooms list comes with rooms; until then the request is logged.
    LOG_INFO() << "Rooms list asked for";
}

} // namespace QML
