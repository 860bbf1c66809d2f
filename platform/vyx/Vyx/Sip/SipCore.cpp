/*
 * Runs one SIP account's library core and turns what it reports into this program's calls. `start`
 * builds the core through SipSetup, adds the listener and the account, and starts a 20 ms timer
 * whose ticks iterate the library. Registration, call, tone and transfer reports arrive inside
 * that iteration and are handled by the `on…` methods. Each call has a CallRecord in `m_Calls`
 * under a "sip-call-<n>" id: the public commands look up and check a record before they ask the
 * library, and the state reports update the record and emit the signals. SipConference and
 * SipTransfers see each call state before this class does.
 */
#include "SipCore.h"

#include "SipConference.h"
#include "SipListener.h"
#include "SipSetup.h"
#include "SipText.h"
#include "SipTlsProbe.h"
#include "SipTransfers.h"
#include "SipVideo.h"

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Vocabulary/Calls.h>

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <linphone++/linphone.hh>

namespace Vyx {
namespace Sip {

namespace CallsWords = Backend::Vocabulary::Calls;
namespace Protocol = Backend::Protocol;

namespace {

// The two `text` overloads convert strings between Qt and the library's std::string.
std::string text(const QString& value)
{
    return value.toStdString();
}

QString text(const std::string& value)
{
    return QString::fromStdString(value);
}

} // namespace

SipCore::SipCore(const Backend::SipAccount& account, QObject* parent)
    : QObject(parent)
    , m_Account(account)
    , m_Iterate(new QTimer(this))
    , m_Retry(new QTimer(this))
{
    // Media files come from the environment only when the account does not already ask for them;
    // any of the three names that is unset becomes empty.
    if (!m_Account.mediaFiles && qEnvironmentVariableIsSet("TAVO_SIP_MEDIA_FILES")) {
        m_Account.mediaFiles = true;
        m_Account.playFile = qEnvironmentVariable("TAVO_SIP_PLAY_FILE");
        m_Account.recordFile = qEnvironmentVariable("TAVO_SIP_RECORD_FILE");
        m_Account.pictureFile = qEnvironmentVariable("TAVO_SIP_PICTURE_FILE");
    }
    // One failure arms one delayed refresh; registrationFailed starts the timer with the current
    // back-off delay.
    m_Retry->setSingleShot(true);
    connect(m_Retry, &QTimer::timeout, this, [this] {
        // Nothing is done when the registration came back in the meantime or there is no core.
        if (!m_Core || m_Registered)
            return;
        LOG_INFO() << "SIP: " << m_Account.address.left(256) << " registers again";
        m_Core->refreshRegisters();
    });
    // Every IterateMs (20 ms): the library gets a turn, then tones it could not take earlier are
    // offered again.
    m_Iterate->setInterval(IterateMs);
    connect(m_Iterate, &QTimer::timeout, this, [this] {
        if (!m_Core)
            return;
        m_Core->iterate();
        sendWaitingTones();
    });
    // Both helpers are children of this object and exist before start.
    m_Transfers = new SipTransfers(this);
    m_Conference = new SipConference(this);
}

SipCore::~SipCore()
{
    // Stopping the timer first keeps the library from being iterated while it is torn down.
    m_Iterate->stop();
    if (m_Listener)
        m_Listener->detach();
    // Their calls go before the library's core does.
    delete m_Conference;
    delete m_Transfers;
    if (m_Core) {
        // The listener is removed before stop(), so the state changes that stop() causes are not
        // handed back to this object while it is being destroyed.
        m_Core->removeListener(m_Listener);
        // Ends the calls and takes the registration back as far as the
        // library can without more iterations.
        m_Core->stop();
    }
}

bool SipCore::start(QString* why)
{
    // `why` is optional; it is pointed at a local so that later lines can always write to it.
    QString ignored;
    if (!why)
        why = &ignored;
    // A second start is refused and the running core is kept.
    if (m_Core) {
        *why = QStringLiteral("already started");
        return false;
    }
    // makeCore returns the core, the video drawing, the library account and the server name. When
    // the core is null, makeCore has already written the reason into `why`.
    const SipSetup::Made made = SipSetup::makeCore(m_Account, why);
    if (!made.core)
        return false;
    m_Core = made.core;
    m_Video = made.video;
    // Under Qt ownership the video drawing is deleted with this object.
    m_Video->setParent(this);
    // The listener is attached before the account is added and the core started, so the first
    // registration states reach onRegistration.
    m_Listener = std::make_shared<SipCoreListener>(this);
    m_Core->addListener(m_Listener);
    if (m_Core->addAccount(made.account) != 0) {
        *why = QStringLiteral("the SIP library refused the account %1").arg(m_Account.address.left(256));
        // Dropping the core leaves m_Core null, so a later start builds a new one.
        m_Core.reset();
        return false;
    }
    m_Core->setDefaultAccount(made.account);
    if (m_Core->start() != 0) {
        *why = QStringLiteral("the SIP library's core did not start");
        m_Core.reset();
        return false;
    }
    LOG_INFO() << "SIP: " << m_Account.address.left(256) << " registers at " << made.server.left(256);
    // The library is iterated only once it has started.
    m_Iterate->start();
    return true;
}

bool SipCore::useCredentials(const QString& address, const QString& password, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    // Changing credentials needs a core that start() built.
    if (!m_Core) {
        *why = QStringLiteral("calls are not started");
        return false;
    }
    // The library's default account is the one that start() set.
    if (!SipSetup::changeCredentials(m_Core, m_Core->getDefaultAccount(), address, password, m_Account.displayName,
                                     why))
        return false;
    LOG_INFO() << "SIP: " << m_Account.address.left(256) << " registers again as " << address.left(256);
    // The stored account changes only after the library took the new credentials.
    m_Account.address = address;
    m_Account.password = password;
    m_Registered = false;
    // Clearing m_WasRegistered makes the new credentials count as a first registration: a failure
    // then reports LinkFailed and is not retried. Any pending retry is stopped and the back-off is
    // reset.
    m_WasRegistered = false;
    m_Retry->stop();
    m_RetryMs = RetryFirstMs;
    emit linkStateChanged(Protocol::LinkConnecting, QString());
    return true;
}

void SipCore::onRegistration(int state, const QString& message)
{
    // The listener passes the state as an int, and it is cast back here.
    switch (linphone::RegistrationState(state)) {
    case linphone::RegistrationState::Progress:
        // A refresh of a registration that holds changes nothing.
        if (!m_Registered)
            emit linkStateChanged(m_WasRegistered ? Protocol::LinkReconnecting : Protocol::LinkConnecting, QString());
        break;
    case linphone::RegistrationState::Ok:
        // A line is logged only when a registration that had been lost holds again.
        if (m_WasRegistered && !m_Registered)
            LOG_INFO() << "SIP: " << m_Account.address.left(256) << " registered again";
        m_Registered = true;
        m_WasRegistered = true;
        m_Retry->stop();
        // The back-off is reset, so the next loss is retried after RetryFirstMs again.
        m_RetryMs = RetryFirstMs;
        emit linkStateChanged(Protocol::LinkConnected, QString());
        break;
    case linphone::RegistrationState::Failed: {
        // A first registration over TLS that found no connection: the
        // library says no more than "io error", so a probe of the
        // registrar's TLS finds out why (its certificate, most often).
        const auto account = m_Core ? m_Core->getDefaultAccount() : nullptr;
        // The probe is used only for a first registration over TLS that failed with an I/O error.
        // Every other failure is reported at once through registrationFailed.
        if (!m_WasRegistered && m_Account.transport.trimmed().toLower() == QLatin1String("tls") && account
            && account->getError() == linphone::Reason::IOError) {
            m_Registered = false;
            // While m_Probe still points at a probe, no second one is started and these failures
            // report nothing themselves; the probe's finished handler reports the failure.
            if (!m_Probe) {
                // The port defaults to 5061 when the account gives 0 or less.
                const quint16 port = m_Account.port > 0 ? quint16(m_Account.port) : quint16(5061);
                m_Probe = new SipTlsProbe(m_Account.registrar.trimmed(), port, m_Account.caFile, this);
                // The message of the failure that started the probe is captured. If the
                // registration succeeds before the probe ends, its result is dropped.
                connect(m_Probe, &SipTlsProbe::finished, this, [this, message](const QString& fault) {
                    if (m_Registered)
                        return;
                    // An empty fault passes the library's message on as it is. Otherwise the
                    // result reads, for example, "no TLS connection to the registrar: <fault>
                    // (<message, at most 128 characters>)".
                    registrationFailed(fault.isEmpty() ? message
                                                       : QStringLiteral("no TLS connection to the registrar: %1 (%2)")
                                                             .arg(fault, message.left(128)));
                });
                m_Probe->start();
            }
            break;
        }
        registrationFailed(message);
        break;
    }
    case linphone::RegistrationState::Cleared:
        // Cleared reports Disconnected without a reason. m_WasRegistered stays as it was.
        m_Registered = false;
        emit linkStateChanged(Protocol::LinkDisconnected, QString());
        break;
    default: break;
    }
}

void SipCore::registrationFailed(const QString& message)
{
    // `lost` records whether the failure came while registered; it only picks the wording of the
    // log line.
    const bool lost = m_Registered;
    m_Registered = false;
    // The reason is capped at 512 characters for both the log and the signal.
    const QString reason = message.left(512);
    LOG_WARNING() << "SIP: the registration of " << m_Account.address.left(256) << (lost ? " was lost: " : " failed: ")
                  << reason;
    // A registration that held once is tried again, ever less often.
    if (m_WasRegistered && !m_Retry->isActive()) {
        // m_RetryMs holds the next delay: 1000, 2000, 4000, 8000, 16000, then 30000 from then on,
        // since 32000 is capped at RetryLongestMs. While a retry is already pending, further
        // failures neither double the delay nor push the retry back.
        m_Retry->start(m_RetryMs);
        m_RetryMs = qMin(m_RetryMs * 2, int(RetryLongestMs));
    }
    // Before any success the link is LinkFailed and no retry is armed. After a success it is
    // LinkReconnecting.
    emit linkStateChanged(m_WasRegistered ? Protocol::LinkReconnecting : Protocol::LinkFailed, reason);
}

QString SipCore::idOf(const std::shared_ptr<linphone::Call>& call) const
{
    // A linear search that compares the library's underlying objects rather than the shared_ptr
    // wrappers. Ended records still match here, and the result is empty when no record matches.
    for (auto it = m_Calls.begin(); it != m_Calls.end(); ++it)
        if (it->call && it->call->cPtr() == call->cPtr())
            return it.key();
    return QString();
}

SipCore::CallRecord* SipCore::recordOf(const QString& call, QString* why)
{
    // Ended records stay in m_Calls until Released, but recordOf treats them as gone.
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
    // value() gives a default record for an unknown id, so this returns "". Ended records are
    // still read here, so the accessors answer until Released removes the call.
    return m_Calls.value(call).peer;
}

QString SipCore::stateOf(const QString& call) const
{
    return m_Calls.value(call).state;
}

QString SipCore::failureOf(const QString& call) const
{
    return m_Calls.value(call).failure;
}

QString SipCore::receivedTones(const QString& call) const
{
    return m_Calls.value(call).tones;
}

SipCore::CallRecord* SipCore::recordIn(const QString& call, const QString& state, QString* why)
{
    CallRecord* record = recordOf(call, why);
    // The call must be in exactly `state`. For example, a held-by-peer call passes neither the
    // Active nor the Held check.
    if (record && record->state != state) {
        if (why)
            *why = QStringLiteral("the call %1 is not %2").arg(call.left(64), state);
        return nullptr;
    }
    // A re-INVITE of either side is under way: its answer decides.
    if (record && record->changing) {
        if (why)
            *why = QStringLiteral("the call %1 is changing (a hold or resume under way)").arg(call.left(64));
        return nullptr;
    }
    return record;
}

void SipCore::onCallState(const std::shared_ptr<linphone::Call>& call, int state, const QString& message)
{
    // A call that the conference or the transfers claim is not handled here.
    if (m_Conference->takeCallState(call, state) || m_Transfers->takeCallState(call, state))
        return;
    QString id = idOf(call);
    const auto callState = linphone::Call::State(state);
    // Calls placed by place() are in m_Calls before any iteration reports OutgoingInit, so an
    // unknown call in that state is taken as the library's call to a transfer target.
    if (id.isEmpty() && callState == linphone::Call::State::OutgoingInit) {
        takeReferredCall(call);
        return;
    }
    if (id.isEmpty()) {
        // Any other state of an unknown call concerns a call refused busy, or none.
        if (callState != linphone::Call::State::IncomingReceived) {
            takeRefused(call, state);
            return;
        }
        // The limit is checked before an id is allocated, so a refused caller uses no id.
        if (refuseBeyondLimit(call))
            return;
        // Ids count up from 1 ("sip-call-1", "sip-call-2", …) and are never reused.
        id = QStringLiteral("sip-call-%1").arg(++m_NextCall);
        CallRecord record;
        record.call = call;
        record.incoming = true;
        const auto remote = call->getRemoteAddress();
        // The party is the remote URI reduced to a plain address, with the domain after '@' in the
        // account's address used as the default.
        record.peer = SipText::plainAddress(SipText::addressOf(remote ? text(remote->asStringUriOnly()) : QString(),
                                                               m_Account.address.section(QLatin1Char('@'), 1)));
        const QString name = remote ? text(remote->getDisplayName()) : QString();
        const QString plain = SipText::plainName(name);
        // The log gives only the length of the original name, not its content.
        if (plain != name)
            LOG_WARNING() << "SIP: the display name of a call from " << record.peer.left(256)
                          << " was cut to plain text (" << name.size() << " characters)";
        const auto offered = call->getRemoteParams();
        // Whether the caller offered video; answer() adds video only when this is true.
        record.video = offered && offered->videoEnabled();
        m_Calls.insert(id, record);
        LOG_INFO() << "SIP: call " << id << " from " << record.peer.left(256);
        emit incoming(id, record.peer, plain);
        return;
    }
    CallRecord& record = m_Calls[id];
    // An ended record only waits for Released, which drops it.
    if (record.ended) {
        if (callState == linphone::Call::State::Released)
            m_Calls.remove(id);
        return;
    }
    switch (callState) {
    case linphone::Call::State::OutgoingRinging:
    case linphone::Call::State::OutgoingEarlyMedia:
        // A transferred call rings at its target while it goes on here.
        if (!record.connected)
            setState(id, record, CallsWords::Value::Ringing);
        break;
    case linphone::Call::State::Pausing:
    case linphone::Call::State::Resuming:
    case linphone::Call::State::Updating:
    // While `changing` is set, recordIn refuses hold, resume and tones. The Connected,
    // StreamsRunning, Paused and PausedByRemote states clear it.
    case linphone::Call::State::UpdatedByRemote: record.changing = true; break;
    case linphone::Call::State::Connected:
    case linphone::Call::State::StreamsRunning:
        // Connected, or running again after a pause on either side; the
        // streams are new, and take the microphone's mute again.
        record.connected = true;
        record.changing = false;
        if (callState == linphone::Call::State::StreamsRunning && record.muted)
            call->setMicrophoneMuted(true);
        setState(id, record, CallsWords::Value::Active);
        // Changes of video are judged only once the streams run, not at Connected.
        if (callState == linphone::Call::State::StreamsRunning)
            onStreamsRunning(id, record);
        break;
    case linphone::Call::State::Paused:
        record.changing = false;
        setState(id, record, CallsWords::Value::Held);
        break;
    case linphone::Call::State::PausedByRemote:
        record.changing = false;
        // A call this side holds stays held when the far side pauses too.
        if (record.state != CallsWords::Value::Held)
            setState(id, record, CallsWords::Value::HeldByPeer);
        break;
    case linphone::Call::State::Error:
    case linphone::Call::State::End: {
        // The record is kept, marked ended, until Released, so failureOf(call) and stateOf still
        // answer in between.
        record.ended = true;
        releaseVideo(record);
        const QString reason = reasonOf(record);
        record.failure = failureOf(record, message);
        LOG_INFO() << "SIP: call " << id << " ended: " << reason << " (" << message.left(256) << ")";
        if (!record.failure.isEmpty())
            LOG_WARNING() << "SIP: call " << id << " with " << record.peer.left(256) << " failed: " << record.failure;
        emit ended(id, reason);
        break;
    }
    case linphone::Call::State::Released: m_Calls.remove(id); break;
    default: break;
    }
}

void SipCore::takeReferredCall(const std::shared_ptr<linphone::Call>& call)
{
    // The far party transferred this side's call: the library calls the
    // target in a call of its own, which goes on under the transferred
    // call's id, active again (the transferor held it).
    const auto transferer = call->getTransfererCall();
    // When the transferor's call is unknown or ended, the new call stays untracked.
    const QString id = transferer ? idOf(transferer) : QString();
    CallRecord* record = id.isEmpty() ? nullptr : recordOf(id, nullptr);
    if (!record)
        return;
    const auto target = call->getRemoteAddress();
    const QString to = QStringLiteral("sip:")
                       + SipText::addressOf(target ? text(target->asStringUriOnly()) : QString(),
                                            m_Account.address.section(QLatin1Char('@'), 1));
    // SipTransfers gets the old call and the new one before the record switches over.
    m_Transfers->referred(id, record->call, call);
    // From now on idOf maps the new call's states to the same id.
    record->call = call;
    record->changing = false;
    LOG_INFO() << "SIP: call " << id << " transferred by the far side to " << to.left(256);
    emit transferred(id, to, true);
    setState(id, *record, CallsWords::Value::Active);
}

void SipCore::onTransferState(const std::shared_ptr<linphone::Call>& call, int state)
{
    // Only transfers that this side started (transferTo set) are followed here.
    if (m_Transfers->takeTransferState(call, state))
        return;
    const QString id = idOf(call);
    CallRecord* record = id.isEmpty() ? nullptr : recordOf(id, nullptr);
    if (!record || record->transferTo.isEmpty())
        return;
    const auto transferState = linphone::Call::State(state);
    if (transferState == linphone::Call::State::Connected) {
        // The target took the call; the library ends this one.
        LOG_INFO() << "SIP: call " << id << " transferred to " << record->transferTo.left(256);
        // The library ends the call next. With endedBy set, reasonOf reports TransferredAway.
        record->endedBy = CallsWords::Value::TransferredAway;
        emit transferred(id, record->transferTo, false);
    } else if (transferState == linphone::Call::State::Error) {
        LOG_WARNING() << "SIP: the transfer of call " << id << " to " << record->transferTo.left(256) << " failed";
        // Clearing transferTo lets the user try another transfer.
        record->transferTo.clear();
    }
}

void SipCore::setState(const QString& id, CallRecord& record, const QString& state)
{
    // A repeated state emits nothing. Ringing is emitted but not logged.
    if (record.state == state)
        return;
    record.state = state;
    if (state != CallsWords::Value::Ringing)
        LOG_INFO() << "SIP: call " << id << " is " << state;
    emit stateChanged(id, state);
}

void SipCore::onTone(const std::shared_ptr<linphone::Call>& call, int tone)
{
    // A null call is ignored, and so is a call without a live record.
    const QString id = call ? idOf(call) : QString();
    CallRecord* record = id.isEmpty() ? nullptr : recordOf(id, nullptr);
    if (!record)
        return;
    if (!SipText::isTelephoneEvent(tone)) {
        LOG_WARNING() << "SIP: call " << id << " received a tone that is no telephone event (" << tone << ")";
        return;
    }
    // The event's value is the key's character code.
    const QChar key = QLatin1Char(char(tone));
    record->tones.append(key);
    // Only the last 1024 tones are kept: the 1025th drops the first.
    if (record->tones.size() > MaxReceivedTones)
        record->tones.remove(0, record->tones.size() - MaxReceivedTones);
    LOG_INFO() << "SIP: call " << id << " received the tone " << QString(key);
    emit toneReceived(id, key);
}

QString SipCore::reasonOf(const CallRecord& record) const
{
    // What the user did, or a transfer away, comes first.
    if (!record.endedBy.isEmpty())
        return record.endedBy;
    if (record.connected)
        return CallsWords::Value::Remote;
    // A call that rang here and ended unanswered: the caller gave up (a
    // missed call).
    if (record.incoming)
        return CallsWords::Value::Remote;
    // The far side rang and then gave up waiting for an answer (408, or
    // 480 as our own program and others answer then; a 480 before any
    // ringing is a user who is not there).
    const auto error = record.call->getErrorInfo();
    // Without error info the code is 0 and the library's reason decides.
    const int code = error ? error->getProtocolCode() : 0;
    if (code == 408 || (code == 480 && record.state == CallsWords::Value::Ringing))
        return CallsWords::Value::NoAnswer;
    // Busy and do-not-disturb both end as Busy; any reason not listed means Unreachable.
    switch (record.call->getReason()) {
    case linphone::Reason::Busy:
    case linphone::Reason::DoNotDisturb: return CallsWords::Value::Busy;
    case linphone::Reason::Declined: return CallsWords::Value::Declined;
    case linphone::Reason::NotAnswered: return CallsWords::Value::NoAnswer;
    default: return CallsWords::Value::Unreachable;
    }
}

QString SipCore::failureOf(const CallRecord& record, const QString& message) const
{
    // Only an outgoing call that never connected and was refused as not acceptable gets a failure
    // text.
    if (record.incoming || record.connected || record.call->getReason() != linphone::Reason::NotAcceptable)
        return QString();
    // A side that requires SRTP turns down media without it (488); an
    // offer of SRTP is taken by a side that asks for none.
    const bool requires = m_Account.mediaEncryption.trimmed().toLower() == QLatin1String("srtp");
    const QString failure = requires ? QStringLiteral("the far side refused the media of the call, which this "
                                                      "account requires to be SRTP")
                                     : QStringLiteral("the far side refused the media of the call: it may require "
                                                      "SRTP, which this account does not use");
    const auto error = record.call->getErrorInfo();
    const int code = error ? error->getProtocolCode() : 0;
    // With code 488 and the message "Not Acceptable Here" this appends " (488 Not Acceptable
    // Here)". With code 0 the number and its space are left out.
    return failure
           + QStringLiteral(" (%1%2)").arg(code > 0 ? QString::number(code) + QLatin1Char(' ') : QString(),
                                           message.left(128));
}

QString SipCore::place(const QString& to, QString* why, bool video)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!m_Core) {
        *why = QStringLiteral("calls are not started");
        return QString();
    }
    // A bare user is completed with the account's domain.
    const QString address = SipText::addressOf(to, m_Account.address.section(QLatin1Char('@'), 1));
    const auto remote
        = address.isEmpty() ? nullptr : linphone::Factory::get()->createAddress(text(QStringLiteral("sip:") + address));
    if (!remote) {
        *why = QStringLiteral("\"%1\" is no address to call").arg(to.left(256));
        return QString();
    }
    // Passing null asks for parameters for a new outgoing call.
    const auto params = m_Core->createCallParams(nullptr);
    params->enableVideo(video);
    const auto call = m_Core->inviteAddressWithParams(remote, params);
    if (!call) {
        *why = QStringLiteral("the call to %1 could not be placed").arg(address.left(256));
        return QString();
    }
    const QString id = QStringLiteral("sip-call-%1").arg(++m_NextCall);
    CallRecord record;
    record.call = call;
    record.peer = address;
    record.video = video;
    // 1 or 0 records what this side asked for the video of this call.
    record.videoWanted = video ? 1 : 0;
    // The record starts with an empty state, so stateOf gives "" until the call rings or connects.
    m_Calls.insert(id, record);
    LOG_INFO() << "SIP: call " << id << " to " << address.left(256);
    return id;
}

