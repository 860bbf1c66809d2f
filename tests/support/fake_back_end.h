#pragma once

// A back end of the tests' own behind the session seam: signs in "secret"
// from the event loop, through every step of a sign-in, and opens a channel
// that keeps what it was asked and carries the areas the test names (all
// when none are named). The session, not the windows, learns which areas
// those are.

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Client.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include "demo_credentials.h"

#include <QPointer>
#include <QTest>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace TestSupport {

namespace Protocol = Vyx::Backend::Protocol;

class FakeChannel : public Vyx::Backend::Channel
{
public:
    using Channel::Channel;
    using Channel::receiveEvent;
    QList<Vyx::Backend::Request> sent;
    // The areas it carries; empty: every area.
    QStringList carried;

    bool carries(const QString& area) const override { return carried.isEmpty() || carried.contains(area); }

protected:
    bool transmit(const Vyx::Backend::Request& request) override
    {
        sent.append(request);
        return true;
    }
};

// Accepts the password "secret"; everything comes from the event loop.
class FakeSession : public Vyx::Backend::Session
{
public:
    FakeSession(const Vyx::Backend::SignIn& signIn, QObject* parent)
        : Session(parent)
        , m_SignIn(signIn)
    {
        later([this] { step(0); });
    }

    const Vyx::Backend::SignIn& signIn() const override { return m_SignIn; }
    bool wasOpened() const override { return m_Opened; }
    bool isFinished() const override { return m_Finished; }
    QString accountName() const override
    {
        return m_Accepted ? m_SignIn.user + QStringLiteral("@fake.example") : QString();
    }
    QString displayName() const override { return QStringLiteral("Fake Person"); }
    QString serviceAddress() const override { return QStringLiteral("fake.example"); }
    QMap<int, QVariant> configuration() const override { return {{1000, QStringLiteral("fake.example")}}; }
    int sessionType() const override { return 1; }
    QList<int> subSessionTypes() const override { return {Protocol::Xmpp}; }
    bool signOut() override
    {
        if (m_Finished || m_Closing)
            return false;
        m_Closing = true;
        later([this] {
            emit stateChanged(Protocol::SigningOut);
            emit stateChanged(Protocol::SignedOut);
            emit closed();
            finish();
        });
        return true;
    }
    void abandon() override { m_Finished = true; }
    void answerDisclaimer(bool) override {}
    Vyx::Backend::Channel* createChannel(QObject* parent) override
    {
        channel = new FakeChannel(parent);
        channel->carried = carried;
        return channel;
    }

    QStringList carried;

    QPointer<FakeChannel> channel;

private:
    void later(std::function<void()> work)
    {
        QTimer::singleShot(0, this, [this, work] {
            if (!m_Finished)
                work();
        });
    }
    void step(int index)
    {
        static const QList<int> steps{Protocol::Connecting,
                                      Protocol::Authenticating,
                                      Protocol::FetchingConfiguration,
                                      Protocol::ConfigurationReceived,
                                      Protocol::PreparingSession,
                                      Protocol::StartingServices,
                                      Protocol::ConnectingXmpp,
                                      Protocol::SignedIn};
        const int state = steps.at(index);
        if (state == Protocol::FetchingConfiguration && m_SignIn.password != QLatin1String("secret")) {
            emit failed(Protocol::Authenticating, Protocol::AuthenticationError);
            emit stateChanged(Protocol::Failed);
            finish();
            return;
        }
        m_Accepted = state >= Protocol::FetchingConfiguration;
        emit stateChanged(state);
        if (state == Protocol::ConfigurationReceived)
            emit configurationReady();
        if (state == Protocol::SignedIn) {
            m_Opened = true;
            emit opened();
            return;
        }
        later([this, index] { step(index + 1); });
    }
    void finish()
    {
        m_Finished = true;
        emit finished();
    }

    Vyx::Backend::SignIn m_SignIn;
    bool m_Accepted = false;
    bool m_Opened = false;
    bool m_Closing = false;
    bool m_Finished = false;
};

class FakeBackEnd : public Vyx::Backend::Connector
{
public:
    QPointer<FakeSession> session;
    QStringList users;   // of every sign-in started
    QStringList carried; // the areas its channels carry; empty: all

    Vyx::Backend::Session* open(const Vyx::Backend::SignIn& signIn, QObject* parent) override
    {
        users.append(signIn.user);
        session = new FakeSession(signIn, parent);
        session->carried = carried;
        return session;
    }
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        QObject* context, PasswordChangeDone done) override
    {
        const bool ok = oldPassword == QLatin1String("secret") && !newPassword.isEmpty();
        post(0, context,
             [done, ok, account] { done(ok, ok ? QString() : account + QStringLiteral(" refused"), ok ? 0 : 401); });
    }
    void post(int delayMs, QObject* context, std::function<void()> work) override
    {
        QTimer::singleShot(delayMs, context, std::move(work));
    }
};

// Signs alice in through `client` (made over a FakeBackEnd) and waits for
// her session to open: the open session, or null when it did not open.
inline Vyx::Sessions::SessionManagerBase* openFakeSession(Vyx::Client& client)
{
    int opened = 0;
    QObject context;
    QObject::connect(&client, &Vyx::Client::sessionOpened, &context, [&opened] { ++opened; });
    if (!client.signin(credentialsFor(QStringLiteral("alice"), QStringLiteral("secret")), nullptr, QString(), nullptr))
        return nullptr;
    if (!QTest::qWaitFor([&opened] { return opened > 0; }))
        return nullptr;
    return client.currentSession();
}

} // namespace TestSupport
