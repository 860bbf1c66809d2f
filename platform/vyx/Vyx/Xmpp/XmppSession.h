#pragma once

#include <Vyx/Backend/Session.h>

#include <QPointer>

class QXmppClient;

namespace Vyx {
namespace Xmpp {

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
// | stream error of the server             | ServerError            |
// | the link lost while open               | ConnectionError        |
class XmppSession : public Backend::Session
{
    Q_OBJECT

public:
    XmppSession(const Backend::SignIn& signIn, QObject* parent = nullptr);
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
    Backend::Channel* createChannel(QObject* parent) override;

    // The QXmppClient of the session (tests, the debug console).
    QXmppClient* client() const { return m_Client; }
    // The text of the last failure, as logged.
    QString failureText() const { return m_FailureText; }

private:
    void start();
    void onConnected();
    void onDisconnected();
    void onError(int error);
    void fail(int state, int error, const QString& text);
    void close();
    void setLink(int state);

    Backend::SignIn m_SignIn;
    QString m_Bare;
    QXmppClient* m_Client = nullptr;
    int m_State = 0;
    int m_LinkState = 0;
    bool m_Configured = false;
    bool m_Opened = false;
    bool m_Finished = false;
    bool m_Closing = false;
    bool m_TlsFailed = false;
    QString m_TlsText;
    QString m_FailureText;
};

// The back end for XMPP servers: a session per sign-in.
class XmppConnector : public Backend::Connector
{
    Q_OBJECT

public:
    using Backend::Connector::Connector;

    Backend::Session* open(const Backend::SignIn& signIn, QObject* parent) override;
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        QObject* context, PasswordChangeDone done) override;
    void post(int delayMs, QObject* context, std::function<void()> work) override;
    // An account with a domain ("user@host").
    bool serves(const Backend::SignIn& signIn) const override;
};

} // namespace Xmpp
} // namespace Vyx
