/*
 * Drives one XMPP sign-in and the session after it on a QXmppClient. start() checks the address
 * and asks XmppServerChoice for a configuration; onConnected() reports the whole sign-in sequence
 * or ends a reconnection. onError(), onRefused(), onNoAnswer() and onDisconnected() sort each
 * trouble into a failed sign-in (fail), a reconnection (beginReconnect) or a lasting loss (lose).
 * m_Opened, m_Closing and m_Finished choose the path; once fail, lose, close or abandon sets
 * m_Finished, the handlers return at once. State checks compare numbers, relying on the states
 * being numbered in sign-in order.
 */
#include "XmppSession.h"

#include "XmppAvatarPep.h"
#include "XmppChannel.h"
#include "XmppPhotos.h"
#include "XmppServerChoice.h"
#include "XmppSignInChecks.h"
#include "XmppStreamGuard.h"
#include "XmppTraffic.h"
#include "XmppTransfers.h"
#include "XmppVCards.h"

#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/RoutedChannel.h>
#include <Vyx/Backend/Vocabulary/Files.h>
#include <Vyx/Utils/ConfigurationIds.h>

#include <Hyl/Core/Logging/Log.h>

#include <QTimer>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppPresence.h>
#include <QXmppUtils.h>

namespace Vyx {
namespace Xmpp {

using namespace Backend::Protocol;

// The choice goes on only while the session is neither finished nor closing. Everything below is
// wired before start(), which runs from the event loop, so the first stateChanged comes after the
// constructor has returned.
XmppSession::XmppSession(const Backend::SignIn& signIn, QObject* parent, ServiceLookup* lookup,
                         SystemAuthorities* authorities)
    : Session(parent)
    , m_SignIn(signIn)
    , m_Choice(new XmppServerChoice([this] { return !m_Finished && !m_Closing; }, lookup, authorities, this))
{
    QString user = signIn.user.trimmed();
    if (user.startsWith(QLatin1String("xmpp:"), Qt::CaseInsensitive))
        user = user.mid(5);
    m_Bare = QXmppUtils::jidToBareJid(user).toLower();
    m_Client = new QXmppClient(this);
    // Before the first presence: its capabilities ask for the contacts' avatars.
    m_Client->addExtension(new XmppAvatarPep);
    // The stanzas from the first on, for the debug console.
    m_Traffic = new XmppTraffic(m_Client, this);
    m_Guard = new XmppStreamGuard(m_Client, this);
    // Queued: the guard tells from inside the socket's signal.
    connect(m_Guard, &XmppStreamGuard::refused, this, &XmppSession::onRefused, Qt::QueuedConnection);
    m_Deadline = new QTimer(this);
    m_Deadline->setSingleShot(true);
    // 30 s unless setAnswerTimeoutMs() says otherwise; any later ConnectingState of the client
    // restarts it.
    m_Deadline->setInterval(30000);
    connect(m_Deadline, &QTimer::timeout, this, &XmppSession::onNoAnswer);
    // The clock runs only while the client connects: any other state stops it.
    connect(m_Client, &QXmppClient::stateChanged, this, [this](QXmppClient::State state) {
        if (state == QXmppClient::ConnectingState)
            m_Deadline->start();
        else
            m_Deadline->stop();
    });
    m_Reconnect = new XmppReconnect(m_Client, this);
    // Running out of reconnection time ends an opened session as a lost connection.
    connect(m_Reconnect, &XmppReconnect::gaveUp, this, [this](const QString& why) { lose(why, ConnectionError); });
    connect(m_Client, &QXmppClient::connected, this, &XmppSession::onConnected);
    connect(m_Client, &QXmppClient::disconnected, this, &XmppSession::onDisconnected);
    connect(m_Client, &QXmppClient::error, this, [this](QXmppClient::Error error) { onError(int(error)); });
    m_Certificates = new XmppCertificates(m_Client, QXmppUtils::jidToDomain(m_Bare), signIn.trustedCertificates, this);
    m_StreamErrors = new XmppStreamErrorReader;
    m_Client->addExtension(m_StreamErrors);
    connect(m_Client, &QXmppClient::sslErrors, this, [this](const QList<QSslError>& errors) {
        // A certificate the user trusted lets the handshake go on.
        if (m_Certificates->check(errors))
            return;
        // Kept for onError(), which reads the flag and the text when the connection then fails, to
        // tell a certificate problem from other socket errors.
        m_TlsFailed = true;
        m_TlsText = m_Certificates->errorText();
    });
    QTimer::singleShot(0, this, &XmppSession::start);
}

XmppSession::~XmppSession()
{
    // The client is a child and is deleted after this body; cutting its signals first keeps a last
    // error or disconnected signal from reaching a half-destroyed session.
    if (m_Client)
        m_Client->disconnect(this);
}

QString XmppSession::accountName() const
{
    // The account shows once the sign-in reached Authenticating, by the states' numeric order, or
    // once the session opened.
    return m_Opened || m_State >= Authenticating ? m_Bare : QString();
}

QString XmppSession::serviceAddress() const
{
    return m_State >= Connecting ? QXmppUtils::jidToDomain(m_Bare) : QString();
}

QMap<int, QVariant> XmppSession::configuration() const
{
    // An XMPP account is one of messages and presence: the card shows the
    // contact's picture and presence, a chat opens its window at once.
    return {{ConfigurationId::ImAndPresence, true}};
}

QList<int> XmppSession::subSessionTypes() const
{
    return {Backend::Protocol::Xmpp};
}

void XmppSession::setReconnectSeconds(int seconds)
{
    if (seconds < 0)
        return;
    ReconnectPolicy policy = m_Reconnect->policy();
    // Example: 100000 s is capped at 86400 s and stored as 86,400,000 ms.
    policy.giveUpMs = qMin(seconds, 24 * 3600) * 1000;
    m_Reconnect->setPolicy(policy);
}

void XmppSession::setStanzaLimitKiB(int kib)
{
    // Example: 2048 KiB gives 2,097,152 bytes; anything below the meter's default, negatives
    // included after the clamp to 0, keeps the default; the top is 1 GiB.
    const qint64 bytes = qint64(qBound(0, kib, 1024 * 1024)) * 1024;
    m_Guard->meter().maxStanzaBytes = qMax(bytes, XmlStreamMeter::DefaultMaxStanzaBytes);
}

void XmppSession::setAnswerTimeoutMs(int ms)
{
    // Zero or negative becomes 1 ms.
    m_Deadline->setInterval(qMax(1, ms));
}

void XmppSession::onNoAnswer()
{
    if (m_Finished || m_Closing)
        return;
    const QString text = QStringLiteral("the server did not answer in time");
    // Before opening, silence fails the sign-in; once open, only a reconnection attempt in
    // progress is counted as failed and its client disconnected. An opened session not
    // reconnecting has nothing to time.
    if (!m_Opened) {
        // A failure is never reported in a state before Connecting: an earlier m_State is raised
        // to it.
        fail(m_State < Connecting ? Connecting : m_State, ServerError, text, NoAnswer);
    } else if (m_Reconnect->isActive()) {
        m_Reconnect->attemptFailed(text);
        m_Client->disconnectFromServer();
    }
}

void XmppSession::onRefused(const QString& why)
{
    if (m_Finished || m_Closing)
        return;
    const QString text = QStringLiteral("the server sent %1; the connection was closed").arg(why);
    // Before opening this fails the sign-in with the server's words as the reason; during a
    // reconnection it counts as a failed attempt; otherwise it starts one.
    if (!m_Opened) {
        fail(m_State < Connecting ? Connecting : m_State, ServerError, text, ProtocolViolation, why);
    } else if (m_Reconnect->isActive()) {
        m_Reconnect->attemptFailed(text);
    } else {
        beginReconnect(text);
    }
}

void XmppSession::setLink(int state)
{
    // The session's links exist once its configuration is ready.
    if (m_LinkState == state || !m_Configured)
        return;
    m_LinkState = state;
    emit subSessionStateChanged(Backend::Protocol::Xmpp, state);
}

void XmppSession::start()
{
    if (m_Finished || m_Closing)
        return;
    const QString domain = QXmppUtils::jidToDomain(m_Bare);
    // Both halves are needed: "example.org" alone has no user and fails as an AuthenticationError,
    // quoting at most 256 characters of what was typed.
    if (QXmppUtils::jidToUser(m_Bare).isEmpty() || domain.isEmpty()) {
        fail(Authenticating, AuthenticationError,
             QStringLiteral("an XMPP account is written user@domain; \"%1\" is not").arg(m_SignIn.user.left(256)));
        return;
    }
    m_State = Connecting;
    emit stateChanged(Connecting);
    // The time a server has to answer runs from here: a look-up or
    // authorities that never come end the sign-in as well.
    m_Deadline->start();
    // The configuration may come at once or after a look-up, at most once per choose(); the client
    // then signs in with an available presence of priority 5.
    m_Choice->choose(m_SignIn, m_Bare, [this](const QXmppConfiguration& config) {
        QXmppPresence initial(QXmppPresence::Available);
        initial.setPriority(5);
        m_Client->connectToServer(config, initial);
    });
}

void XmppSession::onConnected()
{
    if (m_Finished || m_Closing)
        return;
    // A connection while opened ends a reconnection; one with no reconnection running is ignored.
    if (m_Opened) {
        if (m_Reconnect->isActive()) {
            m_Reconnect->finish();
            m_TlsFailed = false;
            setLink(LinkConnected);
            LOG_INFO() << "XMPP: the connection of " << m_Bare << " is back";
            emit reconnecting(false);
            emit reconnected();
        }
        return;
    }
    // A first connection reports every sign-in step at once, with configurationReady in the
    // middle; m_Configured is set there so the link states that follow, connecting then connected,
    // are emitted.
    for (int step : {Authenticating, FetchingConfiguration, ConfigurationReceived}) {
        m_State = step;
        emit stateChanged(step);
    }
    m_Configured = true;
    emit configurationReady();
    for (int step : {PreparingSession, StartingServices, ConnectingXmpp}) {
        m_State = step;
        emit stateChanged(step);
        if (step == ConnectingXmpp)
            setLink(LinkConnecting);
    }
    setLink(LinkConnected);
    m_Opened = true;
    m_State = SignedIn;
    LOG_INFO() << "XMPP: signed in as " << m_Bare;
    emit stateChanged(SignedIn);
    emit opened();
}

void XmppSession::onError(int error)
{
    if (m_Finished)
        return;
    int kind = ConnectionError;
    int cause = NoCause;
    QString reason;
    QString text;
    // Where the sign-in was going (the configuration's host, else the domain).
    const QString host = m_Client->configuration().host().isEmpty() ? QXmppUtils::jidToDomain(m_Bare)
                                                                    : m_Client->configuration().host();
    switch (QXmppClient::Error(error)) {
    case QXmppClient::XmppStreamError: {
        const auto condition = m_Client->xmppStreamError();
        // The not-authorized condition is taken as a wrong password or unknown account; any other
        // condition is a server error with the server's own text as the reason.
        if (condition == QXmppStanza::Error::NotAuthorized) {
            kind = AuthenticationError;
            cause = WrongPassword;
            text = QStringLiteral("authentication failed: wrong password or unknown account");
        } else {
            kind = ServerError;
            cause = StreamError;
            reason = m_StreamErrors->reason();
            text = QStringLiteral("the server ended the stream (condition %1%2)")
                       .arg(int(condition))
                       .arg(reason.isEmpty() ? QString() : QStringLiteral(", ") + reason);
        }
        break;
    }
    case QXmppClient::KeepAliveError:
        kind = ConnectionError;
        text = QStringLiteral("the server stopped answering");
        break;
    default: {
        const auto socket = m_Client->socketError();
        // Certificate trouble is either flagged by the sslErrors handler or reported by the socket
        // as a TLS failure.
        if (m_TlsFailed || socket == QAbstractSocket::SslHandshakeFailedError
            || socket == QAbstractSocket::SslInternalError || socket == QAbstractSocket::SslInvalidUserDataError) {
            // Only a sign-in not yet opened nor closing, whose certificate's verdict is Ask, stops
            // for the user; every other TLS failure ends as a ConfigurationError.
            if (!m_Opened && !m_Closing && m_TlsFailed && m_Certificates->verdict() == XmppCertificates::Ask) {
                certificateFailed();
                return;
            }
            kind = ConfigurationError;
            const auto verdict = m_TlsFailed ? m_Certificates->verdict() : XmppCertificates::Untrusted;
            // Example: an expired certificate gives CertificateExpired; a socket TLS failure
            // without the flag counts as untrusted.
            cause = verdict == XmppCertificates::Expired     ? CertificateExpired
                    : verdict == XmppCertificates::OtherName ? CertificateNameMismatch
                                                             : CertificateUntrusted;
            reason = QXmppUtils::jidToDomain(m_Bare);
            text = QStringLiteral("the server's certificate is not trusted: %1")
                       .arg(m_TlsText.isEmpty() ? m_Client->socketErrorString() : m_TlsText);
        } else if (socket == QAbstractSocket::HostNotFoundError) {
            kind = ConnectionError;
            cause = ServerNotFound;
            reason = host;
            text = QStringLiteral("host not found");
        } else if (socket == QAbstractSocket::ConnectionRefusedError) {
            kind = ServerError;
            cause = ConnectionRefused;
            // Example: "example.org:5222".
            reason = QStringLiteral("%1:%2").arg(host).arg(m_Client->configuration().port());
            text = QStringLiteral("connection refused: no XMPP server listens there");
        } else if (socket == QAbstractSocket::SocketTimeoutError) {
            kind = ServerError;
            cause = NoAnswer;
            text = QStringLiteral("the server did not answer in time");
        } else {
            kind = ConnectionError;
            text = QStringLiteral("network error: %1").arg(m_Client->socketErrorString());
        }
        break;
    }
    }
    // Once open, the session tries again unless the fault lasts; either way the sign-in failure
    // below is skipped.
    if (m_Opened && !m_Closing) {
        // Another sign-in of the same resource, or an account the server
        // no longer takes: no attempt mends that.
        const bool lasting = kind == AuthenticationError
                             || (QXmppClient::Error(error) == QXmppClient::XmppStreamError
                                 && m_Client->xmppStreamError() == QXmppStanza::Error::Conflict);
        if (lasting) {
            m_Reconnect->stop();
            // A refused account keeps AuthenticationError; a conflict is reported as a lost
            // connection.
            lose(text, kind == AuthenticationError ? AuthenticationError : ConnectionError);
        } else if (m_Reconnect->isActive()) {
            m_Reconnect->attemptFailed(text);
        } else {
            beginReconnect(text);
        }
        return;
    }
    // Errors during a sign-out are dropped: onDisconnected() completes the close.
    if (m_Closing)
        return;
    fail(m_State < Connecting ? Connecting : m_State, kind, text, cause, reason);
}

void XmppSession::certificateFailed()
{
    const Backend::ServerCertificate certificate = m_Certificates->certificate();
    LOG_WARNING() << "XMPP: the certificate of " << certificate.server << " (SHA-256 " << certificate.sha256
                  << ") is issued by no trusted authority: " << m_TlsText << "; the user is asked";
    // The deadline stops so the question may wait for the user as long as it takes; the sign-in
    // stays unfinished until answerCertificate().
    m_AwaitingCertificate = true;
    m_Deadline->stop();
    emit certificateQuestion(certificate);
}

void XmppSession::answerCertificate(bool trusted)
{
    // Each question takes one answer; a second call, or one after the session ended, does nothing.
    if (!m_AwaitingCertificate || m_Finished || m_Closing)
        return;
    m_AwaitingCertificate = false;
    if (!trusted) {
        // From the event loop, as every signal of a session.
        QTimer::singleShot(0, this, [this] {
            if (m_Closing)
                return;
            fail(m_State < Connecting ? Connecting : m_State, ConfigurationError,
                 QStringLiteral("the server's certificate is not trusted: %1").arg(m_TlsText), CertificateUntrusted,
                 QXmppUtils::jidToDomain(m_Bare));
        });
        return;
    }
    // Trusting the certificate's SHA-256 fingerprint and clearing the TLS and stream-error state
    // lets start() run the whole sign-in again, a new choose() included.
    m_Certificates->trust(m_Certificates->certificate().sha256);
    m_TlsFailed = false;
    m_TlsText.clear();
    m_StreamErrors->clear();
    LOG_INFO() << "XMPP: the sign-in of " << m_Bare << " starts again with the certificate the user trusted";
    QTimer::singleShot(0, this, &XmppSession::start);
}

void XmppSession::beginReconnect(const QString& text)
{
    // Cleared so an ordinary error of the coming attempts is not taken for a certificate problem.
    m_TlsFailed = false;
    setLink(LinkReconnecting);
    emit reconnecting(true);
    m_Reconnect->begin(text);
}

// Ends an opened session for good: failed carries SignedIn as the state it was lost in, then
// Failed is entered, and closed and finished follow from the event loop.
void XmppSession::lose(const QString& text, int error)
{
    if (m_Finished)
        return;
    LOG_WARNING() << "XMPP: the connection of " << m_Bare << " is lost: " << text;
    m_FailureText = text;
    m_Finished = true;
    if (m_Reconnect->isActive())
        m_Reconnect->stop();
    setLink(LinkFailed);
    emit reconnecting(false);
    emit failed(SignedIn, error);
    m_State = Failed;
    emit stateChanged(Failed);
    if (m_Client)
        m_Client->disconnectFromServer();
    QTimer::singleShot(0, this, [this] {
        emit closed();
        emit finished();
    });
}

// Ends a sign-in that did not open: cause and reason are kept for failureCause() and
// failureReason(), and failed, stateChanged(Failed) and finished are emitted at once, in that
// order.
void XmppSession::fail(int state, int error, const QString& text, int cause, const QString& reason)
{
    if (m_Finished)
        return;
    m_Cause = cause;
    m_Reason = reason;
    LOG_WARNING() << "XMPP: the sign-in of \"" << m_SignIn.user.left(256) << "\" failed in state " << state << ": "
                  << text;
    m_FailureText = text;
    m_Finished = true;
    setLink(LinkFailed);
    if (m_Client)
        m_Client->disconnectFromServer();
    emit failed(state, error);
    m_State = Failed;
    emit stateChanged(Failed);
    emit finished();
}

void XmppSession::onDisconnected()
{
    // During a sign-out, the client's disconnection is what completes it.
    if (m_Closing && !m_Finished) {
        close();
        return;
    }
    // The server closed the stream without an error: lost as well.
    if (!m_Opened || m_Finished || m_Closing)
        return;
    const QString why = QStringLiteral("the server closed the stream");
    if (m_Reconnect->isActive())
        m_Reconnect->attemptFailed(why);
    else
        beginReconnect(why);
}

// Returns false when the session already ended or is closing; the work itself is posted, so the
// caller has its answer before any signal.
bool XmppSession::signOut()
{
    if (m_Finished || m_Closing)
        return false;
    m_Closing = true;
    m_Reconnect->stop();
    LOG_INFO() << "XMPP: sign-out of " << m_Bare << " in state " << m_State;
    QTimer::singleShot(0, this, [this] {
        if (m_Finished)
            return;
        m_State = SigningOut;
        emit stateChanged(SigningOut);
        setLink(LinkDisconnecting);
        if (m_Client && m_Client->state() != QXmppClient::DisconnectedState)
            m_Client->disconnectFromServer(); // "disconnected" follows
        // A sign-in again that was still connecting ends at once.
        if (!m_Client || m_Client->state() == QXmppClient::DisconnectedState)
            close();
    });
    return true;
}

// The orderly end: link disconnected, SignedOut, then closed and finished.
void XmppSession::close()
{
    if (m_Finished)
        return;
    m_Finished = true;
    setLink(LinkDisconnected);
    m_State = SignedOut;
    emit stateChanged(SignedOut);
    emit closed();
    emit finished();
}

// Ends without a signal of its own: no failed, stateChanged or finished is emitted, and the
// client's signals are cut before it disconnects so none of the handlers run.
void XmppSession::abandon()
{
    if (m_Finished)
        return;
    LOG_INFO() << "XMPP: sign-in of \"" << m_SignIn.user.left(256) << "\" abandoned in state " << m_State;
    m_Finished = true;
    m_Reconnect->stop();
    if (m_Client) {
        m_Client->disconnect(this);
        m_Client->disconnectFromServer();
    }
}

Backend::Channel* XmppSession::createChannel(QObject* parent)
{
    // The one place where this session's areas find their link: XMPP
    // carries contacts, presence, chats and files; every other area stays
    // without a channel, so the session makes no controller for it.
    auto* routed = new Backend::RoutedChannel(parent);
    auto* channel = new XmppChannel(m_Client, m_Bare);
    routed->route(XmppChannel::carriedAreas(), channel);
    // Files through the client's stream initiation.
    routed->route({Backend::Vocabulary::Files::Area}, new XmppTransfers(m_Client));
    // Names from the vCards where the roster gives none.
    auto* cards = new XmppVCards(m_Client, channel, channel);
    channel->setNameSource([cards](const QString& jid) { return cards->nameOf(jid); });
    // Pictures both ways: the contacts' and the user's own.
    auto* photos = new XmppPhotos(m_Client, channel, m_Bare, XmppPhotoCache(), channel);
    channel->setPhotoSource([photos](const QString& jid) { return photos->photoOf(jid); });
    channel->setOwnPhotoSetter([photos](const QByteArray& bytes) { return photos->setOwn(bytes); });
    // The debug console shows the stanzas themselves.
    routed->setTellsTraffic(true);
    // Every stanza the client exchanges goes to the routed channel, which tells it as traffic.
    connect(m_Traffic, &XmppTraffic::stanza, routed, &Backend::RoutedChannel::traffic);
    return routed;
}

} // namespace Xmpp
} // namespace Vyx
