// Stored user names and passwords: kept per login type, on disk only when
// "Remember password" was chosen and the service accepted the password, and
// then never in plain text, neither in the files nor in the log. The test
// runs twice: on a private session bus with a Secret Service
// (tests/with-secret-service.sh, TAVO_TEST_KEYRING=1), where remembered
// passwords go to the keyring, and with no bus, where they are sealed with
// the installation's key.

#include "client_recorder.h"

#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Client.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>
#include <Vyx/Utils/Credentials/PasswordVault.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include "cipher.h"
#include "log_capture.h"

#include <sys/stat.h>
#include <unistd.h>

using TestSupport::cipherWithKey;
using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::CredentialsManager;
using Vyx::Utils::Credentials::Keyring;
using Vyx::Utils::Credentials::PasswordVault;
using Vyx::Utils::Credentials::UserCredentials;

namespace {

// The ä makes the UTF-8, Latin-1 and UTF-16 forms of this password all differ, so containsPlain
// has three distinct byte patterns to search for.
const QString Password = QStringLiteral("S3cret-Pässword");
// ASCII only, so its UTF-8 and Latin-1 forms are the same bytes.
const QString OtherPassword = QStringLiteral("0ther-Secret-77");

// Builds an account with one set of credentials under the given credential type, 2 by default,
// which is also the type most tests read back.
UserCredentials account(const QString& user, const QString& password, int type = 2)
{
    CredentialsData data(user);
    data.setPassword(password);
    data.setDmUrl(QStringLiteral("demo.tavo"));
    UserCredentials credentials;
    credentials.setCredentials(type, data);
    return credentials;
}

// A file that is missing or cannot be opened reads as empty, so a check that a text is absent also
// holds for a file that was never written.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Searches for the text as UTF-8, as Latin-1 and as raw UTF-16 in host byte order, that is size()
// times two bytes taken from utf16().
bool containsPlain(const QByteArray& data, const QString& text)
{
    return data.contains(text.toUtf8()) || data.contains(text.toLatin1())
           || data.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

// Any value other than exactly 1, or no variable at all, counts as the run without a keyring.
bool keyringExpected()
{
    return qgetenv("TAVO_TEST_KEYRING") == "1";
}

// Read and write for the owner alone. Callers mask with 0x0777, which in Qt's permission flags
// keeps the user, group and other digits and drops the owner digit, so a file with mode 0600
// compares equal to this.
QFile::Permissions privateFile()
{
    return QFile::ReadUser | QFile::WriteUser;
}

// What the database holds, row by row, with the password column apart: the
// comparisons of before and after.
struct DatabaseDump
{
    // Meta rows come first as key=value, then one line per credentials row with its fields joined
    // by |.
    QStringList rows;
    // One entry per credentials row in the same order, even when the password is empty, so its
    // size is the number of rows.
    QStringList passwords;
};

DatabaseDump dumpDatabase(const QString& path)
{
    DatabaseDump dump;
    {
        // A connection named dump, apart from any the manager opens. The enclosing block destroys
        // the QSqlDatabase and QSqlQuery before removeDatabase, so nothing still uses the
        // connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("dump"));
        db.setDatabaseName(path);
        // The file is checked first because opening an SQLite database that is not there creates
        // it, and several tests expect no database file.
        if (QFile::exists(path) && db.open()) {
            QSqlQuery query(db);
            query.exec(QStringLiteral("SELECT key, value FROM meta ORDER BY key"));
            while (query.next())
                dump.rows << query.value(0).toString() + QLatin1Char('=') + query.value(1).toString();
            query.exec(QStringLiteral("SELECT login_type, account, remember, type, username, password, display_name, "
                                      "dm_url, default_domain FROM credentials ORDER BY login_type, account, type"));
            while (query.next()) {
                QStringList row;
                // Column 5, the password, goes to passwords instead.
                for (int column : {0, 1, 2, 3, 4, 6, 7, 8})
                    row << query.value(column).toString();
                dump.rows << row.join(QLatin1Char('|'));
                dump.passwords << query.value(5).toString();
            }
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("dump"));
    return dump;
}

// A password as earlier versions sealed it: the program's built-in cipher.
QString legacySeal(const Hyl::Crypto::Blowfish& cipher, const QString& password)
{
    // The layout is TVPW in front of the UTF-8 password, encrypted with the given cipher, then
    // base64 with tvp1: in front.
    const Hyl::Bytes sealed = cipher.Encrypt(Hyl::Bytes::fromByteArray(QByteArrayLiteral("TVPW") + password.toUtf8()));
    return QStringLiteral("tvp1:") + QString::fromLatin1(sealed.toByteArray().toBase64());
}

} // namespace

class TestCredentials : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void rememberedPasswordSurvivesRestart();
    void databaseMadeWithTheFirstStateToKeep();
    void changesOfAPassAreWrittenTogether();
    void writeWaitsForTheKeyringsAnswer();
    void passwordNotRememberedStaysInMemoryOnly();
    void turningRememberOffDropsTheStoredPassword();
    void accountsKeepTheirOwnChoice();
    void updateKeepsTheChoiceAndRemoveForgets();
    void fileStoreWhenDatabaseCannotBeUsed();
    void fileFromEarlierRunIsTakenOver();
    void damagedFileIsKeptAndNotUsed();
    void noPlaceForPasswordsKeepsThemForThisRunOnly();
    void anotherInstallationKeyCannotReadPasswords();
    void unreadableKeyKeepsTheRememberedPassword_data();
    void unreadableKeyKeepsTheRememberedPassword();
    void passwordsGoWhereTheDesktopKeepsThem();
    void filesAndFolderAreTheUsersAlone_data();
    void filesAndFolderAreTheUsersAlone();
    void onlyAcceptedPasswordsReachTheDisk_data();
    void onlyAcceptedPasswordsReachTheDisk();
    void earlierVersionsPasswordsMoveToTheNewStore_data();
    void earlierVersionsPasswordsMoveToTheNewStore();
    void sealedTextsFromOutside_data();
    void sealedTextsFromOutside();
    void toFullUri_data();
    void toFullUri();
    void loginTypeAndTypesFromConfiguration();
    void currentCredentials();
    void clientSignInStoresTheAccount();
    void clientSignInWithAWrongPasswordStoresNoPassword();
    // Declared last: QtTest runs slots in declaration order, so the capture it reads holds the
    // messages of every earlier test.
    void passwordNeverInTheLog();

private:
    // The database and file sit in the folder init() makes for each test, so no test sees
    // another's files.
    QString databasePath() const { return m_Dir->filePath(QStringLiteral("credentials_encrypted.db")); }
    QString filePath() const { return m_Dir->filePath(QStringLiteral("credentials.dat")); }
    // One run of the program that signs Alice in with her password and the
    // given "Remember password" choice.
    void storeAlice(bool savePassword)
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        manager.setSavePassword(savePassword);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        // The manager goes out of scope right here, and its destructor writes what the pass left
        // waiting, so the store is on disk when storeAlice returns.
        manager.passwordAccepted();
    }

