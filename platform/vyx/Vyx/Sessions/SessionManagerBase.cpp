#include <Vyx/Sessions/SubSessionsModel.h>
#include <Vyx/Controllers/XmppDebugStream.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Webcollab/ShareController.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/MyRoom/ConferenceInfo.h>
#include <Vyx/MyRoom/Controller.h>
#include <Vyx/Services/WebButtonHandler.h>
#include <Vyx/Services/CallCenter/AgentHandler.h>
#include <Vyx/Services/Xmpp/XmppGuestHandler.h>
#include <Vyx/MediaEngine/CallControllerBase.h>
#include <Vyx/MediaEngine/MediaDevices.h>
#include <Vyx/Sessions/Sip/Utils/IServiceHolder.h>
#include "SessionManagerBase.h"

#include <Vyx/Backend/Vocabulary/Blf.h>
#include <Vyx/Backend/Vocabulary/CallCenter.h>
#include <Vyx/Backend/Vocabulary/CallServices.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Backend/Vocabulary/Media.h>
#include <Vyx/Backend/Vocabulary/MessageWaiting.h>
#include <Vyx/Backend/Vocabulary/MyRoom.h>
#include <Vyx/Backend/Vocabulary/Search.h>
#include <Vyx/Backend/Vocabulary/Timeline.h>
#include <Vyx/Backend/Vocabulary/WebLinks.h>

#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Controllers/FileTransferController.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>

#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Contacts/SearchType.h>
#include <Vyx/Ldap/SessionDirectory.h>
#include <Vyx/Sessions/SessionRoutes.h>
#include <Vyx/Settings.h>

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Databases/Comms.h>
#include <Vyx/Presence/LocationService.h>
#include <Vyx/Presence/PresenceController.h>
#include <Vyx/Presence/PresenceOnDemandHandler.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Sessions/SessionModel.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QMetaEnum>
#include <QJsonArray>
#include <QJsonDocument>
#include <QXmlStreamWriter>

