#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl

namespace Vyx {
namespace Utils {
namespace Credentials {

// The desktop keyring as the vault sees it: read, write and remove a password
// by key. Each call waits for the answer. The status is QKeychain's error code
// (0 no error, 1 entry not found, 2 could not delete, 3 access denied by the
// user, 4 no backend, 5 not implemented, 6 other).
class Keyring
{
public:
    enum Status {
        Ok = 0,
        NotFound = 1,
        CouldNotDelete = 2,
        AccessDenied = 3,
        NoBackend = 4,
        NotImplemented = 5,
        Other = 6,
        TimedOut = 100
    };

    virtual ~Keyring();
    virtual Status read(const QString& key, QString* password) = 0;
    virtual Status write(const QString& key, const QString& password) = 0;
    virtual Status remove(const QString& key) = 0;

    // The Secret Service through QtKeychain, under the service name `service`.
    static Keyring* createSystem(const QString& service);
};

// Where remembered passwords go. The desktop keyring (Secret Service) when
// one answers; otherwise the password is sealed (AES-256-GCM) with a key made
// for this installation and kept in a file only the user can read. Never
// with a key in the program: passwords sealed by earlier versions with the
// program's built-in key are still read, once, and then written anew.
//
// The stores keep the text put() returns where the password was: "" for no
// password, "keyring:" when the keyring holds it, "tvp2:..." when sealed.
class PasswordVault
{
public:
    enum Backend { KeyringBackend, InstallationKey };

    // `keyring` is owned; null means no keyring is tried. `keyFile` is the
    // installation key's file, made when the first password is sealed.
    PasswordVault(Keyring* keyring, const QString& keyFile, const Hyl::Crypto::Blowfish* legacyCipher);
    ~PasswordVault();
    PasswordVault(const PasswordVault&) = delete;
    PasswordVault& operator=(const PasswordVault&) = delete;

    // Whether the keyring answered; asked once, on first use.
    Backend backend();
    // A keyring call is waiting for its answer (it runs the event loop
    // meanwhile, so timers and queued calls may come in between).
    bool waitingForKeyring() const { return m_KeyringCalls > 0; }
    QString keyFilePath() const { return m_KeyFile; }
    void setLegacyCipher(const Hyl::Crypto::Blowfish* cipher) { m_LegacyCipher = cipher; }

    // The text to store for `password` of the entry `id`. Empty when the
    // password cannot be kept (no keyring and no usable key file): it then
    // lives for this run only, and the log says so once.
    QString put(const QString& id, const QString& password);
    // Reads the password from a stored text. False when it cannot be read
    // (another key, damaged text, keyring entry gone); *password is then
    // empty. *legacy is set when the text came from an earlier version.
    bool take(const QString& id, const QString& stored, QString* password, bool* legacy = nullptr);

    // The stored text of `id` that take() could not open because the key
    // file cannot be read (a FIFO, a folder, a damaged key): the stores keep
    // it as it is, and put() gives it back while no key can seal a new one.
    // Empty for any other entry.
    QString unopened(const QString& id) const { return m_Unopened.value(id); }

    // A save: every put() between begin and end names the entries that stay;
    // the keyring entries of this program not put again are removed.
    void beginSave();
    void endSave();

    // Seals and opens with a given 32-byte key (the installation key's
    // cipher; exposed for the tests and the fuzz target).
    static QString seal(const QByteArray& key, const QString& password);
    static bool unseal(const QByteArray& key, const QString& sealed, QString* password);

private:
    bool loadKey(bool create);
    // Runs one keyring call, counted by waitingForKeyring().
    template <typename Call>
    Keyring::Status keyringCall(Call call);

    Keyring* m_Keyring = nullptr;
    QString m_KeyFile;
    const Hyl::Crypto::Blowfish* m_LegacyCipher = nullptr;
    int m_KeyringState = -1; // -1 not asked, 0 absent, 1 answers
    QByteArray m_Key;
    bool m_KeyBroken = false;
    bool m_Warned = false;
    QSet<QString> m_InKeyring;         // entries this program keeps in the keyring
    QHash<QString, QString> m_Written; // what the keyring holds, to skip unchanged writes
    QSet<QString> m_PutThisSave;
    QHash<QString, QString> m_Unopened; // sealed texts whose key cannot be read
    bool m_Saving = false;
    int m_KeyringCalls = 0;
};

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
