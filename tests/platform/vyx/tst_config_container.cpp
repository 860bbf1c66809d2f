// The configuration files the login window chooses from.

#include <Hyl/Bytes.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Client.h>
#include <Vyx/ConfigContainer.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Service/Service.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Plain configuration XML with the given name, value 4 set to true and any extra value elements;
// tests encrypt it through write().
QByteArray configurationXml(const QString& name, const QString& extra = QString())
{
    return QStringLiteral("<configuration name=\"%1\" version=\"1\"><value id=\"4\">true</value>%2</configuration>")
        .arg(name, extra)
        .toUtf8();
}

} // namespace

// Each test gets a fresh temporary folder with "data" and "program" subfolders; the cipher is set
// up once for the whole case.
class TestConfigContainer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void findsTheFilesOfTheFirstFolderThatHasSome();
    void currentConfiguration();
    void reloadKeepsUnchangedObjects();
    void firstFileWinsForTheSameName();
    void withoutCipherNothingIsRead();
    void clientLoadsTheProgramFolder();

private:
    void write(const QString& folder, const QString& file, const QByteArray& plainXml);

    Hyl::Crypto::Blowfish m_Cipher;
    std::unique_ptr<QTemporaryDir> m_Dir;
    QString m_Data;
    QString m_Program;
};

void TestConfigContainer::initTestCase()
{
    // If the key is rejected, the whole case stops here, since every encrypted file depends on
    // this cipher.
    QVERIFY(
        m_Cipher.Initialize(Hyl::Bytes::fromByteArray("The program's fifty-six byte key for configuration files"), 2));
}

void TestConfigContainer::init()
{
    m_Dir = std::make_unique<QTemporaryDir>();
    m_Data = m_Dir->filePath(QStringLiteral("data"));
    m_Program = m_Dir->filePath(QStringLiteral("program"));
    QDir().mkpath(m_Data);
    QDir().mkpath(m_Program);
}

void TestConfigContainer::write(const QString& folder, const QString& file, const QByteArray& plainXml)
{
    // Files are written through Config's own encryption with the shared cipher, so the container
    // can read them back.
    QVERIFY(Vyx::Configuration::Config::writeEncryptedFile(folder + QLatin1Char('/') + file, plainXml, m_Cipher));
}

void TestConfigContainer::findsTheFilesOfTheFirstFolderThatHasSome()
{
    // Of these files only config.xml, config_a.xml and config_b.xml count: the capitalised prefix,
    // the upper-case suffix, the other name, the file without a name attribute and the unencrypted
    // file are all left out.
    write(m_Program, QStringLiteral("config_b.xml"), configurationXml(QStringLiteral("Beta")));
    write(m_Program, QStringLiteral("config_a.xml"), configurationXml(QStringLiteral("Alpha")));
    write(m_Program, QStringLiteral("config.xml"), configurationXml(QStringLiteral("Gamma")));
    write(m_Program, QStringLiteral("Config_c.xml"), configurationXml(QStringLiteral("Capital")));
    write(m_Program, QStringLiteral("config_d.XML"), configurationXml(QStringLiteral("Suffix")));
    write(m_Program, QStringLiteral("settings.xml"), configurationXml(QStringLiteral("Other")));
    write(m_Program, QStringLiteral("config_g.xml"), QByteArray("<configuration version=\"1\"/>"));
    QFile plain(m_Program + QStringLiteral("/config_f.xml")); // not encrypted
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(configurationXml(QStringLiteral("Plain")));
    plain.close();

    Vyx::ConfigContainer container;
    // The data folder comes first but is still empty, so the program folder's files are used.
    container.setSearchFolders({m_Data, m_Program});
    container.setCipher(&m_Cipher);
    QSignalSpy changed(&container, &Vyx::ConfigContainer::configsChanged);
    container.reloadConfigFiles();
    // One reload gives one configsChanged signal.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(container.configNames(),
             (QStringList{QStringLiteral("Gamma"), QStringLiteral("Alpha"), QStringLiteral("Beta")}));
    QCOMPARE(container.count(), 3);
    QVERIFY(container.getConfig(QStringLiteral("Alpha"))->isSet(4));
    QVERIFY(!container.getConfig(QStringLiteral("Capital")));

    // A folder earlier in the list that has a configuration hides the later ones.
    write(m_Data, QStringLiteral("config_user.xml"), configurationXml(QStringLiteral("User")));
    container.reloadConfigFiles();
    // With the data folder now holding a file, it alone is read, so "User" becomes current.
    QCOMPARE(container.configNames(), QStringList{QStringLiteral("User")});
    QCOMPARE(container.getCurrentName(), QStringLiteral("User"));
}