SipCore::CallRecord* SipCore::ringingHere(const QString& call, QString* why)
{
    CallRecord* record = recordOf(call, why);
    // Only an incoming call not yet connected rings here.
    if (record && (!record->incoming || record->connected)) {
        if (why)
            *why = QStringLiteral("the call %1 is not ringing here").arg(call);
        return nullptr;
    }
    return record;
}

bool SipCore::answer(const QString& call, QString* why, bool video)
{
    CallRecord* record = ringingHere(call, why);
    if (!record)
        return false;
    // The parameters come from the incoming call. Video needs both the request and the caller's
    // offer.
    const auto params = m_Core->createCallParams(record->call);
    record->videoWanted = video && record->video ? 1 : 0;
    params->enableVideo(video && record->video);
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
    // endedBy is set before decline, so reasonOf reports Declined when the call ends.
    record->endedBy = CallsWords::Value::Declined;
    record->call->decline(linphone::Reason::Declined);
    return true;
}

bool SipCore::hangUp(const QString& call, QString* why)
{
    // A conference that this side hosts is hung up as a whole by SipConference.
    if (m_Conference->hosts(call))
        return m_Conference->hangUp(call, why);
    CallRecord* record = recordOf(call, why);
    if (!record)
        return false;
    // endedBy is set first so the end reads HungUp.
    record->endedBy = CallsWords::Value::HungUp;
    record->call->terminate();
    return true;
}

