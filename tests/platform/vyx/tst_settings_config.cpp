/*
 * Checks two layers of stored configuration. The first is Settings: one ini file per store type in
 * the folder that setPath names, rewritten without leftover temporary files, left unchanged when
 * its folder can't be written, and copied aside when its content is damaged. The second is Config:
 * an XML document read into values keyed by number, written and read as encrypted files, and
 * applied by FileConfig, which replaces a stored encrypted document only with a valid one that
 * differs. setPath and setFileCipher are static calls that affect every later store or config, so
 * each test sets its own folder or cipher before it uses one.
 */
#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "cipher.h"

#include <memory>

#include <unistd.h>

using TestSupport::cipherWithKey;
using Vyx::Settings;
using Vyx::Configuration::Config;

namespace {

// Besides the name, the version and nine numbered values, the document holds three things the
// parser must drop: an element that isn't a value, a value with no id, and an id that isn't a
// number. Because of them ids() holds only 0, 4, 7, 8, 9, 10, 11, 65 and 128, sorted, even though
// 4 comes before 0 in the text.
const QByteArray DemoXml = "<?xml version=\"1.0\"?>\n"
                           "<configuration name=\"Demo Service\" version=\"3\">\n"
                           "  <!-- comment -->\n"
                           "  <value id=\"4\">true</value>\n"
                           "  <value id=\"0\">false</value>\n"
                           "  <value id=\"128\">*86</value>\n"
                           "  <value id=\"65\"> 12 </value>\n"
                           "  <value id=\"7\">Yes</value>\n"
                           "  <value id=\"8\">on</value>\n"
                           "  <value id=\"9\">1</value>\n"
                           "  <value id=\"10\">abc</value>\n"
                           "  <value id=\"11\"></value>\n"
                           "  <other>ignored</other>\n"
                           "  <value>no id</value>\n"
                           "  <value id=\"x\">bad id</value>\n"
                           "</configuration>\n";

QByteArray readFile(const QString& path)
{
    QFile f(path);
    // A file that can't be opened reads as empty bytes, the same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile f(path);
    // True only when the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

} // namespace

class TestSettingsConfig : public QObject
{
    Q_OBJECT

private:
    // One temporary folder serves the whole test object and is not cleared between tests, so each
    // test uses a subfolder or file name of its own.
    QTemporaryDir m_Dir;

private slots:
    void initTestCase()
    {
        Hyl::Core::Logging::ApacheLogger::setEchoToStderr(false);
        QVERIFY(m_Dir.isValid());
    }

    // --- Settings ----------------------------------------------------------

    void eachTypeHasItsFileInItsFolder_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::newRow("user") << int(Settings::User) << "user_settings.ini";
        QTest::newRow("application") << int(Settings::Application) << "application_setting.ini";
        QTest::newRow("defaults") << int(Settings::Defaults) << "default_settings.ini";
        QTest::newRow("proxy") << int(Settings::Proxy) << "proxy_settings.ini";
    }

    void eachTypeHasItsFileInItsFolder()
    {
        QFETCH(int, type);
        QFETCH(QString, file);
        // One folder per type number, so two types never share a file.
        const QString folder = m_Dir.filePath(QStringLiteral("type%1").arg(type));
        QVERIFY(QDir().mkpath(folder));
        Settings::setPath(type, folder);
        QCOMPARE(Settings::path(type), folder);
        QCOMPARE(Settings::fileName(type), file);
        {
            // The block ends the store before the file check below; no sync is called, so the
            // value is on disk by the time the store is destroyed.
            Settings settings(type);
            QCOMPARE(settings.fileName(), folder + QLatin1Char('/') + file);
            settings.setValue(QStringLiteral("group/key"), type * 10);
        }
        QVERIFY(QFileInfo::exists(folder + QLatin1Char('/') + file));
        // The next store of the type sees the value.
        QCOMPARE(Settings(type).value(QStringLiteral("group/key")).toInt(), type * 10);
        // A default passes through for a missing key.
        QCOMPARE(Settings(type).value(QStringLiteral("group/missing"), QStringLiteral("d")).toString(),
                 QStringLiteral("d"));
    }