    // Replaced in init() before each test; destroying the previous QTemporaryDir removes its
    // folder and files.
    std::unique_ptr<QTemporaryDir> m_Dir;
    // The same cipher goes to every manager of the run and to legacySeal, so a legacy text the
    // test makes is one the managers can open.
    Hyl::Crypto::Blowfish m_Cipher;
    // Cleared by a test right before the step whose log it checks, so earlier messages cannot
    // satisfy a search.
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    std::unique_ptr<TestSupport::LogCapture> m_AllLog; // never cleared
};

void TestCredentials::initTestCase()
{
    m_Cipher = cipherWithKey(QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST"));
    QVERIFY(m_Cipher.isInitialized());
    // Level 0 lets messages of every level reach both captures, which passwordNeverInTheLog relies
    // on.
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(0);
    m_Log = std::make_unique<TestSupport::LogCapture>();
    m_AllLog = std::make_unique<TestSupport::LogCapture>();
}

void TestCredentials::init()
{
    // QtTest calls init() before every data row as well, so each row of a data-driven test also
    // gets its own folder.
    m_Dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_Dir->isValid());
}

void TestCredentials::cleanupTestCase()
{
    m_Log.reset();
    m_AllLog.reset();
}

void TestCredentials::rememberedPasswordSurvivesRestart()
{
    {
        CredentialsManager manager;
        // open reports success and names the database as the store even before anything is
        // written.
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        QCOMPARE(manager.storagePath(), databasePath());
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        // One signal is expected per added account.
        QSignalSpy changed(&manager, &CredentialsManager::credentialsChanged);
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        QCOMPARE(changed.count(), 1);
        // The password may be written only after the service has accepted it; the closing scope
        // then destroys the manager, whose destructor writes the waiting changes.
        manager.passwordAccepted();
    }
    QVERIFY(QFile::exists(databasePath()));
    // The file is only the fallback and stays unwritten while the database works.
    QVERIFY(!QFile::exists(filePath()));
    QVERIFY(!containsPlain(readAll(databasePath()), Password));

    CredentialsManager again;
    QVERIFY(again.open(databasePath(), filePath(), &m_Cipher));
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("Alice@Demo.Tavo"), stored));
    QCOMPARE(stored.getCredentials(2).getPassword(), Password);
    QCOMPARE(stored.getCredentials(2).getDmUrl(), QStringLiteral("demo.tavo"));
    QCOMPARE(again.getLoginUsername(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(again.savePassword());
    QCOMPARE(again.getAllCredentials(2).size(), 1);
    // Accounts of login type 2 are not seen under login type 0.
    QVERIFY(again.getAllCredentials(0).isEmpty());
}

// Nothing kept yet: opening makes no database (nor file) and opens no
// database connection; the first state to keep makes the database.
void TestCredentials::databaseMadeWithTheFirstStateToKeep()
{
    const QStringList connectionsBefore = QSqlDatabase::connectionNames();
    {
        CredentialsManager manager;
        QSignalSpy changed(&manager, &CredentialsManager::credentialsChanged);
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        // open emits credentialsChanged once even though there is nothing to load.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(manager.storagePath(), databasePath());
        QVERIFY(!QFile::exists(databasePath()));
        QVERIFY(!QFile::exists(filePath()));
        // The list of connections is unchanged, so opening an absent database opened no
        // connection.
        QCOMPARE(QSqlDatabase::connectionNames(), connectionsBefore);
        QVERIFY(manager.getAllCredentials(2).isEmpty());
        QVERIFY(manager.getLoginUsername().isEmpty());

        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
        // Made at the end of the pass, with all of its changes at once.
        QVERIFY(!QFile::exists(databasePath()));
        // QTRY_VERIFY runs the event loop until the file appears, and it is within that loop that
        // the pass's changes are written.
        QTRY_VERIFY(QFile::exists(databasePath()));
        QVERIFY(!QFile::exists(filePath()));
        QCOMPARE(manager.storagePath(), databasePath());
    }
    CredentialsManager again;
    QVERIFY(again.open(databasePath(), filePath(), &m_Cipher));
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QCOMPARE(stored.getCredentials(2).getPassword(), Password);
    QCOMPARE(again.getLoginUsername(), QStringLiteral("alice@demo.tavo"));

    // A database that cannot be made when the time comes: the file keeps the state.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString database = other.filePath(QStringLiteral("later/credentials_encrypted.db"));
    const QString file = other.filePath(QStringLiteral("credentials.dat"));
    CredentialsManager manager;
    QVERIFY(manager.open(database, file, &m_Cipher));
    // At open the later folder did not even exist, and open still succeeded; the folder made now
    // shows up only at the first write.
    QVERIFY(QDir().mkpath(database)); // its place taken by a folder meanwhile
    // Remember password is off and nothing is accepted, so what can reach the file is the account
    // without its password.
    manager.setSavePassword(false);
    manager.addCredentials(account(QStringLiteral("bob@demo.tavo"), OtherPassword));
    // Once the write to the database fails, the storage path switches to the file; QTRY_COMPARE
    // waits for that pass.
    QTRY_COMPARE(manager.storagePath(), file);
    QVERIFY(QFile::exists(file));
    QVERIFY(!containsPlain(readAll(file), OtherPassword));
}

// A sign-in changes the state several times in one pass: the store is
// written once, after the pass; flush() and the destructor write what waits.
void TestCredentials::changesOfAPassAreWrittenTogether()
{
    storeAlice(true);
    const DatabaseDump before = dumpDatabase(databasePath());
    QCOMPARE(before.passwords.size(), 1);
    {
        CredentialsManager manager;
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        manager.setSavePassword(false);
        manager.setLoginUsername(QStringLiteral("bob@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("bob@demo.tavo"), OtherPassword));
        manager.passwordAccepted();
        // No event loop has run since the pass, so the database still shows only the earlier
        // state: nothing was written early.
        QCOMPARE(dumpDatabase(databasePath()).rows, before.rows);
        manager.flush();
        const DatabaseDump flushed = dumpDatabase(databasePath());
        QCOMPARE(flushed.passwords.size(), 2);
        QVERIFY(flushed.rows.join(QLatin1Char('\n')).contains(QLatin1String("bob@demo.tavo")));

        // Left waiting when the manager goes: the destructor writes it.
        manager.removeCredentials(account(QStringLiteral("alice@demo.tavo"), QString()));
        // Still two rows: the removal waits to be written.
        QCOMPARE(dumpDatabase(databasePath()).passwords.size(), 2);
    }
    const DatabaseDump after = dumpDatabase(databasePath());
    QCOMPARE(after.passwords.size(), 1);
    QVERIFY(!after.rows.join(QLatin1Char('\n')).contains(QLatin1String("alice@demo.tavo")));
    CredentialsManager again;
    QVERIFY(again.open(databasePath(), filePath(), &m_Cipher));
    // The login name is the last one set, and it was written with the flush.
    QCOMPARE(again.getLoginUsername(), QStringLiteral("bob@demo.tavo"));
    QCOMPARE(again.getAllCredentials(2).size(), 1);
}

namespace {

// A keyring that answers as the desktop's does: each call runs the event
// loop while it waits. Counts the calls under way at once.
class WaitingKeyring : public Keyring
{
public:
    // Each call waits first and touches m_Entries only afterwards, so the manager gets an answer
    // only after the event loop has run.
    Status read(const QString& key, QString* password) override
    {
        wait();
        // An unknown key gives NotFound and leaves *password as it was.
        if (!m_Entries.contains(key))
            return NotFound;
        *password = m_Entries.value(key);
        return Ok;
    }
    Status write(const QString& key, const QString& password) override
    {
        wait();
        m_Entries.insert(key, password);
        return Ok;
    }
    Status remove(const QString& key) override
    {
        wait();
        return m_Entries.remove(key) ? Ok : NotFound;
    }
    // Public so that the test can see what the manager stored under which name.
    QHash<QString, QString> m_Entries;
    // The greatest number of calls under way at once; 1 means no call started while another was
    // waiting.
    int m_Deepest = 0;

private:
    // Runs a nested event loop for 20 ms with user input held back. The manager's timers and
    // queued calls can run inside it, which is the situation the test sets up.
    void wait()
    {
        ++m_Depth;
        m_Deepest = qMax(m_Deepest, m_Depth);
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
        --m_Depth;
    }
    // Calls under way right now, raised on entry to wait() and lowered on leaving it.
    int m_Depth = 0;
};

} // namespace

// The write after a pass comes while a keyring call waits (the first look
// at the keyring): it waits for the answer rather than writing in the
// middle of it, and the password goes to the keyring.
void TestCredentials::writeWaitsForTheKeyringsAnswer()
{
    // Empty at first, so the manager's first look at it finds no entry and has to wait through the
    // nested loop.
    auto* keyring = new WaitingKeyring;
    {
        CredentialsManager manager;
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher, keyring));
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
        // With a keyring given, the vault uses it as its store.
        QCOMPARE(manager.vault()->backend(), PasswordVault::KeyringBackend);
        // The database keeps only the marker keyring: in place of a sealed password; QTRY_COMPARE
        // waits through the nested loops for the write.
        QTRY_COMPARE(dumpDatabase(databasePath()).passwords, QStringList{QStringLiteral("keyring:")});
        // The entry's name puts the account between two type numbers, here both 2.
        QCOMPARE(keyring->m_Entries.value(QStringLiteral("2/alice@demo.tavo/2")), Password);
        // The write after the pass did not start while the first keyring call was waiting.
        QCOMPARE(keyring->m_Deepest, 1);
        // No installation key file is made while the keyring holds the password.
        QVERIFY(!QFile::exists(m_Dir->filePath(QStringLiteral("credentials.key"))));
    }
}

void TestCredentials::passwordNotRememberedStaysInMemoryOnly()
{
    {
        CredentialsManager manager;
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        manager.setSavePassword(false);
        // Not remembered and never accepted: the password may live in memory for this run only.
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        // Read back at once (as the sign-in does) it has its password.
        UserCredentials now;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), now));
        QCOMPARE(now.getCredentials(2).getPassword(), Password);
    }
    // readAll gives an empty array when no database was written, so this check holds either way.
    QVERIFY(!containsPlain(readAll(databasePath()), Password));
    CredentialsManager again;
    QVERIFY(again.open(databasePath(), filePath(), &m_Cipher));
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QCOMPARE(stored.getCredentials(2).getUsername(), QStringLiteral("alice@demo.tavo"));
    // The account itself was kept, with its user name but without a password.
    QVERIFY(stored.getCredentials(2).getPassword().isEmpty());
    // The choice not to remember was stored as well.
    QVERIFY(!again.savePassword());
}

