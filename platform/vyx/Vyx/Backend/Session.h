#pragma once

#include "ServerCertificate.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>

namespace Vyx {
namespace Backend {

class Channel;

// What a sign-in starts with: the account's credentials and the server.
struct SignIn
{
    QString user; // as signed in with: full, or without domain
    QString password;
    bool defaultDomain = false; // the user name has no domain; the back end adds its own
    QString address;            // the login point; empty when none is known
    // The user's proxy settings (the proxy settings store, read at sign-in):
    // type 0 none, 1 the system's, 2 these servers (an empty host: none).
    enum ProxyType { NoProxy = 0, SystemProxy = 1, ClientProxy = 2 };
    int proxyType = NoProxy;
    QString proxyHost;
    QString proxyPort;
    QString secureProxyHost;
    QString secureProxyPort;
    // The account's corporate directory (LDAP) credentials as the client
    // keeps them; the directory checks them at its first query.
    QString directoryUser;
    QString directoryPassword;
    // The account's web-collaboration credentials as the client keeps them;
    // the service checks them as the session opens.
    QString webCollabUser;
    QString webCollabPassword;
    // The account's calls (SIP) account as the client keeps it (empty: the
    // sign-in's user and password register for calls over SIP).
    QString callsUser;
    QString callsPassword;
    // A server the back end reaches directly (XMPP): the host and port to
    // connect to (empty: where the domain's service record points, else the
    // domain itself; 0: the protocol's port),
    // whether the stream must be encrypted, and a PEM file of certificate
    // authorities trusted beside the system's. The certificate is always
    // verified against the account's domain.
    enum TlsPolicy { TlsRequired = 0, TlsWhenOffered = 1, TlsDisabled = 2 };
    QString serverHost;
    int serverPort = 0;
    int tlsPolicy = TlsRequired;
    QString caCertificatesFile;
    // Certificates the user chose to trust although no trusted authority
    // issued them: the SHA-256 fingerprint (as ServerCertificate gives it)
    // by server name.
    QMap<QString, QString> trustedCertificates;
};

// One sign-in and the session that follows it, as a back end runs it. The
// client's session manager follows it; nothing above this interface knows
// which back end sits behind it. Every signal comes from the event loop,
// never from inside a call of this class.
//
// Sign-in: `stateChanged` walks Vyx::Backend::Protocol::Step up to
// SignedIn, with `configurationReady` at ConfigurationReceived, maybe
// `disclaimerRequired` (answered by answerDisclaimer), then `opened`. A
// failure: `failed(state, error)`, the state Failed and `finished`. A
// sign-out: SigningOut, SignedOut, `closed` and `finished`. A dropped
// link: `reconnecting(true)`, then `reconnected` and `reconnecting(false)`,
// or `failed(SignedIn, ConnectionError)`.
class Session : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // What the sign-in was started with.
    virtual const SignIn& signIn() const = 0;
    // The session was open at some time (it may be closing now).
    virtual bool wasOpened() const = 0;
    // Nothing more comes (`finished` was sent, or the sign-in was abandoned).
    virtual bool isFinished() const = 0;

    // The account once the back end has accepted it; empty before.
    virtual QString accountName() const = 0;
    virtual QString displayName() const = 0;
    // The host reached; empty before.
    virtual QString serviceAddress() const = 0;
    // The server's and the account's configuration values, once received.
    virtual QMap<int, QVariant> configuration() const = 0;
    virtual int sessionType() const = 0;
    // The links the account uses (Vyx::Backend::Protocol::LinkKind), once
    // the configuration is received.
    virtual QList<int> subSessionTypes() const = 0;

    // The user's sign-out; during a sign-in it cancels it. False when the
    // session is already closing or finished.
    virtual bool signOut() = 0;
    // Stops at once and for good, sending nothing more (a newer sign-in
    // replaced this one).
    virtual void abandon() = 0;
    // The user's answer to the emergency-call disclosure.
    virtual void answerDisclaimer(bool accepted) = 0;
    // The user's answer to `proxyCredentialsRequired` (two empty strings
    // when the user gave none). A back end without proxies ignores it.
    virtual void answerProxyCredentials(const QString& user, const QString& password)
    {
        Q_UNUSED(user)
        Q_UNUSED(password)
    }

