#include "SipCore.h"

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Vocabulary/Calls.h>

#include <Hyl/Core/Logging/Log.h>

#include <QDir>
#include <QRegularExpression>
#include <QTimer>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

namespace CallsWords = Backend::Vocabulary::Calls;
namespace Protocol = Backend::Protocol;

namespace {

// The library's "pick a free port" for a transport or a media stream.
constexpr int RandomPort = -1;

std::string text(const QString& value)
{
    return value.toStdString();
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

// Hands the library's callbacks, which come from inside Core::iterate(), to
// the core while it lives.
class SipCore::Listener : public linphone::CoreListener
{
public:
    explicit Listener(SipCore* owner)
        : m_Owner(owner)
    {}
    void detach() { m_Owner = nullptr; }

    void onAccountRegistrationStateChanged(const std::shared_ptr<linphone::Core>&,
                                           const std::shared_ptr<linphone::Account>& account,
                                           linphone::RegistrationState state, const std::string& message) override
    {
        if (!m_Owner)
            return;
        const linphone::Reason error = account ? account->getError() : linphone::Reason::None;
        // The words a person understands for a refused password.
        if (state == linphone::RegistrationState::Failed
            && (error == linphone::Reason::Unauthorized || error == linphone::Reason::Forbidden))
            m_Owner->onRegistration(int(state),
                                    QStringLiteral("the registrar refused the user name or the password (%1)")
                                        .arg(text(message).left(128)));
        else
            m_Owner->onRegistration(int(state), text(message));
    }
    void onCallStateChanged(const std::shared_ptr<linphone::Core>&, const std::shared_ptr<linphone::Call>& call,
                            linphone::Call::State state, const std::string& message) override
    {
        if (m_Owner)
            m_Owner->onCallState(call, int(state), text(message));
    }

private:
    SipCore* m_Owner;
};

SipCore::SipCore(const Backend::SipAccount& account, QObject* parent)
    : QObject(parent)
    , m_Account(account)
    , m_Iterate(new QTimer(this))
    , m_Retry(new QTimer(this))
{
    if (!m_Account.mediaFiles && qEnvironmentVariableIsSet("TAVO_SIP_MEDIA_FILES")) {
        m_Account.mediaFiles = true;
        m_Account.playFile = qEnvironmentVariable("TAVO_SIP_PLAY_FILE");
        m_Account.recordFile = qEnvironmentVariable("TAVO_SIP_RECORD_FILE");
    }
    m_Retry->setSingleShot(true);
    connect(m_Retry, &QTimer::timeout, this, [this] {
        if (!m_Core || m_Registered)
            return;
        LOG_INFO() << "SIP: " << m_Account.address.left(256) << " registers again";
        m_Core->refreshRegisters();
    });
    m_Iterate->setInterval(IterateMs);
    connect(m_Iterate, &QTimer::timeout, this, [this] {
        if (m_Core)
            m_Core->iterate();
    });
}

SipCore::~SipCore()
{
    m_Iterate->stop();
    if (m_Listener)
        m_Listener->detach();
    if (m_Core) {
        m_Core->removeListener(m_Listener);
        // Ends the calls and takes the registration back as far as the
        // library can without more iterations.
        m_Core->stop();
    }
}

QString SipCore::plainName(const QString& name)
{
    QString plain;
    plain.reserve(qMin(name.size(), MaxNameLength));
    for (const QChar c : name) {
        if (plain.size() >= MaxNameLength)
            break;
        const ushort u = c.unicode();
        // Control characters, and the marks that embed, override or isolate
        // a direction (they would turn the text around it).
        if (c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
            || u == 0x200E || u == 0x200F || u == 0x061C)
            continue;
        plain.append(c);
    }
    return plain.trimmed();
}

QString SipCore::addressOf(const QString& text, const QString& domain)
{
    QString address = text.trimmed();
    const int open = address.indexOf(QLatin1Char('<'));
    if (open >= 0)
        address = address.mid(open + 1).section(QLatin1Char('>'), 0, 0);
    static const QRegularExpression scheme(QStringLiteral("^sips?:"), QRegularExpression::CaseInsensitiveOption);
    address.remove(scheme);
    address = address.section(QLatin1Char(';'), 0, 0).section(QLatin1Char('?'), 0, 0).trimmed();
    if (!address.isEmpty() && !address.contains(QLatin1Char('@')) && !domain.isEmpty())
        address += QLatin1Char('@') + domain;
    return address;
}

bool SipCore::start(QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (m_Core) {
        *why = QStringLiteral("already started");
        return false;
    }
    const QString transport = m_Account.transport.trimmed().toLower();
    if (transport != QLatin1String("udp") && transport != QLatin1String("tcp") && transport != QLatin1String("tls")) {
        *why = QStringLiteral("the transport \"%1\" is none of udp, tcp and tls").arg(m_Account.transport.left(16));
        return false;
    }
    const QString domain = m_Account.address.section(QLatin1Char('@'), 1);
    const QString user = m_Account.address.section(QLatin1Char('@'), 0, 0);
    if (user.isEmpty() || domain.isEmpty() || m_Account.registrar.trimmed().isEmpty()) {
        *why = QStringLiteral("the account needs an address user@domain and a registrar");
        return false;
    }
    linphone::LoggingService::get()->setLogLevel(linphone::LogLevel::Error);
    std::shared_ptr<linphone::Factory> factory = linphone::Factory::get();
    const auto identity = factory->createAddress(text(QStringLiteral("sip:") + m_Account.address));
    QString server = QStringLiteral("sip:") + m_Account.registrar.trimmed();
    if (m_Account.port > 0)
        server += QLatin1Char(':') + QString::number(m_Account.port);
    server += QStringLiteral(";transport=") + transport;
    const auto serverAddress = factory->createAddress(text(server));
    if (!identity || !serverAddress) {
        *why = QStringLiteral("the address \"%1\" or the registrar \"%2\" is no SIP address")
                   .arg(m_Account.address.left(256), server.left(256));
        return false;
    }

    if (!m_Account.displayName.isEmpty())
        identity->setDisplayName(text(plainName(m_Account.displayName)));

    // The library's files in the account's folder (the factory's folders
    // are read when a core is made).
    if (m_Account.dataFolder.isEmpty() || !QDir().mkpath(m_Account.dataFolder)) {
        *why = QStringLiteral("no folder for the SIP library's files (\"%1\")").arg(m_Account.dataFolder.left(256));
        return false;
    }
    factory->setDataDir(text(m_Account.dataFolder));
    factory->setConfigDir(text(m_Account.dataFolder));
    m_Core = factory->createCore(text(QDir(m_Account.dataFolder).filePath(QStringLiteral("sip.conf"))), "", nullptr);
    if (!m_Core) {
        *why = QStringLiteral("the SIP library made no core");
        return false;
    }
    m_Core->setUserAgent("Tavo", "1");
    m_Core->enableIpv6(false);
    // Only the account's transport, on a port of the system's choice.
    const auto transports = factory->createTransports();
    transports->setUdpPort(transport == QLatin1String("udp") ? RandomPort : 0);
    transports->setTcpPort(transport == QLatin1String("tcp") ? RandomPort : 0);
    transports->setTlsPort(transport == QLatin1String("tls") ? RandomPort : 0);
    m_Core->setTransports(transports);
    m_Core->setAudioPort(RandomPort);
    // Audio calls only, for now.
    m_Core->enableVideoCapture(false);
    m_Core->enableVideoDisplay(false);
    const auto video = factory->createVideoActivationPolicy();
    video->setAutomaticallyInitiate(false);
    video->setAutomaticallyAccept(false);
    m_Core->setVideoActivationPolicy(video);
    if (m_Account.mediaFiles) {
        m_Core->setUseFiles(true);
        m_Core->setPlayFile(text(m_Account.playFile));
        m_Core->setRecordFile(text(m_Account.recordFile));
        m_Core->setRing("");
        m_Core->setRingback("");
    }
    if (!m_Account.stun.trimmed().isEmpty()) {
        const auto nat = m_Core->createNatPolicy();
        nat->setStunServer(text(m_Account.stun.trimmed()));
        nat->enableStun(true);
        m_Core->setNatPolicy(nat);
    }
    if (m_Account.mediaEncryption.trimmed().toLower() == QLatin1String("srtp")) {
        m_Core->setMediaEncryption(linphone::MediaEncryption::SRTP);
        m_Core->setMediaEncryptionMandatory(true);
    }

    const auto params = m_Core->createAccountParams();
    params->setIdentityAddress(identity);
    params->setServerAddress(serverAddress);
    if (!m_Account.proxy.trimmed().isEmpty()) {
        const auto route = factory->createAddress(
            text(QStringLiteral("sip:%1;transport=%2;lr").arg(m_Account.proxy.trimmed(), transport)));
        if (!route) {
            *why = QStringLiteral("the outbound proxy \"%1\" is no SIP address").arg(m_Account.proxy.left(256));
            m_Core.reset();
            return false;
        }
        params->setRoutesAddresses({route});
    } else {
        // Every request goes through the registrar, whatever its address's
        // domain (which need not resolve).
        params->enableOutboundProxy(true);
    }
    params->enableRegister(true);
    m_Core->addAuthInfo(factory->createAuthInfo(text(user), "", text(m_Account.password), "", "", text(domain)));
    const auto account = m_Core->createAccount(params);
    m_Listener = std::make_shared<Listener>(this);
    m_Core->addListener(m_Listener);
    if (m_Core->addAccount(account) != 0) {
        *why = QStringLiteral("the SIP library refused the account %1").arg(m_Account.address.left(256));
        m_Core.reset();
        return false;
    }
    m_Core->setDefaultAccount(account);
    if (m_Core->start() != 0) {
        *why = QStringLiteral("the SIP library's core did not start");
        m_Core.reset();
        return false;
    }
    LOG_INFO() << "SIP: " << m_Account.address.left(256) << " registers at " << server.left(256);
    m_Iterate->start();
    return true;
}

void SipCore::onRegistration(int state, const QString& message)
{
    switch (linphone::RegistrationState(state)) {
    case linphone::RegistrationState::Progress:
        // A refresh of a registration that holds changes nothing.
        if (!m_Registered)
            emit linkStateChanged(m_WasRegistered ? Protocol::LinkReconnecting : Protocol::LinkConnecting, QString());
        break;
    case linphone::RegistrationState::Ok:
        if (m_WasRegistered && !m_Registered)
            LOG_INFO() << "SIP: " << m_Account.address.left(256) << " registered again";
        m_Registered = true;
        m_WasRegistered = true;
        m_Retry->stop();
        m_RetryMs = RetryFirstMs;
        emit linkStateChanged(Protocol::LinkConnected, QString());
        break;
    case linphone::RegistrationState::Failed: {
        const bool lost = m_Registered;
        m_Registered = false;
        const QString reason = message.left(256);
        LOG_WARNING() << "SIP: the registration of " << m_Account.address.left(256)
                      << (lost ? " was lost: " : " failed: ") << reason;
        // A registration that held once is tried again, ever less often.
        if (m_WasRegistered && !m_Retry->isActive()) {
            m_Retry->start(m_RetryMs);
            m_RetryMs = qMin(m_RetryMs * 2, int(RetryLongestMs));
        }
        emit linkStateChanged(m_WasRegistered ? Protocol::LinkReconnecting : Protocol::LinkFailed, reason);
        break;
    }
    case linphone::RegistrationState::Cleared:
        m_Registered = false;
        emit linkStateChanged(Protocol::LinkDisconnected, QString());
        break;
    default: break;
    }
}

QString SipCore::idOf(const std::shared_ptr<linphone::Call>& call) const
{
    for (auto it = m_Calls.begin(); it != m_Calls.end(); ++it)
        if (it->call && it->call->cPtr() == call->cPtr())
            return it.key();
    return QString();
}

SipCore::CallRecord* SipCore::recordOf(const QString& call, QString* why)
{
    auto it = m_Calls.find(call);
    if (it == m_Calls.end() || it->ended) {
        if (why)
            *why = QStringLiteral("no call \"%1\"").arg(call.left(64));
        return nullptr;
    }
    return &it.value();
}

QString SipCore::peerOf(const QString& call) const
{
    return m_Calls.value(call).peer;
}

void SipCore::onCallState(const std::shared_ptr<linphone::Call>& call, int state, const QString& message)
{
    QString id = idOf(call);
    const auto callState = linphone::Call::State(state);
    if (id.isEmpty()) {
        if (callState != linphone::Call::State::IncomingReceived)
            return;
        id = QStringLiteral("sip-call-%1").arg(++m_NextCall);
        CallRecord record;
        record.call = call;
        record.incoming = true;
        const auto remote = call->getRemoteAddress();
        record.peer = addressOf(remote ? text(remote->asStringUriOnly()) : QString(),
                                m_Account.address.section(QLatin1Char('@'), 1));
        const QString name = remote ? text(remote->getDisplayName()) : QString();
        const QString plain = plainName(name);
        if (plain != name)
            LOG_WARNING() << "SIP: the display name of a call from " << record.peer.left(256)
                          << " was cut to plain text (" << name.size() << " characters)";
        m_Calls.insert(id, record);
        LOG_INFO() << "SIP: call " << id << " from " << record.peer.left(256);
        emit incoming(id, record.peer, plain);
        return;
    }
    CallRecord& record = m_Calls[id];
    switch (callState) {
    case linphone::Call::State::OutgoingRinging:
    case linphone::Call::State::OutgoingEarlyMedia: emit ringing(id); break;
    case linphone::Call::State::Connected:
    case linphone::Call::State::StreamsRunning:
        if (!record.connected && !record.ended) {
            record.connected = true;
            emit connected(id);
        }
        break;
    case linphone::Call::State::Error:
    case linphone::Call::State::End:
        if (!record.ended) {
            record.ended = true;
            const QString reason = reasonOf(record);
            LOG_INFO() << "SIP: call " << id << " ended: " << reason << " (" << message.left(256) << ")";
            emit ended(id, reason);
        }
        break;
    case linphone::Call::State::Released: m_Calls.remove(id); break;
    default: break;
    }
}

QString SipCore::reasonOf(const CallRecord& record) const
{
    if (!record.endedBy.isEmpty())
        return record.endedBy;
    if (record.connected)
        return CallsWords::Value::Remote;
    // A call that rang here and ended unanswered: the caller gave up (a
    // missed call).
    if (record.incoming)
        return CallsWords::Value::Remote;
    switch (record.call->getReason()) {
    case linphone::Reason::Busy:
    case linphone::Reason::DoNotDisturb: return CallsWords::Value::Busy;
    case linphone::Reason::Declined: return CallsWords::Value::Declined;
    case linphone::Reason::NotAnswered: return CallsWords::Value::NoAnswer;
    default: return CallsWords::Value::Unreachable;
    }
}

QString SipCore::place(const QString& to, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!m_Core) {
        *why = QStringLiteral("calls are not started");
        return QString();
    }
    const QString address = addressOf(to, m_Account.address.section(QLatin1Char('@'), 1));
    const auto remote
        = address.isEmpty() ? nullptr : linphone::Factory::get()->createAddress(text(QStringLiteral("sip:") + address));
    if (!remote) {
        *why = QStringLiteral("\"%1\" is no address to call").arg(to.left(256));
        return QString();
    }
    const auto params = m_Core->createCallParams(nullptr);
    params->enableVideo(false);
    const auto call = m_Core->inviteAddressWithParams(remote, params);
    if (!call) {
        *why = QStringLiteral("the call to %1 could not be placed").arg(address.left(256));
        return QString();
    }
    const QString id = QStringLiteral("sip-call-%1").arg(++m_NextCall);
    CallRecord record;
    record.call = call;
    record.peer = address;
    m_Calls.insert(id, record);
    LOG_INFO() << "SIP: call " << id << " to " << address.left(256);
    return id;
}

SipCore::CallRecord* SipCore::ringingHere(const QString& call, QString* why)
{
    CallRecord* record = recordOf(call, why);
    if (record && (!record->incoming || record->connected)) {
        if (why)
            *why = QStringLiteral("the call %1 is not ringing here").arg(call);
        return nullptr;
    }
    return record;
}

bool SipCore::answer(const QString& call, QString* why)
{
    CallRecord* record = ringingHere(call, why);
    if (!record)
        return false;
    const auto params = m_Core->createCallParams(record->call);
    params->enableVideo(false);
    if (record->call->acceptWithParams(params) != 0) {
        if (why)
            *why = QStringLiteral("the call %1 could not be answered").arg(call);
        return false;
    }
    return true;
}

bool SipCore::decline(const QString& call, QString* why)
{
    CallRecord* record = ringingHere(call, why);
    if (!record)
        return false;
    record->endedBy = CallsWords::Value::Declined;
    record->call->decline(linphone::Reason::Declined);
    return true;
}

bool SipCore::hangUp(const QString& call, QString* why)
{
    CallRecord* record = recordOf(call, why);
    if (!record)
        return false;
    record->endedBy = CallsWords::Value::HungUp;
    record->call->terminate();
    return true;
}

} // namespace Sip
} // namespace Vyx
