#pragma once

#include "XmppReconnect.h"

#include <Vyx/Backend/Session.h>

class QTimer;
class QXmppClient;

namespace Vyx {
namespace Xmpp {

class XmppCertificates;
class XmppStreamErrorReader;
class ServiceLookup;
class SystemAuthorities;
class XmppServerChoice;
class XmppStreamGuard;
class XmppTraffic;

// One sign-in to an XMPP server and the session that follows, through a
// QXmppClient: the same steps and signals as the embedded service's
// sessions, so that the login window, the session's life and the
// lost-connection box work unchanged.
//
// Failures, each with its own line in the log, onto the session errors:
// | what                                   | error                  |
// |----------------------------------------|------------------------|
// | wrong password, unknown account        | AuthenticationError    |
// | no address given ("user@domain")       | AuthenticationError    |
// | host not found, network unreachable    | ConnectionError        |
// | connection refused, timed out          | ServerError            |
// | certificate not trusted, TLS refused   | ConfigurationError     |
// | certificate expired, for another name  | ConfigurationError     |
// | stream error of the server             | ServerError            |
// | the link lost while open, for good     | ConnectionError        |
//
// A link lost while open (the server stopped, the network gone, a stream
// error other than a conflict or a refused account) is not the session's
// end: `reconnecting(true)`, then the client signs in again by itself
// (XmppReconnect's policy) and the session goes on: `reconnected` and
// `reconnecting(false)`. Only when the time is up, or the server refuses
// the account, does the session fail with the lost connection.
//
// What the server sends goes through an XmppStreamGuard before QXmpp reads
// it: elements nested more than 256 levels deep, a stanza larger than the
// stanza limit (1 MiB unless raised) or a document type declaration close
// the connection ("the server sent a stanza larger than 1024 KiB; the
// connection was closed"): a ServerError while signing in, a lost link
// once open (signed in again as above).
//
// Each failure of a sign-in also has its cause (failureCause(), a
// Backend::Protocol::FailureCause) and what goes with it (failureReason():
// the server's name, or its own words when it ended the stream).
//
// A server certificate whose only fault is that no trusted authority issued
// it stops the sign-in with `certificateQuestion`; trusted
// (answerCertificate(true)), the sign-in starts again and takes exactly
// that certificate; a certificate in SignIn::trustedCertificates is taken
// without a question. Expired certificates and those for another name are
// never taken.
//
// Where it connects and what it trusts: XmppServerChoice, through `lookup`
// and `authorities`.
class XmppSession : public Backend::Session
{
    Q_OBJECT

public:
    // `lookup` and `authorities` stay their owner's; null: the session makes
    // its own.
    XmppSession(const Backend::SignIn& signIn, QObject* parent = nullptr, ServiceLookup* lookup = nullptr,
                SystemAuthorities* authorities = nullptr);
    ~XmppSession() override;

    const Backend::SignIn& signIn() const override { return m_SignIn; }
    bool wasOpened() const override { return m_Opened; }
    bool isFinished() const override { return m_Finished; }
    QString accountName() const override;
    QString displayName() const override { return accountName(); }
    QString serviceAddress() const override;
    QMap<int, QVariant> configuration() const override;
    int sessionType() const override { return 0; }
    QList<int> subSessionTypes() const override;
    bool signOut() override;
    void abandon() override;
    void answerDisclaimer(bool accepted) override { Q_UNUSED(accepted) }
    void answerCertificate(bool trusted) override;
    int failureCause() const override { return m_Cause; }
    QString failureReason() const override { return m_Reason; }
    Backend::Channel* createChannel(QObject* parent) override;

    // The QXmppClient of the session (tests, the debug console).
    QXmppClient* client() const { return m_Client; }
    // The stanzas the client exchanged, secrets hidden (the debug console).
    XmppTraffic* traffic() const { return m_Traffic; }
    // The text of the last failure, as logged.
    QString failureText() const { return m_FailureText; }
    // When and how long a lost link is tried again.
    void setReconnectPolicy(const ReconnectPolicy& policy) { m_Reconnect->setPolicy(policy); }
    // How long, in seconds, a lost link is tried again before the session
    // ends (the program's setting "xmpp/reconnect"; negative: unchanged).
    Q_INVOKABLE void setReconnectSeconds(int seconds);
    bool isReconnecting() const { return m_Reconnect->isActive(); }
    // The largest stanza taken from the server, in KiB (the program's
    // setting "xmpp/stanzalimit"); below the default 1024: unchanged.
    Q_INVOKABLE void setStanzaLimitKiB(int kib);
    // How long a connection may take from the first byte sent to the
    // signed-in stream (30 s): a server that goes silent while the client
    // signs in ends the sign-in ("the server did not answer in time"), or
    // the attempt to sign in again.
    void setAnswerTimeoutMs(int ms);

private:
    void start();
    void onConnected();
    void onDisconnected();
    void onError(int error);
    void fail(int state, int error, const QString& text, int cause = 0, const QString& reason = QString());
    // The TLS handshake failed on the server's certificate.
    void certificateFailed();
    void close();
    void setLink(int state);
    void lose(const QString& text, int error);
    void beginReconnect(const QString& text);
    void onRefused(const QString& why);
    void onNoAnswer();

    Backend::SignIn m_SignIn;
    QString m_Bare;
    QXmppClient* m_Client = nullptr;
    XmppReconnect* m_Reconnect = nullptr;
    XmppTraffic* m_Traffic = nullptr;
    XmppStreamGuard* m_Guard = nullptr;
    XmppCertificates* m_Certificates = nullptr;
    XmppStreamErrorReader* m_StreamErrors = nullptr;
    QTimer* m_Deadline = nullptr;
    XmppServerChoice* m_Choice = nullptr;
    int m_State = 0;
    int m_LinkState = 0;
    bool m_Configured = false;
    bool m_Opened = false;
    bool m_Finished = false;
    bool m_Closing = false;
    bool m_TlsFailed = false;
    // The sign-in waits for the user's answer about the certificate.
    bool m_AwaitingCertificate = false;
    QString m_TlsText;
    QString m_FailureText;
    int m_Cause = 0;
    QString m_Reason;
};

} // namespace Xmpp
} // namespace Vyx