void TestConfigContainer::currentConfiguration()
{
    Vyx::ConfigContainer container;
    // Before any reload there is no current configuration and the path is empty.
    QVERIFY(!container.getCurrentConfig());
    QVERIFY(container.getPath().isEmpty());
    write(m_Program, QStringLiteral("config_a.xml"), configurationXml(QStringLiteral("Alpha")));
    write(m_Program, QStringLiteral("config_b.xml"), configurationXml(QStringLiteral("Beta")));
    container.setSearchFolders({m_Program});
    container.setCipher(&m_Cipher);
    QSignalSpy current(&container, &Vyx::ConfigContainer::currentConfigChanged);
    container.reloadConfigFiles();
    // The first reload makes the first name, Alpha, current and signals once.
    QCOMPARE(current.count(), 1);
    QCOMPARE(container.getCurrentName(), QStringLiteral("Alpha"));
    QVERIFY(container.setCurrentConfig(QStringLiteral("Beta")));
    QCOMPARE(current.count(), 2);
    QCOMPARE(container.getCurrentConfig()->getName(), QStringLiteral("Beta"));
    // getPath() gives the absolute path of the current configuration's file.
    QCOMPARE(container.getPath(), QDir(m_Program).absoluteFilePath(QStringLiteral("config_b.xml")));
    // An unknown name returns false and leaves Beta current.
    QVERIFY(!container.setCurrentConfig(QStringLiteral("Delta")));
    QCOMPARE(container.getCurrentName(), QStringLiteral("Beta"));
    QVERIFY(container.setCurrentConfig(QStringLiteral("Beta")));
    // Choosing the name that is already current returns true but emits nothing, so the count stays
    // at 2.
    QCOMPARE(current.count(), 2);

    // Still there after a reload: it stays current.
    container.reloadConfigFiles();
    QCOMPARE(container.getCurrentName(), QStringLiteral("Beta"));
    // Gone: the first one becomes current.
    QVERIFY(QFile::remove(m_Program + QStringLiteral("/config_b.xml")));
    container.reloadConfigFiles();
    QCOMPARE(container.getCurrentName(), QStringLiteral("Alpha"));
}

void TestConfigContainer::reloadKeepsUnchangedObjects()
{
    write(m_Program, QStringLiteral("config_a.xml"), configurationXml(QStringLiteral("Alpha")));
    write(m_Program, QStringLiteral("config_b.xml"), configurationXml(QStringLiteral("Beta")));
    Vyx::ConfigContainer container;
    container.setSearchFolders({m_Program});
    container.setCipher(&m_Cipher);
    container.reloadConfigFiles();
    // QPointer notices when a configuration object is deleted, so the test can see which objects a
    // reload replaced.
    QPointer<const Vyx::Configuration::Config> alpha = container.getConfig(QStringLiteral("Alpha"));
    QPointer<const Vyx::Configuration::Config> beta = container.getConfig(QStringLiteral("Beta"));

    write(m_Program, QStringLiteral("config_b.xml"),
          configurationXml(QStringLiteral("Beta"), QStringLiteral("<value id=\"5\">true</value>")));
    // Only Beta's file changed, so only Beta is rebuilt; Alpha keeps its object.
    container.reloadConfigFiles();
    QCOMPARE(container.getConfig(QStringLiteral("Alpha")), alpha.data());
    const Vyx::Configuration::Config* newBeta = container.getConfig(QStringLiteral("Beta"));
    QVERIFY(newBeta != beta.data());
    QVERIFY(newBeta->isSet(5));
    QVERIFY(beta); // the old object lives until the event loop runs
    // Running the deferred deletions shows the old Beta was released through deleteLater(), while
    // Alpha survives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(beta.isNull());
    QVERIFY(alpha);
}