void TestCredentials::turningRememberOffDropsTheStoredPassword()
{
    storeAlice(true);
    // The second run signs in with the same password but with Remember password off; its accepted
    // pass removes the stored password.
    storeAlice(false);
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QVERIFY(stored.getCredentials(2).getPassword().isEmpty());
}

void TestCredentials::accountsKeepTheirOwnChoice()
{
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
        // The choice is set per sign-in: the first account keeps its true when the second signs in
        // with false.
        manager.setSavePassword(false);
        manager.setLoginUsername(QStringLiteral("bob@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("bob@demo.tavo"), OtherPassword));
        manager.passwordAccepted();
    }
    // Neither password is on disk in plain form: the first is sealed or in the keyring, and the
    // second is not written at all.
    const QByteArray raw = readAll(databasePath());
    QVERIFY(!containsPlain(raw, Password));
    QVERIFY(!containsPlain(raw, OtherPassword));
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher);
    UserCredentials alice;
    UserCredentials bob;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), alice));
    QVERIFY(again.getCredentials(2, QStringLiteral("bob@demo.tavo"), bob));
    QCOMPARE(alice.getCredentials(2).getPassword(), Password);
    QVERIFY(bob.getCredentials(2).getPassword().isEmpty());
    QCOMPARE(again.getAllCredentials(2).size(), 2);
    QCOMPARE(again.getAllCredentials(2).first().getCredentials(2).getUsername(), QStringLiteral("alice@demo.tavo"));
}

void TestCredentials::updateKeepsTheChoiceAndRemoveForgets()
{
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
        manager.setSavePassword(false); // another account's choice
        // The account still has remember set from its accepted sign-in, so the new password is
        // written although the manager's choice is now false.
        UserCredentials changed = account(QStringLiteral("alice@demo.tavo"), OtherPassword);
        // A second credential type, 3, is added to the same account, and types() later lists 2 and
        // 3.
        changed.setCredentials(3, CredentialsData(QStringLiteral("alice.ldap")));
        manager.updateCredentials(changed);
        manager.passwordAccepted();
    }
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        UserCredentials stored;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
        QCOMPARE(stored.getCredentials(2).getPassword(), OtherPassword);
        QCOMPARE(stored.types(), (QList<int>{2, 3}));
        // Removing takes the whole account with both types, and the look-up fails at once, before
        // anything is written.
        manager.removeCredentials(stored);
        QVERIFY(!manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    }
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher);
    QVERIFY(again.getAllCredentials(2).isEmpty());
}

