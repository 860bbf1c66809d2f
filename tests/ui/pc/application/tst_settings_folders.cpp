/*
 * Tests the start-up steps that settle the program's names and settings. application_name.txt sets
 * Qt's application, organization and domain names, and built-in names are used when the file is
 * missing. moveApplicationSettings moves the installation's application_setting.ini into the data
 * folder on the first start, and on later starts copies only the SSL switch into the user's copy.
 * setupSettingsFolders and ensureUserSettingsDirExists point each Vyx::Settings type at its
 * folder. findConfigFiles and searchConfigFiles return the config files that decrypt with the
 * program's key, searching the data folder, then the program folder, then the folder above it.
 * Each test builds fresh folders through Folders, but Qt's names and the Settings paths are
 * process-wide, so every test checks them right after setting them.
 */
#include "application/ApplicationInfo.h"
#include "application/settings_folders.h"

#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include "cipher.h"
#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using Move = SettingsFolders::SettingsMove;

namespace {

using TestSupport::cipherWithKey;

// %1 fills the name attribute. findConfigFiles skips a configuration without a name, as
// config_unnamed.xml shows below.
const char ConfigXml[] = "<configuration name=\"%1\" version=\"1\"><value id=\"4\">true</value></configuration>";

// This is the cipher the program's configuration files are encrypted with, and the one
// findConfigFiles is given in these tests.
Hyl::Crypto::Blowfish programCipher()
{
    return cipherWithKey(ApplicationInfo::configurationKey());
}

// Missing parent folders are made first. The result is true only when every byte was written, so
// an empty array still succeeds: write returns 0, which equals size 0.
bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A missing or unopenable file reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray encrypted(const QString& name, const Hyl::Crypto::Blowfish& cipher)
{
    const QByteArray plain = QString::fromLatin1(ConfigXml).arg(name).toUtf8();
    return cipher.Encrypt(Hyl::Bytes::fromByteArray(plain)).toByteArray();
}

// Names are kept in the order given, so comparing the lists also checks the order of the results.
QStringList names(const QList<QFileInfo>& files)
{
    QStringList out;
    for (const QFileInfo& f : files)
        out << f.fileName();
    return out;
}

// A program folder and a data folder below a fresh temporary folder.
struct Folders
{
    // QTemporaryDir removes everything below it when the Folders object goes, so files one test
    // writes do not reach the next.
    QTemporaryDir root;
    QString program;
    QString data;
    Folders()
    {
        // The program folder sits two levels down, so the "/../settings" folder above it still
        // lies inside the temporary root.
        program = root.filePath(QStringLiteral("install/bin"));
        data = root.filePath(QStringLiteral("home/data"));
        QDir().mkpath(program);
        QDir().mkpath(data);
    }
    // installedIni is the copy in the program's own settings folder, which moveApplicationSettings
    // moves. userIni is where that copy lands in the data folder.
    QString installedIni() const { return program + QStringLiteral("/settings/application_setting.ini"); }
    QString userIni() const { return data + QStringLiteral("/application_setting.ini"); }
};

void writeIni(const QString& path, const QVariantMap& values)
{
    QDir().mkpath(QFileInfo(path).path());
    QSettings ini(path, QSettings::IniFormat);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ini.setValue(it.key(), it.value());
    // QSettings may hold values in memory. Syncing puts them on disk before the code under test
    // opens the same file.
    ini.sync();
}

// A missing key comes back as an invalid QVariant, which laterStartMergesTheSslSwitch uses to mean
// "no key".
QVariant iniValue(const QString& path, const QString& key)
{
    return QSettings(path, QSettings::IniFormat).value(key);
}

// This is the only key that a later start copies from the installation copy into an existing user
// copy.
const QString SslKey = QStringLiteral("settings/simplifiedSslHandling");

} // namespace

