// Stored user names and passwords: kept per login type, on disk only when
// "Remember password" was chosen, and then never in plain text, neither in
// the files nor in the log.

#include "client_recorder.h"

#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Client.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Utils/Credentials/CredentialsManager.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "cipher.h"
#include "log_capture.h"

using TestSupport::cipherWithKey;
using Vyx::Utils::Credentials::CredentialsData;
using Vyx::Utils::Credentials::CredentialsManager;
using Vyx::Utils::Credentials::UserCredentials;

namespace {

const QString Password = QStringLiteral("S3cret-Pässword");
const QString OtherPassword = QStringLiteral("0ther-Secret-77");

UserCredentials account(const QString& user, const QString& password, int type = 2)
{
    CredentialsData data(user);
    data.setPassword(password);
    data.setDmUrl(QStringLiteral("demo.tavo"));
    UserCredentials credentials;
    credentials.setCredentials(type, data);
    return credentials;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool containsPlain(const QByteArray& data, const QString& text)
{
    return data.contains(text.toUtf8()) || data.contains(text.toLatin1())
           || data.contains(QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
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
    void passwordNotRememberedStaysInMemoryOnly();
    void turningRememberOffDropsTheStoredPassword();
    void accountsKeepTheirOwnChoice();
    void updateKeepsTheChoiceAndRemoveForgets();
    void fileStoreWhenDatabaseCannotBeUsed();
    void fileFromEarlierRunIsTakenOver();
    void damagedFileIsKeptAndNotUsed();
    void noCipherNoPassword();
    void otherKeyCannotReadPasswords();
    void toFullUri_data();
    void toFullUri();
    void loginTypeAndTypesFromConfiguration();
    void currentCredentials();
    void clientSignInStoresTheAccount();
    void passwordNeverInTheLog();

private:
    QString databasePath() const { return m_Dir->filePath(QStringLiteral("credentials_encrypted.db")); }
    QString filePath() const { return m_Dir->filePath(QStringLiteral("credentials.dat")); }
    // One run of the program that signs Alice in with her password and the
    // given "Remember password" choice.
    void storeAlice(bool savePassword)
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        manager.setSavePassword(savePassword);
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
    }

    std::unique_ptr<QTemporaryDir> m_Dir;
    Hyl::Crypto::Blowfish m_Cipher;
    std::unique_ptr<TestSupport::LogCapture> m_Log;
    std::unique_ptr<TestSupport::LogCapture> m_AllLog; // never cleared
};

void TestCredentials::initTestCase()
{
    m_Cipher = cipherWithKey(QByteArray("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRST"));
    QVERIFY(m_Cipher.isInitialized());
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(0);
    m_Log = std::make_unique<TestSupport::LogCapture>();
    m_AllLog = std::make_unique<TestSupport::LogCapture>();
}

void TestCredentials::init()
{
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
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        QCOMPARE(manager.storagePath(), databasePath());
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        QSignalSpy changed(&manager, &CredentialsManager::credentialsChanged);
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        QCOMPARE(changed.count(), 1);
    }
    QVERIFY(QFile::exists(databasePath()));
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
    QVERIFY(again.getAllCredentials(0).isEmpty());
}

void TestCredentials::passwordNotRememberedStaysInMemoryOnly()
{
    {
        CredentialsManager manager;
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        manager.setSavePassword(false);
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        // Read back at once (as the sign-in does) it has its password.
        UserCredentials now;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), now));
        QCOMPARE(now.getCredentials(2).getPassword(), Password);
    }
    QVERIFY(!containsPlain(readAll(databasePath()), Password));
    CredentialsManager again;
    QVERIFY(again.open(databasePath(), filePath(), &m_Cipher));
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QCOMPARE(stored.getCredentials(2).getUsername(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(stored.getCredentials(2).getPassword().isEmpty());
    QVERIFY(!again.savePassword());
}

void TestCredentials::turningRememberOffDropsTheStoredPassword()
{
    storeAlice(true);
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
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.setSavePassword(false);
        manager.addCredentials(account(QStringLiteral("bob@demo.tavo"), OtherPassword));
    }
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
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.setSavePassword(false); // another account's choice
        UserCredentials changed = account(QStringLiteral("alice@demo.tavo"), OtherPassword);
        changed.setCredentials(3, CredentialsData(QStringLiteral("alice.ldap")));
        manager.updateCredentials(changed);
    }
    {
        CredentialsManager manager;
        manager.open(databasePath(), filePath(), &m_Cipher);
        UserCredentials stored;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
        QCOMPARE(stored.getCredentials(2).getPassword(), OtherPassword);
        QCOMPARE(stored.types(), (QList<int>{2, 3}));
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
        QVERIFY(manager.open(blocked, filePath(), &m_Cipher));
        QCOMPARE(manager.storagePath(), filePath());
        manager.setSavePassword(true);
        manager.setLoginUsername(QStringLiteral("alice@demo.tavo"));
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        manager.setSavePassword(false);
        manager.addCredentials(account(QStringLiteral("bob@demo.tavo"), OtherPassword));
    }
    const QByteArray raw = readAll(filePath());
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
        manager.open(blocked, filePath(), &m_Cipher);
        manager.setSavePassword(true);
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
    }
    QVERIFY(QFile::exists(filePath()));
    {
        CredentialsManager manager;
        QVERIFY(manager.open(databasePath(), filePath(), &m_Cipher));
        QCOMPARE(manager.storagePath(), databasePath());
        UserCredentials stored;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
        QCOMPARE(stored.getCredentials(2).getPassword(), Password);
    }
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
    file.write("{ this is not json");
    file.close();

    CredentialsManager manager;
    QVERIFY(!manager.open(blocked, filePath(), &m_Cipher));
    QVERIFY(manager.storagePath().isEmpty());
    manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
    UserCredentials stored;
    QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored)); // in memory
    QCOMPARE(readAll(filePath()), QByteArray("{ this is not json"));
}