void TestCredentials::fileStoreWhenDatabaseCannotBeUsed()
{
    // The database path is a folder: it cannot be opened as a database.
    const QString blocked = m_Dir->filePath(QStringLiteral("blocked.db"));
    QVERIFY(QDir().mkpath(blocked));
    {
        CredentialsManager manager;
        // open still succeeds, and it names the file as the store.
        QVERIFY(manager.open(blocked, filePath(), &m_Cipher));
        QCOMPARE(manager.storagePath(), filePath());
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
        // This account is added after the pass, with remember off and no accept, so only its user
        // name goes to the file.
        manager.setSavePassword(false);
        manager.addCredentials(account(QStringLiteral("bob@demo.tavo"), OtherPassword));
    }
    const QByteArray raw = readAll(filePath());
    // The file must have been written, because an empty read would make the plain-text checks
    // below pass trivially.
    QVERIFY(!raw.isEmpty());
    QVERIFY(!containsPlain(raw, Password));
    QVERIFY(!containsPlain(raw, OtherPassword));

    CredentialsManager again;
    QVERIFY(again.open(blocked, filePath(), &m_Cipher));
    UserCredentials alice;
    UserCredentials bob;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), alice));
    QVERIFY(again.getCredentials(2, QStringLiteral("bob@demo.tavo"), bob));
    QCOMPARE(alice.getCredentials(2).getPassword(), Password);
    QVERIFY(bob.getCredentials(2).getPassword().isEmpty());
    QCOMPARE(again.getLoginUsername(), QStringLiteral("alice@demo.tavo"));
}

void TestCredentials::fileFromEarlierRunIsTakenOver()
{
    const QString blocked = m_Dir->filePath(QStringLiteral("blocked.db"));
    QVERIFY(QDir().mkpath(blocked));
    {
        CredentialsManager manager;
        // First run: the database path is blocked, so the remembered password lands in the file.
        manager.open(blocked, filePath(), &m_Cipher);
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
    }
    QVERIFY(QFile::exists(filePath()));
    {
        CredentialsManager manager;
        // Second run, with a usable database: the file's content is taken into the database.
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        QCOMPARE(manager.storagePath(), databasePath());
        UserCredentials stored;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
        QCOMPARE(stored.getCredentials(2).getPassword(), Password);
    }
    // Once its content is taken over, the file is removed, so later runs read only the database.
    QVERIFY(!QFile::exists(filePath()));
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QCOMPARE(stored.getCredentials(2).getPassword(), Password);
}

void TestCredentials::damagedFileIsKeptAndNotUsed()
{
    const QString blocked = m_Dir->filePath(QStringLiteral("blocked.db"));
    QVERIFY(QDir().mkpath(blocked));
    QFile file(filePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Not JSON, so the file cannot be read as a store.
    file.write("{ this is not json");
    file.close();

    CredentialsManager manager;
    // With no usable database and an unreadable file, open fails and names no store, yet the
    // manager still works in memory.
    QVERIFY(!manager.open(blocked, filePath(), &m_Cipher));
    QVERIFY(manager.storagePath().isEmpty());
    manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
    UserCredentials stored;
    QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored)); // in memory
    // The damaged file is left byte for byte as it was, not replaced.
    QCOMPARE(readAll(filePath()), QByteArray("{ this is not json"));
}

void TestCredentials::noPlaceForPasswordsKeepsThemForThisRunOnly()
{
    // No keyring, and the installation key's place is taken by a folder.
    QVERIFY(QDir().mkpath(m_Dir->filePath(QStringLiteral("credentials.key"))));
    m_Log->clear();
    {
        CredentialsManager manager;
        // nullptr means no keyring at all, so the installation key is the only place for the
        // password, and its path is a folder.
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher, nullptr));
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
        UserCredentials now;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), now));
        QCOMPARE(now.getCredentials(2).getPassword(), Password);
    }
    QVERIFY(!containsPlain(readAll(databasePath()), Password));
    // The log says the password is kept for this run only.
    QVERIFY(!m_Log->messages().filter(QStringLiteral("kept for this run only")).isEmpty());
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher, nullptr);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    // The next run finds the account but no password.
    QVERIFY(stored.getCredentials(2).getPassword().isEmpty());
}

void TestCredentials::anotherInstallationKeyCannotReadPasswords()
{
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher, nullptr);
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
    }
    const QString keyFile = m_Dir->filePath(QStringLiteral("credentials.key"));
    // The key file holds 32 bytes written as 64 hex characters; trimmed() drops any line end.
    QCOMPARE(QByteArray::fromHex(readAll(keyFile).trimmed()).size(), 32);
    // The program's own key is no key for them: a copy of the database on
    // another installation (another key file) reads no password.
    QFile key(keyFile);
    QVERIFY(key.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // A different 32-byte key, written in the same hex form.
    key.write(QByteArray(32, 'k').toHex());
    key.close();
    m_Log->clear();
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher, nullptr);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QVERIFY(stored.getCredentials(2).getPassword().isEmpty());
    // The sealed password is dropped, with a log line, rather than opened with the wrong key.
    QVERIFY(!m_Log->messages().filter(QStringLiteral("cannot be read; it is dropped")).isEmpty());
}

void TestCredentials::unreadableKeyKeepsTheRememberedPassword_data()
{
    // Four ways the key path can exist and still give no key: a FIFO, a folder, a link to
    // /dev/zero and a file whose text is no key.
    QTest::addColumn<QString>("kind");
    QTest::newRow("fifo") << "fifo";
    QTest::newRow("folder") << "folder";
    QTest::newRow("damaged") << "damaged";
    QTest::newRow("device") << "device";
}

