// Every file the program keeps, written while the disk fails at each step of
// the write: the files on disk afterwards are the files before.

#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/IniFile.h>
#include <Os/Registry.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/Credentials/CredentialsStore.h>
#include <Vyx/Utils/Credentials/PasswordVault.h>
#include <Vyx/Utils/PermanentCookieJar.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkCookie>
#include <QTemporaryDir>
#include <QtTest>

#include "cipher.h"
#include "log_capture.h"
#include "small_disk.h"

#include <functional>

using Hyl::Io::CheckedWriter;
using Hyl::Io::ScopedWriteFault;
using Vyx::Settings;
using Logger = Hyl::Core::Logging::ApacheLogger;

// Registers CheckedWriter::Step with the meta-type system so that it can be a test data column and
// be read back by QFETCH.
Q_DECLARE_METATYPE(CheckedWriter::Step)

namespace {

// A file that cannot be opened reads as an empty array, so it still appears in a snapshot as a
// key.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Maps each file path to its bytes, over the plain and hidden files directly in each folder;
// subfolders are not entered. Comparing two snapshots catches changed content and also any file
// added or removed, such as a temporary file left behind by a failed write.
QMap<QString, QByteArray> snapshot(const QStringList& folders)
{
    QMap<QString, QByteArray> files;
    for (const QString& folder : folders) {
        QDir dir(folder);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
            files.insert(dir.filePath(name), readFile(dir.filePath(name)));
    }
    return files;
}

// A writer of the program: writes something the first time (the stored
// state), then again with other content (the write that fails).
using Writer = std::function<bool(const QString& folder, int round)>;

// Settings::setPath points this settings type at the test folder before the object is made. Round
// 0 stores alice with savePassword true and round 1 stores bob with false; the theme value is the
// same in both rounds.
bool writeSettings(int type, const QString& folder, int round)
{
    Settings::setPath(type, folder);
    Settings settings(type);
    settings.setValue(QStringLiteral("login/username"), round == 0 ? QStringLiteral("alice") : QStringLiteral("bob"));
    settings.setValue(QStringLiteral("login/savePassword"), round == 0);
    settings.setValue(QStringLiteral("settings/themes/active"), QStringLiteral("fancy"));
    return settings.save();
}

// There are seven writers. The QMap keeps them sorted by name, which is also the order in which
// the data rows are made.
const QMap<QString, Writer>& writers()
{
    static const QMap<QString, Writer> all = {
        {QStringLiteral("user settings"),
         [](const QString& folder, int round) { return writeSettings(Settings::User, folder, round); }},
        {QStringLiteral("application user settings"),
         [](const QString& folder, int round) { return writeSettings(Settings::Application, folder, round); }},
        {QStringLiteral("proxy settings"),
         [](const QString& folder, int round) { return writeSettings(Settings::Proxy, folder, round); }},
        {QStringLiteral("registry"),
         [](const QString& folder, int round) {
             // XDG_CONFIG_HOME is set to the test folder before the registry write, and the test's
             // snapshot covers that folder and its tavo subfolder.
             qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder));
             return Os::Registry::setValue(Os::Registry::CurrentUser, QStringLiteral("Environment/QDRN8_CLIENT_PATH"),
                                           round == 0 ? QStringLiteral("/opt/a") : QStringLiteral("/opt/b"));
         }},
        {QStringLiteral("credentials file"),
         [](const QString& folder, int round) {
             const auto store = Vyx::Utils::Credentials::CredentialsStore::openFile(folder + "/credentials.dat");
             Vyx::Utils::Credentials::StoredState state;
             state.loginUsername = round == 0 ? QStringLiteral("alice") : QStringLiteral("bob");
             state.savePassword = round == 0;
             Vyx::Utils::Credentials::PasswordVault vault(nullptr, folder + "/credentials.key", nullptr);
             return store->save(state, &vault);
         }},
        {QStringLiteral("cookie file"),
         [](const QString& folder, int round) {
             Vyx::Utils::PermanentCookieJar jar(folder + "/cookies.dat");
             QNetworkCookie cookie(round == 0 ? "a" : "b", "1");
             cookie.setDomain(QStringLiteral("demo.tavo"));
             cookie.setPath(QStringLiteral("/"));
             cookie.setExpirationDate(QDateTime::currentDateTimeUtc().addDays(30));
             jar.insertCookie(cookie);
             return jar.save();
         }},
        {QStringLiteral("configuration file"),
         [](const QString& folder, int round) {
             // The same fixed key is used in both rounds; only the configuration name in the XML
             // differs between them.
             const auto cipher = TestSupport::cipherWithKey("0123456789abcdef");
             const QByteArray xml = "<configuration name=\"" + QByteArray(round == 0 ? "One" : "Two") + "\"/>";
             return Vyx::Configuration::Config::writeEncryptedFile(folder + "/config_demo.xml", xml, cipher);
         }},
    };
    return all;
}

} // namespace

