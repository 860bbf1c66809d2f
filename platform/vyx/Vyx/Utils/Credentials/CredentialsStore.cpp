#include "CredentialsStore.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Crypto/Blowfish.h>

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace Vyx {
namespace Utils {
namespace Credentials {

namespace {

const QByteArray SealMarker = QByteArrayLiteral("TVPW");
const QString SealPrefix = QStringLiteral("tvp1:");

StoredAccount* findAccount(QList<StoredAccount>& accounts, int loginType, const QString& key)
{
    for (StoredAccount& account : accounts) {
        if (account.loginType == loginType && account.key.compare(key, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

} // namespace

QString PasswordSeal::seal(const QString& password, const Hyl::Crypto::Blowfish* cipher)
{
    if (password.isEmpty() || !cipher || !cipher->isInitialized())
        return QString();
    const QByteArray plain = SealMarker + password.toUtf8();
    const Hyl::Bytes sealed = cipher->Encrypt(Hyl::Bytes::fromByteArray(plain));
    if (sealed.isEmpty())
        return QString();
    return SealPrefix + QString::fromLatin1(sealed.toByteArray().toBase64());
}

bool PasswordSeal::unseal(const QString& sealed, const Hyl::Crypto::Blowfish* cipher, QString* password)
{
    password->clear();
    if (sealed.isEmpty())
        return true;
    if (!sealed.startsWith(SealPrefix) || !cipher || !cipher->isInitialized())
        return false;
    const QByteArray data = QByteArray::fromBase64(sealed.mid(SealPrefix.size()).toLatin1());
    const QByteArray plain = cipher->Decrypt(Hyl::Bytes::fromByteArray(data)).toByteArray();
    if (!plain.startsWith(SealMarker))
        return false;
    *password = QString::fromUtf8(plain.mid(SealMarker.size()));
    return true;
}

CredentialsStore::~CredentialsStore() = default;

namespace {

// Sealed passwords for the accounts that remember them; a password that
// cannot be sealed is left out (and said so once).
QString storedPassword(const StoredAccount& account, const CredentialsData& data, const Hyl::Crypto::Blowfish* cipher,
                       bool* warned)
{
    if (!account.remember || data.getPassword().isEmpty())
        return QString();
    const QString sealed = PasswordSeal::seal(data.getPassword(), cipher);
    if (sealed.isEmpty() && !*warned) {
        *warned = true;
        LOG_WARNING() << "No usable cipher: passwords are kept for this run only";
    }
    return sealed;
}

QString readPassword(const QString& sealed, const Hyl::Crypto::Blowfish* cipher, const QString& account, int type)
{
    QString password;
    if (!PasswordSeal::unseal(sealed, cipher, &password))
        LOG_WARNING() << "The stored password of " << account << " (type " << type
                      << ") cannot be read with this program's key; it is dropped";
    return password;
}

class DatabaseStore : public CredentialsStore
{
public:
    explicit DatabaseStore(const QString& path)
        : m_Path(path)
    {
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
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_Connection);
        db.setDatabaseName(m_Path);
        if (!db.open()) {
            LOG_WARNING() << "Credentials database " << m_Path << " cannot be opened: " << db.lastError().text();
            return false;
        }
        QSqlQuery query(db);
        const char* statements[] = {
            "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT)",
            "CREATE TABLE IF NOT EXISTS credentials (login_type INTEGER NOT NULL, account TEXT NOT NULL, "
            "remember INTEGER NOT NULL, type INTEGER NOT NULL, username TEXT, password TEXT, display_name TEXT, "
            "dm_url TEXT, default_domain INTEGER, PRIMARY KEY (login_type, account, type))",
        };
        for (const char* statement : statements) {
            if (!query.exec(QString::fromLatin1(statement))) {
                LOG_WARNING() << "Credentials database " << m_Path << " cannot be prepared: " << query.lastError().text();
                return false;
            }
        }
        return true;
    }

    QString path() const override { return m_Path; }

    bool load(StoredState* state, const Hyl::Crypto::Blowfish* cipher) override
    {
        QSqlDatabase db = QSqlDatabase::database(m_Connection);
        QSqlQuery query(db);
        if (!query.exec(QStringLiteral("SELECT key, value FROM meta"))) {
            LOG_WARNING() << "Credentials cannot be read: " << query.lastError().text();
            return false;
        }
        while (query.next()) {
            const QString key = query.value(0).toString();
            if (key == QLatin1String("login_username"))
                state->loginUsername = query.value(1).toString();
            else if (key == QLatin1String("save_password"))
                state->savePassword = query.value(1).toString() == QLatin1String("1");
        }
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
            data.setPassword(readPassword(query.value(5).toString(), cipher, key, type));
            data.setDisplayname(query.value(6).toString());
            data.setDmUrl(query.value(7).toString());
            data.setDefaultDomain(query.value(8).toInt() != 0);
            account->credentials.setCredentials(type, data);
        }
        return true;
    }

    bool save(const StoredState& state, const Hyl::Crypto::Blowfish* cipher) override
    {
        QSqlDatabase db = QSqlDatabase::database(m_Connection);
        if (!db.transaction()) {
            LOG_WARNING() << "Credentials cannot be saved: " << db.lastError().text();
            return false;
        }
        QSqlQuery query(db);
        bool ok = query.exec(QStringLiteral("DELETE FROM credentials")) && query.exec(QStringLiteral("DELETE FROM meta"));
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
        ok = ok && query.prepare(QStringLiteral("INSERT INTO credentials (login_type, account, remember, type, username, "
                                                "password, display_name, dm_url, default_domain) "
                                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        bool warned = false;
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
                query.addBindValue(storedPassword(account, data, cipher, &warned));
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
    {
    }

    QString path() const override { return m_Path; }

    bool load(StoredState* state, const Hyl::Crypto::Blowfish* cipher) override
    {
        QFile file(m_Path);
        if (!file.exists())
            return true;
        if (!file.open(QIODevice::ReadOnly)) {
            LOG_WARNING() << "Credentials file " << m_Path << " cannot be read: " << file.errorString();
            return false;
        }
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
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
            if (account.key.isEmpty())
                continue;
            for (const QJsonValue& dataValue : object.value(QLatin1String("credentials")).toArray()) {
                const QJsonObject item = dataValue.toObject();
                const int type = item.value(QLatin1String("type")).toInt(-1);
                if (type < 0)
                    continue;
                CredentialsData data(item.value(QLatin1String("username")).toString());
                data.setPassword(readPassword(item.value(QLatin1String("password")).toString(), cipher, account.key, type));
                data.setDisplayname(item.value(QLatin1String("displayName")).toString());
                data.setDmUrl(item.value(QLatin1String("dmUrl")).toString());
                data.setDefaultDomain(item.value(QLatin1String("defaultDomain")).toBool());
                account.credentials.setCredentials(type, data);
            }
            if (!findAccount(state->accounts, account.loginType, account.key))
                state->accounts.append(account);
        }
        return true;
    }

    bool save(const StoredState& state, const Hyl::Crypto::Blowfish* cipher) override
    {
        QJsonArray accounts;
        bool warned = false;
        for (const StoredAccount& account : state.accounts) {
            QJsonArray credentials;
            for (int type : account.credentials.types()) {
                const CredentialsData data = account.credentials.getCredentials(type);
                QJsonObject item;
                item.insert(QLatin1String("type"), type);
                item.insert(QLatin1String("username"), data.getUsername());
                item.insert(QLatin1String("password"), storedPassword(account, data, cipher, &warned));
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
        root.insert(QLatin1String("version"), 1);
        root.insert(QLatin1String("loginUsername"), state.loginUsername);
        root.insert(QLatin1String("savePassword"), state.savePassword);
        root.insert(QLatin1String("accounts"), accounts);

        return Hyl::Io::CheckedWriter::writeFile(m_Path, QJsonDocument(root).toJson(QJsonDocument::Indented), nullptr,
                                                 QStringLiteral("Credentials file"));
    }

private:
    QString m_Path;
};

} // namespace

std::unique_ptr<CredentialsStore> CredentialsStore::openDatabase(const QString& path)
{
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
    return std::make_unique<FileStore>(path);
}

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