// A key that cannot be read: the start goes on (a FIFO is never opened
// blocking, nor made private), the remembered password must be typed, and
// nothing is lost: the sealed password stays stored through later saves and
// opens again once the key is back.
void TestCredentials::unreadableKeyKeepsTheRememberedPassword()
{
    if (keyringExpected())
        QSKIP("the keyring holds the password here, not the installation key");
    QFETCH(QString, kind);
    // The password is sealed with the installation key; the key and the sealed text are kept so
    // the test can check that both survive.
    storeAlice(true);
    const QString keyFile = m_Dir->filePath(QStringLiteral("credentials.key"));
    const QByteArray key = readAll(keyFile);
    QCOMPARE(QByteArray::fromHex(key.trimmed()).size(), 32);
    const QString sealed = dumpDatabase(databasePath()).passwords.value(0);
    // tvp2: marks a password sealed with the installation key, as opposed to the tvp1: form and
    // the keyring: marker.
    QVERIFY(sealed.startsWith(QLatin1String("tvp2:")));
    QVERIFY(QFile::remove(keyFile));
    const QByteArray name = QFile::encodeName(keyFile);
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(name.constData(), 0644), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(keyFile));
    } else if (kind == QLatin1String("device")) {
        // A symbolic link; stat and the manager both follow it to the character device.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), keyFile));
    } else {
        QFile damaged(keyFile);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("not a key\n");
        damaged.close();
    }
    struct stat before;
    // Taken before the run so that the inode and the mode can be compared afterwards.
    QCOMPARE(::stat(name.constData(), &before), 0);
    m_Log->clear();
    {
        // A blocking open of the FIFO would wait for ever: the alarm ends the
        // test instead.
        ::alarm(20);
        // The manager opens and reads the key while the alarm is set; the alarm is cancelled right
        // after the first read returns.
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher, nullptr);
        UserCredentials stored;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
        ::alarm(0);
        QVERIFY(stored.getCredentials(2).getPassword().isEmpty()); // typed by the user
        QVERIFY(!m_Log->messages().filter(QStringLiteral("cannot be read")).isEmpty()
                || !m_Log->messages().filter(QStringLiteral("is damaged")).isEmpty());
        // Another account saved in the same run keeps Alice's sealed password.
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("bob@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("bob@demo.tavo"), QStringLiteral("bob")));
        manager.passwordAccepted();
    }
    // The second account's save rewrote the database, and the first account's sealed text is still
    // among the passwords rather than replaced by an empty one.
    QVERIFY(dumpDatabase(databasePath()).passwords.contains(sealed));
    // For the damaged key, which is a regular file, a mode of 0100644 must come back as 0100600;
    // for the FIFO, the folder and the device the mode must match exactly.
    struct stat after;
    QCOMPARE(::stat(name.constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino); // not replaced
    // Only a regular file is made private; anything else is not touched.
    QCOMPARE(after.st_mode, S_ISREG(before.st_mode) ? ((before.st_mode & ~07777) | 0600) : before.st_mode);

    // The key back: the remembered password opens again.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(keyFile).removeRecursively());
    else
        QVERIFY(QFile::remove(keyFile));
    // The original key bytes are written back in place of whatever stood there.
    QFile restored(keyFile);
    QVERIFY(restored.open(QIODevice::WriteOnly));
    restored.write(key);
    restored.close();
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher, nullptr);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    // The text sealed before the key was lost opens again, so nothing was sealed anew in between.
    QCOMPARE(stored.getCredentials(2).getPassword(), Password);
}

// The default store tries the desktop's Secret Service: on the test's own
// bus it answers, without a bus the installation key takes its place.
void TestCredentials::passwordsGoWhereTheDesktopKeepsThem()
{
    const QString keyFile = m_Dir->filePath(QStringLiteral("credentials.key"));
    {
        CredentialsManager manager;
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
        // Which store is used depends only on the run: the Secret Service on the private bus, or
        // the installation key when there is no bus.
        QCOMPARE(manager.vault()->backend(),
                 keyringExpected() ? PasswordVault::KeyringBackend : PasswordVault::InstallationKey);
    }
    const DatabaseDump dump = dumpDatabase(databasePath());
    QCOMPARE(dump.passwords.size(), 1);
    if (keyringExpected()) {
        QCOMPARE(dump.passwords.first(), QStringLiteral("keyring:"));
        QVERIFY(!QFile::exists(keyFile));
        // A separate client of the same keyring reads back the entry that the manager wrote.
        std::unique_ptr<Keyring> keyring(Keyring::createSystem(QStringLiteral("Tavo")));
        QString inKeyring;
        QCOMPARE(keyring->read(QStringLiteral("2/alice@demo.tavo/2"), &inKeyring), Keyring::Ok);
        QCOMPARE(inKeyring, Password);
    } else {
        QVERIFY(dump.passwords.first().startsWith(QStringLiteral("tvp2:")));
        // The key file made for the seal is private: read and write for the owner alone.
        QCOMPARE(QFile::permissions(keyFile) & 0x0777, privateFile());
    }

    // Read back; then the account goes, and with it the keyring's entry.
    {
        CredentialsManager again;
        again.open(databasePath(), filePath(), &m_Cipher);
        UserCredentials stored;
        QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
        QCOMPARE(stored.getCredentials(2).getPassword(), Password);
        // Removing the account also removes its keyring entry; the run without a keyring has
        // nothing more to check here.
        again.removeCredentials(stored);
    }
    if (keyringExpected()) {
        std::unique_ptr<Keyring> keyring(Keyring::createSystem(QStringLiteral("Tavo")));
        QString inKeyring;
        QCOMPARE(keyring->read(QStringLiteral("2/alice@demo.tavo/2"), &inKeyring), Keyring::NotFound);
    }
}

void TestCredentials::filesAndFolderAreTheUsersAlone_data()
{
    QTest::addColumn<bool>("database");
    QTest::addColumn<bool>("earlierFileReadableByOthers");
    QTest::newRow("database") << true << false;
    QTest::newRow("file store") << false << false;
    QTest::newRow("file store of an earlier version, readable by others") << false << true;
}

void TestCredentials::filesAndFolderAreTheUsersAlone()
{
    QFETCH(bool, database);
    QFETCH(bool, earlierFileReadableByOthers);
    const QString folder = m_Dir->filePath(QStringLiteral("data"));
    QVERIFY(QDir().mkpath(folder));
    // In Qt's flags 0x7755 is rwx for owner and user and r-x for group and others, so others can
    // list the folder.
    QVERIFY(QFile::setPermissions(folder, QFile::Permissions(0x7755)));
    const QString blocked = folder + QStringLiteral("/blocked.db");
    // The blocked path is a folder inside data; entryList(QDir::Files) does not list it, so it
    // escapes the private-file check.
    QVERIFY(QDir().mkpath(blocked));
    // The database row uses a real database path; the file rows use the blocked one, which sends
    // the state to credentials.dat.
    const QString db = database ? folder + QStringLiteral("/credentials_encrypted.db") : blocked;
    const QString file = folder + QStringLiteral("/credentials.dat");
    if (earlierFileReadableByOthers) {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A version 1 file with no accounts that others could read, to show that taking it over
        // makes it private.
        old.write(R"({"version":1,"loginUsername":"bob@demo.tavo","accounts":[]})");
        old.close();
        // 0x6644 is read and write for owner and user and read for group and others.
        QVERIFY(old.setPermissions(QFile::Permissions(0x6644)));
    }
    {
        CredentialsManager manager;
        QVERIFY(manager.open(db, file, &m_Cipher, nullptr));
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.passwordAccepted();
    }
    const auto folderMode = QFile::permissions(folder) & 0x0777;
    // Group and others lose all access to the folder.
    QCOMPARE(folderMode, QFile::ExeUser | QFile::ReadUser | QFile::WriteUser);
    const QStringList written = QDir(folder).entryList(QDir::Files);
    // The installation key is made beside the store, since no keyring was given.
    QVERIFY(written.contains(QStringLiteral("credentials.key")));
    QVERIFY(
        written.contains(database ? QStringLiteral("credentials_encrypted.db") : QStringLiteral("credentials.dat")));
    for (const QString& name : written)
        QVERIFY2((QFile::permissions(folder + QLatin1Char('/') + name) & 0x0777) == privateFile(), qPrintable(name));
}