namespace Vyx {
namespace Sessions {

// The back end's numbers are this class's enums.
static_assert(int(SessionManagerBase::SignedIn) == int(Backend::Protocol::SignedIn), "sign-in steps differ");
static_assert(int(SessionManagerBase::SignedOut) == int(Backend::Protocol::SignedOut), "sign-in steps differ");
static_assert(int(SessionManagerBase::SessionBusy) == int(Backend::Protocol::SessionBusy), "errors differ");
static_assert(int(SubSession::Failed) == int(Backend::Protocol::LinkFailed), "link states differ");

namespace {

QString valueText(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    // A list (value 72's language and number pairs) travels as JSON text.
    if (value.type() == QVariant::List)
        return QString::fromUtf8(
            QJsonDocument(QJsonArray::fromVariantList(value.toList())).toJson(QJsonDocument::Compact));
    return value.toString();
}

QByteArray configurationXml(const QString& name, const QMap<int, QVariant>& values)
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.writeStartDocument();
    writer.writeStartElement(QStringLiteral("configuration"));
    writer.writeAttribute(QStringLiteral("name"), name);
    writer.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
    for (auto it = values.begin(); it != values.end(); ++it) {
        writer.writeStartElement(QStringLiteral("value"));
        writer.writeAttribute(QStringLiteral("id"), QString::number(it.key()));
        writer.writeCharacters(valueText(it.value()));
        writer.writeEndElement();
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

} // namespace

SessionManagerBase::SessionManagerBase(Utils::Credentials::CredentialsManager* credentials, QObject* parent)
    : QObject(parent)
    , m_Credentials(credentials)
{
    static const bool registered = [] {
        qRegisterMetaType<Vyx::Sessions::SessionManagerBase::State>("Vyx::Sessions::SessionManagerBase::State");
        qRegisterMetaType<Vyx::Sessions::SessionManagerBase::Error>("Vyx::Sessions::SessionManagerBase::Error");
        qRegisterMetaType<Vyx::Sessions::SessionManagerBase*>("Vyx::Sessions::SessionManagerBase*");
        return true;
    }();
    Q_UNUSED(registered);

    m_Model = new SessionModel(this);
}

SessionManagerBase::~SessionManagerBase()
{
    // The connection is a child; it must not report into a half-destroyed manager.
    if (m_Connection)
        m_Connection->disconnect(this);
}

bool SessionManagerBase::isSigningIn() const
{
    return !m_Finished && m_State != Idle && m_State < SignedIn && m_State != Failed;
}

QString SessionManagerBase::getUsername() const
{
    if (m_Connection && !m_Connection->accountName().isEmpty())
        return m_Connection->accountName();
    return m_RequestedUser;
}

QString SessionManagerBase::getDisplayName() const
{
    if (m_Connection && !m_Connection->displayName().isEmpty())
        return m_Connection->displayName();
    return getUsername();
}

QString SessionManagerBase::getServiceAddress() const
{
    return m_Connection ? m_Connection->serviceAddress() : QString();
}

const Configuration::Config* SessionManagerBase::getConfig() const
{
    return m_Config;
}

Utils::Credentials::CredentialsManager* SessionManagerBase::getCredentialsManager() const
{
    return m_Credentials.data();
}

SubSession* SessionManagerBase::getSubSession(int type) const
{
    for (SubSession* sub : m_SubSessions) {
        if (sub->getType() == type)
            return sub;
    }
    return nullptr;
}

bool SessionManagerBase::isXmppEnabled() const
{
    const SubSession* xmpp = xmppSession();
    return xmpp && xmpp->isEnabled();
}

QString SessionManagerBase::stateToString(State state)
{
    const char* key = QMetaEnum::fromType<State>().valueToKey(state);
    return key ? QString::fromLatin1(key) : QString::number(int(state));
}

QString SessionManagerBase::errorToString(Error error)
{
    const char* key = QMetaEnum::fromType<Error>().valueToKey(error);
    return key ? QString::fromLatin1(key) : QString::number(int(error));
}

Backend::Session* SessionManagerBase::backendSession() const
{
    return m_Connection.data();
}

void SessionManagerBase::attach(Backend::Session* connection, const Configuration::Config* configuration)
{
    CHECK_RETURN(connection);
    CHECK_RETURN(!m_Connection);
    m_Connection = connection;
    connection->setParent(this);
    m_ChosenConfiguration = configuration;
    m_RequestedUser = connection->signIn().user;
    emit accountChanged();

    using Backend::Session;
    connect(connection, &Session::stateChanged, this, [this](int state) { setState(State(state)); });
    connect(connection, &Session::configurationReady, this, &SessionManagerBase::onConfigurationReady);
    connect(connection, &Session::subSessionStateChanged, this, &SessionManagerBase::onSubSessionStateChanged);
    connect(connection, &Session::failed, this, &SessionManagerBase::onFailed);
    connect(connection, &Session::reconnecting, this, &SessionManagerBase::onReconnecting);
    connect(connection, &Session::reconnected, this, &SessionManagerBase::reconnectingFinished);
    connect(connection, &Session::forcedSignout, this, &SessionManagerBase::forceLogout);
    connect(connection, &Session::dapiAuthorizationFailed, this, &SessionManagerBase::dapiAuthorizationFailed);
    m_WebCollabAuthorizationFailed = false;
    connect(connection, &Session::webCollabAuthorizationFailed, this, [this] {
        m_WebCollabAuthorizationFailed = true;
        emit webCollabAuthorizationFailed();
    });
    connect(connection, &Session::finished, this, &SessionManagerBase::onFinished);
    if (!m_CredentialsControl)
        m_CredentialsControl = new Dapi::DapiCredentialsControl(m_Credentials.data(), this);
    connect(connection, &Session::passwordExpiring, m_CredentialsControl,
            &Dapi::DapiCredentialsControl::setDaysToPasswordExpiry);
    connect(connection, &Session::outlookAvailabilityChanged, this, &SessionManagerBase::onOutlookAvailability);
}

// The areas are made when the session opens, before the service sends
// what they start with (the roster follows the opening).
void SessionManagerBase::onOpened()
{
    if (m_Channel || !m_Connection)
        return;
    m_Channel = m_Connection->createChannel(this);
    CHECK_RETURN(m_Channel);
    m_Channel = SessionRoutes::route(
        m_Channel, *m_Connection, [this](int state) { onSubSessionStateChanged(SubSession::Sip, state); }, this);
    SessionRoutes::followDirectoryCredentials(m_CredentialsControl, m_Credentials, m_Channel);
    m_Contacts = new Contacts::Contacts(this);
    m_Channel->addController(m_Contacts);
    m_PresenceController = new Presence::PresenceController(m_Contacts, this);
    m_Channel->addController(m_PresenceController);
    m_LocationService = new Presence::LocationService(m_PresenceController, this);
    m_PresenceOnDemand = new Presence::PresenceOnDemandHandler(m_Channel, this);
    m_SecurityClassification = new Controllers::SecurityClassificationController(m_Config, this);
    m_CommsSessionController = new Controllers::CommsSessionController(this, contactsManager(), this);
    m_Channel->addController(m_CommsSessionController);
    m_Channel->addController(m_CommsSessionController->chatsController());
    m_Channel->addController(m_CommsSessionController->shareController());
    // The areas the session's server may not carry: each controller is
    // made only when the channel carries its area, so the accessor of an
    // area the server lacks stays null (the windows hide what needs it).
    const auto carried = [this](const QString& area) { return m_Channel->carries(area); };
    if (carried(Backend::Vocabulary::Timeline::Area) || carried(Backend::Vocabulary::Timeline::HistoryArea)) {
        m_Timeline = new Models::Timeline(this);
        m_Timeline->attach(m_Channel);
    }
    if (carried(Backend::Vocabulary::MessageWaiting::Area)) {
        m_MessageWaiting = new MessageWaiting(this);
        m_Channel->addController(m_MessageWaiting);
    }
    if (carried(Backend::Vocabulary::WebLinks::Area)) {
        m_WebButtonHandler = new Services::WebButtonHandler(this);
        m_Channel->addController(m_WebButtonHandler);
    }
    if (carried(Backend::Vocabulary::Files::Area)) {
        m_FileTransfers = new Controllers::FileTransferController(this);
        m_FileTransfers->setForbiddenTypesSource([this] {
            const Configuration::Config* config = getConfig();
            return config ? config->value(Backend::Vocabulary::Files::ForbiddenExtensionsValue).toString() : QString();
        });
        m_Channel->addController(m_FileTransfers);
    }
    if (carried(Backend::Vocabulary::Media::Area)) {
        m_MediaDevices = new MediaEngine::MediaDevices(callController()->GetMediaHandlerVideo(),
                                                       callController()->GetMediaHandlerAudio(), this);
        m_Channel->addController(m_MediaDevices);
    }
    if (carried(Backend::Vocabulary::Blf::Area)) {
        m_BlfServiceHolder = new Sip::Utils::IServiceHolder(contactsManager(), this);
        m_Channel->addController(m_BlfServiceHolder);
    }
    if (carried(Backend::Vocabulary::Search::Area)) {
        m_SearchController = new Controllers::Search::SearchController(m_Config, this);
        m_Channel->addController(m_SearchController);
        connect(m_SearchController, &Controllers::Search::SearchController::queryFailed, this,
                [this](int type, int code) {
                    if (type == Contacts::Search::Ldap)
                        onDirectoryQuery(code);
                });
        connect(m_SearchController, &Controllers::Search::SearchController::queryAnswered, this, [this](int type) {
            if (type == Contacts::Search::Ldap)
                onDirectoryQuery(0);
        });
    }
    if (carried(Backend::Vocabulary::MyRoom::Area)) {
        m_GuestHandler = new Services::Xmpp::XmppGuestHandler(this);
        m_MyRoom = new MyRoom::Controller(contactsManager(), m_GuestHandler, this);
        m_ConferenceInfo = new MyRoom::ConferenceInfo(this, m_CommsSessionController);
        m_Channel->addController(m_MyRoom);
        // A room the my-room area started is entered as a session of its own.
        connect(m_MyRoom, &MyRoom::Controller::roomStarted, this, [this](const QString& room, bool own) {
            if (Controllers::XmppChatController* chats = xmppChatController())
                chats->joinMyRoom(room, own);
        });
    }
    if (carried(Backend::Vocabulary::CallCenter::Area)) {
        m_CallCenter = new Services::CallCenter::AgentHandler(this);
        m_Channel->addController(m_CallCenter);
    }
    if (carried(Backend::Vocabulary::CallServices::Area)) {
        m_CallServices = new Controllers::DapiSupplementaryServicesController2(this);
        m_Channel->addController(m_CallServices);
    }

    emit presenceOnDemandFeatureEnabled();
}

Controllers::XmppChatController* SessionManagerBase::xmppChatController() const
{
    return m_CommsSessionController ? m_CommsSessionController->chatsController() : nullptr;
}

Webcollab::ShareController* SessionManagerBase::webcollabController() const
{
    return m_CommsSessionController && m_CommsSessionController->offersSharing()
               ? m_CommsSessionController->shareController()
               : nullptr;
}

Vyx::Utils::SharedPointer<Contacts::Contacts> SessionManagerBase::contactsManager() const
{
    return Vyx::Utils::SharedPointer<Contacts::Contacts>(m_Contacts);
}

void SessionManagerBase::refuse(Error error)
{
    m_Error = error;
    m_Finished = true;
    emit stateValueChanged();
}

void SessionManagerBase::setState(State state)
{
    if (state == m_State)
        return;
    LOG_DEBUG() << "Session of " << getUsername() << ": " << stateToString(m_State) << " -> " << stateToString(state);
    m_State = state;
    if (state == SignedIn)
        onOpened();
    emit stateValueChanged();
    emit stateChange(this, state);
}

void SessionManagerBase::onConfigurationReady()
{
    CHECK_RETURN(m_Connection);
    QMap<int, QVariant> values;
    QString name;
    QString path;
    if (const Configuration::Config* chosen = m_ChosenConfiguration.data()) {
        for (int id : chosen->ids())
            values.insert(id, chosen->getValue(id));
        name = chosen->getName();
        path = chosen->getPath();
    }
    const QMap<int, QVariant> server = m_Connection->configuration();
    for (auto it = server.begin(); it != server.end(); ++it)
        values.insert(it.key(), it.value());
    if (name.isEmpty())
        name = m_Connection->serviceAddress();
    Ldap::SessionDirectory::offerIn(Settings(Settings::Application), &values);

    delete m_Config;
    m_Config = new Configuration::Config(configurationXml(name, values), path, this);
    if (!m_Config->isValid())
        LOG_ERROR() << "The session's configuration does not parse: " << m_Config->errorString();
    m_SessionType = m_Connection->sessionType();

    // The sub-sessions of the account's services (made once; a service the
    // account does not use stays disabled and idle).
    if (m_SubSessions.isEmpty())
        m_SubSessions = SessionRoutes::subSessions(m_Connection, this);
    emit accountChanged();
    if (m_SecurityClassification)
        m_SecurityClassification->reload(m_Config);
    emit configurationChanged();
}

void SessionManagerBase::onSubSessionStateChanged(int type, int state)
{
    SubSession* sub = getSubSession(type);
    CHECK_RETURN(sub);
    sub->setState(SubSession::State(state));
    emit subSessionStateChanged(this, sub, SubSession::State(state));
}

void SessionManagerBase::onReconnecting(bool active)
{
    if (m_Reconnecting == active)
        return;
    m_Reconnecting = active;
    emit reconnectionValueChanged();
    emit reconnectionStateChanged(this, active);
}

void SessionManagerBase::onFailed(int state, int error)
{
    Q_UNUSED(state);
    m_Error = Error(error);
    emit stateValueChanged();
}

void SessionManagerBase::onFinished()
{
    m_Finished = true;
}

void SessionManagerBase::initCommsDb(const QString& encryptedPath, const QString& plainPath, const QString& key)
{
    delete m_CommsDatabase.data();
    if (!Databases::Comms::usablePaths(encryptedPath, plainPath)) {
        LOG_WARNING() << "No local communications database: its files cannot be \"" << encryptedPath.left(300)
                      << "\" and \"" << plainPath.left(300) << "\"";
        return;
    }
    m_CommsDatabase = new Databases::Comms(encryptedPath, plainPath, key, this);
}

Databases::Comms* SessionManagerBase::commsDatabase() const
{
    return m_CommsDatabase.data();
}

void SessionManagerBase::clearManualMyRoomConfigIfZelt()
{
    MyRoom::ConferenceInfo::clearManualConfigIfZelt(getConfig());
}

QObject* SessionManagerBase::messageSource() const
{
    return m_MessageWaiting;
}

} // namespace Sessions
} // namespace Vyx

namespace Vyx {
namespace Sessions {

Controllers::SupplementaryServicesController* SessionManagerBase::supplementaryServicesController() const
{
    return m_CommsSessionController ? m_CommsSessionController->supplementaryServices() : nullptr;
}

Controllers::OrvantaAnywhereController* SessionManagerBase::orvantaAnywhereController() const
{
    return m_CallServices ? m_CallServices->orvantaAnywhereController() : nullptr;
}

Controllers::SimultaneousRingController* SessionManagerBase::simultaneousRingController() const
{
    return m_CallServices ? m_CallServices->simultaneousRingController() : nullptr;
}

MediaEngine::CallControllerBase* SessionManagerBase::callController() const
{
    return m_CommsSessionController ? m_CommsSessionController->callController() : nullptr;
}

Dapi::DapiCallback* SessionManagerBase::getDapiCallObject() const
{
    return m_CommsSessionController ? m_CommsSessionController->dapiCallback() : nullptr;
}

Controllers::ExecutiveHandler* SessionManagerBase::getExecutiveHandler() const
{
    return m_CommsSessionController ? m_CommsSessionController->executiveHandler() : nullptr;
}

bool SessionManagerBase::isLdapAuthenticated(bool& loginFailed) const
{
    loginFailed = m_LdapLoginFailed;
    return !m_LdapLoginFailed;
}

void SessionManagerBase::setErrorInfoHandler(QObject* handler)
{
    m_ErrorInfoHandler = handler;
}

void SessionManagerBase::tellErrorInfoHandler(const char* slot)
{
    if (QObject* handler = m_ErrorInfoHandler.data()) {
        if (!QMetaObject::invokeMethod(handler, slot))
            LOG_WARNING() << "The error-info handler has no slot " << slot;
    }
}

// A query of the corporate directory: 401, it refused the user's
// credentials; any answer after that says they work again.
void SessionManagerBase::onDirectoryQuery(int code)
{
    if (code == 401) {
        m_LdapLoginFailed = true;
        tellErrorInfoHandler("ldapQueryAuthenticationFailed");
    } else if (code == 0 && m_LdapLoginFailed) {
        m_LdapLoginFailed = false;
        tellErrorInfoHandler("ldapQueryAuthenticationFixed");
    }
}

void SessionManagerBase::onOutlookAvailability(bool available)
{
    if (m_OutlookAvailable == available)
        return;
    m_OutlookAvailable = available;
    tellErrorInfoHandler("outlookFeatureChanged");
}

SubSessionsModel* SessionManagerBase::subSessionsModel()
{
    if (!m_SubSessionsModel)
        m_SubSessionsModel = new SubSessionsModel(this);
    return m_SubSessionsModel;
}

Controllers::XmppDebugStream* SessionManagerBase::xmppDebugStream()
{
    if (!m_XmppDebugStream && m_Channel)
        m_XmppDebugStream = new Controllers::XmppDebugStream(m_Channel, getUsername(), this);
    return m_XmppDebugStream;
}

} // namespace Sessions
} // namespace Vyx