class TestFileFaults : public QObject
{
    Q_OBJECT

private slots:
    void aFailedWriteLosesNothing_data()
    {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<CheckedWriter::Step>("step");
        // Every writer is paired with each of the five steps, which gives 35 rows named "writer,
        // step".
        const QList<CheckedWriter::Step> steps = {CheckedWriter::Open, CheckedWriter::Write, CheckedWriter::Flush,
                                                  CheckedWriter::Sync, CheckedWriter::Rename};
        for (auto it = writers().constBegin(); it != writers().constEnd(); ++it)
            for (CheckedWriter::Step step : steps)
                QTest::addRow("%s, %s", qPrintable(it.key()), qPrintable(CheckedWriter::stepName(step)))
                    << it.key() << step;
    }
    void aFailedWriteLosesNothing()
    {
        QFETCH(QString, writer);
        QFETCH(CheckedWriter::Step, step);
        QTemporaryDir dir;
        const Writer write = writers().value(writer);
        // Round 0 sets up the stored state. A writer that cannot even do this fails the row before
        // any fault is tried.
        QVERIFY(write(dir.path(), 0));
        const QStringList folders = {dir.path(), dir.path() + QStringLiteral("/tavo")};
        const auto before = snapshot(folders);
        QVERIFY(!before.isEmpty());

        QStringList reported;
        // The observer collects the path of each reported failure. It is reset after the write so
        // that no later row reports into this row's list.
        CheckedWriter::setFailureObserver([&reported](const QString& path, const QString&) { reported << path; });
        TestSupport::LogCapture log;
        bool written = true;
        {
            // The fault answers with a disk-full message only at the chosen step, and with an
            // empty text, meaning no fault, at every other step. Its scope ends before the retry
            // below.
            ScopedWriteFault fault([step](CheckedWriter::Step s, const QString&) {
                return s == step ? QStringLiteral("No space left on device") : QString();
            });
            written = write(dir.path(), 1);
        }
        CheckedWriter::setFailureObserver(CheckedWriter::FailureObserver());
        QVERIFY(!written);
        // After the failed round-1 write, every file in both folders must be byte for byte what
        // round 0 left.
        QCOMPARE(snapshot(folders), before);
        QVERIFY2(!reported.isEmpty(), "the failure reaches the observer");
        QVERIFY(log.countAtLeast(Logger::EError, QStringLiteral("the previous file is kept")) >= 1);
        // Without the fault the same write goes through.
        QVERIFY(write(dir.path(), 1));
        // The retry must change the snapshot. This shows that round 1 really differs from round 0,
        // so the equal snapshot above is not trivially true.
        QVERIFY(snapshot(folders) != before);
    }

    // A home that cannot be written: the values are still read, and the log
    // says that they cannot be written, not that they cannot be read.
    void aReadOnlyHomeIsReportedAsNotWritable()
    {
        // A 64 KiB disk. Where mounting is not allowed, the test is skipped rather than failed.
        TestSupport::SmallDisk disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP("this machine allows no mount");
        QVERIFY(writeSettings(Settings::Application, disk.path(), 0));
        const auto before = snapshot({disk.path()});
        QVERIFY(disk.makeReadOnly());
        TestSupport::LogCapture log;
        QStringList reported;
        CheckedWriter::setFailureObserver([&reported](const QString& path, const QString&) { reported << path; });
        {
            // No save() is called here. The write attempt, with its one error line and its
            // reported path, comes from the settings object leaving this block, which also happens
            // before the observer is cleared.
            Settings settings(Settings::Application);
            QCOMPARE(settings.value(QStringLiteral("login/username")).toString(), QStringLiteral("alice"));
            settings.setValue(QStringLiteral("login/username"), QStringLiteral("bob"));
        }
        CheckedWriter::setFailureObserver(CheckedWriter::FailureObserver());
        QCOMPARE(snapshot({disk.path()}), before);
        QCOMPARE(log.countAtLeast(Logger::EWarning, QStringLiteral("cannot be read")), 0);
        QCOMPARE(log.countAtLeast(Logger::EError, QStringLiteral("cannot be written")), 1);
        // Exactly one failure is reported, for the application settings file.
        QCOMPARE(reported, QStringList{Settings::filePath(Settings::Application)});
    }
};

QTEST_GUILESS_MAIN(TestFileFaults)
#include "tst_file_faults.moc"