void TestCredentials::onlyAcceptedPasswordsReachTheDisk_data()
{
    QTest::addColumn<QString>("remembered"); // accepted in an earlier run
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer"); // 1 accepted, -1 rejected, 0 no answer before the run ends
    QTest::addColumn<QString>("inMemoryAfter");
    QTest::addColumn<QString>("onDiskAfter");
    QTest::newRow("new account accepted") << "" << Password << 1 << Password << Password;
    // Rejected: the password leaves memory too.
    QTest::newRow("new account rejected") << "" << Password << -1 << ""
                                          << "";
    // With no answer the password is used in memory for this run but is not written.
    QTest::newRow("new account, no answer") << "" << Password << 0 << Password << "";
    QTest::newRow("new password accepted") << Password << OtherPassword << 1 << OtherPassword << OtherPassword;
    // A rejected new password brings the remembered one back, in memory and on disk.
    QTest::newRow("new password rejected") << Password << OtherPassword << -1 << Password << Password;
    // Without an answer the new password is used in memory while the disk keeps the remembered
    // one.
    QTest::newRow("new password, no answer") << Password << OtherPassword << 0 << OtherPassword << Password;
    // A remembered password that the service now rejects is forgotten, both in memory and on disk.
    QTest::newRow("remembered password rejected") << Password << Password << -1 << ""
                                                  << "";
    QTest::newRow("remembered password accepted") << Password << Password << 1 << Password << Password;
}

void TestCredentials::onlyAcceptedPasswordsReachTheDisk()
{
    QFETCH(QString, remembered);
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QString, inMemoryAfter);
    QFETCH(QString, onDiskAfter);
    const QString alice = QStringLiteral("alice@demo.tavo");
    // An earlier run stores the remembered password through an accepted pass, so the second run
    // starts from it.
    if (!remembered.isEmpty()) {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        manager.setSavePassword(true);
        manager.setLoginUsername(alice);
        manager.addCredentials(account(alice, remembered));
        manager.passwordAccepted();
    }
    const DatabaseDump before = dumpDatabase(databasePath());
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        manager.setSavePassword(true);
        manager.setLoginUsername(alice);
        manager.addCredentials(account(alice, typed));
        // Before any answer, a new typed password is nowhere on disk in plain form.
        if (typed != remembered)
            QVERIFY(!containsPlain(readAll(databasePath()), typed));
        // When answer is 0 neither call is made, as when the run ends before the service replies.
        if (answer > 0)
            manager.passwordAccepted();
        else if (answer < 0)
            manager.passwordRejected();
        UserCredentials now;
        QVERIFY(manager.getCredentials(2, alice, now));
        QCOMPARE(now.getCredentials(2).getPassword(), inMemoryAfter);
    }
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, alice, stored));
    QCOMPARE(stored.getCredentials(2).getPassword(), onDiskAfter);
    // Nothing else of the account changed on disk.
    const DatabaseDump after = dumpDatabase(databasePath());
    // With an existing account, every row apart from the passwords must be as before; a new
    // account had no row to compare with.
    if (!remembered.isEmpty())
        QCOMPARE(after.rows, before.rows);
    QVERIFY(!containsPlain(readAll(databasePath()), typed));
}

void TestCredentials::earlierVersionsPasswordsMoveToTheNewStore_data()
{
    QTest::addColumn<bool>("database");
    QTest::newRow("database") << true;
    QTest::newRow("file store") << false;
}

