/*
 * Serves sessions of calls alone. The connector claims sign-ins while the settings name a
 * registrar and turn XMPP off, and each session walks the usual sign-in states without a server,
 * one event-loop turn per step through later. Nothing scheduled runs once abandon or finish has
 * set m_Finished, and the session's channel carries no area, so all content must come from routes
 * beside it.
 */
#include "CallsOnlyBackEnd.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Settings.h>

#include <QPointer>
#include <QSettings>
#include <QTimer>

namespace Vyx {
namespace Sessions {

namespace {

namespace Protocol = Backend::Protocol;

// A channel that carries nothing: the session's areas all come from the
// routes beside it.
class EmptyChannel : public Backend::Channel
{
public:
    using Channel::Channel;
    bool carries(const QString&) const override { return false; }

protected:
    // Every request fails after a log line.
    bool transmit(const Backend::Request& request) override
    {
        LOG_INFO() << "Calls alone: \"" << request.area.left(64) << "\" is not carried";
        return false;
    }
};

QString registrarOf(const QSettings& settings)
{
    return settings.value(QStringLiteral("sip/registrar")).toString().trimmed();
}

} // namespace

CallsOnlySession::CallsOnlySession(const Backend::SignIn& signIn, QObject* parent)
    : Session(parent)
    , m_SignIn(signIn)
{
    // Deferred so that whoever opens the session can connect to its signals before the first state
    // arrives.
    later([this] { step(0); });
}

QString CallsOnlySession::accountName() const
{
    // Empty until SignedIn is reached, but kept while signing out.
    return m_Opened || m_Closing ? m_SignIn.user.trimmed() : QString();
}

QString CallsOnlySession::displayName() const
{
    return m_SignIn.user.trimmed().section(QLatin1Char('@'), 0, 0);
}

QString CallsOnlySession::serviceAddress() const
{
    return registrarOf(Settings(Settings::Application));
}

bool CallsOnlySession::signOut()
{
    // A second sign-out, or one after the session ended, is refused with false.
    if (m_Finished || m_Closing)
        return false;
    m_Closing = true;
    // The four signals come in one turn, in this order, and finish marks the session ended last.
    later([this] {
        emit stateChanged(Protocol::SigningOut);
        emit stateChanged(Protocol::SignedOut);
        emit closed();
        finish();
    });
    return true;
}

void CallsOnlySession::abandon()
{
    m_Finished = true;
}

Backend::Channel* CallsOnlySession::createChannel(QObject* parent)
{
    return new EmptyChannel(parent);
}

void CallsOnlySession::later(std::function<void()> work)
{
    // The session is the timer's context, so work is dropped if the session is destroyed; the
    // check also drops it after abandon or finish.
    QTimer::singleShot(0, this, [this, work] {
        if (!m_Finished)
            work();
    });
}

void CallsOnlySession::step(int index)
{
    // The steps of any sign-in, up to the calls' registration, which the
    // SIP link beside the session makes.
    static const QList<int> steps{Protocol::Connecting,       Protocol::ConfigurationReceived,
                                  Protocol::PreparingSession, Protocol::StartingServices,
                                  Protocol::RegisteringSip,   Protocol::SignedIn};
    // A sign-out started in the meantime stops the walk where it is.
    if (m_Closing)
        return;
    const int state = steps.at(index);
    emit stateChanged(state);
    if (state == Protocol::ConfigurationReceived)
        emit configurationReady();
    if (state == Protocol::SignedIn) {
        m_Opened = true;
        LOG_INFO() << "Calls alone: " << m_SignIn.user.trimmed().left(256) << " signed in to the registrar "
                   << serviceAddress().left(256);
        emit opened();
        return;
    }
    // The index never runs past the list: its last entry, SignedIn, returns above.
    later([this, index] { step(index + 1); });
}

void CallsOnlySession::finish()
{
    m_Finished = true;
    emit finished();
}

bool CallsOnlyConnector::wanted(const QSettings& settings)
{
    // A missing "xmpp/enabled" counts as true, so calls alone need it set to false.
    return !registrarOf(settings).isEmpty() && !settings.value(QStringLiteral("xmpp/enabled"), true).toBool();
}

Backend::Session* CallsOnlyConnector::open(const Backend::SignIn& signIn, QObject* parent)
{
    return new CallsOnlySession(signIn, parent);
}

void CallsOnlyConnector::changePassword(const QString& account, const QString&, const QString&, QObject* context,
                                        PasswordChangeDone done)
{
    LOG_INFO() << "Calls alone: the password of " << account.left(256) << " is the registrar's to change";
    // The refusal arrives through post, so done runs in a later turn, and not at all once context
    // is gone.
    post(0, context, [done] { done(false, QStringLiteral("the registrar changes no passwords"), 0); });
}

void CallsOnlyConnector::post(int delayMs, QObject* context, std::function<void()> work)
{
    QTimer::singleShot(delayMs, context, std::move(work));
}

bool CallsOnlyConnector::serves(const Backend::SignIn& signIn) const
{
    const QString user = signIn.user.trimmed();
    // Any non-empty user that does not end in '@' is claimed while the settings ask for calls
    // alone; the settings are read anew on each call.
    return !user.isEmpty() && !user.endsWith(QLatin1Char('@')) && wanted(Settings(Settings::Application));
}

} // namespace Sessions
} // namespace Vyx