void TestCredentials::noCipherNoPassword()
{
    m_Log->clear();
    {
        CredentialsManager manager;
        QVERIFY(manager.open(databasePath(), filePath(), nullptr));
        manager.setSavePassword(true);
        manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password));
        UserCredentials now;
        QVERIFY(manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), now));
        QCOMPARE(now.getCredentials(2).getPassword(), Password);
    }
    QVERIFY(!containsPlain(readAll(databasePath()), Password));
    QVERIFY(!m_Log->messages().filter(QStringLiteral("passwords are kept for this run only")).isEmpty());
    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QVERIFY(stored.getCredentials(2).getPassword().isEmpty());
}

void TestCredentials::otherKeyCannotReadPasswords()
{
    storeAlice(true);
    m_Log->clear();
    const Hyl::Crypto::Blowfish other =
        cipherWithKey(QByteArray("another key of the program, not the one used before!!!!"));
    CredentialsManager again;
    again.open(databasePath(), filePath(), &other);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QVERIFY(stored.getCredentials(2).getPassword().isEmpty());
    QVERIFY(!m_Log->messages().filter(QStringLiteral("cannot be read with this program's key")).isEmpty());
}

void TestCredentials::toFullUri_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("full");
    QTest::newRow("plain") << "alice" << "alice";
    QTest::newRow("blanks") << "  alice@demo.tavo \t" << "alice@demo.tavo";
    QTest::newRow("domain case") << "Alice@Demo.TAVO" << "Alice@demo.tavo";
    QTest::newRow("sip scheme") << "sip:alice@demo.tavo" << "alice@demo.tavo";
    QTest::newRow("SIP scheme") << "SIP:alice@Demo.tavo" << "alice@demo.tavo";
    QTest::newRow("xmpp scheme") << "xmpp:alice@demo.tavo" << "alice@demo.tavo";
    QTest::newRow("empty") << "" << "";
}

void TestCredentials::toFullUri()
{
    QFETCH(QString, typed);
    QFETCH(QString, full);
    CredentialsManager::toFullUri(typed);
    QCOMPARE(typed, full);
}