void TestCredentials::earlierVersionsPasswordsMoveToTheNewStore()
{
    QFETCH(bool, database);
    // The legacy text is sealed with the same cipher the managers get, so they can open it.
    const QString legacy = legacySeal(m_Cipher, Password);
    const QString blocked = m_Dir->filePath(QStringLiteral("blocked.db"));
    QVERIFY(QDir().mkpath(blocked));
    // In the file row the database path is a folder, so the manager uses the JSON file.
    const QString db = database ? databasePath() : blocked;
    if (database) {
        {
            QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
            sql.setDatabaseName(databasePath());
            QVERIFY(sql.open());
            QSqlQuery query(sql);
            // Tables built by hand with the columns dumpDatabase reads, holding one remembered
            // account with the legacy text as its password.
            QVERIFY(query.exec(QStringLiteral("CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT)")));
            QVERIFY(query.exec(QStringLiteral(
                "CREATE TABLE credentials (login_type INTEGER NOT NULL, account TEXT NOT NULL, remember INTEGER NOT "
                "NULL, type INTEGER NOT NULL, username TEXT, password TEXT, display_name TEXT, dm_url TEXT, "
                "default_domain INTEGER, PRIMARY KEY (login_type, account, type))")));
            QVERIFY(query.exec(QStringLiteral("INSERT INTO meta VALUES ('login_username', 'alice@demo.tavo'), "
                                              "('save_password', '1')")));
            QVERIFY(query.prepare(QStringLiteral("INSERT INTO credentials VALUES (2, 'alice@demo.tavo', 1, 2, "
                                                 "'alice@demo.tavo', ?, 'Alice', 'demo.tavo', 0)")));
            query.addBindValue(legacy);
            QVERIFY(query.exec());
        }
        // Called after the block has destroyed the database and query objects, so nothing still
        // uses the connection.
        QSqlDatabase::removeDatabase(QStringLiteral("old"));
    } else {
        QFile old(filePath());
        QVERIFY(old.open(QIODevice::WriteOnly));
        // A version 1 file with the same account as the database row and the legacy text as its
        // password.
        old.write(QStringLiteral(R"({"version":1,"loginUsername":"alice@demo.tavo","savePassword":true,"accounts":[)"
                                 R"({"loginType":2,"account":"alice@demo.tavo","remember":true,"credentials":[)"
                                 R"({"type":2,"username":"alice@demo.tavo","password":"%1","displayName":"Alice",)"
                                 R"("dmUrl":"demo.tavo","defaultDomain":false}]}]})")
                      .arg(legacy)
                      .toUtf8());
        old.close();
    }
    // Taken before the manager runs; in the file row there is no database, so the dump is empty.
    const DatabaseDump before = dumpDatabase(databasePath());
    const QByteArray fileBefore = readAll(filePath());
    {
        CredentialsManager manager;
        manager.open(db, filePath(), &m_Cipher);
        UserCredentials stored;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
        QCOMPARE(stored.getCredentials(2).getPassword(), Password);
    }
    // Moved: the old form is gone from disk, and the built-in key is not
    // needed any more to read it.
    const QByteArray raw = readAll(database ? databasePath() : filePath());
    // After one read by a manager, no tvp1: text is left on disk.
    QVERIFY(!raw.contains("tvp1:"));
    QVERIFY(!containsPlain(raw, Password));
    CredentialsManager again;
    // With a null cipher this manager cannot open a legacy text, so reading the password shows it
    // was sealed anew.
    again.open(db, filePath(), nullptr);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QCOMPARE(stored.getCredentials(2).getPassword(), Password);
    QCOMPARE(stored.getCredentials(2).getDisplayname(), QStringLiteral("Alice"));
    QCOMPARE(stored.getCredentials(2).getDmUrl(), QStringLiteral("demo.tavo"));
    QCOMPARE(again.getLoginUsername(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(again.savePassword());
    if (database) {
        // Everything but the password column is as it was.
        const DatabaseDump after = dumpDatabase(databasePath());
        QCOMPARE(after.rows, before.rows);
        // Only the password column changed.
        QVERIFY(after.passwords.first() != before.passwords.first());
    } else {
        // Apart from the password, the file says what it said.
        QByteArray expected = fileBefore;
        QByteArray actual = readAll(filePath());
        const QJsonObject was = QJsonDocument::fromJson(expected).object();
        QJsonObject now = QJsonDocument::fromJson(actual).object();
        QCOMPARE(now.value(QLatin1String("loginUsername")), was.value(QLatin1String("loginUsername")));
        QCOMPARE(now.value(QLatin1String("savePassword")), was.value(QLatin1String("savePassword")));
        QJsonObject wasItem = was.value(QLatin1String("accounts")).toArray().first().toObject();
        QJsonObject nowItem = now.value(QLatin1String("accounts")).toArray().first().toObject();
        QJsonObject wasData = wasItem.value(QLatin1String("credentials")).toArray().first().toObject();
        QJsonObject nowData = nowItem.value(QLatin1String("credentials")).toArray().first().toObject();
        // The password is removed on both sides, and the rest of the credentials and of the
        // account are compared whole.
        wasData.remove(QLatin1String("password"));
        nowData.remove(QLatin1String("password"));
        QCOMPARE(nowData, wasData);
        wasItem.remove(QLatin1String("credentials"));
        nowItem.remove(QLatin1String("credentials"));
        QCOMPARE(nowItem, wasItem);
    }
}

void TestCredentials::sealedTextsFromOutside_data()
{
    QTest::addColumn<QString>("stored");
    // A genuine text sealed with a key of 32 a bytes, the same key the test writes to the key
    // file.
    const QString good = PasswordVault::seal(QByteArray(32, 'a'), Password);
    QTest::newRow("empty prefix") << "tvp2:";
    QTest::newRow("not base64") << "tvp2:<script>alert(1)</script>";
    QTest::newRow("too short") << "tvp2:" + QString::fromLatin1(QByteArray(20, 'x').toBase64());
    // The last four base64 characters are replaced, so the text still decodes but its final bytes
    // differ.
    QTest::newRow("tag changed") << good.left(good.size() - 4) + "AAA=";
    QTest::newRow("control characters") << QStringLiteral("tvp2:\n\r\t\x01");
    // 1 << 20, that is 1048576 A characters: valid base64 after the prefix, but no seal of this
    // key.
    QTest::newRow("huge") << "tvp2:" + QString(1 << 20, QLatin1Char('A'));
    QTest::newRow("legacy without cipher match") << "tvp1:AAAAAAAAAAA=";
    QTest::newRow("unknown form") << "plain text password";
    // The keyring marker, while the vault has no keyring.
    QTest::newRow("keyring without keyring") << "keyring:";
}

void TestCredentials::sealedTextsFromOutside()
{
    QFETCH(QString, stored);
    QFile key(m_Dir->filePath(QStringLiteral("credentials.key")));
    QVERIFY(key.open(QIODevice::WriteOnly));
    key.write(QByteArray(32, 'a').toHex());
    key.close();
    // A vault with no keyring, the key file written above and the test's cipher.
    PasswordVault vault(nullptr, key.fileName(), &m_Cipher);
    // Filled beforehand so that the check can see that a failed take clears it.
    QString password = QStringLiteral("left over");
    QVERIFY(!vault.take(QStringLiteral("2/alice/2"), stored, &password));
    QVERIFY(password.isEmpty());
    // The genuine text of the same key opens.
    QVERIFY(vault.take(QStringLiteral("2/alice/2"), PasswordVault::seal(QByteArray(32, 'a'), Password), &password));
    QCOMPARE(password, Password);
}

void TestCredentials::toFullUri_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("full");
    QTest::newRow("plain") << "alice"
                           << "alice";
    QTest::newRow("blanks") << "  alice@demo.tavo \t"
                            << "alice@demo.tavo";
    // Only the domain is lowercased; the user part keeps its case.
    QTest::newRow("domain case") << "Alice@Demo.TAVO"
                                 << "Alice@demo.tavo";
    QTest::newRow("sip scheme") << "sip:alice@demo.tavo"
                                << "alice@demo.tavo";
    // The scheme is recognised in any case, and the domain is lowercased as above.
    QTest::newRow("SIP scheme") << "SIP:alice@Demo.tavo"
                                << "alice@demo.tavo";
    QTest::newRow("xmpp scheme") << "xmpp:alice@demo.tavo"
                                 << "alice@demo.tavo";
    QTest::newRow("empty") << ""
                           << "";
}

void TestCredentials::toFullUri()
{
    QFETCH(QString, typed);
    QFETCH(QString, full);
    // toFullUri changes its argument in place.
    CredentialsManager::toFullUri(typed);
    QCOMPARE(typed, full);
}

void TestCredentials::loginTypeAndTypesFromConfiguration()
{
    CredentialsManager manager;
    // Without a configuration the login type is 2 and types 0 to 2 are offered.
    QCOMPARE(manager.loginType(), 2);
    QCOMPARE(manager.availableTypes(), (QList<int>{0, 1, 2}));

    // The test expects this configuration to give login type 0 and types 0 to 4.
    Vyx::Configuration::Config sip("<configuration name=\"S\" version=\"1\"><value id=\"1002\">0</value>"
                                   "<value id=\"1003\">true</value><value id=\"1004\">true</value></configuration>",
                                   QString());
    QSignalSpy typeChanged(&manager, &CredentialsManager::loginTypeChanged);
    manager.setConfiguration(&sip);
    QCOMPARE(manager.loginType(), 0);
    // loginTypeChanged fires once, for the change from 2 to 0.
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(manager.availableTypes(), (QList<int>{0, 1, 2, 3, 4}));

    // Accounts are kept apart by login type.
    manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password, 0));
    UserCredentials found;
    // With login type 0 set, the account is found under 0 and not under 2.
    QVERIFY(manager.getCredentials(0, QStringLiteral("alice@demo.tavo"), found));
    QVERIFY(!manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), found));

    m_Log->clear();
    Vyx::Configuration::Config bad(
        "<configuration name=\"B\" version=\"1\"><value id=\"1002\">7</value></configuration>", QString());
    // A value outside 0, 1 and 2 falls back to 2 and writes a log line.
    manager.setConfiguration(&bad);
    QCOMPARE(manager.loginType(), 2);
    QVERIFY(!m_Log->messages().filter(QStringLiteral("none of 0, 1 and 2")).isEmpty());

    // Taking the configuration away brings back the defaults.
    manager.setConfiguration(nullptr);
    QCOMPARE(manager.loginType(), 2);
    QCOMPARE(manager.availableTypes(), (QList<int>{0, 1, 2}));
}