bool SipCore::hold(const QString& call, QString* why)
{
    return pause(call, true, why);
}

bool SipCore::resume(const QString& call, QString* why)
{
    return pause(call, false, why);
}

bool SipCore::pause(const QString& call, bool on, QString* why)
{
    // Hold needs an active call and resume a held one; a held-by-peer call takes neither.
    CallRecord* record = recordIn(call, on ? CallsWords::Value::Active : CallsWords::Value::Held, why);
    if (!record)
        return false;
    if ((on ? record->call->pause() : record->call->resume()) != 0) {
        if (why)
            *why = QStringLiteral("the call %1 could not be %2 now")
                       .arg(call.left(64), on ? QStringLiteral("held") : QStringLiteral("resumed"));
        return false;
    }
    // The new state follows only when the far side answers the re-INVITE.
    record->changing = true;
    return true;
}

bool SipCore::setMuted(const QString& call, bool muted, QString* why)
{
    CallRecord* record = recordOf(call, why);
    if (!record)
        return false;
    // The stored flag is applied again whenever new streams run.
    record->muted = muted;
    record->call->setMicrophoneMuted(muted);
    LOG_INFO() << "SIP: call " << call << (muted ? " muted" : " unmuted");
    return true;
}

bool SipCore::transfer(const QString& call, const QString& to, QString* why)
{
    CallRecord* record = recordOf(call, why);
    if (!record)
        return false;
    const QString address = SipText::addressOf(to, m_Account.address.section(QLatin1Char('@'), 1));
    // An address longer than 1024 characters is refused without being parsed.
    const auto target = address.isEmpty() || to.size() > 1024
                            ? nullptr
                            : linphone::Factory::get()->createAddress(text(QStringLiteral("sip:") + address));
    QString refused;
    // The checks run in order and the first failing one gives the reason; the library is asked
    // only when all others pass.
    if (!target)
        refused = QStringLiteral("\"%1\" is no address to transfer to").arg(to.left(64));
    else if (!record->connected)
        refused = QStringLiteral("the call %1 is not connected").arg(call.left(64));
    else if (!record->transferTo.isEmpty())
        refused = QStringLiteral("the call %1 is being transferred").arg(call.left(64));
    else if (record->call->transferTo(target) != 0)
        refused = QStringLiteral("the call %1 could not be transferred now").arg(call.left(64));
    if (!refused.isEmpty()) {
        if (why)
            *why = refused;
        return false;
    }
    // onTransferState follows the transfer only while transferTo is set.
    record->transferTo = QStringLiteral("sip:") + address;
    return true;
}