    void themeSettingsAreReadFromResources()
    {
        // ":/" is Qt's resource root, so the theme store reads a file built into the binary.
        Settings::setPath(Settings::Theme, QStringLiteral(":/"));
        Settings theme(Settings::Theme);
        QCOMPARE(theme.fileName(), QStringLiteral(":/theme_settings.ini"));
        QCOMPARE(theme.value(QStringLiteral("window/logo_x"), 5).toInt(), 5);
        // The store opened without being flagged damaged, which means the file it read was sound.
        QVERIFY(!theme.wasDamaged());
    }

    void writesLeaveNoTemporaryFiles()
    {
        const QString folder = m_Dir.filePath(QStringLiteral("atomic"));
        QVERIFY(QDir().mkpath(folder));
        Settings::setPath(Settings::Proxy, folder);
        // Twenty writes, each synced with NoError. Afterwards the folder lists only the ini file,
        // hidden files included, so no temporary file is left over, and the last value, 19, is the
        // one read back.
        for (int i = 0; i < 20; ++i) {
            Settings settings(Settings::Proxy);
            settings.setValue(QStringLiteral("proxy/port"), i);
            settings.sync();
            QCOMPARE(settings.status(), QSettings::NoError);
        }
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("proxy_settings.ini")});
        QCOMPARE(Settings(Settings::Proxy).value(QStringLiteral("proxy/port")).toInt(), 19);
    }

    void writeIntoAReadOnlyFolderKeepsTheOldFile()
    {
        // The super-user ignores permission bits, so the write would succeed and AccessError could
        // not be checked.
        if (::geteuid() == 0)
            QSKIP("file permissions do not bind the super-user");
        const QString folder = m_Dir.filePath(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(folder));
        Settings::setPath(Settings::Proxy, folder);
        {
            Settings settings(Settings::Proxy);
            settings.setValue(QStringLiteral("proxy/host"), QStringLiteral("old"));
        }
        const QByteArray before = readFile(folder + QStringLiteral("/proxy_settings.ini"));
        // Only the folder loses write permission (read and search are kept); the file's own mode
        // is left as it is. The failed sync must report AccessError and leave the old bytes in
        // place.
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        {
            Settings settings(Settings::Proxy);
            settings.setValue(QStringLiteral("proxy/host"), QStringLiteral("new"));
            settings.sync();
            QCOMPARE(settings.status(), QSettings::AccessError);
        }
        // Write permission comes back before the check so that the temporary folder can still be
        // removed at the end.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(readFile(folder + QStringLiteral("/proxy_settings.ini")), before);
    }

    void damagedFileIsCopiedAsideBeforeAWrite()
    {
        const QString folder = m_Dir.filePath(QStringLiteral("damaged"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/user_settings.ini");
        static const char raw[] = "[group]\nkey=1\n\x01\x02\x00\x00binary\xff\xfe";
        // The length-taking constructor keeps every byte of the literal, including zero bytes; the
        // minus one leaves out only the terminator the literal adds.
        const QByteArray junk(raw, int(sizeof(raw)) - 1);
        QVERIFY(writeFile(file, junk));
        // isDamagedFile judges the file by its content alone, before any store has opened it.
        QVERIFY(Settings::isDamagedFile(file));
        Settings::setPath(Settings::User, folder);
        {
            Settings settings(Settings::User);
            QVERIFY(settings.wasDamaged());
            // The copy sits beside the file under the same name plus ".damaged". After the write
            // it holds the exact old bytes, and the file itself is rewritten.
            QCOMPARE(settings.backupPath(), file + QStringLiteral(".damaged"));
            settings.setValue(QStringLiteral("group/other"), 2);
        }
        QCOMPARE(readFile(file + QStringLiteral(".damaged")), junk);
        QVERIFY(readFile(file) != junk);
        // Once rewritten the file is sound again, and one copy is all there is.
        QVERIFY(!Settings::isDamagedFile(file));
        QVERIFY(!Settings(Settings::User).wasDamaged());
        // The wildcard would also match numbered or suffixed copies, so a count of one shows that
        // reopening and rewriting made no second copy.
        QCOMPARE(QDir(folder).entryList({QStringLiteral("*.damaged*")}, QDir::Files).size(), 1);
    }

    void aSecondDamageKeepsTheFirstCopy()
    {
        const QString folder = m_Dir.filePath(QStringLiteral("damaged-twice"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/user_settings.ini");
        Settings::setPath(Settings::User, folder);
        // The length argument keeps each trailing zero byte in the data written.
        const QByteArray first("one\0", 4);
        const QByteArray second("two\0", 4);
        QVERIFY(writeFile(file, first));
        QString firstBackup;
        {
            Settings settings(Settings::User);
            // No value is set in either block, yet both copies hold their bytes, so opening a
            // damaged file is enough to copy it aside.
            firstBackup = settings.backupPath();
        }
        QVERIFY(writeFile(file, second));
        QString secondBackup;
        {
            Settings settings(Settings::User);
            secondBackup = settings.backupPath();
        }
        // A second damaged file gets a new copy name and does not overwrite the first copy.
        QVERIFY(firstBackup != secondBackup);
        QCOMPARE(readFile(firstBackup), first);
        QCOMPARE(readFile(secondBackup), second);
    }

    void soundAndMissingFilesAreNotDamaged()
    {
        // A missing file and a plain ini file are both reported as not damaged.
        QVERIFY(!Settings::isDamagedFile(m_Dir.filePath(QStringLiteral("nothing-here.ini"))));
        const QString file = m_Dir.filePath(QStringLiteral("sound.ini"));
        QVERIFY(writeFile(file, "[settings]\nloggingenabled=false\n"));
        QVERIFY(!Settings::isDamagedFile(file));
    }

    // --- Config ------------------------------------------------------------

    void readsValuesByNumber()
    {
        // The path is only recorded: the document comes from the bytes, and the file named here
        // doesn't exist.
        const Config config(DemoXml, QStringLiteral("/some/config.xml"));
        QVERIFY(config.isValid());
        QCOMPARE(config.getName(), QStringLiteral("Demo Service"));
        QCOMPARE(config.getVersion(), QStringLiteral("3"));
        QCOMPARE(config.getPath(), QStringLiteral("/some/config.xml"));
        QCOMPARE(config.ids(), (QList<int>{0, 4, 7, 8, 9, 10, 11, 65, 128}));
        QCOMPARE(config.getString(128), QStringLiteral("*86"));
        QCOMPARE(config.getValue(128), QVariant(QStringLiteral("*86")));
        // With a default, a missing id returns that default; without one it returns an invalid
        // QVariant.
        QCOMPARE(config.getValue(999, 5), QVariant(5));
        QVERIFY(!config.getValue(999).isValid());
        // The spaces around " 12 " don't stop the number being read, while "abc" is no number and
        // falls back to the default -1.
        QCOMPARE(config.getInt(65), 12);
        QCOMPARE(config.getInt(10, -1), -1);
        QCOMPARE(config.getInt(999, 3), 3);
        // An empty value still counts as present; its string is empty.
        QVERIFY(config.contains(11));
        QCOMPARE(config.getString(11), QString());
    }

    void isSetReadsBooleans_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("set");
        // Only "true", "Yes", "on" and "1" read as set here. "false", plain text, an empty value
        // and a missing id all read as unset.
        QTest::newRow("true") << 4 << true;
        QTest::newRow("false") << 0 << false;
        QTest::newRow("Yes") << 7 << true;
        QTest::newRow("on") << 8 << true;
        QTest::newRow("1") << 9 << true;
        QTest::newRow("text") << 10 << false;
        QTest::newRow("empty") << 11 << false;
        QTest::newRow("missing") << 999 << false;
    }

    void isSetReadsBooleans()
    {
        QFETCH(int, id);
        QFETCH(bool, set);
        QCOMPARE(Config(DemoXml, QString()).isSet(id), set);
    }

    void badDocumentsGiveInvalidConfigurations_data()
    {
        QTest::addColumn<QByteArray>("xml");
        // Each row must give an invalid config with no name, no ids, nothing set and a non-empty
        // error text. The rows are empty bytes, binary bytes, a root other than configuration, a
        // document that is never closed, and text that isn't XML.
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("binary") << QByteArray("\x12\x99\x00\x01garbage", 11);
        QTest::newRow("foreign root") << QByteArray("<settings name=\"x\"><value id=\"1\">1</value></settings>");
        QTest::newRow("unterminated") << QByteArray("<configuration name=\"x\"><value id=\"1\">1</value>");
        QTest::newRow("not xml") << QByteArray("name=Demo Service\n");
    }

    void badDocumentsGiveInvalidConfigurations()
    {
        QFETCH(QByteArray, xml);
        const Config config(xml, QStringLiteral("bad.xml"));
        QVERIFY(!config.isValid());
        QVERIFY(config.getName().isEmpty());
        QVERIFY(config.ids().isEmpty());
        QVERIFY(!config.isSet(1));
        QVERIFY(!config.errorString().isEmpty());
    }

    void xmlFormRoundTrips()
    {
        const Config config(DemoXml, QString());
        // Parsing toXml() again keeps the name and every id with its string; the version is not
        // compared.
        const Config again(config.toXml(), QString());
        QCOMPARE(again.getName(), config.getName());
        QCOMPARE(again.ids(), config.ids());
        for (int id : config.ids())
            QCOMPARE(again.getString(id), config.getString(id));
    }

    void encryptedFilesRoundTrip()
    {
        // Two keys of the same length that differ in every byte, so a read with the wrong key can
        // be checked.
        const auto cipher = cipherWithKey(QByteArray(56, 'k'));
        const QString path = m_Dir.filePath(QStringLiteral("config_roundtrip.xml"));
        QVERIFY(Config::writeEncryptedFile(path, DemoXml, cipher));
        // The service name must not appear in clear text in the written file.
        QVERIFY(!readFile(path).contains("Demo Service"));
        QCOMPARE(Config::readEncryptedFile(path, cipher), DemoXml);
        std::unique_ptr<Config> config(Config::fromEncryptedFile(path, cipher));
        QCOMPARE(config->getName(), QStringLiteral("Demo Service"));
        QCOMPARE(config->getPath(), path);
        // Another key reads nothing.
        std::unique_ptr<Config> foreign(Config::fromEncryptedFile(path, cipherWithKey(QByteArray(56, 'z'))));
        QVERIFY(foreign->getName().isEmpty());
        // A missing file reads as empty bytes.
        QVERIFY(Config::readEncryptedFile(m_Dir.filePath(QStringLiteral("missing.xml")), cipher).isEmpty());
    }

    void fileConfigAppliesANewDocument()
    {
        const auto cipher = cipherWithKey(QByteArray(56, 'k'));
        // FileConfig reads and writes the stored file with this cipher. It is given by pointer to
        // a local variable, so it must be set back to null before the test returns.
        Config::setFileCipher(&cipher);
        const QString path = m_Dir.filePath(QStringLiteral("config_dm.xml"));
        QVERIFY(Config::writeEncryptedFile(path, DemoXml, cipher));
        const QByteArray oldFile = readFile(path);

        const QByteArray newXml
            = "<configuration name=\"Demo Service\" version=\"4\"><value id=\"4\">false</value></configuration>";
        const QString plainNew = m_Dir.filePath(QStringLiteral("new_plain.xml"));
        QVERIFY(writeFile(plainNew, newXml));

        bool changed = false;
        // The false flag means the new document is read as plain text. Because it is valid and
        // differs from the stored one, it is written encrypted into path, the old bytes are kept
        // in path + ".bak", changed is set, and a Config of the new document is returned for the
        // caller to own.
        std::unique_ptr<Config> applied(Config::FileConfig(path, plainNew, false, &changed));
        QVERIFY(changed);
        QVERIFY(applied);
        QCOMPARE(applied->getVersion(), QStringLiteral("4"));
        QCOMPARE(Config::readEncryptedFile(path, cipher), newXml);
        // The replaced file is kept.
        QCOMPARE(readFile(path + QStringLiteral(".bak")), oldFile);

        // The same document again changes nothing.
        changed = true;
        // changed starts out true, so the false that follows shows FileConfig itself reports no
        // change when the document matches the stored one.
        std::unique_ptr<Config> same(Config::FileConfig(path, plainNew, false, &changed));
        QVERIFY(!changed);
        QCOMPARE(same->getVersion(), QStringLiteral("4"));

        // An encrypted new document.
        const QString encryptedNew = m_Dir.filePath(QStringLiteral("new_encrypted.xml"));
        QVERIFY(Config::writeEncryptedFile(encryptedNew, DemoXml, cipher));
        // The true flag reads the new document with the cipher; going back to DemoXml brings
        // version "3" back.
        std::unique_ptr<Config> back(Config::FileConfig(path, encryptedNew, true, &changed));
        QVERIFY(changed);
        QCOMPARE(back->getVersion(), QStringLiteral("3"));
        Config::setFileCipher(nullptr);
    }

    void fileConfigIgnoresBadDocuments_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("fileMissing");
        // A correct root without a name attribute is rejected just like foreign or binary content,
        // an empty file or no file at all. Each time, changed is false, the stored file keeps its
        // exact bytes, and the Config returned is the stored document.
        QTest::newRow("no name") << QByteArray("<configuration><value id=\"1\">1</value></configuration>") << false;
        QTest::newRow("foreign") << QByteArray("<html><body/></html>") << false;
        QTest::newRow("garbage") << QByteArray("\x01\x02\x03", 3) << false;
        QTest::newRow("empty") << QByteArray() << false;
        QTest::newRow("no such file") << QByteArray() << true;
    }

    void fileConfigIgnoresBadDocuments()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, fileMissing);
        const auto cipher = cipherWithKey(QByteArray(56, 'k'));
        Config::setFileCipher(&cipher);
        const QString path = m_Dir.filePath(QStringLiteral("config_keep.xml"));
        QVERIFY(Config::writeEncryptedFile(path, DemoXml, cipher));
        const QByteArray before = readFile(path);
        const QString newFile = m_Dir.filePath(QStringLiteral("bad_new.xml"));
        // A file left over from an earlier row is removed, so the "no such file" row really has no
        // file; the other rows write it again.
        QFile::remove(newFile);
        if (!fileMissing)
            QVERIFY(writeFile(newFile, document));
        bool changed = true;
        std::unique_ptr<Config> result(Config::FileConfig(path, newFile, false, &changed));
        QVERIFY(!changed);
        QCOMPARE(readFile(path), before);
        QVERIFY(result);
        QCOMPARE(result->getName(), QStringLiteral("Demo Service"));
        Config::setFileCipher(nullptr);
    }

    void fileConfigWithoutCipherWritesNothing()
    {
        // With no cipher set, even a valid plain document is not applied: the result is null,
        // changed is false, and the stored file keeps its "x".
        Config::setFileCipher(nullptr);
        const QString path = m_Dir.filePath(QStringLiteral("config_nocipher.xml"));
        QVERIFY(writeFile(path, "x"));
        const QString newFile = m_Dir.filePath(QStringLiteral("nocipher_new.xml"));
        QVERIFY(writeFile(newFile, DemoXml));
        bool changed = true;
        QCOMPARE(Config::FileConfig(path, newFile, false, &changed), static_cast<Config*>(nullptr));
        QVERIFY(!changed);
        QCOMPARE(readFile(path), QByteArray("x"));
    }
};

// The test needs no GUI, so a core application is enough.
QTEST_GUILESS_MAIN(TestSettingsConfig)
#include "tst_settings_config.moc"