void TestCredentials::currentCredentials()
{
    CredentialsManager manager;
    CredentialsData data;
    // No login name is set yet, so there are no current credentials.
    QVERIFY(!manager.getCurrentCredentials(2, data));
    UserCredentials credentials = account(QStringLiteral("alice@demo.tavo"), Password);
    credentials.setCredentials(0, CredentialsData(QStringLiteral("sip-alice")));
    manager.addCredentials(credentials);
    // The name is first brought into full-URI form, with sip: dropped and DEMO lowercased, so it
    // matches the stored account.
    manager.setLoginUsername(QStringLiteral("sip:alice@DEMO.tavo"));
    QCOMPARE(manager.getLoginUsername(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(manager.getCurrentCredentials(0, data));
    QCOMPARE(data.getUsername(), QStringLiteral("sip-alice"));
    // The account has types 0 and 2, so type 1 is not found.
    QVERIFY(!manager.getCurrentCredentials(1, data));
    QCOMPARE(manager.getCurrentCredentials(), credentials);
}

void TestCredentials::clientSignInStoresTheAccount()
{
    // The steps of the application's sign-in: remember, name, add, read back, sign in.
    auto* service
        = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this);
    Vyx::Client client(nullptr, nullptr, m_Dir->path(), service);
    Vyx::ConfigContainer container;
    // The client opens its credentials manager on the test's paths with the test's cipher.
    QVERIFY(client.Initialize(&container, databasePath(), filePath(), m_Cipher));
    QVERIFY(!client.Initialize(&container, databasePath(), filePath(), m_Cipher)); // once only
    ClientRecorder recorder(&client);

    CredentialsManager* manager = client.getCredentialsManager();
    const int type = manager->loginType();
    QCOMPARE(type, 2);
    CredentialsData data(QStringLiteral("alice@demo.tavo"));
    data.setPassword(QStringLiteral("alice"));
    data.setDmUrl(QStringLiteral("demo.tavo"));
    UserCredentials credentials;
    credentials.setCredentials(type, data);
    manager->setSavePassword(true);
    manager->setLoginUsername(QStringLiteral("alice@demo.tavo"));
    manager->addCredentials(credentials);
    QVERIFY(manager->getCredentials(type, QStringLiteral("alice@demo.tavo"), credentials));
    QVERIFY(recorder.during([&] { return client.signin(credentials, nullptr, QString(), &m_Cipher); }));
    // Waits up to five seconds for the client to report opened.
    QTRY_VERIFY_WITH_TIMEOUT(recorder.has(QStringLiteral("opened")), 5000);

    // The service's SIP and XMPP user names were kept with the account.
    const UserCredentials current = client.getUserCredentials();
    QCOMPARE(current.types(), (QList<int>{0, 1, 2}));
    QCOMPARE(current.getCredentials(0).getUsername(), QStringLiteral("alice@demo.tavo"));
    QCOMPARE(current.getCredentials(1).getUsername(), QStringLiteral("alice@demo.tavo"));
    QCOMPARE(current.getCredentials(2).getPassword(), QStringLiteral("alice"));

    // What the sign-in changed goes to disk in the pass after it; the next
    // run of the program reads it from there.
    const auto storedPassword = [this] {
        CredentialsManager again;
        again.open(databasePath(), filePath(), &m_Cipher);
        UserCredentials stored;
        return again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored)
                   ? stored.getCredentials(2).getPassword()
                   : QString();
    };
    // storedPassword opens a new manager on each try and so reads what is on disk right now;
    // QTRY_COMPARE repeats it while the event loop runs, until the write after the sign-in has
    // happened.
    QTRY_COMPARE(storedPassword(), QStringLiteral("alice"));
    QVERIFY(!containsPlain(readAll(databasePath()), QStringLiteral("\"alice\"")));
    QCOMPARE(recorder.reportedDuringCalls, 0);
}

void TestCredentials::clientSignInWithAWrongPasswordStoresNoPassword()
{
    auto* service
        = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this);
    Vyx::Client client(nullptr, nullptr, m_Dir->path(), service);
    Vyx::ConfigContainer container;
    QVERIFY(client.Initialize(&container, databasePath(), filePath(), m_Cipher));
    ClientRecorder recorder(&client);
    CredentialsManager* manager = client.getCredentialsManager();
    // A password that the demo service does not accept.
    UserCredentials credentials = account(QStringLiteral("alice@demo.tavo"), QStringLiteral("not-alice-at-all"));
    manager->setSavePassword(true);
    manager->setLoginUsername(QStringLiteral("alice@demo.tavo"));
    manager->addCredentials(credentials);
    QVERIFY(client.signin(credentials, nullptr, QString(), &m_Cipher));
    // Waits for the client's error text before the stored state is examined.
    QTRY_VERIFY_WITH_TIMEOUT(!recorder.texts().filter(QStringLiteral("error:")).isEmpty(), 5000);

    UserCredentials now;
    QVERIFY(manager->getCredentials(2, QStringLiteral("alice@demo.tavo"), now));
    // The rejection clears the password from memory as well.
    QVERIFY(now.getCredentials(2).getPassword().isEmpty());
    // What is still to be written goes to disk, as at the program's end.
    manager->flush();
    QVERIFY(!containsPlain(readAll(databasePath()), QStringLiteral("not-alice-at-all")));
    const DatabaseDump dump = dumpDatabase(databasePath());
    // Exactly one row, and its password is empty: the rejected text never reached the store.
    QCOMPARE(dump.passwords, QStringList{QString()});
}

void TestCredentials::passwordNeverInTheLog()
{
    // Everything logged by this test run so far, at every level.
    for (const QString& line : m_AllLog->messages()) {
        // Both passwords are searched in every captured line, at every level.
        QVERIFY2(!line.contains(Password), qPrintable(line));
        QVERIFY2(!line.contains(OtherPassword), qPrintable(line));
    }
    // More than 20 records show that the capture really saw the run's log, so an empty capture
    // cannot pass the check.
    QVERIFY(m_AllLog->records().size() > 20);
}

QTEST_MAIN(TestCredentials)
#include "tst_credentials.moc"
