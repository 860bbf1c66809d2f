/*
 * Implements the manager that mirrors one back-end session through its sign-in and open life.
 * attach() ties the session's signals to private handlers: setState() follows the steps,
 * onConfigurationReady() builds the merged configuration and the sub-sessions, and reaching
 * SignedIn runs onOpened(), which makes the routed channel and opens the areas. Most accessors
 * read m_Areas and return null until the session is open. The configuration step must come before
 * link states are reported, since a state for a type with no sub-session is dropped.
 */
#include "SessionManagerBase.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CallServiceLocations.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/DapiSupplementaryServicesController2.h>
#include <Vyx/Controllers/Search/SearchController.h>
#include <Vyx/Controllers/SecurityClassificationController.h>
#include <Vyx/Controllers/XmppDebugStream.h>
#include <Vyx/Contacts/SearchType.h>
#include <Vyx/Dapi/DapiCredentialsControl.h>
#include <Vyx/Databases/Comms.h>
#include <Vyx/MyRoom/ConferenceInfo.h>
#include <Vyx/Sessions/MessageWaiting.h>
#include <Vyx/Sessions/SessionConfiguration.h>
#include <Vyx/Sessions/SessionModel.h>
#include <Vyx/Sessions/SessionRoutes.h>
#include <Vyx/Sessions/SubSessionsModel.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Webcollab/ShareController.h>

#include <QMetaEnum>

