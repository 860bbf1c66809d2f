#pragma once

#include <Vyx/Backend/ServerCertificate.h>
#include <Vyx/Dapi/DapiErrorInfo.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QDateTime>
#include <QDir>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl

namespace Vyx {

class ConfigContainer;
class SignInQuestions;

namespace Configuration {
class Config;
}
namespace Backend {
class Connector;
class Session;
} // namespace Backend
namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils

// The program's client of the service: signs in and out, holds the
// current session, the configuration, the configuration files and the
// credentials. Made once at start-up and owned by the application.
//
// A sign-in (signin) answers later, from the event loop: a run of
// `sessionStateChange`, then either `sessionOpened` or `sessionError`.
// Sign Out (the action handed to the constructor, or signout()) ends a
// session, or a sign-in still running, with `sessionClosed`; Exit does the
// same and then emits `quit()`. No signal is ever emitted inside a call of
// this class.
class Client : public QObject
{
    Q_OBJECT

public:
    // `signOutAction` and `exitAction` are the program's Sign Out and Exit
    // actions (their `triggered()` is followed); `programFolder` is where the
    // program lies. The client signs in through `backEnd` (not owned; the
    // program's embedded service, or any other Backend::Connector).
    Client(QObject* signOutAction, QObject* exitAction, const QString& programFolder, Backend::Connector* backEnd,
           QObject* parent = nullptr);
    ~Client() override;

    // Loads the configuration files into `configContainer` (from the data
    // folder, the program folder, then the folder above it), opens the
    // credential stores (the database, else the file) and keeps the cipher
    // (not owned), which opens configuration files and seals stored
    // passwords. Has the back end play the scenario named by TAVO_SCENARIO,
    // when set.
    // False without a container or when called a second time.
    bool Initialize(ConfigContainer* configContainer, const QString& credentialsDatabasePath,
                    const QString& credentialsFilePath, Hyl::Crypto::Blowfish* cipher);
    bool Initialize(ConfigContainer* configContainer, const QString& credentialsDatabasePath,
                    const QString& credentialsFilePath, Hyl::Crypto::Blowfish& cipher);
    bool isInitialized() const { return m_Initialized; }

    // The configuration in force: the session's while it has one, else the
    // container's current configuration, else an empty configuration.
    // Never null.
    const Configuration::Config* getConfig() const;
    ConfigContainer* getConfigContainer() const;
    Utils::Credentials::CredentialsManager* getCredentialsManager() const;
    // The stored credentials of the login account (empty when none).
    Utils::Credentials::UserCredentials getUserCredentials() const;
    // The manager of the running sign-in or the open session; null otherwise.
    Sessions::SessionManagerBase* currentSession() const;
    bool isSignedIn() const;
    // A session that opened has not finished yet: it is open, or closing
    // after a sign-out. A sign-in is refused meanwhile.
    bool holdsOpenedSession() const;
    bool isXmppConnected() const;
    QString programFolder() const { return m_ProgramFolder; }
    // The account's settings folder of the current session; empty before
    // the session's configuration arrived.
    QString userSettingsFolder() const { return m_UserSettingsFolder; }

    // Starts a sign-in with the credentials of the manager's login type,
    // the configuration chosen by the user (may be null) and the Dapi login
    // address (may be empty: then the address stored with the credentials,
    // the installation's "dm/url" or the configuration's value 1000 is
    // used). A sign-in still running is replaced by this one (it sends
    // nothing more). False, with a `sessionError` to follow, when no
    // sign-in can start: a session is open or closing, the program is
    // exiting (error 7), or the credentials have no user name (error 2).
    bool signin(const Utils::Credentials::UserCredentials& credentials, const Configuration::Config* configuration,
                const QString& dapiAddress, Hyl::Crypto::Blowfish* cipher);

    // The back end this client signs in through.
    Backend::Connector* backEnd() const;

