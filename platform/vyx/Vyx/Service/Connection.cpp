/*
 * Walks a simulated sign-in as a chain of events queued on the service's scheduler. start() queues
 * enter() for the first step. enter() announces the state, then either waits for the user (proxy
 * credentials, disclaimer) or queues complete() after the step's delay. complete() runs check()
 * against the demo data, then either fails or enters nextState(). Every queued event is keyed by
 * this connection, so a single cancel(this) drops them all. m_State, m_Closing, m_Finished and
 * m_HeldState control which calls still act. Once SignedIn, the service-side calls and the
 * envelope only queue events while isOpen() holds.
 */
#include "Connection.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Service/AreaHandler.h>
#include <Vyx/Service/EmbeddedChannel.h>
#include <Vyx/Service/Protocol.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Service/World.h>
#include <Vyx/Utils/ConfigurationIds.h>
#include <Vyx/Backend/AddressKey.h>

namespace Vyx {
namespace Service {

namespace State = Protocol;
namespace Error = Protocol;
namespace Link = Protocol;

namespace SubState {
// Short names for Protocol's link states, used when moving the sub-sessions of the links the
// account uses.
constexpr int Idle = Protocol::LinkIdle;
constexpr int Initializing = Protocol::LinkInitializing;
constexpr int Connecting = Protocol::LinkConnecting;
constexpr int Connected = Protocol::LinkConnected;
constexpr int Reconnecting = Protocol::LinkReconnecting;
constexpr int Disconnecting = Protocol::LinkDisconnecting;
constexpr int Disconnected = Protocol::LinkDisconnected;
constexpr int Failed = Protocol::LinkFailed;
} // namespace SubState

namespace {

// The step at which the service finds each kind of problem.
int failureStateFor(int error)
{
    // Maps a scripted error to the step where check() reports it. For example, SessionBusy fails
    // at Connecting, and NoError or any unknown code lands on Authenticating.
    switch (error) {
    case Error::ProxyError: return State::ProxyDetection;
    case Error::ConnectionError:
    case Error::ServerError:
    case Error::SessionBusy: return State::Connecting;
    case Error::ConfigurationError:
    case Error::DeviceConfigurationError: return State::FetchingConfiguration;
    case Error::AuthenticationError:
    case Error::NoError:
    default: return State::Authenticating;
    }
}

// Accepts a real bool, or text that reads "true", "1", "yes" or "on" in any case once trimmed. For
// example, " Yes " becomes "yes" and counts as true. Anything else, including an empty or invalid
// value, is false.
bool truthy(const QVariant& value)
{
    if (value.type() == QVariant::Bool)
        return value.toBool();
    const QString text = value.toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1") || text == QLatin1String("yes")
           || text == QLatin1String("on");
}

} // namespace

// Only stores the service and the request; nothing happens until start().
Connection::Connection(Service* service, const Request& request, QObject* parent)
    : Backend::Session(parent)
    , m_Service(service)
    , m_Request(request)
{}

Connection::~Connection()
{
    // Drops every event this connection still has queued, so none runs on a destroyed object.
    // m_Service is a QPointer, so this is skipped once the service is gone.
    if (m_Service)
        m_Service->scheduler()->cancel(this);
}

bool Connection::isSigningIn() const
{
    // True from start() until the session opens, finishes or begins closing. Before start() it is
    // false.
    return m_Started && !m_Finished && !m_Closing && m_State != State::SignedIn;
}

bool Connection::isOpen() const
{
    // Gates every service-side event and the envelope. forceSignout and failDapiAuthorization set
    // m_Closing at once, so this turns false before their queued events run.
    return m_State == State::SignedIn && !m_Closing && !m_Finished;
}

void Connection::post(int delayMs, std::function<void()> event)
{
    // All events are keyed by this connection, so cancel(this) in beginClosing, abandon and the
    // destructor removes them together. Without a service the event is dropped.
    if (m_Service)
        m_Service->scheduler()->post(delayMs, this, std::move(event));
}

void Connection::start()
{
    // A second start(), or a start() after finishing or abandoning, is ignored. Without a service
    // m_Started stays false.
    if (m_Started || m_Finished || !m_Service)
        return;
    m_Started = true;
    // Takes the service's scripted outcome once per sign-in. A negative value means none;
    // otherwise check() returns it at the step that failureStateFor gives.
    m_ForcedError = m_Service->takeOutcome();
    LOG_INFO() << "Sign-in of \"" << m_Request.user << "\" at \"" << m_Request.address << "\" started"
               << (m_ForcedError >= 0 ? QStringLiteral(" (scripted to fail with error %1)").arg(m_ForcedError)
                                      : QString());
    // Queued even at zero delay, so the first stateChanged comes from the scheduler and not from
    // inside start().
    post(0, [this] { enter(State::ProxyDetection); });
}

int Connection::nextState(int state) const
{
    switch (state) {
    // ProxyAuthentication is reached only when the sign-in names a proxy of its own.
    // PreparingSession and WaitingForDisclaimer both lead to StartingServices, and any unlisted
    // state goes straight to SignedIn.
    case State::ProxyDetection: return proxyHost().isEmpty() ? State::Connecting : State::ProxyAuthentication;
    case State::ProxyAuthentication: return State::Connecting;
    case State::Connecting: return State::Authenticating;
    case State::Authenticating: return State::FetchingConfiguration;
    case State::FetchingConfiguration: return State::ConfigurationReceived;
    case State::ConfigurationReceived: return State::PreparingSession;
    case State::PreparingSession:
    case State::WaitingForDisclaimer: return State::StartingServices;
    case State::StartingServices: return State::RegisteringSip;
    case State::RegisteringSip: return State::ConnectingXmpp;
    case State::ConnectingXmpp: return State::ConnectingDapi;
    case State::ConnectingDapi: return State::SignedIn;
    default: return State::SignedIn;
    }
}

void Connection::enter(int state)
{
    m_State = state;
    emit stateChanged(state);
    // Most states fall through to queue complete(). SignedIn, WaitingForDisclaimer and
    // ProxyAuthentication return early: the first ends the walk, the other two wait for the user's
    // answer.
    switch (state) {
    case State::ConfigurationReceived: emit configurationReady(); break;
    case State::StartingServices:
        // Every link listed during FetchingConfiguration moves to Initializing. setSubSession only
        // replaces values, so the set of keys does not change during the loop.
        for (int type : m_SubSessionStates.keys())
            setSubSession(type, SubState::Initializing);
        break;
    // Each link step marks its link Connecting, and complete() marks it Connected. When Xmpp is
    // absent from the map, setSubSession ignores it, but the step still takes its delay.
    case State::RegisteringSip: setSubSession(Link::Sip, SubState::Connecting); break;
    case State::ConnectingXmpp: setSubSession(Link::Xmpp, SubState::Connecting); break;
    case State::ConnectingDapi: setSubSession(Link::Dapi, SubState::Connecting); break;
    case State::SignedIn:
        // Stays true after closing, so wasOpened() still reports that the session was once open.
        m_Opened = true;
        LOG_INFO() << "Session of " << m_Account << " open";
        emit opened();
        // The web-collaboration refusal and the password-expiry warning are queued, so they arrive
        // as separate events after opened.
        if (webCollabRefused())
            post(0, [this] {
                LOG_INFO() << "The web-collaboration service refuses the credentials of " << m_Account;
                emit webCollabAuthorizationFailed();
            });
        if (m_PasswordExpiryDays >= 0) {
            // Copied into the event, so the value emitted is the one held at open time.
            const int days = m_PasswordExpiryDays;
            post(0, [this, days] { emit passwordExpiring(days); });
        }
        return;
    case State::WaitingForDisclaimer:
        // The mode comes from the merged configuration. complete() only enters this state when
        // that text is non-empty.
        emit disclaimerRequired(m_Configuration.value(ConfigurationId::DisclaimerMode).toString());
        return; // goes on with answerDisclaimer()
    case State::ProxyAuthentication:
        // True when the web proxy host is blank, which means proxyHost() took the secure host.
        emit proxyCredentialsRequired(m_Request.proxyHost.trimmed().isEmpty());
        return; // goes on with answerProxyCredentials()
    default: break;
    }
    // The delay is per state. For example, if the service's timing gave Connecting 500 ms,
    // complete(Connecting) would run 500 ms after the state was announced.
    const int delay = m_Service ? m_Service->timing().delayFor(state) : 0;
    post(delay, [this, state] { complete(state); });
}

void Connection::complete(int state)
{
    // When the script holds this state, the step stops before check(). resume() reruns complete()
    // for it later.
    if (m_Service && m_Service->heldState() == state) {
        LOG_DEBUG() << "Sign-in of \"" << m_Request.user << "\" held in state " << state;
        m_HeldState = state;
        return;
    }
    // check() returns a Protocol error code, or -1 when the step passes.
    const int error = check(state);
    if (error >= 0) {
        fail(state, error);
        return;
    }
    switch (state) {
    case State::RegisteringSip: setSubSession(Link::Sip, SubState::Connected); break;
    case State::ConnectingXmpp: setSubSession(Link::Xmpp, SubState::Connected); break;
    case State::ConnectingDapi: setSubSession(Link::Dapi, SubState::Connected); break;
    case State::PreparingSession:
        // A non-empty disclaimer mode detours through WaitingForDisclaimer. Otherwise nextState
        // takes PreparingSession straight to StartingServices.
        if (!m_Configuration.value(ConfigurationId::DisclaimerMode).toString().trimmed().isEmpty()) {
            enter(State::WaitingForDisclaimer);
            return;
        }
        break;
    default: break;
    }
    enter(nextState(state));
}

void Connection::resume()
{
    // Only a held sign-in that is still active resumes. Resetting m_HeldState first makes a second
    // resume() do nothing.
    if (m_HeldState < 0 || m_Finished || m_Closing)
        return;
    const int state = m_HeldState;
    m_HeldState = -1;
    // complete() asks heldState() again, so a state the script still holds stops once more.
    post(0, [this, state] { complete(state); });
}

// Checks one step against the demo data and records what the step learns for later steps. A
// scripted error for this step wins before any data is consulted.
int Connection::check(int state)
{
    if (m_ForcedError >= 0 && failureStateFor(m_ForcedError) == state)
        return m_ForcedError;
    if (!m_Service)
        return Error::ConnectionError;
    const DemoData& data = m_Service->data();

    switch (state) {
    // Without a proxy of its own the step passes. With one, the port comes from the secure fields
    // when the web host is blank. The host is compared with DemoProxyHost ignoring case, and the
    // trimmed port must equal DemoProxyPort exactly.
    case State::ProxyDetection: {
        const QString host = proxyHost();
        if (host.isEmpty())
            return -1;
        const bool secured = m_Request.proxyHost.trimmed().isEmpty();
        const QString port = (secured ? m_Request.secureProxyPort : m_Request.proxyPort).trimmed();
        if (host.compare(QLatin1String(DemoProxyHost), Qt::CaseInsensitive) != 0
            || port != QLatin1String(DemoProxyPort)) {
            LOG_WARNING() << "No proxy answers at \"" << host << "\" port \"" << port << "\"";
            return Error::ProxyError;
        }
        return -1;
    }
    // An unknown address gives ConnectionError, and an Unavailable one gives ServerError.
    // Otherwise the host, domain and status are kept: Authenticating uses the domain, and
    // FetchingConfiguration uses the status.
    case State::Connecting: {
        const ServiceAddress* address = data.findAddress(m_Request.address);
        if (!address) {
            LOG_WARNING() << "No service answers at \"" << m_Request.address << "\"";
            return Error::ConnectionError;
        }
        if (address->status == ServiceAddress::Unavailable) {
            LOG_WARNING() << "The service at " << address->host << " cannot serve now";
            return Error::ServerError;
        }
        m_Host = address->host;
        m_Domain = address->domain;
        m_AddressStatus = address->status;
        return -1;
    }
    case State::Authenticating: {
        QString user = Backend::addressKey(m_Request.user);
        // With defaultDomain set, or with no '@', any typed domain is dropped and the reached
        // address's domain is appended. For example, "ann" becomes "ann@" plus m_Domain, and so
        // does "ann@x" when defaultDomain is set.
        if (m_Request.defaultDomain || !user.contains(QLatin1Char('@'))) {
            const int at = user.indexOf(QLatin1Char('@'));
            if (at >= 0)
                user.truncate(at);
            user += QLatin1Char('@') + m_Domain;
        }
        const Account* account = data.findAccount(user);
        // The account must also belong to the reached domain, even when the user typed its full
        // address.
        if (!account || account->domain() != m_Domain) {
            LOG_WARNING() << "Authentication failed: the service at " << m_Host << " has no account \"" << user << "\"";
            return Error::AuthenticationError;
        }
        // An empty password always fails, even against an account whose stored password is empty.
        if (m_Request.password.isEmpty() || account->password != m_Request.password) {
            LOG_WARNING() << "Authentication failed: wrong password for " << user;
            return Error::AuthenticationError;
        }
        // Checked after the password, so a wrong password is reported before a disabled account.
        if (!account->enabled) {
            LOG_WARNING() << "Authentication failed: the account " << user << " is disabled";
            return Error::AuthenticationError;
        }
        m_Account = account->user;
        m_DisplayName = account->displayName;
        m_ConfigurationAvailable = account->configurationAvailable;
        m_PasswordExpiryDays = account->passwordExpiryDays;
        // Layers the configuration: service-wide values first, then the account's, then the
        // scenario's "configuration" area, each overriding the one before. The scenario's keys are
        // converted from text to int.
        m_Configuration = data.configuration;
        for (auto it = account->configuration.begin(); it != account->configuration.end(); ++it)
            m_Configuration.insert(it.key(), it.value());
        // Values a scenario gave the account for its next sign-ins.
        const QVariantMap scripted = m_Service->world().account(m_Account).areas.value(QStringLiteral("configuration"));
        for (auto it = scripted.begin(); it != scripted.end(); ++it)
            m_Configuration.insert(it.key().toInt(), it.value());
        return -1;
    }
    case State::FetchingConfiguration: {
        // An Unregistered address passes Connecting but fails here, before configuration
        // availability is checked.
        if (m_AddressStatus == ServiceAddress::Unregistered) {
            LOG_WARNING() << "The device-management service at " << m_Host << " does not know this device";
            return Error::DeviceConfigurationError;
        }
        if (!m_ConfigurationAvailable) {
            LOG_WARNING() << "The service has no configuration for " << m_Account;
            return Error::ConfigurationError;
        }
        m_Configuration.insert(ConfigurationId::ServiceAddress, m_Host);
        m_Configuration.insert(ConfigurationId::ServiceDomain, m_Domain);
        // CallSettingsOnly forces session type 2. Otherwise the configured SessionType is used,
        // with 1 when it is absent.
        if (truthy(m_Configuration.value(ConfigurationId::CallSettingsOnly)))
            m_SessionType = 2;
        else
            m_SessionType = m_Configuration.value(ConfigurationId::SessionType, 1).toInt();
        // Rebuilt on each pass. Sip and Dapi are always listed, and Xmpp unless XmppDisabled reads
        // as true. These keys decide which links every later transition touches.
        m_SubSessionStates.clear();
        m_SubSessionStates.insert(Link::Sip, SubState::Idle);
        if (!truthy(m_Configuration.value(ConfigurationId::XmppDisabled)))
            m_SubSessionStates.insert(Link::Xmpp, SubState::Idle);
        m_SubSessionStates.insert(Link::Dapi, SubState::Idle);
        return -1;
    }
    default: return -1;
    }
}

void Connection::fail(int state, int error)
{
    LOG_WARNING() << "Sign-in of \"" << m_Request.user << "\" failed in state " << state << " with error " << error;
    // Marked finished before any signal, so handlers already see isFinished(). The signals go out
    // in this order: failed, the Failed state, then finished.
    m_Finished = true;
    emit failed(state, error);
    m_State = State::Failed;
    emit stateChanged(State::Failed);
    emit finished();
}

void Connection::setSubSession(int type, int state)
{
    // Only links in the map change, and setting the same state again emits nothing.
    if (!m_SubSessionStates.contains(type) || m_SubSessionStates.value(type) == state)
        return;
    m_SubSessionStates.insert(type, state);
    emit subSessionStateChanged(type, state);
}

void Connection::setSubSessions(int from, int to)
{
    for (int type : m_SubSessionStates.keys()) {
        // A negative from moves every link. Otherwise only the links currently in state from move.
        if (from < 0 || m_SubSessionStates.value(type) == from)
            setSubSession(type, to);
    }
}

bool Connection::signOut()
{
    if (m_Finished || m_Closing)
        return false;
    // Before start() nothing was announced, so only finished is sent, with no state change.
    if (!m_Started) {
        // Nothing reached the service: there is nothing to close.
        m_Finished = true;
        post(0, [this] { emit finished(); });
        return true;
    }
    LOG_INFO() << "Sign-out of \"" << (m_Account.isEmpty() ? m_Request.user : m_Account) << "\" in state " << m_State;
    beginClosing(0);
    return true;
}

// Cancels pending steps, including a held state or a reconnection under way. It then queues two
// phases: SigningOut with active links Disconnecting, and after the timing's signOut delay,
// Disconnected links, SignedOut, closed and finished.
void Connection::beginClosing(int delayMs)
{
    m_Closing = true;
    m_HeldState = -1;
    m_Reconnecting = false;
    if (m_Service)
        m_Service->scheduler()->cancel(this);
    post(delayMs, [this] {
        m_State = State::SigningOut;
        emit stateChanged(State::SigningOut);
        for (int type : m_SubSessionStates.keys()) {
            const int current = m_SubSessionStates.value(type);
            // Links already Idle, Disconnected or Failed are left alone. Only active links pass
            // through Disconnecting, which setSubSessions then turns into Disconnected.
            if (current != SubState::Idle && current != SubState::Disconnected && current != SubState::Failed)
                setSubSession(type, SubState::Disconnecting);
        }
        const int delay = m_Service ? m_Service->timing().signOut : 0;
        post(delay, [this] {
            setSubSessions(SubState::Disconnecting, SubState::Disconnected);
            m_State = State::SignedOut;
            m_Finished = true;
            emit stateChanged(State::SignedOut);
            emit closed();
            emit finished();
        });
    });
}

void Connection::abandon()
{
    // Sends nothing at all. Marking the connection finished and cancelling its queue stops every
    // later step and reply.
    if (m_Finished)
        return;
    LOG_INFO() << "Sign-in of \"" << m_Request.user << "\" abandoned in state " << m_State;
    m_Finished = true;
    if (m_Service)
        m_Service->scheduler()->cancel(this);
}

Backend::Channel* Connection::createChannel(QObject* parent)
{
    return new EmbeddedChannel(this, parent);
}

void Connection::answerDisclaimer(bool accepted)
{
    // Ignored unless the disclaimer is pending. Refusing runs the normal sign-out sequence rather
    // than sending failed.
    if (m_Finished || m_Closing || m_State != State::WaitingForDisclaimer)
        return;
    if (accepted) {
        post(0, [this] { enter(State::StartingServices); });
    } else {
        LOG_INFO() << "Emergency-call disclosure refused: the sign-in is cancelled";
        beginClosing(0);
    }
}

QString Connection::proxyHost() const
{
    // Only the ClientProxy type yields a host. The web host is preferred and the secure host used
    // otherwise; an empty result means no proxy of its own.
    if (m_Request.proxyType != Backend::SignIn::ClientProxy)
        return QString();
    const QString http = m_Request.proxyHost.trimmed();
    return http.isEmpty() ? m_Request.secureProxyHost.trimmed() : http;
}

void Connection::answerProxyCredentials(const QString& user, const QString& password)
{
    if (m_Finished || m_Closing || m_State != State::ProxyAuthentication || m_ProxyAnswered)
        return;
    // Only the first answer counts, so a second try after wrong credentials is ignored.
    m_ProxyAnswered = true;
    // Right credentials complete the step after its delay, so the script's hold still applies.
    // Wrong ones fail the step with ProxyError.
    if (user == QLatin1String(DemoProxyUser) && password == QLatin1String(DemoProxyPassword)) {
        const int delay = m_Service ? m_Service->timing().delayFor(State::ProxyAuthentication) : 0;
        post(delay, [this] { complete(State::ProxyAuthentication); });
        return;
    }
    LOG_WARNING() << "The proxy refused the credentials" << (user.isEmpty() ? " (none given)" : "");
    post(0, [this] { fail(State::ProxyAuthentication, Error::ProxyError); });
}

bool Connection::dropConnection(bool reconnect)
{
    // m_Reconnecting blocks a second drop until the first has played out. Both phases are queued
    // events.
    if (!isOpen() || m_Reconnecting)
        return false;
    m_Reconnecting = true;
    post(0, [this] {
        LOG_WARNING() << "Connection of " << m_Account << " lost; reconnecting";
        // Only Connected links go to Reconnecting. Links in any other state keep it through the
        // recovery.
        setSubSessions(SubState::Connected, SubState::Reconnecting);
        emit reconnecting(true);
    });
    const int delay = m_Service ? m_Service->timing().reconnect : 0;
    if (reconnect) {
        post(delay, [this] {
            m_Reconnecting = false;
            setSubSessions(SubState::Reconnecting, SubState::Connected);
            LOG_INFO() << "Connection of " << m_Account << " back";
            emit reconnecting(false);
            emit reconnected();
        });
    } else {
        post(delay, [this] {
            LOG_WARNING() << "Connection of " << m_Account << " cannot be restored; the session ends";
            m_Reconnecting = false;
            // Finished before the signals. closed and finished follow in a later event of their
            // own.
            m_Finished = true;
            setSubSessions(SubState::Reconnecting, SubState::Failed);
            emit reconnecting(false);
            emit failed(State::SignedIn, Error::ConnectionError);
            m_State = State::Failed;
            emit stateChanged(State::Failed);
            // The session's end is an event of its own, after the error,
            // as a server sends them.
            post(0, [this] {
                emit closed();
                emit finished();
            });
        });
    }
    return true;
}

bool Connection::setLinkState(int type, int state)
{
    // isOpen() is checked when called, not when the queued change runs.
    if (!isOpen() || !m_SubSessionStates.contains(type))
        return false;
    post(0, [this, type, state] {
        LOG_INFO() << "Link " << type << " of " << m_Account << " now in state " << state;
        setSubSession(type, state);
    });
    return true;
}

bool Connection::setLinkStarted(int kind, bool started)
{
    if (!isOpen() || !m_SubSessionStates.contains(kind))
        return false;
    using namespace Backend::Protocol;
    // Started again, the link reconnects over the service's reconnection
    // delay (the program shows the link as unavailable meanwhile).
    const int through = started ? LinkReconnecting : LinkDisconnecting;
    // Starting passes through Reconnecting and reaches Connected after the reconnect delay.
    // Stopping passes through Disconnecting to Idle with no delay. Both moves are queued, so each
    // is a separate event.
    const int to = started ? LinkConnected : LinkIdle;
    const int delay = started && m_Service ? m_Service->timing().reconnect : 0;
    post(0, [this, kind, through] { setSubSession(kind, through); });
    post(delay, [this, kind, to] {
        LOG_INFO() << "Link " << kind << " of " << m_Account << " now in state " << to;
        setSubSession(kind, to);
    });
    return true;
}

bool Connection::setOutlookAvailable(bool available)
{
    if (!isOpen())
        return false;
    post(0, [this, available] { emit outlookAvailabilityChanged(available); });
    return true;
}

bool Connection::forceSignout()
{
    if (!isOpen())
        return false;
    // Setting m_Closing at once makes isOpen() false, so further service events are rejected
    // before this one runs.
    m_Closing = true;
    post(0, [this] {
        LOG_INFO() << "The service signs " << m_Account << " out";
        emit forcedSignout();
        beginClosing(0);
    });
    return true;
}

bool Connection::webCollabRefused() const
{
    const Account* account = m_Service ? m_Service->dataAccount(m_Account) : nullptr;
    // An account without web-collaboration credentials never refuses. The sign-in's user is
    // trimmed before comparing, and the password is compared exactly.
    if (!account || account->webCollaboration.isEmpty())
        return false;
    return m_Request.webCollabUser.trimmed() != account->webCollaboration.value(QStringLiteral("user")).toString()
           || m_Request.webCollabPassword != account->webCollaboration.value(QStringLiteral("password")).toString();
}

bool Connection::failDapiAuthorization()
{
    if (!isOpen())
        return false;
    // Closes at once, as forceSignout does, but announces dapiAuthorizationFailed before the
    // sign-out sequence.
    m_Closing = true;
    post(0, [this] {
        LOG_INFO() << "The web services refuse the credentials of " << m_Account;
        emit dapiAuthorizationFailed();
        beginClosing(0);
    });
    return true;
}

void Connection::request(const Backend::Request& request)
{
    if (!m_Service)
        return;
    // Answered from the event loop, never inside the call that asked (and
    // after the area's thinking time).
    const AreaHandler* area = m_Service->handler(request.area);
    // The handler's reply delay is clamped to no less than zero, and an unknown area replies at
    // once. Whether the reply is an error is decided when the event runs, not when the request is
    // made.
    const int delay = area ? qMax(0, area->replyDelay(this, request)) : 0;
    m_Service->scheduler()->post(delay, this, [this, request] {
        Backend::Reply reply;
        reply.id = request.id;
        // Looked up again when the event runs, because the service may be gone by then.
        AreaHandler* handler = m_Service ? m_Service->handler(request.area) : nullptr;
        if (!isOpen()) {
            reply.error = QStringLiteral("the session is not open");
        } else if (!handler) {
            reply.error = QStringLiteral("no area \"%1\"").arg(request.area);
        } else {
            reply = handler->handle(this, request);
            // The id is restored after the handler, so the reply always matches its request.
            reply.id = request.id;
        }
        emit replied(reply);
    });
}

bool Connection::send(const Backend::Event& event)
{
    if (!isOpen())
        return false;
    post(0, [this, event] {
        // Checked again at delivery, so an event queued before closing is dropped.
        if (isOpen())
            emit delivered(event);
    });
    return true;
}

} // namespace Service
} // namespace Vyx