class TestSettingsFolders : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ApacheLogger::setEchoToStderr(false); }

    // --- application_name.txt ------------------------------------------------

    void readApplicationName_data()
    {
        // Each line is trimmed of spaces and tabs, "\r\n" endings are handled, lines after the
        // third are ignored, and missing lines give empty names. For example, "  My App \n" gives
        // "My App".
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("application");
        QTest::addColumn<QString>("organization");
        QTest::addColumn<QString>("domain");
        QTest::newRow("three lines") << QByteArray("  My App \n\tMy Org\nexample.org  \n") << "My App"
                                     << "My Org"
                                     << "example.org";
        QTest::newRow("two lines") << QByteArray("App\nOrg") << "App"
                                   << "Org"
                                   << "";
        QTest::newRow("more lines") << QByteArray("A\nB\nC\nD\nE\n") << "A"
                                    << "B"
                                    << "C";
        QTest::newRow("windows line ends") << QByteArray("A\r\nB\r\nC\r\n") << "A"
                                           << "B"
                                           << "C";
        QTest::newRow("empty file") << QByteArray() << ""
                                    << ""
                                    << "";
    }

    void readApplicationName()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, application);
        QFETCH(QString, organization);
        QFETCH(QString, domain);
        Folders f;
        QVERIFY(writeFile(f.program + QStringLiteral("/application_name.txt"), content));
        // An empty file still counts as read and returns true, leaving all three names empty.
        QVERIFY(SettingsFolders::readApplicationName(f.program));
        // An empty application name reads back as Qt's stand-in, the program's name.
        QCOMPARE(QCoreApplication::applicationName(),
                 application.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).baseName() : application);
        QCOMPARE(QCoreApplication::organizationName(), organization);
        QCOMPARE(QCoreApplication::organizationDomain(), domain);
    }

    // The file is optional: without it the built-in names apply and nothing
    // reaches the terminal; a file that is there but cannot be read says so.
    void missingApplicationNameUsesBuiltInNames_data()
    {
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("missing") << false << QStringList();
        // A folder at that path exists but cannot be opened as a file, which gives the single
        // warning below.
        QTest::newRow("a folder of that name")
            << true << QStringList{QStringLiteral("Error opening application_name.txt: Using macros instead")};
    }

    void missingApplicationNameUsesBuiltInNames()
    {
        QFETCH(bool, unreadable);
        QFETCH(QStringList, messages);
        Folders f;
        if (unreadable)
            QVERIFY(QDir().mkpath(f.program + QStringLiteral("/application_name.txt")));
        // The handler has to be a captureless lambda to convert to QtMessageHandler, so it writes
        // into a static list. That list outlives each row and is cleared first.
        static QStringList written;
        written.clear();
        const QtMessageHandler previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& message) { written << message; });
        const bool read = SettingsFolders::readApplicationName(f.program);
        // The previous handler is restored before any check, so a failing QVERIFY cannot return
        // with the capture still installed.
        qInstallMessageHandler(previous);
        QVERIFY(!read);
        QCOMPARE(written, messages);
        // The built-in names replace the ones earlier rows set, so they are compared by value.
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("Ardel Telvano"));
        QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Ardel Global"));
        QCOMPARE(QCoreApplication::organizationDomain(), ApplicationInfo::defaultOrganizationDomain());
        // Without this check, an empty built-in domain would make the comparison above pass with
        // both sides empty.
        QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    }

    // --- settings folders ----------------------------------------------------

    void installationSettingsFolderBesideOrAbove()
    {
        Folders f;
        QVERIFY(QDir().mkpath(f.program + QStringLiteral("/../settings")));
        QCOMPARE(SettingsFolders::installationSettingsFolder(f.program), f.program + QStringLiteral("/../settings/"));
        // With only the folder above, that folder is returned. Once the program's own settings
        // folder exists, it wins. The returned path keeps the ".." and ends in "/".
        QVERIFY(QDir().mkpath(f.program + QStringLiteral("/settings")));
        QCOMPARE(SettingsFolders::installationSettingsFolder(f.program), f.program + QStringLiteral("/settings/"));
    }

    void firstStartMovesTheInstallationCopy()
    {
        Folders f;
        writeIni(f.installedIni(), {{SslKey, true}, {QStringLiteral("login/config"), QStringLiteral("Demo")}});
        const QByteArray content = readFile(f.installedIni());
        // Moved means the bytes arrive unchanged and the installation copy is gone.
        QCOMPARE(SettingsFolders::moveApplicationSettings(f.program, f.data), Move::Moved);
        QVERIFY(!QFileInfo::exists(f.installedIni()));
        QCOMPARE(readFile(f.userIni()), content);
        // No temporary file is left behind.
        QCOMPARE(QDir(f.data).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("application_setting.ini")});
    }

    void moveCreatesTheDataFolder()
    {
        Folders f;
        // The data folder is removed, so the move has to create that one missing level itself.
        QVERIFY(QDir(f.data).removeRecursively());
        writeIni(f.installedIni(), {{SslKey, false}});
        QCOMPARE(SettingsFolders::moveApplicationSettings(f.program, f.data), Move::Moved);
        QVERIFY(QFileInfo::exists(f.userIni()));
    }

    void moveFailsCleanlyWhenTheDataFolderCannotBeMade()
    {
        Folders f;
        // Two missing levels: only one is created, so the copy fails.
        const QString deep = f.root.filePath(QStringLiteral("nowhere/deeper"));
        writeIni(f.installedIni(), {{SslKey, true}});
        // On Failed, the installation copy stays where it was.
        QCOMPARE(SettingsFolders::moveApplicationSettings(f.program, deep), Move::Failed);
        QVERIFY(QFileInfo::exists(f.installedIni()));
    }

    // Merged comes only when the user copy lacks the key and the installation copy says true. Any
    // value already in the user copy is Kept. An installation copy that is false or lacks the key
    // also gives Kept, and the user copy still has no key.
    void laterStartMergesTheSslSwitch_data()
    {
        QTest::addColumn<QVariant>("installed");
        QTest::addColumn<QVariant>("user");
        QTest::addColumn<int>("result");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("user lacks the key, installation true")
            << QVariant(true) << QVariant() << int(Move::Merged) << QVariant(true);
        QTest::newRow("user false stays false")
            << QVariant(true) << QVariant(false) << int(Move::Kept) << QVariant(false);
        QTest::newRow("user true stays true") << QVariant(false) << QVariant(true) << int(Move::Kept) << QVariant(true);
        QTest::newRow("installation false") << QVariant(false) << QVariant() << int(Move::Kept) << QVariant();
        QTest::newRow("installation lacks the key") << QVariant() << QVariant() << int(Move::Kept) << QVariant();
    }

    void laterStartMergesTheSslSwitch()
    {
        QFETCH(QVariant, installed);
        QFETCH(QVariant, user);
        QFETCH(int, result);
        QFETCH(QVariant, expected);
        Folders f;
        // other/key exists only in the installation copy and is checked to be absent afterwards,
        // which shows that only the SSL switch is merged.
        QVariantMap installedValues{{QStringLiteral("other/key"), 1}};
        if (installed.isValid())
            installedValues.insert(SslKey, installed);
        QVariantMap userValues{{QStringLiteral("login/config"), QStringLiteral("mine")}};
        if (user.isValid())
            userValues.insert(SslKey, user);
        writeIni(f.installedIni(), installedValues);
        writeIni(f.userIni(), userValues);
        // The installation copy's bytes are saved so the test can show that a merge, unlike the
        // first start, leaves that copy untouched.
        const QByteArray installedBefore = readFile(f.installedIni());

        QCOMPARE(int(SettingsFolders::moveApplicationSettings(f.program, f.data)), result);
        // The installation's copy stays as it was; nothing else is merged.
        QCOMPARE(readFile(f.installedIni()), installedBefore);
        QCOMPARE(iniValue(f.userIni(), SslKey).isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(iniValue(f.userIni(), SslKey).toBool(), expected.toBool());
        QVERIFY(!iniValue(f.userIni(), QStringLiteral("other/key")).isValid());
        QCOMPARE(iniValue(f.userIni(), QStringLiteral("login/config")).toString(), QStringLiteral("mine"));
    }

    void settingsAboveTheProgramAreNotMoved()
    {
        Folders f;
        const QString above = f.program + QStringLiteral("/../settings/application_setting.ini");
        writeIni(above, {{SslKey, true}});
        // A file only in the folder above is not moved and gives None, yet setup still succeeds
        // and points Defaults at that folder.
        QCOMPARE(SettingsFolders::moveApplicationSettings(f.program, f.data), Move::None);
        QVERIFY(QFileInfo::exists(above));
        QVERIFY(!QFileInfo::exists(f.userIni()));
        QVERIFY(SettingsFolders::setupSettingsFolders(f.program, f.data));
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Defaults), f.program + QStringLiteral("/../settings/"));
        QVERIFY(QFileInfo::exists(above));
    }

    void damagedFilesAreLeftAlone()
    {
        Folders f;
        // The length is given because the literal starts with NUL bytes, and a QByteArray made
        // from the pointer alone would end at the first one. The count is 3 control bytes plus 13
        // characters, 16 in all.
        const QByteArray junk("\x00\x01\x02 not settings", 16);
        QVERIFY(writeFile(f.installedIni(), junk));
        // A damaged installation copy gives Failed and no user copy is made. A damaged user copy
        // below also gives Failed, and both files stay as they were.
        QCOMPARE(SettingsFolders::moveApplicationSettings(f.program, f.data), Move::Failed);
        QCOMPARE(readFile(f.installedIni()), junk);
        QVERIFY(!QFileInfo::exists(f.userIni()));

        writeIni(f.installedIni(), {{SslKey, true}});
        QVERIFY(writeFile(f.userIni(), junk));
        QCOMPARE(SettingsFolders::moveApplicationSettings(f.program, f.data), Move::Failed);
        QCOMPARE(readFile(f.userIni()), junk);
        QVERIFY(QFileInfo::exists(f.installedIni()));
    }

    void setupPointsEachTypeAtItsFolder()
    {
        Folders f;
        QVERIFY(QDir().mkpath(f.program + QStringLiteral("/settings")));
        writeIni(f.installedIni(), {{SslKey, true}});
        QVERIFY(SettingsFolders::setupSettingsFolders(f.program, f.data));
        // Application and Proxy settings read from the data folder, Defaults from the program's
        // settings folder, and Theme from the resource root.
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Application), f.data);
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Proxy), f.data);
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Defaults), f.program + QStringLiteral("/settings/"));
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Theme), QStringLiteral(":/"));
        // The moved file is what settings type 1 reads now.
        QVERIFY(Vyx::Settings(Vyx::Settings::Application).value(SslKey, false).toBool());
        QVERIFY(!QFileInfo::exists(f.installedIni()));
    }

    void setupFailsWithoutInstallationSettings()
    {
        Folders f;
        // Defaults is set first so the test can show that a failed setup leaves it untouched,
        // while Application and Proxy are still pointed at the data folder.
        Vyx::Settings::setPath(Vyx::Settings::Defaults, QStringLiteral("/before"));
        QVERIFY(!SettingsFolders::setupSettingsFolders(f.program, f.data));
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Application), f.data);
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Proxy), f.data);
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::Defaults), QStringLiteral("/before"));
    }

    void userSettingsFolderOfTheAccount()
    {
        Folders f;
        QDir dir;
        const QDir result
            = SettingsFolders::ensureUserSettingsDirExists(f.data, dir, QStringLiteral("alice_example_org"));
        const QString expected = f.data + QStringLiteral("/alice_example_org");
        QCOMPARE(dir.path(), expected);
        QCOMPARE(result.path(), expected);
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::User), expected);
        QVERIFY(!QFileInfo::exists(expected));
        // Another account moves type 0 along.
        SettingsFolders::ensureUserSettingsDirExists(f.data, dir, QStringLiteral("bob"));
        QCOMPARE(Vyx::Settings::path(Vyx::Settings::User), f.data + QStringLiteral("/bob"));
    }

    void credentialStores()
    {
        // Both paths are the given folder joined with a fixed file name.
        QCOMPARE(SettingsFolders::credentialsDatabasePath(QStringLiteral("/d")),
                 QStringLiteral("/d/credentials_encrypted.db"));
        QCOMPARE(SettingsFolders::credentialsFilePath(QStringLiteral("/d")), QStringLiteral("/d/credentials.dat"));
    }

    // --- configuration files -------------------------------------------------

    void configurationFileNames_data()
    {
        // Matching is case-sensitive: a name counts only if it starts with "config" and ends in
        // ".xml".
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("found");
        QTest::newRow("config.xml") << "config.xml" << true;
        QTest::newRow("config_demo.xml") << "config_demo.xml" << true;
        QTest::newRow("config.backup.xml") << "config.backup.xml" << true;
        QTest::newRow("capital C") << "Config.xml" << false;
        QTest::newRow("capital suffix") << "config.XML" << false;
        QTest::newRow("prefix") << "myconfig.xml" << false;
        QTest::newRow("no suffix") << "config" << false;
        QTest::newRow("other suffix") << "config.xml.bak" << false;
    }

    void configurationFileNames()
    {
        QFETCH(QString, file);
        QFETCH(bool, found);
        QTemporaryDir dir;
        const auto cipher = programCipher();
        // Every row's file decrypts with the program's key, so only the file name decides whether
        // it is found.
        QVERIFY(writeFile(dir.filePath(file), encrypted(QStringLiteral("Named"), cipher)));
        QCOMPARE(SettingsFolders::findConfigFiles(dir.path(), cipher).size(), found ? 1 : 0);
    }

    void configurationFileContents()
    {
        QTemporaryDir dir;
        const auto cipher = programCipher();
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config_b.xml")), encrypted(QStringLiteral("B"), cipher)));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config_A.xml")), encrypted(QStringLiteral("A"), cipher)));
        // Plain, foreign-key, unnamed, empty and garbage files are skipped.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config_plain.xml")),
                          QString::fromLatin1(ConfigXml).arg("P").toUtf8()));
        // The foreign key has the same 56-byte length as the program's key, so only its content
        // differs.
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config_foreign.xml")),
                          encrypted(QStringLiteral("F"), cipherWithKey(QByteArray(56, 'x')))));
        QVERIFY(writeFile(
            dir.filePath(QStringLiteral("config_unnamed.xml")),
            cipher.Encrypt(Hyl::Bytes::fromByteArray("<configuration><value id=\"1\">1</value></configuration>"))
                .toByteArray()));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config_empty.xml")), QByteArray()));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("config_garbage.xml")), QByteArray(64, '\x07')));
        // A folder whose name matches a configuration file is skipped as well.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("config_folder.xml"))));

        const QList<QFileInfo> found = SettingsFolders::findConfigFiles(dir.path(), cipher);
        // By name, case-insensitively.
        QCOMPARE(names(found), (QStringList{QStringLiteral("config_A.xml"), QStringLiteral("config_b.xml")}));
        QCOMPARE(found.first().absoluteFilePath(), dir.filePath(QStringLiteral("config_A.xml")));
    }

    // Each step adds a file to a folder searched earlier than the last one. Only that folder's
    // files are then returned, showing that the data folder wins over the program folder, which
    // wins over the folder above it.
    void searchOrder()
    {
        Folders f;
        const auto cipher = programCipher();
        QVERIFY(SettingsFolders::searchConfigFiles(f.data, f.program, cipher).isEmpty());

        QVERIFY(writeFile(f.program + QStringLiteral("/../config_parent.xml"),
                          encrypted(QStringLiteral("Parent"), cipher)));
        QCOMPARE(names(SettingsFolders::searchConfigFiles(f.data, f.program, cipher)),
                 QStringList{QStringLiteral("config_parent.xml")});

        QVERIFY(
            writeFile(f.program + QStringLiteral("/config_program.xml"), encrypted(QStringLiteral("Program"), cipher)));
        QCOMPARE(names(SettingsFolders::searchConfigFiles(f.data, f.program, cipher)),
                 QStringList{QStringLiteral("config_program.xml")});

        QVERIFY(writeFile(f.data + QStringLiteral("/config_data.xml"), encrypted(QStringLiteral("Data"), cipher)));
        QCOMPARE(names(SettingsFolders::searchConfigFiles(f.data, f.program, cipher)),
                 QStringList{QStringLiteral("config_data.xml")});
    }

    void shippedDemoConfigurationIsReadable()
    {
        // The build encrypts the demo service's configuration beside the program.
        const auto cipher = programCipher();
        const QList<QFileInfo> found = SettingsFolders::findConfigFiles(QStringLiteral(TAVO_PROGRAM_DIR), cipher);
        QVERIFY(names(found).contains(QStringLiteral("config_demo.xml")));
        // TAVO_PROGRAM_DIR comes from the build. The raw bytes must not contain the plain name,
        // which shows the shipped file is stored encrypted.
        const QByteArray raw = readFile(QStringLiteral(TAVO_PROGRAM_DIR "/config_demo.xml"));
        QVERIFY(!raw.contains("Demo Service"));
        const Vyx::Configuration::Config config(cipher.Decrypt(Hyl::Bytes::fromByteArray(raw)).toByteArray(),
                                                QString());
        QCOMPARE(config.getName(), QStringLiteral("Demo Service"));
        QVERIFY(config.isValid());
    }

    void keyHasFiftySixBytes()
    {
        // 56 bytes is the longest key Blowfish accepts. isInitialized shows the cipher took it.
        QCOMPARE(ApplicationInfo::configurationKey().size(), 56);
        QVERIFY(programCipher().isInitialized());
    }

    // --- TLS report ----------------------------------------------------------

    void supportedCiphersRecord()
    {
        TestSupport::LogCapture log;
        SettingsFolders::log_SSL_TLS_SupportedCiphers();
        log.stop();
        QCOMPARE(log.records().size(), 1);
        const Record& r = log.records().first();
        // The single record has level 2 and category AppLogger, and names its function
        // Application::log_SSL_TLS_SupportedCiphers.
        QCOMPARE(r.level, quint16(2));
        QCOMPARE(r.category, QByteArray("AppLogger"));
        QCOMPARE(r.function, QByteArray("Application::log_SSL_TLS_SupportedCiphers"));
        const QString prefix = QStringLiteral("Current system supports the following ciphers: \n");
        QVERIFY(r.message.startsWith(prefix));
        // After the prefix, there is one cipher per line. SkipEmptyParts drops the empty piece
        // after a final newline, so the count matches supportedCiphers.
        const QStringList listed = r.message.mid(prefix.size()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(listed.size(), QSslConfiguration::supportedCiphers().size());
    }
};

// QTEST_GUILESS_MAIN uses a QCoreApplication, since none of these tests opens a window.
QTEST_GUILESS_MAIN(TestSettingsFolders)
#include "tst_settings_folders.moc"
