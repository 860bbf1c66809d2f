/*
 * Runs the service client: it starts sign-ins through the back-end Connector and keeps the
 * SessionManagerBase of the current one. It wires each Backend::Session's signals to its own, and
 * turns proxy, certificate and disclaimer questions into signals through SignInQuestions.
 * Initialize() must come first, since it points the ConfigContainer at its folders, loads the
 * configuration files and opens the credential stores that signin() reads. m_Session is the state
 * shared by every method: signin() sets it, finish() clears it, and exit() waits for it to finish
 * before quit() is emitted. Every service event goes through trace(), which keeps a bounded timed
 * log.
 */
#include "Client.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/MediaEngine/MediaHandlerBase.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Settings.h>
#include <Vyx/SignInQuestions.h>
#include <Vyx/SignInRequest.h>
#include <Vyx/Utils/CertificatePins.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Utils/Path.h>

#include <QMetaMethod>
#include <QRegularExpression>
#include <QTime>
#include <QTimer>

namespace Vyx {

using Sessions::SessionManagerBase;
using Utils::Credentials::CredentialsData;
using Utils::Credentials::CredentialsManager;
using Utils::Credentials::UserCredentials;

namespace {

// Caps m_EventTrace so a long session cannot grow the trace without limit; trace() drops the
// oldest lines beyond it.
const int MaximumTrace = 500;

// A folder name for an account: letters, digits, "@", ".", "_" and "-";
// anything else becomes "_".
QString folderNameFor(const QString& account)
{
    QString name = account.trimmed().toLower();
    static const QRegularExpression other(QStringLiteral("[^a-z0-9@._-]"));
    name.replace(other, QStringLiteral("_"));
    // An empty name, "." or ".." would make the folder the data folder itself or its parent, so a
    // fixed name stands in for them.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        name = QStringLiteral("account");
    return name;
}

} // namespace

Client::Client(QObject* signOutAction, QObject* exitAction, const QString& programFolder, Backend::Connector* backEnd,
               QObject* parent)
    : QObject(parent)
    , m_ProgramFolder(programFolder)
    , m_BackEnd(backEnd)
{
    // A client without a back end is still built; each later signin() then refuses with
    // ConnectionError.
    if (!backEnd)
        LOG_ERROR() << "The client has no back end: no sign-in can start";
    setUp(signOutAction, exitAction);
}

// The session manager is a child of the client; its connections to the client are dropped before
// the children are destroyed.
Client::~Client()
{
    // Sessions still alive die with the client; nothing is reported any more.
    if (m_Session)
        m_Session->disconnect(this);
}

void Client::setUp(QObject* signOutAction, QObject* exitAction)
{
    // Owned by the client; it stays open for the client's lifetime and every sign-in shares it.
    m_Credentials = new CredentialsManager(this);
    // The fallback that keeps getConfig() from ever returning null when neither a session nor the
    // container has a configuration.
    m_EmptyConfig = new Configuration::Config(QByteArray(), QString(), this);
    // The media engine's handler (MediaHandlerBase::m_This) plays the program's sounds.
    new MediaEngine::MediaHandlerBase(this);

    // Either action may be null; then only direct calls of signout() or exit() reach those slots.
    if (signOutAction) {
        if (!connect(signOutAction, SIGNAL(triggered()), this, SLOT(signout())))
            LOG_ERROR() << "___connect4_check___"
                        << " failed";
    }
    if (exitAction) {
        if (!connect(exitAction, SIGNAL(triggered()), this, SLOT(exit())))
            LOG_ERROR() << "___connect4_check___"
                        << " failed";
    }

    // trace() reads this flag to choose between info and trace log levels.
    connect(this, &Client::advancedLoggingEnabled, this, [this](bool enable) {
        m_AdvancedLogging = enable;
        LOG_INFO() << "Service event logging " << (enable ? "on" : "off");
    });
    // Only the in-memory trace is emptied; nothing already written to the log is touched.
    connect(this, &Client::clearLogs, this, [this] { m_EventTrace.clear(); });
    // Another object emits sendCredentials into the client, and the client handles it itself
    // through changePassword().
    connect(this, &Client::sendCredentials, this, &Client::changePassword);
    // SignInQuestions receives a predicate that reports whether the client signal for a question
    // has any receiver; it handles unanswered kinds itself.
    m_Questions = new SignInQuestions(
        Utils::CertificatePins::defaultPath(),
        [this](SignInQuestions::Question question) {
            // The meta-methods are looked up once, on the first question, and reused for every
            // later one.
            static const QMetaMethod proxy = QMetaMethod::fromSignal(&Client::requestProxyCredentials);
            static const QMetaMethod certificate = QMetaMethod::fromSignal(&Client::certificateTrustRequested);
            static const QMetaMethod disclaimer = QMetaMethod::fromSignal(&Client::showDisclaimerDialog);
            return isSignalConnected(question == SignInQuestions::ProxyCredentials ? proxy
                                     : question == SignInQuestions::Certificate    ? certificate
                                                                                   : disclaimer);
        },
        this);
    connect(m_Questions, &SignInQuestions::traced, this, &Client::trace);
    connect(m_Questions, &SignInQuestions::proxyCredentialsAsked, this, [this](bool secured) {
        // The caller gets the client and a slot signature in the form Qt's SLOT() macro produces,
        // so the answer comes back through proxyCredentialsProvided().
        emit requestProxyCredentials(false, QString(), QString(), secured, this,
                                     QStringLiteral("1proxyCredentialsProvided(QString,QString)"));
    });
    connect(m_Questions, &SignInQuestions::certificateAsked, this, &Client::certificateTrustRequested);
    connect(m_Questions, &SignInQuestions::disclaimerAsked, this, &Client::showDisclaimerDialog);
    // With m_Questions as the context object, these connections end if it is destroyed before the
    // client.
    connect(this, &Client::disclaimerAccepted, m_Questions, [this] { m_Questions->answerDisclaimer(true); });
    connect(this, &Client::disclaimerRejected, m_Questions, [this] { m_Questions->answerDisclaimer(false); });
    if (m_BackEnd) {
        // The announcement is traced and then forwarded unchanged.
        connect(m_BackEnd, &Backend::Connector::newVersionAnnounced, this, [this](bool mandatory, const QUrl& url) {
            trace(QStringLiteral("new version %1").arg(url.toString()));
            emit newVersionFound(mandatory, url);
        });
    }
}

bool Client::Initialize(ConfigContainer* configContainer, const QString& credentialsDatabasePath,
                        const QString& credentialsFilePath, Hyl::Crypto::Blowfish& cipher)
{
    // The reference overload forwards the address, so both overloads share one path.
    return Initialize(configContainer, credentialsDatabasePath, credentialsFilePath, &cipher);
}

bool Client::Initialize(ConfigContainer* configContainer, const QString& credentialsDatabasePath,
                        const QString& credentialsFilePath, Hyl::Crypto::Blowfish* cipher)
{
    // A null container fails at once and leaves the client uninitialised, so Initialize() can be
    // called again.
    CHECK_RETURN_VALUE(configContainer, false);
    // Guarding a second call stops the folders, cipher and credential stores from being reset
    // under a running session.
    if (m_Initialized) {
        LOG_ERROR() << "The client is initialised already";
        return false;
    }
    m_ConfigContainer = configContainer;
    m_Cipher = cipher;
    // A missing or uninitialised cipher does not stop initialisation; the container then loads no
    // configuration files.
    if (!cipher || !cipher->isInitialized())
        LOG_WARNING() << "The client has no usable cipher: no configuration file can be read and no password is stored";

    const QString dataFolder = Utils::Path::writableDataPath();
    // The order matters: the container reads folders in turn and stops at the first one that
    // yields a configuration. For example, with programFolder "/opt/vyx/bin" the list is the data
    // folder, "/opt/vyx/bin", then "/opt/vyx".
    QStringList folders{dataFolder};
    if (!m_ProgramFolder.isEmpty())
        folders << m_ProgramFolder << QDir::cleanPath(m_ProgramFolder + QStringLiteral("/.."));
    configContainer->setSearchFolders(folders);
    configContainer->setCipher(cipher);
    // The search folders and cipher must be set before the reload, because the reload uses both.
    configContainer->reloadConfigFiles();

    m_Credentials->open(credentialsDatabasePath, credentialsFilePath, cipher);
    // The credentials manager gets a configuration only when the container found one.
    if (const Configuration::Config* current = configContainer->getCurrentConfig())
        m_Credentials->setConfiguration(current);

    // An empty or unset variable plays no scenario.
    const QString scenario = QString::fromLocal8Bit(qgetenv("TAVO_SCENARIO")).trimmed();
    if (!scenario.isEmpty()) {
        // Preset so the log gives a reason when no back end exists and playScenario() is never
        // called.
        QString error = QStringLiteral("no back end");
        if (m_BackEnd && m_BackEnd->playScenario(scenario, this, &error))
            LOG_INFO() << "Playing the service scenario " << scenario;
        else
            LOG_ERROR() << "The service scenario " << scenario << " is not played: " << error;
    }

    // Set even when the scenario failed to play; only a missing container or a repeat call returns
    // false.
    m_Initialized = true;
    return true;
}

Backend::Connector* Client::backEnd() const
{
    return m_BackEnd.data();
}

const Configuration::Config* Client::getConfig() const
{
    // The session's configuration takes precedence over the container's, and the empty one is the
    // last resort.
    if (m_Session && m_Session->getConfig())
        return m_Session->getConfig();
    if (m_ConfigContainer && m_ConfigContainer->getCurrentConfig())
        return m_ConfigContainer->getCurrentConfig();
    return m_EmptyConfig;
}

ConfigContainer* Client::getConfigContainer() const
{
    return m_ConfigContainer.data();
}

Utils::Credentials::CredentialsManager* Client::getCredentialsManager() const
{
    return m_Credentials;
}

UserCredentials Client::getUserCredentials() const
{
    return m_Credentials->getCurrentCredentials();
}

SessionManagerBase* Client::currentSession() const
{
    return m_Session.data();
}

bool Client::isSignedIn() const
{
    return m_Session && m_Session->isSignedIn();
}

bool Client::holdsOpenedSession() const
{
    // A sign-in that has not opened yet does not count, so signin() can replace it instead of
    // refusing.
    const Backend::Session* running = m_Session ? m_Session->backendSession() : nullptr;
    return running && running->wasOpened() && !running->isFinished();
}

bool Client::isXmppConnected() const
{
    const Sessions::SubSession* xmpp = m_Session ? m_Session->xmppSession() : nullptr;
    return xmpp && xmpp->isConnected();
}

bool Client::signin(const UserCredentials& credentials, const Configuration::Config* configuration,
                    const QString& dapiAddress, Hyl::Crypto::Blowfish* cipher)
{
    // The new cipher replaces the current one only when it differs and is usable, and the
    // credentials manager is switched with it.
    if (cipher && cipher != m_Cipher && cipher->isInitialized()) {
        m_Cipher = cipher;
        m_Credentials->setCipher(cipher);
    }

    // The manager is made before any check, so that every refusal has a manager to report in
    // sessionError; refuseLater() deletes it afterwards.
    auto* manager = new SessionManagerBase(m_Credentials, this);
    if (m_Exiting) {
        LOG_WARNING() << "Sign-in refused: the program is exiting";
        refuseLater(manager, SessionManagerBase::SessionBusy);
        return false;
    }
    // An open or closing session blocks a new sign-in; an earlier sign-in still connecting does
    // not, and is replaced below.
    if (holdsOpenedSession()) {
        LOG_WARNING() << "Sign-in refused: the session of " << m_Session->getUsername() << " is "
                      << SessionManagerBase::stateToString(m_Session->getState());
        refuseLater(manager, SessionManagerBase::SessionBusy);
        return false;
    }

    const int loginType = m_Credentials->loginType();
    const CredentialsData data = credentials.getCredentials(loginType);
    // Whitespace-only user names count as empty, so "  " is refused with AuthenticationError.
    if (data.getUsername().trimmed().isEmpty()) {
        LOG_WARNING() << "Sign-in refused: the credentials have no user name of the login type " << loginType;
        refuseLater(manager, SessionManagerBase::AuthenticationError);
        return false;
    }

    // This runs before the back-end check, so a previous sign-in is dropped even when the new one
    // is then refused for lack of a back end.
    if (SessionManagerBase* previous = m_Session.data()) {
        LOG_INFO() << "The sign-in of " << previous->getUsername() << " is replaced by a new one";
        // Disconnecting the client means late signals of the abandoned connection reach neither
        // finish() nor any client signal.
        if (Backend::Session* connection = previous->backendSession()) {
            connection->abandon();
            connection->disconnect(this);
        }
        // m_Session is cleared before deleteLater(), so nothing reads a manager that is about to
        // go.
        m_Session.clear();
        previous->deleteLater();
    }

    if (!m_BackEnd) {
        LOG_ERROR() << "Sign-in refused: the client has no back end";
        refuseLater(manager, SessionManagerBase::ConnectionError);
        return false;
    }

    // The Dapi address, the chosen configuration and the container's current one are passed
    // together to build the request.
    const Backend::SignIn request = SignInRequest(m_Credentials, Utils::CertificatePins::defaultPath())
                                        .build(credentials, loginType, dapiAddress, configuration,
                                               m_ConfigContainer ? m_ConfigContainer->getCurrentConfig() : nullptr);
    LOG_INFO() << "Signing in as " << request.user << " at \"" << request.address << "\""
               << (configuration ? QStringLiteral(" with the configuration \"%1\"").arg(configuration->getName())
                                 : QString());

    // m_Session is set before open(), so currentSession() and getConfig() already see the new
    // sign-in.
    m_Session = manager;
    // Cleared so the folder of an earlier account is not reported before this session's
    // configuration arrives.
    m_UserSettingsFolder.clear();
    Backend::Session* connection = m_BackEnd->open(request, manager);
    // The connection is tuned before the manager attaches to it and before follow() connects its
    // signals.
    SignInRequest::tune(connection);
    manager->attach(connection, configuration);
    follow(manager, connection);
    return true;
}

void Client::refuseLater(SessionManagerBase* manager, SessionManagerBase::Error error)
{
    // Refusals are deferred, so signin() returns false first and sessionError reaches receivers
    // only from the event loop. The lambda refuses the manager, traces the error, emits it and
    // schedules deletion.
    const auto refuse = [this, manager, error] {
        manager->refuse(error);
        trace(QStringLiteral("sign-in refused: %1").arg(SessionManagerBase::errorToString(error)));
        emit sessionError(manager, manager->getState(), error);
        manager->deleteLater();
    };
    // The manager is the context object, so if it is destroyed before the deferred call runs, the
    // refusal is dropped.
    if (m_BackEnd)
        m_BackEnd->post(0, manager, refuse);
    else
        QTimer::singleShot(0, manager, refuse);
}

void Client::follow(SessionManagerBase* manager, Backend::Session* connection)
{
    using Connection = Backend::Session;
    // The Backend::Session reports states and errors as ints; they are cast to the manager's enums
    // and passed on with the manager they belong to.
    connect(connection, &Connection::stateChanged, this, [this, manager](int state) {
        trace(QStringLiteral("state %1").arg(SessionManagerBase::stateToString(SessionManagerBase::State(state))));
        emit sessionStateChange(manager, SessionManagerBase::State(state));
    });
    connect(connection, &Connection::configurationReady, this, [this, manager] { prepareAccountFolder(manager); });
    connect(connection, &Connection::disclaimerRequired, this,
            [this, manager] { m_Questions->askDisclaimer(manager); });
    connect(connection, &Connection::proxyCredentialsRequired, this,
            [this, manager](bool secured) { m_Questions->askProxyCredentials(manager, secured); });
    connect(connection, &Connection::certificateQuestion, this,
            [this, manager](const Backend::ServerCertificate& certificate) {
                m_Questions->askCertificate(manager, certificate);
            });
    // An authentication failure also tells the credentials manager that the stored password was
    // rejected.
    connect(connection, &Connection::failed, this, [this, manager](int state, int error) {
        if (error == SessionManagerBase::AuthenticationError)
            m_Credentials->passwordRejected();
        trace(QStringLiteral("error %1 in %2")
                  .arg(SessionManagerBase::errorToString(SessionManagerBase::Error(error)),
                       SessionManagerBase::stateToString(SessionManagerBase::State(state))));
        emit sessionError(manager, SessionManagerBase::State(state), SessionManagerBase::Error(error));
    });
    // The credentials are marked accepted and the service's user names are stored before
    // sessionOpened, so receivers already see the updated credentials.
    connect(connection, &Connection::opened, this, [this, manager] {
        trace(QStringLiteral("session opened"));
        m_Credentials->passwordAccepted();
        storeServiceCredentials(manager);
        emit sessionOpened(*manager);
    });
    connect(connection, &Connection::passwordExpiring, this, [this](int days) {
        trace(QStringLiteral("password expires in %1 days").arg(days));
        emit credentialsUpdateNeeded(days);
    });
    connect(connection, &Connection::reconnecting, this, [this](bool active) {
        trace(active ? QStringLiteral("reconnecting") : QStringLiteral("reconnection over"));
    });
    connect(connection, &Connection::forcedSignout, this, [this] { trace(QStringLiteral("forced sign-out")); });
    connect(connection, &Connection::dapiAuthorizationFailed, this,
            [this] { trace(QStringLiteral("web services refused the credentials")); });
    connect(connection, &Connection::closed, this, [this, manager] {
        trace(QStringLiteral("session closed"));
        emit sessionClosed(*manager);
    });
    // finish() clears the current session and may lead to quit() while the client is exiting.
    connect(connection, &Connection::finished, this, [this, manager] { finish(manager); });
}

void Client::changePassword(const QString& oldPassword, const QString& newPassword)
{
    // Without a session, the password of the stored login account is changed.
    const QString account = m_Session ? m_Session->getUsername() : m_Credentials->getLoginUsername();
    // Even this immediate failure is emitted from the event loop, never inside the call.
    if (!m_BackEnd || account.isEmpty()) {
        QTimer::singleShot(0, this, [this] { emit pwdUpdateNetworkError(); });
        return;
    }
    trace(QStringLiteral("password change"));
    m_BackEnd->changePassword(account, oldPassword, newPassword, this, [this](bool ok, const QString& error, int code) {
        // A failure with code 0 counts as no answer from the service and gives
        // pwdUpdateNetworkError; any other result is reported with its error text and code.
        if (!ok && code == 0) {
            trace(QStringLiteral("password change got no answer"));
            emit pwdUpdateNetworkError();
            return;
        }
        trace(ok ? QStringLiteral("password changed") : QStringLiteral("password change refused (%1)").arg(code));
        emit passwordChangeResult(ok, Dapi::DapiErrorInfo{error, code});
    });
}

void Client::prepareAccountFolder(SessionManagerBase* manager)
{
    const QString folder = folderNameFor(manager->getUsername());
    // The dir starts at a known path; a receiver of ensureUserSettingsDirExists repoints it
    // through the reference. An unchanged path means no receiver answered.
    QDir dir{QString()};
    const QString before = dir.path();
    emit ensureUserSettingsDirExists(dir, folder);
    QString path = dir.path();
    // With no answer, the client builds the path itself under the writable data folder and
    // registers it as the user settings path.
    if (path == before) {
        path = Utils::Path::writableDataPath() + QLatin1Char('/') + folder;
        Vyx::Settings::setPath(Vyx::Settings::User, path);
    }
    // A failed mkpath is only logged, and the folder is still recorded as the account's settings
    // folder.
    if (!QDir().mkpath(path))
        LOG_WARNING() << "The account folder " << path << " cannot be created";
    m_UserSettingsFolder = path;
}

void Client::proxyCredentialsProvided(const QString& user, const QString& password)
{
    m_Questions->answerProxyCredentials(user, password);
}

void Client::certificateAnswered(bool trusted)
{
    m_Questions->answerCertificate(trusted);
}

void Client::storeServiceCredentials(SessionManagerBase* manager)
{
    // With a Dapi login, the service hands over the account's SIP and XMPP
    // user names; they are kept with the login account.
    const int loginType = m_Credentials->loginType();
    // Only a Dapi login gets its SIP and XMPP user names from the service; for other login types
    // nothing is stored.
    if (loginType != Utils::Credentials::Dapi)
        return;
    UserCredentials credentials;
    // Nothing is stored when the login account has no stored credentials.
    if (!m_Credentials->getCredentials(loginType, m_Credentials->getLoginUsername(), credentials))
        return;
    bool changed = false;
    // Disabled sub-sessions and the Dapi entry itself are skipped; every other enabled type gets
    // the session's user name. For example, a stored SIP name "old" under a session of "alice" is
    // replaced with "alice" and the session's display name.
    for (const Sessions::SubSession* sub : manager->getSubSessions()) {
        if (!sub->isEnabled() || sub->getType() == Utils::Credentials::Dapi)
            continue;
        CredentialsData data = credentials.getCredentials(sub->getType());
        if (data.getUsername() != manager->getUsername()) {
            data.setUsername(manager->getUsername());
            data.setDisplayname(manager->getDisplayName());
            credentials.setCredentials(sub->getType(), data);
            changed = true;
        }
    }
    // The store is written only when at least one entry changed.
    if (changed)
        m_Credentials->updateCredentials(credentials);
}

void Client::finish(SessionManagerBase* manager)
{
    // A replaced manager that finishes late must not clear the sign-in that replaced it, so the
    // current session is cleared only when this manager is still current.
    if (m_Session == manager) {
        m_Session.clear();
        m_UserSettingsFolder.clear();
    }
    // Deferred deletion, because this runs from a signal of the manager's own connection.
    manager->deleteLater();
    // exit() waits for the session to finish; this is where the waiting ends.
    if (m_Exiting && !m_Session)
        emitQuitLater();
}

void Client::emitQuitLater()
{
    // exit() and finish() can both lead here, and the flag lets quit() be emitted at most once.
    if (m_QuitSent)
        return;
    m_QuitSent = true;
    const auto quitNow = [this] {
        trace(QStringLiteral("quit"));
        LOG_INFO() << "Client quits";
        emit quit();
    };
    // As in refuseLater(), the back end's post() is used when there is a back end, else a
    // zero-delay timer, so quit() never fires inside a call.
    if (m_BackEnd)
        m_BackEnd->post(0, this, quitNow);
    else
        QTimer::singleShot(0, this, quitNow);
}

void Client::signout()
{
    SessionManagerBase* manager = m_Session.data();
    // No session, or a manager without a connection, makes sign-out do nothing.
    if (!manager || !manager->backendSession()) {
        LOG_DEBUG() << "Sign out: no session";
        return;
    }
    // signOut() returns false when the connection is already closing; that is not treated as an
    // error.
    if (!manager->backendSession()->signOut())
        LOG_DEBUG() << "Sign out: the session is closing already";
}

void Client::exit()
{
    LOG_INFO() << "Exit";
    // Set first, so signin() refuses from now on and finish() knows to emit quit().
    m_Exiting = true;
    SessionManagerBase* manager = m_Session.data();
    // A live connection is signed out, and quit() then follows from finish(); otherwise quit() is
    // scheduled at once.
    if (manager && manager->backendSession() && !manager->backendSession()->isFinished()) {
        // quit() follows once the connection has finished.
        manager->backendSession()->signOut();
        return;
    }
    emitQuitLater();
}

void Client::maybeQuit()
{
    // Any manager keeps the program running, including a sign-in that has not opened yet.
    if (m_Session) {
        LOG_DEBUG() << "The login window closed while the session of " << m_Session->getUsername()
                    << " is alive: the program goes on";
        return;
    }
    LOG_INFO() << "The login window closed with no session: the program ends";
    exit();
}

void Client::trace(const QString& event)
{
    // Each trace line carries a millisecond time of day, e.g. "14:03:07.250 session opened".
    const QString line = QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")) + QLatin1Char(' ') + event;
    m_EventTrace.append(line);
    // The oldest lines are dropped until no more than MaximumTrace remain.
    while (m_EventTrace.size() > MaximumTrace)
        m_EventTrace.removeFirst();
    // The advanced-logging flag raises service events from trace level to info level in the log.
    if (m_AdvancedLogging)
        LOG_INFO() << "Service event: " << event;
    else
        LOG_TRACE() << "Service event: " << event;
}

} // namespace Vyx
