#pragma once

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Session.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

namespace Vyx {
namespace Service {

class Service;

// The proxy the demonstration service knows, and its credentials.
constexpr char DemoProxyHost[] = "proxy.demo.tavo";
constexpr char DemoProxyPort[] = "3128";
constexpr char DemoProxyUser[] = "proxy";
constexpr char DemoProxyPassword[] = "proxy";

// One client's link to the simulated service: a sign-in, walked step by
// step through the steps of Vyx::Service::Protocol::Step, and
// the session that follows it. Every signal comes from the service's
// scheduler, never from inside a call of this class.
//
// Sign-in: 1 ProxyDetection (with the client's own proxy, type 2 of the
// sign-in's proxy settings, only the demo proxy DemoProxyHost:DemoProxyPort
// answers, else ProxyError), [2 ProxyAuthentication: `proxyCredentialsRequired`,
// answered by answerProxyCredentials; only DemoProxyUser/DemoProxyPassword
// pass, else ProxyError], 3 Connecting (the address is checked),
// 4 Authenticating (account and password), 5 FetchingConfiguration,
// 6 ConfigurationReceived (`configurationReady`), 7 PreparingSession,
// [8 WaitingForDisclaimer], 10 StartingServices, 11 RegisteringSip,
// 12 ConnectingXmpp, 13 ConnectingDapi, 14 SignedIn (`opened`). A failure
// sends `failed(state, error)`, the state 9 Failed and `finished`. A
// sign-out sends 15 SigningOut, 16 SignedOut, `closed` and `finished`.
class Connection : public Backend::Session
{
    Q_OBJECT

public:
    using Request = Backend::SignIn;

    Connection(Service* service, const Request& request, QObject* parent = nullptr);
    ~Connection() override;

    int state() const { return m_State; }
    bool isStarted() const { return m_Started; }
    bool isSigningIn() const;
    bool isOpen() const;
    bool isClosing() const { return m_Closing; }
    bool isFinished() const override { return m_Finished; }
    bool isReconnecting() const { return m_Reconnecting; }
    // The session was open at some time (it may be closing now).
    bool wasOpened() const override { return m_Opened; }

    const Request& request() const { return m_Request; }
    const Backend::SignIn& signIn() const override { return m_Request; }
    // The account once the service has accepted it; empty before.
    QString accountName() const override { return m_Account; }
    QString displayName() const override { return m_DisplayName; }
    // The host of the service reached; empty before.
    QString serviceAddress() const override { return m_Host; }
    // The service's and the account's configuration values, once received.
    QMap<int, QVariant> configuration() const override { return m_Configuration; }
    int sessionType() const override { return m_SessionType; }
    // The services the account uses (Vyx::Service::Protocol::LinkKind), once
    // the configuration is received, and the state of each.
    QList<int> subSessionTypes() const override { return m_SubSessionStates.keys(); }
    int subSessionState(int type) const { return m_SubSessionStates.value(type, 0); }

    // Starts the sign-in (the first state arrives later).
    void start();
    // The user's sign-out; during a sign-in it cancels it. False when the
    // connection is already closing or finished.
    bool signOut() override;
    // Stops at once and for good, sending nothing more (a newer sign-in
    // replaced this one).
    void abandon() override;
    // The user's answer to the emergency-call disclosure (state 8).
    void answerDisclaimer(bool accepted) override;
    // The user's answer to the proxy's question (state 2).
    void answerProxyCredentials(const QString& user, const QString& password) override;
    // The embedded channel over this connection.
    Backend::Channel* createChannel(QObject* parent) override;
    // Goes on after the script held the sign-in.
    void resume();

    // The service's own events on an open session; false (nothing sent)
    // when the session is not open.
    bool dropConnection(bool reconnect);
    // One link of the session moves to a state (Vyx::Backend::Protocol
    // LinkKind, LinkState): a sub-session that fails or recovers alone.
    // False when the session is not open or does not use the link.
    bool setLinkState(int type, int state);
    bool setLinkStarted(int kind, bool started) override;
    // The desktop's mail and calendar program came or went.
    bool setOutlookAvailable(bool available);
    bool forceSignout();
    bool failDapiAuthorization();

    // The envelope. A request of the client is answered later by the
    // handler of its area (`replied`); an event goes out later (`delivered`).
    // Both only while the session is open (a request otherwise gets an
    // error reply).
    void request(const Vyx::Backend::Request& request);
    bool send(const Vyx::Backend::Event& event);

signals:
    // The session's signals are Backend::Session's; the envelope's:
    void replied(const Vyx::Backend::Reply& reply);
    void delivered(const Vyx::Backend::Event& event);

private:
    // The account has web-collaboration credentials that the sign-in's differ from.
    bool webCollabRefused() const;
    void post(int delayMs, std::function<void()> event);
    void enter(int state);
    void complete(int state);
    int check(int state);
    void fail(int state, int error);
    void beginClosing(int delayMs);
    void setSubSessions(int from, int to);
    void setSubSession(int type, int state);
    int nextState(int state) const;
    // The proxy host of the sign-in (web, else secure), empty when the
    // sign-in goes without a proxy of its own.
    QString proxyHost() const;

    QPointer<Service> m_Service;
    Request m_Request;
    int m_State = 0;
    int m_HeldState = -1;
    int m_ForcedError = -1;
    bool m_Started = false;
    bool m_Closing = false;
    bool m_Finished = false;
    bool m_Reconnecting = false;
    bool m_Opened = false;
    bool m_ProxyAnswered = false;
    QString m_Account;
    QString m_DisplayName;
    QString m_Host;
    QString m_Domain;
    int m_AddressStatus = 0;
    bool m_ConfigurationAvailable = true;
    int m_PasswordExpiryDays = -1;
    QMap<int, QVariant> m_Configuration;
    QMap<int, int> m_SubSessionStates;
    int m_SessionType = 0;
};

} // namespace Service
} // namespace Vyx