void TestCredentials::loginTypeAndTypesFromConfiguration()
{
    CredentialsManager manager;
    QCOMPARE(manager.loginType(), 2);
    QCOMPARE(manager.availableTypes(), (QList<int>{0, 1, 2}));

    Vyx::Configuration::Config sip("<configuration name=\"S\" version=\"1\"><value id=\"1002\">0</value>"
                                   "<value id=\"1003\">true</value><value id=\"1004\">true</value></configuration>",
                                   QString());
    QSignalSpy typeChanged(&manager, &CredentialsManager::loginTypeChanged);
    manager.setConfiguration(&sip);
    QCOMPARE(manager.loginType(), 0);
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(manager.availableTypes(), (QList<int>{0, 1, 2, 3, 4}));

    // Accounts are kept apart by login type.
    manager.addCredentials(account(QStringLiteral("alice@demo.tavo"), Password, 0));
    UserCredentials found;
    QVERIFY(manager.getCredentials(0, QStringLiteral("alice@demo.tavo"), found));
    QVERIFY(!manager.getCredentials(2, QStringLiteral("alice@demo.tavo"), found));

    m_Log->clear();
    Vyx::Configuration::Config bad("<configuration name=\"B\" version=\"1\"><value id=\"1002\">7</value></configuration>",
                                   QString());
    manager.setConfiguration(&bad);
    QCOMPARE(manager.loginType(), 2);
    QVERIFY(!m_Log->messages().filter(QStringLiteral("none of 0, 1 and 2")).isEmpty());

    manager.setConfiguration(nullptr);
    QCOMPARE(manager.loginType(), 2);
    QCOMPARE(manager.availableTypes(), (QList<int>{0, 1, 2}));
}

void TestCredentials::currentCredentials()
{
    CredentialsManager manager;
    CredentialsData data;
    QVERIFY(!manager.getCurrentCredentials(2, data));
    UserCredentials credentials = account(QStringLiteral("alice@demo.tavo"), Password);
    credentials.setCredentials(0, CredentialsData(QStringLiteral("sip-alice")));
    manager.addCredentials(credentials);
    manager.setLoginUsername(QStringLiteral("sip:alice@DEMO.tavo"));
    QCOMPARE(manager.getLoginUsername(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(manager.getCurrentCredentials(0, data));
    QCOMPARE(data.getUsername(), QStringLiteral("sip-alice"));
    QVERIFY(!manager.getCurrentCredentials(1, data));
    QCOMPARE(manager.getCurrentCredentials(), credentials);
}

void TestCredentials::clientSignInStoresTheAccount()
{
    // The steps of the application's sign-in: remember, name, add, read back, sign in.
    auto* service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this);
    Vyx::Client client(nullptr, nullptr, m_Dir->path(), service);
    Vyx::ConfigContainer container;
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
    QTRY_VERIFY_WITH_TIMEOUT(recorder.has(QStringLiteral("opened")), 5000);

    // The service's SIP and XMPP user names were kept with the account.
    const UserCredentials current = client.getUserCredentials();
    QCOMPARE(current.types(), (QList<int>{0, 1, 2}));
    QCOMPARE(current.getCredentials(0).getUsername(), QStringLiteral("alice@demo.tavo"));
    QCOMPARE(current.getCredentials(1).getUsername(), QStringLiteral("alice@demo.tavo"));
    QCOMPARE(current.getCredentials(2).getPassword(), QStringLiteral("alice"));
    QVERIFY(!containsPlain(readAll(databasePath()), QStringLiteral("\"alice\"")));

    CredentialsManager again;
    again.open(databasePath(), filePath(), &m_Cipher);
    UserCredentials stored;
    QVERIFY(again.getCredentials(2, QStringLiteral("alice@demo.tavo"), stored));
    QCOMPARE(stored.getCredentials(2).getPassword(), QStringLiteral("alice"));
    QCOMPARE(recorder.reportedDuringCalls, 0);
}

void TestCredentials::passwordNeverInTheLog()
{
    // Everything logged by this test run so far, at every level.
    for (const QString& line : m_AllLog->messages()) {
        QVERIFY2(!line.contains(Password), qPrintable(line));
        QVERIFY2(!line.contains(OtherPassword), qPrintable(line));
    }
    QVERIFY(m_AllLog->records().size() > 20);
}

QTEST_MAIN(TestCredentials)
#include "tst_credentials.moc"
