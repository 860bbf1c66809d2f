/*
 * Keeps the credentials of every account in memory, per login type, and mirrors them to a
 * credentials store through a password vault. open() chooses the store: the database, the file as
 * a fallback, or a database put off until the first write. It then loads that store's StoredState
 * and may rewrite it at once. Every change calls save(), which only arms a single-shot timer, so
 * all changes made in one event-loop pass become one writeState(). writeStateNow() builds a
 * StoredState from m_Accounts and puts back the last accepted password of each account still
 * pending in m_LastAccepted. passwordAccepted() and passwordRejected() settle the pending entries
 * that store() creates when a password changes.
 */
#include "CredentialsManager.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Utils/ConfigurationIds.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace Vyx {
namespace Utils {
namespace Credentials {

CredentialsManager::CredentialsManager(QObject* parent)
    : QObject(parent)
{
    // The static lambda registers the metatypes once per process, however many managers are built,
    // so these types can travel in queued signals.
    static const bool registered = [] {
        qRegisterMetaType<Vyx::Utils::Credentials::UserCredentials>("Vyx::Utils::Credentials::UserCredentials");
        qRegisterMetaType<Vyx::Utils::Credentials::CredentialsData>("Vyx::Utils::Credentials::CredentialsData");
        qRegisterMetaType<Vyx::Utils::Credentials::Type>("Vyx::Utils::Credentials::Type");
        return true;
    }();
    Q_UNUSED(registered);
    // A timer, not a queued call: queued calls run in the pass that queued
    // them, a timer's time-out in the next one.
    m_WriteSoon = new QTimer(this);
    // Single shot, and save() starts it only when idle: any number of changes before it fires cost
    // one write.
    m_WriteSoon->setSingleShot(true);
    connect(m_WriteSoon, &QTimer::timeout, this, &CredentialsManager::writeState);
    // There may be no application object yet. Then only the destructor or an explicit flush()
    // writes what is still waiting at the end.
    if (QCoreApplication* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &CredentialsManager::flush);
}

CredentialsManager::~CredentialsManager()
{
    // Runs before the members are destroyed, so m_Store and m_Vault still exist for this last
    // write.
    flush();
}

namespace {

// How soon a write put off by a keyring call waiting for its answer is tried again.
constexpr int KeyringRetryMs = 10;

// The folder of the credential stores is the user's alone.
void preparePrivateFolder(const QString& folder)
{
    // An empty folder means open() got no paths, so there is nothing to prepare.
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    // If the folder cannot be made, the permission step is skipped; the store then fails when it
    // opens.
    if (!dir.exists() && !QDir().mkpath(folder)) {
        LOG_WARNING() << "The credentials folder " << folder << " cannot be made";
        return;
    }
    const QByteArray name = QFile::encodeName(folder);
    struct stat info;
    // Only directories with group or other bits set are changed. For example, 0755 & 0700 gives
    // 0700 and keeps the owner's bits.
    if (::stat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && (info.st_mode & 077)) {
        if (::chmod(name.constData(), info.st_mode & 0700) == 0)
            LOG_INFO() << "The credentials folder " << folder << " is made the user's alone";
        else
            LOG_WARNING() << "The credentials folder " << folder << " cannot be made private";
    }
}

} // namespace

bool CredentialsManager::open(const QString& databasePath, const QString& filePath, const Hyl::Crypto::Blowfish* cipher)
{
    // The system keyring is created under a fixed name and handed to the other overload, whose
    // vault takes it.
    return open(databasePath, filePath, cipher, Keyring::createSystem(QStringLiteral("Tavo")));
}

bool CredentialsManager::open(const QString& databasePath, const QString& filePath, const Hyl::Crypto::Blowfish* cipher,
                              Keyring* keyring)
{
    // What the earlier store still waits for goes there first.
    flush();
    // Everything of the earlier store is dropped, including its pending passwords, before anything
    // new is loaded.
    m_Cipher = cipher;
    m_Store.reset();
    m_Accounts.clear();
    m_LastAccepted.clear();

    // The key file sits beside the database, or beside the file when no database path is given.
    // For example, "/h/u/c.db" gives "/h/u/credentials.key".
    const QString anyPath = databasePath.isEmpty() ? filePath : databasePath;
    const QString folder = anyPath.isEmpty() ? QString() : QFileInfo(anyPath).absolutePath();
    preparePrivateFolder(folder);
    // The file may live in another folder, which is made private as well.
    if (!filePath.isEmpty())
        preparePrivateFolder(QFileInfo(filePath).absolutePath());
    // The vault is created before any load, because both stores need it to turn what they keep
    // back into passwords.
    m_Vault = std::make_unique<PasswordVault>(
        keyring, folder.isEmpty() ? QString() : folder + QStringLiteral("/credentials.key"), cipher);
    PasswordVault* vault = m_Vault.get();

    // Cleared so that a store put off by an earlier open() is not opened later by mistake.
    m_DeferredDatabase.clear();
    m_DeferredFile.clear();
    // Nothing kept yet (a first start, or nothing ever signed in with): the
    // database is made with the first thing to keep, and its library is not
    // loaded before then.
    if (!databasePath.isEmpty() && !QFileInfo::exists(databasePath)
        && (filePath.isEmpty() || !QFileInfo::exists(filePath))) {
        m_DeferredDatabase = databasePath;
        m_DeferredFile = filePath;
        LOG_INFO() << "Credentials: none kept yet; " << databasePath << " is made with the first";
        // Listeners learn that the earlier accounts are gone even though nothing was loaded.
        emit credentialsChanged();
        return true;
    }

    StoredState state;
    std::unique_ptr<CredentialsStore> database = CredentialsStore::openDatabase(databasePath);
    if (database && database->load(&state, vault)) {
        m_Store = std::move(database);
        // A file from an earlier run (or a run without the database) is taken over.
        if (!filePath.isEmpty() && QFile::exists(filePath)) {
            StoredState old;
            std::unique_ptr<CredentialsStore> file = CredentialsStore::openFile(filePath);
            if (file && file->load(&old, vault)) {
                // The database wins. A file account is added only when no account with the same
                // login type and case-insensitive key is present.
                for (const StoredAccount& account : old.accounts) {
                    bool known = false;
                    for (const StoredAccount& present : state.accounts) {
                        known = known
                                || (present.loginType == account.loginType
                                    && present.key.compare(account.key, Qt::CaseInsensitive) == 0);
                    }
                    if (!known)
                        state.accounts.append(account);
                }
                // The file's last login name is used only when the database has none.
                if (state.loginUsername.isEmpty())
                    state.loginUsername = old.loginUsername;
                // The file is removed only after the merged state is saved. If the save fails, the
                // file stays and the next open() merges it again.
                if (saveState(m_Store.get(), state)) {
                    // The save just wrote every password in the new form, so no second rewrite is
                    // needed.
                    state.rewrite = false;
                    if (!QFile::remove(filePath))
                        LOG_WARNING() << "Credentials file " << filePath << " was taken over but cannot be removed";
                    else
                        LOG_INFO() << "Credentials file " << filePath << " taken into the database";
                }
            }
        }
    } else if (!filePath.isEmpty()) {
        // A failed database load may have filled part of the state, so it starts empty for the
        // file.
        state = StoredState();
        std::unique_ptr<CredentialsStore> file = CredentialsStore::openFile(filePath);
        if (file && file->load(&state, vault)) {
            m_Store = std::move(file);
        } else if (file) {
            // A damaged file is not overwritten: it stays for a look by hand.
            LOG_WARNING() << "Credentials are kept in memory only for this run";
            // Partial results of the failed load are discarded. m_Store stays null, so this run
            // keeps everything in memory.
            state = StoredState();
        }
    }

    // A successful load fills these; in memory-only mode they start empty.
    m_Accounts = state.accounts;
    m_LoginUsername = state.loginUsername;
    m_SavePassword = state.savePassword;
    // Passwords of an earlier version (or ones that cannot be read any more)
    // leave the old form at once.
    if (state.rewrite)
        save();
    LOG_INFO() << "Credentials: " << int(m_Accounts.size()) << " accounts"
               << (m_Store ? QStringLiteral(" from ") + m_Store->path() : QStringLiteral(", in memory only"));
    emit credentialsChanged();
    // True only with a store; the first-start case already returned true above.
    return m_Store != nullptr;
}

void CredentialsManager::setCipher(const Hyl::Crypto::Blowfish* cipher)
{
    // The vault gets the new cipher too, so legacy passwords loaded later can still be read.
    m_Cipher = cipher;
    if (m_Vault)
        m_Vault->setLegacyCipher(cipher);
}

bool CredentialsManager::saveState(CredentialsStore* store, const StoredState& state)
{
    // beginSave and endSave bracket one store save; endSave is skipped when the store's save
    // fails.
    m_Vault->beginSave();
    const bool ok = store->save(state, m_Vault.get());
    if (ok)
        m_Vault->endSave();
    return ok;
}

QString CredentialsManager::storagePath() const
{
    // Before the deferred store exists, this reports the database path it will be created at.
    return m_Store ? m_Store->path() : m_DeferredDatabase;
}

void CredentialsManager::toFullUri(QString& name)
{
    QString text = name.trimmed();
    // At most one scheme is removed: the loop breaks after the first match.
    for (const QLatin1String scheme : {QLatin1String("sip:"), QLatin1String("xmpp:")}) {
        if (text.startsWith(scheme, Qt::CaseInsensitive)) {
            text = text.mid(scheme.size()).trimmed();
            break;
        }
    }
    const int at = text.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        text = text.left(at + 1) + text.mid(at + 1).toLower();
    name = text;
}

int CredentialsManager::loginType() const
{
    return m_LoginType;
}

QList<int> CredentialsManager::availableTypes() const
{
    // SIP, XMPP and Dapi are always offered. The others need a configuration that is still alive,
    // since the QPointer turns null when it is deleted.
    QList<int> types{Sip, Xmpp, Dapi};
    if (const Configuration::Config* config = m_Configuration.data()) {
        if (config->isSet(ConfigurationId::LdapCredentials))
            types.append(Ldap);
        if (config->isSet(ConfigurationId::WebCollaborationCredentials))
            types.append(WebCollaboration);
    }
    return types;
}

QList<UserCredentials> CredentialsManager::getAllCredentials(int type) const
{
    QList<UserCredentials> result;
    // m_Accounts keeps the order of first addition, because replacing an account changes its
    // contents but not its place.
    for (const StoredAccount& account : m_Accounts) {
        if (account.loginType == type)
            result.append(account.credentials);
    }
    return result;
}

bool CredentialsManager::getCredentials(int type, const QString& username, UserCredentials& credentials) const
{
    QString key = username;
    // The name is normalized the same way the keys were when stored, so "sip:a@X" finds "a@x".
    toFullUri(key);
    const StoredAccount* account = find(type, key);
    if (!account)
        return false;
    credentials = account->credentials;
    return true;
}

bool CredentialsManager::getCurrentCredentials(int type, CredentialsData& data) const
{
    UserCredentials credentials;
    // Looks up the login account by m_LoginType and m_LoginUsername. Returns false when there is
    // no such account or it holds no credentials of `type`.
    if (!getCredentials(m_LoginType, m_LoginUsername, credentials) || !credentials.hasCredentials(type))
        return false;
    data = credentials.getCredentials(type);
    return true;
}

UserCredentials CredentialsManager::getCurrentCredentials() const
{
    UserCredentials credentials;
    // Gives empty credentials when there is no login account.
    getCredentials(m_LoginType, m_LoginUsername, credentials);
    return credentials;
}

const Configuration::Config* CredentialsManager::getConfiguration() const
{
    return m_Configuration.data();
}

void CredentialsManager::setSavePassword(bool save)
{
    // An unchanged value causes no write.
    if (m_SavePassword == save)
        return;
    m_SavePassword = save;
    // `this->` is needed because the parameter `save` hides the member function.
    this->save();
}

void CredentialsManager::setLoginUsername(const QString& username)
{
    QString name = username;
    toFullUri(name);
    // Comparing after normalization means "sip:a@X" and "a@x" count as the same name and cause no
    // write.
    if (m_LoginUsername == name)
        return;
    m_LoginUsername = name;
    save();
}

QString CredentialsManager::accountKey(const UserCredentials& credentials) const
{
    // The key is the normalized user name of the current login type's credentials; it is empty
    // when those credentials have no user name.
    QString key = credentials.getCredentials(m_LoginType).getUsername();
    toFullUri(key);
    return key;
}

StoredAccount* CredentialsManager::find(int type, const QString& key)
{
    for (StoredAccount& account : m_Accounts) {
        if (account.loginType == type && account.key.compare(key, Qt::CaseInsensitive) == 0)
            return &account;
    }
    return nullptr;
}

const StoredAccount* CredentialsManager::find(int type, const QString& key) const
{
    // Shares the search with the non-const overload and hands back a const pointer.
    return const_cast<CredentialsManager*>(this)->find(type, key);
}

void CredentialsManager::store(const UserCredentials& credentials, bool keepRemember)
{
    const QString key = accountKey(credentials);
    if (key.isEmpty()) {
        LOG_WARNING() << "Credentials without a user name of the login type " << m_LoginType << " are not stored";
        return;
    }
    StoredAccount* account = find(m_LoginType, key);
    const QString id = pendingId(m_LoginType, key);
    // Only the first unconfirmed change takes a snapshot. A second new password before acceptance
    // keeps the older snapshot, so rejection falls back to the last accepted password. A password
    // cleared to empty creates no pending entry.
    if (!m_LastAccepted.contains(id)) {
        const UserCredentials before = account ? account->credentials : UserCredentials();
        for (int type : credentials.types()) {
            // Example: SIP held "old" and now holds "new", so the credentials holding "old" become
            // the snapshot.
            if (credentials.getCredentials(type).getPassword() != before.getCredentials(type).getPassword()
                && !credentials.getCredentials(type).getPassword().isEmpty()) {
                m_LastAccepted.insert(id, before);
                break;
            }
        }
    }
    // A new account takes the current savePassword choice. An existing one keeps its choice on
    // update and takes the current choice on add.
    if (!account) {
        StoredAccount entry;
        entry.loginType = m_LoginType;
        entry.key = key;
        entry.remember = m_SavePassword;
        m_Accounts.append(entry);
        // The pointer into the list is taken after the append and is used only before the list
        // changes again.
        account = &m_Accounts.last();
    } else if (!keepRemember) {
        account->remember = m_SavePassword;
    }
    // All types are replaced at once; a type missing from `credentials` is gone from the account
    // afterwards.
    account->credentials = credentials;
    LOG_DEBUG() << "Credentials of " << key << " stored (login type " << m_LoginType << ", password "
                << (account->remember ? "remembered" : "not remembered") << ")";
    save();
    emit credentialsChanged();
}

void CredentialsManager::addCredentials(const UserCredentials& credentials)
{
    store(credentials, false);
}

void CredentialsManager::updateCredentials(const UserCredentials& credentials)
{
    store(credentials, true);
}

void CredentialsManager::removeCredentials(const UserCredentials& credentials)
{
    const QString key = accountKey(credentials);
    for (int i = 0; i < m_Accounts.size(); ++i) {
        if (m_Accounts.at(i).loginType == m_LoginType && m_Accounts.at(i).key.compare(key, Qt::CaseInsensitive) == 0) {
            // The pending entry goes too, so the snapshot is not used if the same account is added
            // again.
            m_LastAccepted.remove(pendingId(m_LoginType, m_Accounts.at(i).key));
            m_Accounts.removeAt(i);
            LOG_INFO() << "Credentials of " << key << " removed";
            save();
            emit credentialsChanged();
            return;
        }
    }
}

void CredentialsManager::setConfiguration(const Configuration::Config* configuration)
{
    m_Configuration = configuration;
    int type = Dapi;
    // Without a configuration, or without the value, the login type is Dapi.
    if (configuration && configuration->contains(ConfigurationId::LoginType)) {
        type = configuration->getInt(ConfigurationId::LoginType, Dapi);
        // Example: a value of 5 is logged and replaced by 2.
        if (type < Sip || type > Dapi) {
            LOG_WARNING() << "Configuration value " << ConfigurationId::LoginType << " names the login type " << type
                          << ", which is none of 0, 1 and 2; 2 is used";
            type = Dapi;
        }
    }
    // loginTypeChanged is emitted only on a real change.
    if (type != m_LoginType) {
        m_LoginType = type;
        emit loginTypeChanged();
    }
}

QString CredentialsManager::pendingId(int loginType, const QString& key) const
{
    return QString::number(loginType) + QLatin1Char('/') + key.toLower();
}

void CredentialsManager::passwordAccepted()
{
    const QString id = pendingId(m_LoginType, m_LoginUsername);
    // Nothing pending means nothing changes on disk. Removing the entry lets writeStateNow() write
    // the in-memory password.
    if (!m_LastAccepted.remove(id))
        return;
    LOG_DEBUG() << "The service accepted the password of " << m_LoginUsername;
    save();
}

void CredentialsManager::passwordRejected()
{
    StoredAccount* account = find(m_LoginType, m_LoginUsername);
    const QString id = pendingId(m_LoginType, m_LoginUsername);
    if (!account) {
        // With no account left, only the stale pending entry is dropped.
        m_LastAccepted.remove(id);
        return;
    }
    if (m_LastAccepted.contains(id)) {
        // The new password goes; the one accepted before stays.
        const UserCredentials before = m_LastAccepted.take(id);
        // Each type gets back its password from the snapshot; the other fields keep their new
        // values.
        for (int type : account->credentials.types()) {
            CredentialsData data = account->credentials.getCredentials(type);
            data.setPassword(before.getCredentials(type).getPassword());
            account->credentials.setCredentials(type, data);
        }
        LOG_INFO() << "The service rejected the password given for " << m_LoginUsername << "; it is forgotten";
    } else {
        // The remembered password itself is wrong now.
        CredentialsData data = account->credentials.getCredentials(m_LoginType);
        // Only the login type's password is cleared. If it is empty already, nothing changes and
        // nothing is written.
        if (data.getPassword().isEmpty())
            return;
        data.setPassword(QString());
        account->credentials.setCredentials(m_LoginType, data);
        LOG_INFO() << "The service rejected the remembered password of " << m_LoginUsername << "; it is forgotten";
    }
    save();
    emit credentialsChanged();
}

void CredentialsManager::openDeferredStore()
{
    const QString databasePath = m_DeferredDatabase;
    const QString filePath = m_DeferredFile;
    // Cleared first so this is tried once per open(). After a failure the run stays in memory
    // only.
    m_DeferredDatabase.clear();
    m_DeferredFile.clear();
    if (databasePath.isEmpty())
        return;
    // The load only proves the store is usable. The state in memory is what gets written, so what
    // was read is discarded.
    StoredState unused;
    std::unique_ptr<CredentialsStore> database = CredentialsStore::openDatabase(databasePath);
    if (database && database->load(&unused, m_Vault.get())) {
        m_Store = std::move(database);
        return;
    }
    // Falls back to the file when the database cannot be created or read.
    std::unique_ptr<CredentialsStore> file = filePath.isEmpty() ? nullptr : CredentialsStore::openFile(filePath);
    if (file && file->load(&unused, m_Vault.get()))
        m_Store = std::move(file);
    else
        LOG_WARNING() << "Credentials are kept in memory only for this run";
}

void CredentialsManager::save()
{
    // An armed timer already covers this change. start(0) fires in the next pass of the event
    // loop.
    if (!m_WriteSoon->isActive())
        m_WriteSoon->start(0);
}

void CredentialsManager::flush()
{
    // (A write under way ends with its own state; the timer then stays for
    // what changed meanwhile.)
    if (!m_WriteSoon->isActive() || m_Writing || !m_Vault)
        return;
    // The timer is stopped first so it does not fire a second write of the same state.
    m_WriteSoon->stop();
    m_Writing = true;
    writeStateNow();
    m_Writing = false;
}

void CredentialsManager::writeState()
{
    // Before open() there is no vault and no store to write to.
    if (!m_Vault)
        return;
    // A keyring call (of this write or another) runs the event loop while it
    // waits: this write comes once it has its answer, not in the middle.
    if (m_Writing || m_Vault->waitingForKeyring()) {
        // Example: while the keyring answers, the write is tried again every 10 ms until the vault
        // is free.
        m_WriteSoon->start(KeyringRetryMs);
        return;
    }
    // m_Writing marks the write under way, so timer or flush calls that arrive while it runs the
    // event loop wait instead of nesting.
    m_Writing = true;
    writeStateNow();
    m_Writing = false;
}

void CredentialsManager::writeStateNow()
{
    // The first write after a first-start open() creates the database here.
    if (!m_Store)
        openDeferredStore();
    // No store can be used, so the state stays in memory only.
    if (!m_Store)
        return;
    StoredState state;
    state.accounts = m_Accounts;
    state.loginUsername = m_LoginUsername;
    state.savePassword = m_SavePassword;
    // A password not accepted yet stays off the disk.
    for (StoredAccount& account : state.accounts) {
        // Example: accepted "old" and typed "new" is pending, so the disk keeps "old" until
        // passwordAccepted(). A new account with no earlier password writes an empty one.
        const auto pending = m_LastAccepted.constFind(pendingId(account.loginType, account.key));
        if (pending == m_LastAccepted.constEnd())
            continue;
        for (int type : account.credentials.types()) {
            CredentialsData data = account.credentials.getCredentials(type);
            data.setPassword(pending->getCredentials(type).getPassword());
            account.credentials.setCredentials(type, data);
        }
    }
    // A failed save is logged by the store. The state stays in memory and the next change tries
    // again.
    saveState(m_Store.get(), state);
}

} // namespace Credentials
} // namespace Utils
} // namespace Vyx