bool SipCore::isMuted(const QString& call) const
{
    const auto it = m_Calls.find(call);
    // The library is asked directly, so the answer can differ from the stored flag; an ended
    // record still answers.
    return it != m_Calls.end() && it->call && it->call->getMicrophoneMuted();
}

bool SipCore::sendTones(const QString& call, const QString& tones, QString* why)
{
    CallRecord* record = recordIn(call, CallsWords::Value::Active, why);
    if (!record)
        return false;
    // telephoneEvents drops "+" and ",", which carry no tone.
    const QString events = SipText::telephoneEvents(tones);
    if (events.size() != tones.size())
        LOG_INFO() << "SIP: call " << call << ": \"+\" and \",\" carry no tone, " << (tones.size() - events.size())
                   << " left out";
    // The library sends a sequence at a time: tones asked for while one
    // goes out (keys pressed in quick succession) wait for their turn.
    if (record->waitingTones.size() + events.size() > MaxWaitingTones) {
        if (why)
            *why = QStringLiteral("the call %1 has %2 tones waiting already")
                       .arg(call.left(64))
                       .arg(record->waitingTones.size());
        return false;
    }
    record->waitingTones += events;
    // The tones go out at once when the library takes them; otherwise the next tick tries again.
    sendWaitingTones();
    return true;
}

void SipCore::sendWaitingTones()
{
    // Runs on every tick and after each sendTones call.
    for (auto it = m_Calls.begin(); it != m_Calls.end(); ++it) {
        CallRecord& record = it.value();
        if (record.waitingTones.isEmpty())
            continue;
        // The waiting tones of an ended call, or of a record without a call, are dropped.
        if (record.ended || !record.call) {
            record.waitingTones.clear();
            continue;
        }
        // The whole waiting sequence goes to the library at once. When it is refused, the sequence
        // is kept for the next tick.
        if (record.call->sendDtmfs(text(record.waitingTones)) == 0)
            record.waitingTones.clear();
    }
}

} // namespace Sip
} // namespace Vyx