    // The user's answer to `certificateQuestion`: trusted, the sign-in
    // starts again and takes that certificate; not, it fails as a
    // certificate not trusted. A back end that never asks ignores it.
    virtual void answerCertificate(bool trusted) { Q_UNUSED(trusted) }

    // Why the sign-in failed, where the back end can tell more than the
    // error of `failed`: a Protocol::FailureCause, and what the server said
    // or the name it was reached by (may be empty).
    virtual int failureCause() const { return 0; }
    virtual QString failureReason() const { return QString(); }

    // Stops or starts one of the session's links (LinkKind) for a
    // developer: its state then goes through Disconnecting to Idle, or
    // through Reconnecting to Connected. False when the session is not open,
    // has no such link, or the back end cannot.
    virtual bool setLinkStarted(int kind, bool started)
    {
        Q_UNUSED(kind)
        Q_UNUSED(started)
        return false;
    }

    // The session's channel for the areas (made once the session is open;
    // `parent` owns it).
    virtual Channel* createChannel(QObject* parent) = 0;

signals:
    void stateChanged(int state);
    void subSessionStateChanged(int type, int state);
    void configurationReady();
    void disclaimerRequired(const QString& mode);
    // The proxy asked for credentials (state ProxyAuthentication); the
    // sign-in waits for answerProxyCredentials.
    void proxyCredentialsRequired(bool secured);
    // The server's certificate is not issued by an authority the back end
    // trusts (and is otherwise sound); the sign-in waits for
    // answerCertificate.
    void certificateQuestion(const Vyx::Backend::ServerCertificate& certificate);
    void failed(int state, int error);
    void opened();
    void passwordExpiring(int days);
    // The desktop's mail and calendar program came or went.
    void outlookAvailabilityChanged(bool available);
    void reconnecting(bool active);
    void reconnected();
    void forcedSignout();
    void dapiAuthorizationFailed();
    // The web-collaboration service refused the session's credentials of
    // that kind (told once, right after `opened`); the session stays open.
    void webCollabAuthorizationFailed();
    void closed();
    // The last signal of the session.
    void finished();
};

// A back end as the client reaches it: starts sign-ins, changes passwords
// and tells what the server announces. The program makes one and hands it
// to Vyx::Client.
class Connector : public QObject
{
    Q_OBJECT

public:
    using PasswordChangeDone = std::function<void(bool ok, const QString& error, int code)>;

    using QObject::QObject;

    // A new sign-in, started at once (its first signal comes later);
    // `parent` owns it.
    virtual Session* open(const SignIn& signIn, QObject* parent) = 0;

    // Changes an account's password; `done` (while `context` lives) gets
    // the outcome from the event loop: success, or the error's text and
    // code (404 unknown account, 401 wrong current password, 400 empty new
    // password; code 0 without a text when no answer came: a network
    // failure).
    virtual void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                                QObject* context, PasswordChangeDone done)
        = 0;

    // Runs `work` after `delayMs` on the back end's time, from the event loop,
    // while `context` lives (the client's own answers keep their order with
    // the back end's).
    virtual void post(int delayMs, QObject* context, std::function<void()> work) = 0;

    // Plays a scenario file against the back end (`owner` keeps the player);
    // false with the reason in `error` when it cannot.
    virtual bool playScenario(const QString& path, QObject* owner, QString* error);

    // Whether this back end serves the sign-in's account (a router of back
    // ends asks; a lone back end serves every sign-in it gets).
    virtual bool serves(const SignIn& signIn) const
    {
        Q_UNUSED(signIn)
        return true;
    }

signals:
    void newVersionAnnounced(bool mandatory, const QUrl& url);
};

} // namespace Backend
} // namespace Vyx
