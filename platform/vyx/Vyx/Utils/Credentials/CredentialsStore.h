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

// What the credentials manager keeps between runs.
struct StoredAccount
{
    int loginType = 0;
    QString key; // the login user name in full form
    bool remember = false; // passwords are kept on disk only when set
    UserCredentials credentials;
};

struct StoredState
{
    QList<StoredAccount> accounts;
    QString loginUsername;
    bool savePassword = false;
};

// Passwords on disk are sealed: the cipher encrypts a marker and the UTF-8
// text, and the result is stored in Base64 with a version prefix. Without
// a usable cipher nothing is sealed and no password is stored.
namespace PasswordSeal {
QString seal(const QString& password, const Hyl::Crypto::Blowfish* cipher);
// False when the text is no sealed password of this cipher (another key,
// damaged data); *password is then empty.
bool unseal(const QString& sealed, const Hyl::Crypto::Blowfish* cipher, QString* password);
} // namespace PasswordSeal

// A place where the state is kept: the SQLite database
// ("credentials_encrypted.db") or, when that cannot be used, the file
// ("credentials.dat"). Passwords of accounts without `remember` are never
// written; the others only sealed.
class CredentialsStore
{
public:
    virtual ~CredentialsStore();

    virtual QString path() const = 0;
    virtual bool load(StoredState* state, const Hyl::Crypto::Blowfish* cipher) = 0;
    virtual bool save(const StoredState& state, const Hyl::Crypto::Blowfish* cipher) = 0;

    // The database store, or null (with a log record) when the database
    // cannot be opened or prepared.
    static std::unique_ptr<CredentialsStore> openDatabase(const QString& path);
    static std::unique_ptr<CredentialsStore> openFile(const QString& path);
};

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
