/*
 * Implements the two credentials stores behind CredentialsStore: an SQLite database with a meta
 * table and one row per account and type, and a JSON file. Both turn a StoredState into rows or
 * objects and back, and every password passes through the vault. storedPassword() asks the vault
 * what to keep in the password's place. readPassword() asks it to turn that text back into a
 * password, and sets state->rewrite when an entry is dropped or read in a legacy form.
 * openDatabase() and openFile() create the stores; a database store is usable only after prepare()
 * has opened it and made its tables. PasswordSeal::unseal reads passwords sealed with the legacy
 * cipher.
 */
#include "CredentialsStore.h"

#include <Hyl/Io/RegularFile.h>

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Utils/Credentials/PasswordVault.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Vyx {
namespace Utils {
namespace Credentials {

namespace {

const QByteArray SealMarker = QByteArrayLiteral("TVPW");
const QString SealPrefix = QStringLiteral("tvp1:");

// Matches the login type exactly and the key without regard to case, the same rule
// CredentialsManager::find uses.
StoredAccount* findAccount(QList<StoredAccount>& accounts, int loginType, const QString& key)
{
    for (StoredAccount& account : accounts) {
        if (account.loginType == loginType && account.key.compare(key, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

} // namespace

bool PasswordSeal::unseal(const QString& sealed, const Hyl::Crypto::Blowfish* cipher, QString* password)
{
    // Cleared first, so every failure leaves an empty password.
    password->clear();
    // An empty sealed text is simply no password, which counts as success.
    if (sealed.isEmpty())
        return true;
    // Without the prefix, or without an initialized cipher, the text cannot be read.
    if (!sealed.startsWith(SealPrefix) || !cipher || !cipher->isInitialized())
        return false;
    const QByteArray data = QByteArray::fromBase64(sealed.mid(SealPrefix.size()).toLatin1());
    const QByteArray plain = cipher->Decrypt(Hyl::Bytes::fromByteArray(data)).toByteArray();
    // The marker must start the decrypted bytes; otherwise the key or the text does not match.
    if (!plain.startsWith(SealMarker))
        return false;
    *password = QString::fromUtf8(plain.mid(SealMarker.size()));
    return true;
}

CredentialsStore::~CredentialsStore() = default;

namespace {

QString passwordId(int loginType, const QString& account, int type)
{
    return QStringLiteral("%1/%2/%3").arg(loginType).arg(account.toLower()).arg(type);
}

// What the store keeps of the password of an account that remembers it.
QString storedPassword(const StoredAccount& account, int type, const CredentialsData& data, PasswordVault* vault)
{
    // An account that does not remember its password, or a missing vault, keeps an empty password
    // column.
    if (!account.remember || !vault)
        return QString();
    const QString id = passwordId(account.loginType, account.key, type);
    if (data.getPassword().isEmpty())
        return vault->unopened(id); // kept as it was while its key cannot be read
    // Otherwise the vault takes the password, and the text it returns is what the store keeps in
    // its place.
    return vault->put(id, data.getPassword());
}

QString readPassword(const QString& stored, PasswordVault* vault, const QString& account, int loginType, int type,
                     StoredState* state)
{
    QString password;
    bool legacy = false;
    // An empty column means no password was kept; nothing is asked of the vault.
    if (stored.isEmpty())
        return password;
    if (!vault || !vault->take(passwordId(loginType, account, type), stored, &password, &legacy)) {
        // The vault still holds the entry unopened, so the row is kept as it is and no rewrite is
        // asked for; storedPassword() writes the same text back.
        if (vault && !vault->unopened(passwordId(loginType, account, type)).isEmpty()) {
            LOG_WARNING() << "The stored password of " << account << " (type " << type
                          << ") cannot be opened without the installation key; it is kept and must be typed";
            return QString();
        }
        LOG_WARNING() << "The stored password of " << account << " (type " << type << ") cannot be read; it is dropped";
        // Any other failure drops the password, and the rewrite removes it from the store.
        state->rewrite = true;
        return QString();
    }
    if (legacy) {
        LOG_INFO() << "The password of " << account << " (type " << type << ") moves to the new password store";
        // A legacy entry was read, and the rewrite moves it into the vault's current form.
        state->rewrite = true;
    }
    return password;
}

// Files holding credentials are the user's alone.
void makePrivate(const QString& path, bool create)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info;
    if (::stat(name.constData(), &info) == 0) {
        // Only regular files readable by group or others are tightened to 0600.
        if ((info.st_mode & 077) && S_ISREG(info.st_mode)) {
            LOG_INFO() << "Credentials file " << path << " could be read by others; it is made private";
            ::chmod(name.constData(), 0600);
        }
        return;
    }
    if (!create)
        return;
    // A missing file is created empty with mode 0600, so SQLite opens a private file. O_EXCL
    // leaves alone a file that appeared meanwhile.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

class DatabaseStore : public CredentialsStore
{
public:
    explicit DatabaseStore(const QString& path)
        : m_Path(path)
    {
        // Qt connections are global by name, so the atomic counter gives each instance its own
        // name, such as "vyx-credentials-0" and then "vyx-credentials-1".
        static QAtomicInt counter;
        m_Connection = QStringLiteral("vyx-credentials-%1").arg(counter.fetchAndAddRelaxed(1));
    }

    ~DatabaseStore() override
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_Connection, false);
            if (db.isValid())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_Connection);
    }

    bool prepare()
    {
        if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE"))) {
            LOG_WARNING() << "The SQLite driver is missing; credentials cannot use " << m_Path;
            return false;
        }
        makePrivate(m_Path, true);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_Connection);
        db.setDatabaseName(m_Path);
        if (!db.open()) {
            LOG_WARNING() << "Credentials database " << m_Path << " cannot be opened: " << db.lastError().text();
            return false;
        }
        QSqlQuery query(db);
        // The primary key allows one row per login type, account and type. IF NOT EXISTS keeps
        // existing tables and rows on later opens.
        const char* statements[] = {
            "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)",
            "CREATE TABLE IF NOT EXISTS credentials (login_type INTEGER NOT NULL, account TEXT NOT NULL, "
            "remember INTEGER NOT NULL, type INTEGER NOT NULL, username TEXT, password TEXT, display_name TEXT, "
            "dm_url TEXT, default_domain INTEGER, PRIMARY KEY (login_type, account, type))",
        };
        for (const char* statement : statements) {
            if (!query.exec(QString::fromLatin1(statement))) {
                LOG_WARNING() << "Credentials database " << m_Path
                              << " cannot be prepared: " << query.lastError().text();
                return false;
            }
        }
        return true;
    }

    QString path() const override { return m_Path; }

    bool load(StoredState* state, PasswordVault* vault) override
    {
        QSqlDatabase db = QSqlDatabase::database(m_Connection);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT key, value FROM meta"))) {
            LOG_WARNING() << "Credentials cannot be read: " << query.lastError().text();
            return false;
        }
        // Unknown meta keys are ignored. save_password is true only for the text "1".
        while (query.next()) {
            const QString key = query.value(0).toString();
            if (key == QLatin1String("login_username"))
                state->loginUsername = query.value(1).toString();
            else if (key == QLatin1String("save_password"))
                state->savePassword = query.value(1).toString() == QLatin1String("1");
        }
        // Sorting keeps the rows of one account together. remember is taken from the first row of
        // each account.
        if (!query.exec(QStringLiteral("SELECT login_type, account, remember, type, username, password, display_name, "
                                       "dm_url, default_domain FROM credentials ORDER BY login_type, account, type"))) {
            LOG_WARNING() << "Credentials cannot be read: " << query.lastError().text();
            return false;
        }
        while (query.next()) {
            const int loginType = query.value(0).toInt();
            const QString key = query.value(1).toString();
            StoredAccount* account = findAccount(state->accounts, loginType, key);
            if (!account) {
                StoredAccount entry;
                entry.loginType = loginType;
                entry.key = key;
                entry.remember = query.value(2).toInt() != 0;
                state->accounts.append(entry);
                account = &state->accounts.last();
            }
            const int type = query.value(3).toInt();
            CredentialsData data(query.value(4).toString());
            // readPassword() may set state->rewrite, which the manager acts on after the load.
            data.setPassword(readPassword(query.value(5).toString(), vault, key, loginType, type, state));
            data.setDisplayname(query.value(6).toString());
            data.setDmUrl(query.value(7).toString());
            data.setDefaultDomain(query.value(8).toInt() != 0);
            account->credentials.setCredentials(type, data);
        }
        return true;
    }

    bool save(const StoredState& state, PasswordVault* vault) override
    {
        // The save rewrites everything: both tables are emptied and refilled in one transaction,
        // so a failure rolls back to the old content.
        QSqlDatabase db = QSqlDatabase::database(m_Connection);
        if (!db.transaction()) {
            LOG_WARNING() << "Credentials cannot be saved: " << db.lastError().text();
            return false;
        }
        QSqlQuery query(db);
        bool ok
            = query.exec(QStringLiteral("DELETE FROM credentials")) && query.exec(QStringLiteral("DELETE FROM meta"));
        // One prepared insert serves both meta rows; the bound values are added again before each
        // exec.
        ok = ok && query.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES (?, ?)"));
        if (ok) {
            query.addBindValue(QStringLiteral("login_username"));
            query.addBindValue(state.loginUsername);
            ok = query.exec();
        }
        if (ok) {
            query.addBindValue(QStringLiteral("save_password"));
            query.addBindValue(state.savePassword ? QStringLiteral("1") : QStringLiteral("0"));
            ok = query.exec();
        }
        // The credentials insert is prepared once and run for each account and type. The binds
        // follow the column order.
        ok = ok
             && query.prepare(QStringLiteral("INSERT INTO credentials (login_type, account, remember, type, username, "
                                             "password, display_name, dm_url, default_domain) "
                                             "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        for (const StoredAccount& account : state.accounts) {
            for (int type : account.credentials.types()) {
                if (!ok)
                    break;
                const CredentialsData data = account.credentials.getCredentials(type);
                query.addBindValue(account.loginType);
                query.addBindValue(account.key);
                query.addBindValue(account.remember ? 1 : 0);
                query.addBindValue(type);
                query.addBindValue(data.getUsername());
                query.addBindValue(storedPassword(account, type, data, vault));
                query.addBindValue(data.getDisplayname());
                query.addBindValue(data.getDmUrl());
                query.addBindValue(data.isDefaultDomain() ? 1 : 0);
                ok = query.exec();
            }
        }
        if (!ok) {
            LOG_WARNING() << "Credentials cannot be saved: " << query.lastError().text();
            db.rollback();
            return false;
        }
        // If the commit fails, false goes back, and the caller skips the vault's endSave.
        if (!db.commit()) {
            LOG_WARNING() << "Credentials cannot be saved: " << db.lastError().text();
            return false;
        }
        return true;
    }

private:
    QString m_Path;
    QString m_Connection;
};

class FileStore : public CredentialsStore
{
public:
    explicit FileStore(const QString& path)
        : m_Path(path)
    {}

    QString path() const override { return m_Path; }

    bool load(StoredState* state, PasswordVault* vault) override
    {
        QFile file;
        QString reason;
        if (!Hyl::Io::RegularFile::open(file, m_Path, &reason)) {
            // A path that does not exist counts as an empty store. Anything else that cannot be
            // opened is an error.
            if (Hyl::Io::RegularFile::isMissingOrRegular(m_Path) && !QFileInfo::exists(m_Path))
                return true;
            LOG_WARNING() << "Credentials file " << m_Path << " cannot be read: " << reason;
            return false;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        // A parse error or a non-object root makes the load fail, so the manager neither uses nor
        // overwrites the file.
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            LOG_WARNING() << "Credentials file " << m_Path << " is damaged and is not used";
            return false;
        }
        const QJsonObject root = document.object();
        state->loginUsername = root.value(QLatin1String("loginUsername")).toString();
        state->savePassword = root.value(QLatin1String("savePassword")).toBool();
        for (const QJsonValue& accountValue : root.value(QLatin1String("accounts")).toArray()) {
            const QJsonObject object = accountValue.toObject();
            StoredAccount account;
            account.loginType = object.value(QLatin1String("loginType")).toInt();
            account.key = object.value(QLatin1String("account")).toString();
            account.remember = object.value(QLatin1String("remember")).toBool();
            // Accounts without a key are skipped, and so are entries without a type, whose default
            // of -1 fails the check below.
            if (account.key.isEmpty())
                continue;
            for (const QJsonValue& dataValue : object.value(QLatin1String("credentials")).toArray()) {
                const QJsonObject item = dataValue.toObject();
                const int type = item.value(QLatin1String("type")).toInt(-1);
                if (type < 0)
                    continue;
                CredentialsData data(item.value(QLatin1String("username")).toString());
                data.setPassword(readPassword(item.value(QLatin1String("password")).toString(), vault, account.key,
                                              account.loginType, type, state));
                data.setDisplayname(item.value(QLatin1String("displayName")).toString());
                data.setDmUrl(item.value(QLatin1String("dmUrl")).toString());
                data.setDefaultDomain(item.value(QLatin1String("defaultDomain")).toBool());
                account.credentials.setCredentials(type, data);
            }
            // When the file holds the same account twice, the first one wins.
            if (!findAccount(state->accounts, account.loginType, account.key))
                state->accounts.append(account);
        }
        return true;
    }

    bool save(const StoredState& state, PasswordVault* vault) override
    {
        QJsonArray accounts;
        for (const StoredAccount& account : state.accounts) {
            QJsonArray credentials;
            for (int type : account.credentials.types()) {
                const CredentialsData data = account.credentials.getCredentials(type);
                QJsonObject item;
                item.insert(QLatin1String("type"), type);
                item.insert(QLatin1String("username"), data.getUsername());
                item.insert(QLatin1String("password"), storedPassword(account, type, data, vault));
                item.insert(QLatin1String("displayName"), data.getDisplayname());
                item.insert(QLatin1String("dmUrl"), data.getDmUrl());
                item.insert(QLatin1String("defaultDomain"), data.isDefaultDomain());
                credentials.append(item);
            }
            QJsonObject object;
            object.insert(QLatin1String("loginType"), account.loginType);
            object.insert(QLatin1String("account"), account.key);
            object.insert(QLatin1String("remember"), account.remember);
            object.insert(QLatin1String("credentials"), credentials);
            accounts.append(object);
        }
        QJsonObject root;
        // The whole document is rewritten on each save, with version 1.
        root.insert(QLatin1String("version"), 1);
        root.insert(QLatin1String("loginUsername"), state.loginUsername);
        root.insert(QLatin1String("savePassword"), state.savePassword);
        root.insert(QLatin1String("accounts"), accounts);

        // An existing file is tightened before the write; a missing one is not created here.
        makePrivate(m_Path, false);
        return Hyl::Io::CheckedWriter::writeFile(m_Path, QJsonDocument(root).toJson(QJsonDocument::Indented), nullptr,
                                                 QStringLiteral("Credentials file"));
    }

private:
    QString m_Path;
};

} // namespace

std::unique_ptr<CredentialsStore> CredentialsStore::openDatabase(const QString& path)
{
    // An empty path gives no store. A failed prepare() destroys the store, which removes its
    // connection.
    if (path.isEmpty())
        return nullptr;
    auto store = std::make_unique<DatabaseStore>(path);
    if (!store->prepare())
        return nullptr;
    return store;
}

std::unique_ptr<CredentialsStore> CredentialsStore::openFile(const QString& path)
{
    if (path.isEmpty())
        return nullptr;
    // Nothing on disk is touched here; problems only show in load() or save().
    return std::make_unique<FileStore>(path);
}

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
