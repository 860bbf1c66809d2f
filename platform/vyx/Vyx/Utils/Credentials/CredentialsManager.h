#pragma once

#include <Vyx/Utils/Credentials/CredentialsData.h>
#include <Vyx/Utils/Credentials/CredentialsStore.h>
#include <Vyx/Utils/Credentials/PasswordVault.h>
#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <memory>

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Utils {
namespace Credentials {

// The user names and passwords of the accounts signed in with, per login
// type (the credentials type the login uses: 0 SIP, 1 XMPP, 2 Dapi). An
// account is found by the user name of its login-type credentials in full
// form (toFullUri).
//
// Everything is kept in memory for the run. On disk (the database, or the
// file when the database cannot be used) an account's passwords are kept
// only when "Remember password" was chosen for it (setSavePassword before
// addCredentials), only once the service accepted them (passwordAccepted),
// and never in the stores themselves: the vault (PasswordVault) puts them in
// the desktop keyring, or seals them with this installation's key. A
// password the service rejected (passwordRejected) is forgotten. Passwords
// never go to the log.
class CredentialsManager : public QObject
{
    Q_OBJECT

public:
    explicit CredentialsManager(QObject* parent = nullptr);
    ~CredentialsManager() override;

    // Opens the stores and loads them: the SQLite database at
    // `databasePath`, or, when it cannot be used, the file at `filePath`. A
    // file left from an earlier run is taken into the database and removed.
    // The cipher is the one earlier versions sealed passwords with: such a
    // password is read once and moved to the vault. It is not owned and must
    // outlive the manager. The installation key, when one is needed, lives
    // beside the database ("credentials.key"). The folder of the stores is
    // made the user's alone (0700). When neither the database nor the file
    // exists yet, the database is made (or, failing that, the file) with the
    // first state to keep. False when neither store can be used (the
    // manager then works in memory only).
    bool open(const QString& databasePath, const QString& filePath, const Hyl::Crypto::Blowfish* cipher);
    // As above with the keyring to try (owned; null for none). The other
    // form tries the desktop's Secret Service.
    bool open(const QString& databasePath, const QString& filePath, const Hyl::Crypto::Blowfish* cipher,
              Keyring* keyring);
    void setCipher(const Hyl::Crypto::Blowfish* cipher);
    // Where remembered passwords go (null before open).
    PasswordVault* vault() const { return m_Vault.get(); }
    // The file the manager keeps its state in; empty in memory-only mode.
    QString storagePath() const;

    // Expands a user name in place to the full form the store uses:
    // surrounding blanks and a "sip:" or "xmpp:" scheme removed, the domain
    // in lower case. A name without domain stays without one.
    static void toFullUri(QString& name);

    // The login type of the configuration set with setConfiguration
    // (configuration value 1002), 2 (Dapi) when none says otherwise.
    int loginType() const;
    // The credentials types accounts may hold: 0, 1 and 2, and 3 (LDAP) and
    // 4 (web collaboration) when the configuration allows them.
    QList<int> availableTypes() const;

    // Every account of a login type, in the order they were first added.
    QList<UserCredentials> getAllCredentials(int loginType) const;
    // The account of `loginType` whose login user name is `username`
    // (compared in full form, ignoring case); false when there is none.
    bool getCredentials(int loginType, const QString& username, UserCredentials& credentials) const;
    // The credentials of `type` of the login account (getLoginUsername).
    bool getCurrentCredentials(int type, CredentialsData& data) const;
    UserCredentials getCurrentCredentials() const;

    bool savePassword() const { return m_SavePassword; }
    // The full user name of the account signed in with last.
    QString getLoginUsername() const { return m_LoginUsername; }
    const Configuration::Config* getConfiguration() const;

    // Changes go to disk together at the end of the event loop's pass that
    // made them (a sign-in changes the state several times in one pass):
    // this writes what is still waiting now. The destructor and the
    // application's quit do as well.
    void flush();

public slots:
    // Whether accounts added from now on keep their passwords on disk.
    void setSavePassword(bool save);
    void setLoginUsername(const QString& username);
    // Adds the account, or replaces the one with the same login user name;
    // it keeps its passwords on disk when savePassword() is set.
    void addCredentials(const Vyx::Utils::Credentials::UserCredentials& credentials);
    // Replaces a stored account (found as above), keeping its choice of
    // remembering passwords; adds it when there is none.
    void updateCredentials(const Vyx::Utils::Credentials::UserCredentials& credentials);
    void removeCredentials(const Vyx::Utils::Credentials::UserCredentials& credentials);
    void setConfiguration(const Vyx::Configuration::Config* configuration);
    // The service accepted the password of the login account: from now on
    // it may be written to disk (when the account remembers passwords).
    void passwordAccepted();
    // The service rejected the password of the login account: it is
    // forgotten, in memory and on disk; the account keeps the password
    // accepted before it, if another one was.
    void passwordRejected();

signals:
    void credentialsChanged();
    void loginTypeChanged();

private:
    QString accountKey(const UserCredentials& credentials) const;
    StoredAccount* find(int loginType, const QString& key);
    const StoredAccount* find(int loginType, const QString& key) const;
    void store(const UserCredentials& credentials, bool keepRemember);
    // Asks for a write at the end of this pass (see flush).
    void save();
    void writeState();
    void writeStateNow();
    // Opens the store put off by open() (nothing was kept yet), if any.
    void openDeferredStore();
    bool saveState(CredentialsStore* store, const StoredState& state);

    QString pendingId(int loginType, const QString& key) const;

    QList<StoredAccount> m_Accounts;
    // Accounts holding a password the service has not accepted yet: their
    // credentials as accepted last, which the disk keeps meanwhile.
    QHash<QString, UserCredentials> m_LastAccepted;
    std::unique_ptr<CredentialsStore> m_Store;
    // The stores open() put off until the first state to keep.
    QString m_DeferredDatabase;
    QString m_DeferredFile;
    // Runs in the pass after a change; active while a write waits.
    QTimer* m_WriteSoon = nullptr;
    bool m_Writing = false;
    std::unique_ptr<PasswordVault> m_Vault;
    const Hyl::Crypto::Blowfish* m_Cipher = nullptr;
    QPointer<const Configuration::Config> m_Configuration;
    QString m_LoginUsername;
    bool m_SavePassword = false;
    int m_LoginType = 2;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