namespace Vyx {
namespace Sessions {

// The back end's numbers are this class's enums.
static_assert(int(SessionManagerBase::SignedIn) == int(Backend::Protocol::SignedIn), "sign-in steps differ");
static_assert(int(SessionManagerBase::SignedOut) == int(Backend::Protocol::SignedOut), "sign-in steps differ");
static_assert(int(SessionManagerBase::SessionBusy) == int(Backend::Protocol::SessionBusy), "errors differ");
// Link states from the back end are cast directly to SubSession::State in
// onSubSessionStateChanged(), so the numbering must match.
static_assert(int(SubSession::Failed) == int(Backend::Protocol::LinkFailed), "link states differ");

SessionManagerBase::SessionManagerBase(Utils::Credentials::CredentialsManager* credentials, QObject* parent)
    : QObject(parent)
    , m_Credentials(credentials)
{
    // A function-local static runs the registration only once per process, so State, Error and the
    // manager pointer can travel through queued connections and meta-type-based bindings.
    static const bool registered = [] {
        qRegisterMetaType<Vyx::Sessions::SessionManagerBase::State>("Vyx::Sessions::SessionManagerBase::State");
        qRegisterMetaType<Vyx::Sessions::SessionManagerBase::Error>("Vyx::Sessions::SessionManagerBase::Error");
        qRegisterMetaType<Vyx::Sessions::SessionManagerBase*>("Vyx::Sessions::SessionManagerBase*");
        return true;
    }();
    Q_UNUSED(registered);

    // The model is made here, so getSessionModel() never returns null.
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
    // True only between Idle and SignedIn, excluding Failed, and only while not finished:
    // Connecting (3) gives true, SigningOut (15) false, and a refused manager (Idle, finished)
    // false.
    return !m_Finished && m_State != Idle && m_State < SignedIn && m_State != Failed;
}

QString SessionManagerBase::getUsername() const
{
    // The account name the service accepted is preferred; until it is known, the user name
    // recorded in attach() stands in.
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

// Linear search returning the first match; null for any type before the configuration has created
// the sub-sessions.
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
    // valueToKey() gives null for a number outside the enum, so the number itself is printed
    // instead: State(20) becomes "20".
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
    // The manager follows a single session: a null session or a second attach stops here.
    CHECK_RETURN(connection);
    CHECK_RETURN(!m_Connection);
    m_Connection = connection;
    // As a child, the session lives as long as the manager; the destructor cuts its connections
    // first.
    connection->setParent(this);
    m_ChosenConfiguration = configuration;
    // Recording the requested user lets getUsername() answer before the service names the account;
    // accountChanged tells property watchers.
    m_RequestedUser = connection->signIn().user;
    emit accountChanged();

    using Backend::Session;
    // The int is cast straight to State, which relies on the enums sharing numbers with Protocol.
    connect(connection, &Session::stateChanged, this, [this](int state) { setState(State(state)); });
    connect(connection, &Session::configurationReady, this, &SessionManagerBase::onConfigurationReady);
    connect(connection, &Session::subSessionStateChanged, this,
            [this](int type, int state) { onSubSessionStateChanged(type, state); });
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
    // Made once and kept; it exists before the session opens, so password-expiry reports during
    // sign-in reach it.
    if (!m_CredentialsControl)
        m_CredentialsControl = new Dapi::DapiCredentialsControl(m_Credentials.data(), this);
    connect(connection, &Session::passwordExpiring, m_CredentialsControl,
            &Dapi::DapiCredentialsControl::setDaysToPasswordExpiry);
    connect(connection, &Session::outlookAvailabilityChanged, this,
            [this](bool available) { m_Problems.outlookAvailabilityChanged(available); });
}

// The areas are made when the session opens, before the service sends
// what they start with (the roster follows the opening).
void SessionManagerBase::onOpened()
{
    // Runs once: a second SignedIn or a session already gone does nothing.
    if (m_Channel || !m_Connection)
        return;
    m_Channel = m_Connection->createChannel(this);
    CHECK_RETURN(m_Channel);
    // The routed channel replaces the plain one, so the credential followers, the areas and the
    // debug stream all use it; its SIP registration states arrive as Sip sub-session states with
    // their reason.
    m_Channel = SessionRoutes::route(
        m_Channel, *m_Connection,
        [this](int state, const QString& reason) { onSubSessionStateChanged(SubSession::Sip, state, reason); }, this);
    SessionRoutes::followDirectoryCredentials(m_CredentialsControl, m_Credentials, m_Channel);
    SessionRoutes::followCallsCredentials(m_CredentialsControl, m_Credentials, m_Channel, m_Connection->signIn());
    m_Areas.open(this, m_Channel);
    if (Controllers::Search::SearchController* search = m_Areas.search) {
        using Controllers::Search::SearchController;
        // Only directory (Ldap) searches feed the problem tracker; an answered query passes code
        // 0, which counts as success.
        connect(search, &SearchController::queryFailed, this, [this](int type, int code) {
            if (type == Contacts::Search::Ldap)
                m_Problems.directoryQueryEnded(code);
        });
        connect(search, &SearchController::queryAnswered, this, [this](int type) {
            if (type == Contacts::Search::Ldap)
                m_Problems.directoryQueryEnded(0);
        });
    }
    // Emitted after the areas are open, so presenceOnDemandHandler() is already set for listeners.
    emit presenceOnDemandFeatureEnabled();
}

Controllers::XmppChatController* SessionManagerBase::xmppChatController() const
{
    return m_Areas.comms ? m_Areas.comms->chatsController() : nullptr;
}

Webcollab::ShareController* SessionManagerBase::webcollabController() const
{
    // Null both before the comms area exists and where it does not offer sharing.
    return m_Areas.comms && m_Areas.comms->offersSharing() ? m_Areas.comms->shareController() : nullptr;
}

Vyx::Utils::SharedPointer<Contacts::Contacts> SessionManagerBase::contactsManager() const
{
    return Vyx::Utils::SharedPointer<Contacts::Contacts>(m_Areas.contacts);
}

// The state is left untouched (Idle), so isSigningIn() becomes false through m_Finished alone.
void SessionManagerBase::refuse(Error error)
{
    m_Error = error;
    m_Finished = true;
    emit stateValueChanged();
}

void SessionManagerBase::setState(State state)
{
    // Repeated states are ignored, which also keeps onOpened() from running again on a repeated
    // SignedIn.
    if (state == m_State)
        return;
    LOG_DEBUG() << "Session of " << getUsername() << ": " << stateToString(m_State) << " -> " << stateToString(state);
    m_State = state;
    // The areas are opened before the signals, so listeners reacting to SignedIn already find the
    // channel and the controllers.
    if (state == SignedIn)
        onOpened();
    emit stateValueChanged();
    emit stateChange(this, state);
}

void SessionManagerBase::onConfigurationReady()
{
    CHECK_RETURN(m_Connection);
    // The previous merged configuration is deleted, so a pointer taken from getConfig() before
    // this call must not be used after configurationChanged.
    delete m_Config;
    m_Config = SessionConfiguration::merged(m_ChosenConfiguration.data(), m_Connection->configuration(),
                                            m_Connection->serviceAddress(), this);
    m_SessionType = m_Connection->sessionType();

    // The sub-sessions of the account's services (made once; a service the
    // account does not use stays disabled and idle).
    if (m_SubSessions.isEmpty())
        m_SubSessions = SessionRoutes::subSessions(m_Connection, this);
    emit accountChanged();
    // The classification area is reloaded with the new configuration when it already exists.
    if (m_Areas.securityClassification)
        m_Areas.securityClassification->reload(m_Config);
    emit configurationChanged();
}

void SessionManagerBase::onSubSessionStateChanged(int type, int state, const QString& failure)
{
    // A state for a type with no sub-session stops here, before any signal is emitted.
    SubSession* sub = getSubSession(type);
    CHECK_RETURN(sub);
    sub->setState(SubSession::State(state), failure);
    emit subSessionStateChanged(this, sub, SubSession::State(state));
}

void SessionManagerBase::onReconnecting(bool active)
{
    // Only changes are published; a repeated report emits nothing.
    if (m_Reconnecting == active)
        return;
    m_Reconnecting = active;
    emit reconnectionValueChanged();
    emit reconnectionStateChanged(this, active);
}

void SessionManagerBase::onFailed(int state, int error)
{
    // The state argument is ignored; m_State changes only through setState().
    Q_UNUSED(state);
    m_Error = Error(error);
    emit stateValueChanged();
}

void SessionManagerBase::onFinished()
{
    // Only the flag is set; no signal is emitted here.
    m_Finished = true;
}

void SessionManagerBase::initCommsDb(const QString& encryptedPath, const QString& plainPath, const QString& key)
{
    // The old database goes first, even when the new paths prove unusable, so commsDatabase() is
    // then null (QPointer clears itself).
    delete m_CommsDatabase.data();
    if (!Databases::Comms::usablePaths(encryptedPath, plainPath)) {
        // Each path is cut to 300 characters in the log.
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
    // The current configuration is passed as is; it is null before the configuration arrives.
    MyRoom::ConferenceInfo::clearManualConfigIfZelt(getConfig());
}

QObject* SessionManagerBase::messageSource() const
{
    return m_Areas.messageWaiting;
}

Controllers::SupplementaryServicesController* SessionManagerBase::supplementaryServicesController() const
{
    return m_Areas.comms ? m_Areas.comms->supplementaryServices() : nullptr;
}

Controllers::OrvantaAnywhereController* SessionManagerBase::orvantaAnywhereController() const
{
    return m_Areas.callServices ? m_Areas.callServices->orvantaAnywhereController() : nullptr;
}

Controllers::SimultaneousRingController* SessionManagerBase::simultaneousRingController() const
{
    return m_Areas.callServices ? m_Areas.callServices->simultaneousRingController() : nullptr;
}

MediaEngine::CallControllerBase* SessionManagerBase::callController() const
{
    return m_Areas.comms ? m_Areas.comms->callController() : nullptr;
}

Dapi::DapiCallback* SessionManagerBase::getDapiCallObject() const
{
    return m_Areas.comms ? m_Areas.comms->dapiCallback() : nullptr;
}

Controllers::ExecutiveHandler* SessionManagerBase::getExecutiveHandler() const
{
    return m_Areas.comms ? m_Areas.comms->executiveHandler() : nullptr;
}

SubSessionsModel* SessionManagerBase::subSessionsModel()
{
    // Made on the first call and kept for the manager's life.
    if (!m_SubSessionsModel)
        m_SubSessionsModel = new SubSessionsModel(this);
    return m_SubSessionsModel;
}

Controllers::XmppDebugStream* SessionManagerBase::xmppDebugStream()
{
    // Needs the channel: before the session opens this returns null and tries again on the next
    // call.
    if (!m_XmppDebugStream && m_Channel)
        m_XmppDebugStream = new Controllers::XmppDebugStream(m_Channel, getUsername(), this);
    return m_XmppDebugStream;
}

} // namespace Sessions
} // namespace Vyx
