#pragma once

#include <Vyx/Utils/Credentials/UserCredentials.h>

#include <QList>
#include <QString>

#include <memory>

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl

namespace Vyx {
namespace Utils {
namespace Credentials {
class PasswordVault;
}
} // namespace Utils
} // namespace Vyx

namespace Vyx {
namespace Utils {
namespace Credentials {

// What the credentials manager keeps between runs.
struct StoredAccount
{
    int loginType = 0;
    QString key;           // the login user name in full form
    bool remember = false; // passwords are kept on disk only when set
    UserCredentials credentials;
};

struct StoredState
{
    QList<StoredAccount> accounts;
    QString loginUsername;
    bool savePassword = false;
    // Set by load() when a password came in a form of an earlier version:
    // the state is then saved anew at once.
    bool rewrite = false;
};

// The seal of earlier versions ("tvp1:"): the program's built-in cipher over
// a marker and the UTF-8 text, in Base64. Only read now, never written:
// PasswordVault keeps passwords.
namespace PasswordSeal {
// False when the text is no sealed password of this cipher (another key,
// damaged data); *password is then empty.
bool unseal(const QString& sealed, const Hyl::Crypto::Blowfish* cipher, QString* password);
} // namespace PasswordSeal

// A place where the state is kept: the SQLite database
// ("credentials_encrypted.db") or, when that cannot be used, the file
// ("credentials.dat"). Passwords of accounts without `remember` are never
// written; the others only through the vault (PasswordVault), which keeps
// them in the desktop keyring or seals them with the installation's key.
// The files are the user's alone (0600).
class CredentialsStore
{
public:
    virtual ~CredentialsStore();

    virtual QString path() const = 0;
    virtual bool load(StoredState* state, PasswordVault* vault) = 0;
    virtual bool save(const StoredState& state, PasswordVault* vault) = 0;

    // The database store, or null (with a log record) when the database
    // cannot be opened or prepared.
    static std::unique_ptr<CredentialsStore> openDatabase(const QString& path);
    static std::unique_ptr<CredentialsStore> openFile(const QString& path);
};

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