    // Recent service events with their times, oldest first (the last 500).
    QStringList eventTrace() const { return m_EventTrace; }

public slots:
    // The Sign Out action: closes the session, or cancels the sign-in.
    void signout();
    // The user's answer to `requestProxyCredentials` (two empty strings:
    // none given, and the sign-in fails with ProxyError).
    void proxyCredentialsProvided(const QString& user, const QString& password);
    // The user's answer to `certificateTrustRequested`: trusted, the
    // certificate is kept for its server (asked again only when the server
    // shows another one) and the sign-in starts again; not, the sign-in
    // fails as a certificate not trusted.
    void certificateAnswered(bool trusted);
    // The Exit action: closes what is open, then `quit()`.
    void exit();
    // The login window was closed: the program ends when no sign-in runs
    // and no session is open.
    void maybeQuit();

signals:
    void sessionStateChange(Vyx::Sessions::SessionManagerBase* manager, Vyx::Sessions::SessionManagerBase::State state);
    void sessionOpened(Vyx::Sessions::SessionManagerBase& manager);
    void sessionClosed(Vyx::Sessions::SessionManagerBase& manager);
    void sessionError(Vyx::Sessions::SessionManagerBase* manager, Vyx::Sessions::SessionManagerBase::State state,
                      Vyx::Sessions::SessionManagerBase::Error error);
    void quit();

    // The account's settings folder is needed: the receiver points `dir` at
    // it (data folder + "/" + `folder`); the client creates it. Without a
    // receiver the client uses that folder itself.
    void ensureUserSettingsDirExists(QDir& dir, const QString& folder);
    void newVersionFound(bool mandatory, const QUrl& url);
    void requestProxyCredentials(bool error, const QString& username, const QString& password, bool isSecured,
                                 QObject* caller, const QString& callback);
    // The server's certificate comes from no authority the program trusts;
    // the sign-in waits for `certificateAnswered` (or a sign-out). Without
    // a receiver the certificate is not trusted.
    void certificateTrustRequested(const Vyx::Backend::ServerCertificate& certificate);
    // The sign-in waits for the emergency-call disclosure to be answered
    // with `disclaimerAccepted()` or `disclaimerRejected()` (a refusal cancels
    // the sign-in). Without a receiver the disclosure counts as accepted.
    void showDisclaimerDialog();
    void credentialsUpdateNeeded(int days);
    // The answer to `sendCredentials` (the web services' password change).
    void passwordChangeResult(bool succeeded, const Vyx::Dapi::DapiErrorInfo& error);

    // Signals that others forward into the client; it follows them itself.
    void advancedLoggingEnabled(bool enable);
    void clearLogs();
    void disclaimerAccepted();
    void disclaimerRejected();
    // Changes the password of the signed-in account (or of the login
    // account): answered by `passwordChangeResult`, or `pwdUpdateNetworkError`
    // without a service.
    void sendCredentials(const QString& oldPassword, const QString& newPassword);
    void pwdUpdateFailedOrCancelled();
    void pwdUpdateSuccessful();
    void pwdUpdateNetworkError();

private:
    void setUp(QObject* signOutAction, QObject* exitAction);
    void follow(Sessions::SessionManagerBase* manager, Backend::Session* session);
    void refuseLater(Sessions::SessionManagerBase* manager, Sessions::SessionManagerBase::Error error);
    void prepareAccountFolder(Sessions::SessionManagerBase* manager);
    void storeServiceCredentials(Sessions::SessionManagerBase* manager);
    void finish(Sessions::SessionManagerBase* manager);
    void emitQuitLater();
    void trace(const QString& event);
    void changePassword(const QString& oldPassword, const QString& newPassword);

    QString m_ProgramFolder;
    QPointer<Backend::Connector> m_BackEnd;
    QPointer<ConfigContainer> m_ConfigContainer;
    Utils::Credentials::CredentialsManager* m_Credentials = nullptr;
    Configuration::Config* m_EmptyConfig = nullptr;
    Hyl::Crypto::Blowfish* m_Cipher = nullptr;
    SignInQuestions* m_Questions = nullptr;
    QPointer<Sessions::SessionManagerBase> m_Session;
    QString m_UserSettingsFolder;
    QStringList m_EventTrace;
    bool m_Initialized = false;
    bool m_Exiting = false;
    bool m_QuitSent = false;
    bool m_AdvancedLogging = false;
};

} // namespace Vyx
