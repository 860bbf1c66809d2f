#include "application/session_addins.h"

#include "Utils/kept_connection.h"

#include "Providers/menu_action_provider.h"
#include "Utils/Windows/communications_window_manager.h"
#include "application/shell_log.h"
#include "libqml/components/connectornotification/connector_notification.h"
#include "libqml/components/loginwindow/login_window.h"

#include <Vyx/ApiProvider/Controller.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Presence/PresenceData.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModel>
#include <QAction>

using Vyx::Sessions::SessionManagerBase;

SessionAddins::SessionAddins(Vyx::ApiProvider::Controller* api, Providers::MenuActionProvider* menus,
                             const Utils::WindowContext& windows, QObject* parent)
    : QObject(parent)
    , m_Api(api)
    , m_Menus(menus)
    , m_Windows(windows)
{}

SessionAddins::~SessionAddins()
{
    delete m_ConnectorNotification.data();
}

QML::ConnectorNotification* SessionAddins::connectorNotification() const
{
    return m_ConnectorNotification.data();
}

void SessionAddins::openConnectorNotification()
{
    // The window outlives the session it was made in; one that the user
    // closed is made again. It is made when an add-in waits: most starts
    // and sessions have none, and the window would only wait hidden.
    if (m_ConnectorNotification || !m_Api)
        return;
    QAbstractItemModel* pending = m_Api->getModel(1);
    if (!pending)
        return;
    if (pending->rowCount(QModelIndex()) > 0) {
        QObject::disconnect(m_AddinsWaiting);
        m_AddinsWaiting = {};
        m_ConnectorNotification = new QML::ConnectorNotification(pending, m_Windows);
    } else if (!m_AddinsWaiting) {
        // Made in the pass after the list changed, not inside its change.
        m_AddinsWaiting = CONNECTION5(
            pending, &QAbstractItemModel::rowsInserted, this, [this] { openConnectorNotification(); },
            Qt::QueuedConnection);
    }
}

void SessionAddins::sessionShown(SessionManagerBase& session, Utils::CommunicationsWindowManager* comms,
                                 const std::function<void(const char*)>& step)
{
    if (!m_Api)
        return;
    const Vyx::Configuration::Config* configuration = session.getConfig();
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = session.contactsManager();
    step("add-in API");
    const bool ok = m_Api->Initialize(contacts, &session, configuration);
    // Drops the connections to the deleted login window and those of a
    // previous session.
    QObject::disconnect(m_Api, nullptr, nullptr, nullptr);
    if (ok) {
        step("connector notification");
        openConnectorNotification();
        QAction* open = m_Menus ? m_Menus->getAction(Providers::MenuActionProvider::OpenApplication) : nullptr;
        if (open)
            CONNECT4(m_Api.data(), &Vyx::ApiProvider::Controller::showClientWindowCommand, open,
                     [open] { emit open->triggered(); });
        // Calls, chats, rooms and sharing go to the communication-session
        // controller once the session has one.
        using Comms = Vyx::Controllers::CommsSessionController;
        using Api = Vyx::ApiProvider::Controller;
        using Contacts = QList<Vyx::Contacts::ContactPtr>;
        if (Comms* calls = session.commsSessionController()) {
            CONNECT4(m_Api.data(), &Api::createCall, calls,
                     (qOverload<const Contacts&, Vyx::Contacts::Properties::Key, Vyx::Actions::Action::Id>(
                         &Comms::createCall)));
            CONNECT4(m_Api.data(), &Api::createChat, calls, qOverload<const Contacts&>(&Comms::createChat));
            CONNECT4(m_Api.data(), &Api::createMyRoomSession, calls,
                     (qOverload<Vyx::Contacts::Const::ContactPtr, const QString&>(&Comms::createMyRoomSession)));
            CONNECT4(m_Api.data(), &Api::createWebCollabSession, calls, &Comms::createWebCollabSession);
            CONNECT4(m_Api.data(), &Api::activateSession, calls, &Comms::handleActivateSessionOfCall);
        }
    }

    // The add-in's presence and status text go to the own contact's
    // presence data (through the presence helper's gate once the
    // action-provider factory has one).
    step("add-in presence");
    const Vyx::Contacts::ContactPtr own = contacts ? contacts->ownContact() : Vyx::Contacts::ContactPtr();
    if (own && own->getPresence()) {
        Vyx::Presence::PresenceData* presence = own->getPresence();
        CONNECT4(m_Api.data(), &Vyx::ApiProvider::Controller::setPresence, presence,
                 &Vyx::Presence::PresenceData::publishInternalPresence);
        CONNECT4(m_Api.data(), &Vyx::ApiProvider::Controller::setFreeText, presence,
                 &Vyx::Presence::PresenceData::setStatusText);
    }

    // The add-in's voice-mail command.
    step("voice mails");
    if (comms)
        CONNECT4(m_Api.data(), &Vyx::ApiProvider::Controller::callVoicemail, comms,
                 &Utils::CommunicationsWindowManager::checkVoiceMails);
}

void SessionAddins::signingOut()
{
    if (!m_Api)
        return;
    APP_LOG(EInfo, "startingLogout") << "Uninitializing API provider controller";
    m_Api->Uninitialize();
}

void SessionAddins::sessionClosed(QML::LoginWindow* login)
{
    if (!m_Api)
        return;
    if (login)
        CONNECT4(m_Api.data(), &Vyx::ApiProvider::Controller::showClientWindowCommand, login,
                 &QML::LoginWindow::showAndActivate);
    m_Api->Uninitialize();
}
