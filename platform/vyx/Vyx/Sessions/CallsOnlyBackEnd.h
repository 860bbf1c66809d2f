#pragma once

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Session.h>

#include <functional>

class QSettings;

namespace Vyx {
namespace Sessions {

// A session of calls alone: the installation names a SIP registrar and no
// XMPP server ("xmpp/enabled" false in the application settings). It opens
// at once, carries no area of its own (no contacts, presence or chats, so
// the windows offer none) and gets its calls, their history and the
// mailbox's count from the SIP link that the session's routes put beside
// it (SessionRoutes); whether the registrar takes the account shows as that
// link's state. Every signal comes from the event loop.
class CallsOnlySession : public Backend::Session
{
    Q_OBJECT

public:
    CallsOnlySession(const Backend::SignIn& signIn, QObject* parent);

    const Backend::SignIn& signIn() const override { return m_SignIn; }
    bool wasOpened() const override { return m_Opened; }
    bool isFinished() const override { return m_Finished; }
    QString accountName() const override;
    QString displayName() const override;
    QString serviceAddress() const override;
    QMap<int, QVariant> configuration() const override { return {}; }
    int sessionType() const override { return 0; }
    // The SIP link is added by the session's routes.
    QList<int> subSessionTypes() const override { return {}; }
    bool signOut() override;
    void abandon() override;
    void answerDisclaimer(bool) override {}
    Backend::Channel* createChannel(QObject* parent) override;

private:
    void later(std::function<void()> work);
    void step(int index);
    void finish();

    Backend::SignIn m_SignIn;
    bool m_Opened = false;
    bool m_Closing = false;
    bool m_Finished = false;
};

// The back end of such sessions: it serves a sign-in of "user@domain" (or a
// name without a domain, then of the registrar's) where the application
// settings name a registrar and turn the XMPP server off.
class CallsOnlyConnector : public Backend::Connector
{
    Q_OBJECT

public:
    using Connector::Connector;

    // Whether the settings ask for sessions of calls alone.
    static bool wanted(const QSettings& settings);

    Backend::Session* open(const Backend::SignIn& signIn, QObject* parent) override;
    // The registrar changes no passwords.
    void changePassword(const QString& account, const QString& oldPassword, const QString& newPassword,
                        QObject* context, PasswordChangeDone done) override;
    void post(int delayMs, QObject* context, std::function<void()> work) override;
    bool serves(const Backend::SignIn& signIn) const override;
};

} // namespace Sessions
} // namespace Vyx