void TestConfigContainer::firstFileWinsForTheSameName()
{
    // Both files name "Same"; config_1.xml is read first and its value wins.
    write(m_Program, QStringLiteral("config_1.xml"),
          configurationXml(QStringLiteral("Same"), QStringLiteral("<value id=\"7\">one</value>")));
    write(m_Program, QStringLiteral("config_2.xml"),
          configurationXml(QStringLiteral("Same"), QStringLiteral("<value id=\"7\">two</value>")));
    Vyx::ConfigContainer container;
    container.setSearchFolders({m_Program});
    container.setCipher(&m_Cipher);
    container.reloadConfigFiles();
    QCOMPARE(container.configNames(), QStringList{QStringLiteral("Same")});
    QCOMPARE(container.getConfig(QStringLiteral("Same"))->getString(7), QStringLiteral("one"));
}

void TestConfigContainer::withoutCipherNothingIsRead()
{
    write(m_Program, QStringLiteral("config_a.xml"), configurationXml(QStringLiteral("Alpha")));
    Vyx::ConfigContainer container;
    container.setSearchFolders({m_Program});
    // With no cipher, nothing is read.
    container.reloadConfigFiles();
    QCOMPARE(container.count(), 0);
    Hyl::Crypto::Blowfish uninitialised;
    // An uninitialised cipher reads nothing either.
    container.setCipher(&uninitialised);
    container.reloadConfigFiles();
    QCOMPARE(container.count(), 0);
    Hyl::Crypto::Blowfish other;
    QVERIFY(other.Initialize(Hyl::Bytes::fromByteArray("another key"), 2));
    // A cipher with a different key cannot read the files, so the count stays at 0.
    container.setCipher(&other);
    container.reloadConfigFiles();
    QCOMPARE(container.count(), 0);
}

void TestConfigContainer::clientLoadsTheProgramFolder()
{
    write(m_Program, QStringLiteral("config_demo.xml"),
          configurationXml(QStringLiteral("Demo"), QStringLiteral("<value id=\"1000\">demo.tavo</value>")));
    // The service is parented to the test object, so Qt deletes it along with the test object.
    auto* service
        = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this);
    Vyx::Client client(nullptr, nullptr, m_Program, service);
    QCOMPARE(client.getConfig()->getName(), QString()); // nothing loaded yet, never null
    Vyx::ConfigContainer container;
    // Initialize fills the given container from the program folder and makes its current
    // configuration the client's.
    QVERIFY(client.Initialize(&container, m_Dir->filePath(QStringLiteral("c.db")),
                              m_Dir->filePath(QStringLiteral("c.dat")), m_Cipher));
    QCOMPARE(client.getConfigContainer(), &container);
    QCOMPARE(container.configNames(), QStringList{QStringLiteral("Demo")});
    QCOMPARE(client.getConfig(), container.getCurrentConfig());

    // Signing in with no address uses the configuration's service address.
    Vyx::Utils::Credentials::CredentialsData data(QStringLiteral("alice@demo.tavo"));
    data.setPassword(QStringLiteral("alice"));
    Vyx::Utils::Credentials::UserCredentials credentials;
    credentials.setCredentials(2, data);
    bool opened = false;
    connect(&client, &Vyx::Client::sessionOpened, this, [&opened] { opened = true; });
    QVERIFY(client.signin(credentials, container.getCurrentConfig(), QString(), nullptr));
    // Signing in completes asynchronously, so this waits up to five seconds for sessionOpened.
    QTRY_VERIFY_WITH_TIMEOUT(opened, 5000);
    QCOMPARE(client.getConfig()->getName(), QStringLiteral("Demo"));
    QVERIFY(client.getConfig() != container.getCurrentConfig()); // the session's own
}

QTEST_MAIN(TestConfigContainer)
#include "tst_config_container.moc"
