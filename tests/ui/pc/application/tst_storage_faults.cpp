// Settings places that hold no file, damaged installation settings, and the
// notices the user gets when nothing can be kept.

#include "Dialogs/message_window.h"
#include "application/logging_setup.h"
#include "application/settings_folders.h"
#include "application/storage_notice.h"

#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/IniFile.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include "log_capture.h"
#include "small_disk.h"

#include <sys/stat.h>

using Hyl::Core::Logging::ApacheLogger;
using Vyx::Settings;

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts something that is no file at a path.
bool makeNotAFile(const QString& kind, const QString& path)
{
    QDir().mkpath(QFileInfo(path).path());
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("folder"))
        return QDir().mkdir(path);
    if (kind == QLatin1String("device"))
        return QFile::link(QStringLiteral("/dev/zero"), path);
    return false;
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot))
        files.insert(name,
                     QFileInfo(dir.filePath(name)).isFile() ? readFile(dir.filePath(name)) : QByteArray("<other>"));
    return files;
}

QList<Dialogs::MessageWindow*> boxes()
{
    QList<Dialogs::MessageWindow*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<Dialogs::MessageWindow*>(widget))
            if (box->isVisible())
                found << box;
    return found;
}

void closeBoxes()
{
    for (Dialogs::MessageWindow* box : boxes())
        box->acceptAndClose();
    QTRY_VERIFY(boxes().isEmpty());
}

} // namespace

class TestStorageFaults : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { closeBoxes(); }

    // A FIFO would block the start for ever, a device be read without end:
    // each is refused with a message and the defaults apply.
    void aSettingsPlaceHoldingNoFileIsRefused_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("kind");
        for (const QString& kind : {QStringLiteral("fifo"), QStringLiteral("folder"), QStringLiteral("device")}) {
            QTest::addRow("application settings, %s", qPrintable(kind)) << int(Settings::Application) << kind;
            QTest::addRow("installation settings, %s", qPrintable(kind)) << int(Settings::Defaults) << kind;
            QTest::addRow("user settings, %s", qPrintable(kind)) << int(Settings::User) << kind;
        }
    }
    void aSettingsPlaceHoldingNoFileIsRefused()
    {
        QFETCH(int, type);
        QFETCH(QString, kind);
        QTemporaryDir dir;
        Settings::setPath(type, dir.path());
        QVERIFY(makeNotAFile(kind, Settings::filePath(type)));
        const auto before = snapshot(dir.path());
        ApacheLogger::setMinimumLevel(ApacheLogger::ETrace);
        TestSupport::LogCapture log;
        {
            Settings settings(type);
            QCOMPARE(settings.value(QStringLiteral("defaults/theme"), QStringLiteral("default")).toString(),
                     QStringLiteral("default"));
            settings.setValue(QStringLiteral("login/username"), QStringLiteral("alice"));
        }
        QVERIFY(!Settings::isDamagedFile(dir.path() + "/nothing.ini"));
        QVERIFY(Settings::isDamagedFile(Settings::filePath(type)));
        QCOMPARE(snapshot(dir.path()), before);
        QCOMPARE(log.countAtLeast(ApacheLogger::EError, QStringLiteral(": refused, defaults are used")), 1);
    }

    void anInstallationSettingsFileHoldingNoFileIsNotMoved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << QStringLiteral("fifo");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("device") << QStringLiteral("device");
    }
    void anInstallationSettingsFileHoldingNoFileIsNotMoved()
    {
        QFETCH(QString, kind);
        QTemporaryDir program;
        QTemporaryDir data;
        QVERIFY(makeNotAFile(kind, program.path() + "/settings/application_setting.ini"));
        TestSupport::LogCapture log;
        QCOMPARE(SettingsFolders::moveApplicationSettings(program.path(), data.path()),
                 SettingsFolders::SettingsMove::Failed);
        QVERIFY(!QFileInfo::exists(data.path() + "/application_setting.ini"));
        QCOMPARE(log.countAtLeast(ApacheLogger::EError, QStringLiteral("refused")), 1);
    }

    // The installation folder gets nothing written into it, not even a copy
    // of its damaged file; the damage is reported and the readable entries
    // are used.
    void aDamagedInstallationSettingsFileIsReportedNotCopied()
    {
        QTemporaryDir dir;
        Settings::setPath(Settings::Defaults, dir.path());
        QVERIFY(writeFile(Settings::filePath(Settings::Defaults), "[defaults]\ntheme=fancy\n\"broken\nlanguage=en\n"));
        const auto before = snapshot(dir.path());
        TestSupport::LogCapture log;
        {
            Settings defaults(Settings::Defaults);
            QCOMPARE(defaults.value(QStringLiteral("defaults/theme")).toString(), QStringLiteral("fancy"));
            QCOMPARE(defaults.value(QStringLiteral("defaults/language")).toString(), QStringLiteral("en"));
            QVERIFY(defaults.wasDamaged());
            QVERIFY(defaults.backupPath().isEmpty());
        }
        QCOMPARE(snapshot(dir.path()), before);
        QCOMPARE(log.countAtLeast(ApacheLogger::EError, QStringLiteral("Installation settings file")), 1);
    }

    // A value that would make the reader reserve room for 2^31 items, or a
    // file far larger than any the program writes: the start goes on, the
    // readable entries are used, and the file's bytes are kept aside before
    // anything is written over them.
    void aHostileSettingsFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("username");
        const QByteArray start = "[login]\nusername=alice\n";
        QTest::newRow("list of 2^31-1 items") << start + "k=@Variant(\\0\\0\\0\\t\\x7f\\xff\\xff\\xff)\n"
                                              << "line 3: a value that claims more than it holds"
                                              << "alice";
        QTest::newRow("polygon") << start + "k=@Variant(\\0\\0\\0G\\x7f\\xff\\xff\\xff)\n"
                                 << "line 3: a value of a type this program does not write"
                                 << "alice";
        QTest::newRow("a file of 24 MiB") << start + "big=" + QByteArray(24 * 1024 * 1024, 'v') + "\n"
                                          << "the file is larger than 4 MiB and is not read" << QString();
    }
    void aHostileSettingsFileIsKeptAside()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, problem);
        QFETCH(QString, username);
        QTemporaryDir dir;
        Settings::setPath(Settings::Application, dir.path());
        const QString file = Settings::filePath(Settings::Application);
        QVERIFY(writeFile(file, content));
        Hyl::Io::IniFile::clearCache();
        TestSupport::LogCapture log;
        QString backup;
        for (int i = 0; i < 5; ++i) {
            Settings settings(Settings::Application);
            QCOMPARE(settings.value(QStringLiteral("login/username")).toString(), username);
            QVERIFY(settings.wasDamaged());
            backup = settings.backupPath();
        }
        QVERIFY(!backup.isEmpty());
        QVERIFY(readFile(backup) == content);
        QCOMPARE(log.countAtLeast(ApacheLogger::EError, problem), 1);
        {
            Settings settings(Settings::Application);
            settings.setValue(QStringLiteral("login/autoSignIn"), true);
            QVERIFY(settings.save());
        }
        QVERIFY(readFile(backup) == content);
        QVERIFY(readFile(file).contains("autoSignIn=true"));
    }

    // Every settings access used to read the whole file again.
    void settingsAreReadOncePerChange()
    {
        QTemporaryDir dir;
        Settings::setPath(Settings::Application, dir.path());
        QVERIFY(writeFile(Settings::filePath(Settings::Application),
                          "[settings]\nloggingenabled=true\n" + QByteArray(1 << 20, ';') + "\n"));
        Hyl::Io::IniFile::clearCache();
        for (int i = 0; i < 17; ++i)
            QVERIFY(Settings(Settings::Application).value(QStringLiteral("settings/loggingenabled")).toBool());
        QCOMPARE(Hyl::Io::IniFile::readCount(Settings::filePath(Settings::Application)), 1);
    }

    void aReadOnlyDataFolderIsToldOnce()
    {
        TestSupport::SmallDisk disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP("this machine allows no mount");
        Settings::setPath(Settings::Application, disk.path());
        QVERIFY(writeFile(Settings::filePath(Settings::Application), "[login]\nusername=alice\n"));
        QVERIFY(disk.makeReadOnly());
        const auto before = snapshot(disk.path());
        TestSupport::LogCapture log;
        StorageNotice notice{Utils::WindowContext()};
        QVERIFY(!notice.checkDataFolder(disk.path()));
        QCOMPARE(log.countAtLeast(ApacheLogger::EError, QStringLiteral("cannot be written in")), 1);
        {
            Settings settings(Settings::Application);
            settings.setValue(QStringLiteral("login/username"), QStringLiteral("bob"));
        }
        QTRY_COMPARE(notice.settingsNotices(), 2);
        QCOMPARE(boxes().size(), 1);
        QVERIFY(notice.settingsBox());
        QVERIFY2(notice.settingsBox()->text().contains(QStringLiteral("is not being kept")),
                 qPrintable(notice.settingsBox()->text()));
        QCOMPARE(log.countAtLeast(ApacheLogger::EWarning, QStringLiteral("cannot be read")), 0);
        QCOMPARE(snapshot(disk.path()), before);
    }

    void aWriteFailureIsToldOnce()
    {
        QTemporaryDir dir;
        Settings::setPath(Settings::Application, dir.path());
        StorageNotice notice{Utils::WindowContext()};
        QVERIFY(notice.checkDataFolder(dir.path()));
        QVERIFY(boxes().isEmpty());
        TestSupport::LogCapture log;
        Hyl::Io::ScopedWriteFault fault(
            [](Hyl::Io::CheckedWriter::Step, const QString&) { return QStringLiteral("No space left on device"); });
        for (int i = 0; i < 3; ++i) {
            Settings settings(Settings::Application);
            settings.setValue(QStringLiteral("login/username"), QString::number(i));
        }
        QTRY_VERIFY(notice.settingsNotices() >= 1);
        QCOMPARE(boxes().size(), 1);
        QVERIFY(notice.settingsBox()->text().contains(QStringLiteral("No space left on device")));
        QCOMPARE(log.countAtLeast(ApacheLogger::EWarning, QStringLiteral("cannot be read")), 0);
        QCOMPARE(readFile(Settings::filePath(Settings::Application)), QByteArray());
    }

    // Changes that could not be written stay for the run and reach the file
    // with the next write that succeeds.
    void changesAreWrittenOnceTheDiskRecovers()
    {
        QTemporaryDir dir;
        Settings::setPath(Settings::Application, dir.path());
        QVERIFY(writeFile(Settings::filePath(Settings::Application), "[login]\nusername=alice\n"));
        {
            TestSupport::LogCapture log;
            Hyl::Io::ScopedWriteFault fault(
                [](Hyl::Io::CheckedWriter::Step, const QString&) { return QStringLiteral("No space left on device"); });
            Settings settings(Settings::Application);
            settings.setValue(QStringLiteral("login/savePassword"), true);
            QVERIFY(!settings.save());
            QCOMPARE(readFile(Settings::filePath(Settings::Application)), QByteArray("[login]\nusername=alice\n"));
        }
        {
            Settings settings(Settings::Application);
            settings.setValue(QStringLiteral("login/autoSignIn"), true);
            QVERIFY(settings.save());
        }
        const QByteArray now = readFile(Settings::filePath(Settings::Application));
        QVERIFY2(now.contains("username=alice") && now.contains("savePassword=true") && now.contains("autoSignIn=true"),
                 now.constData());
    }

    // A log folder that cannot be made or written is found at start.
    void anUnusableLogFolderIsFound_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a file where the folder goes") << QStringLiteral("file");
        QTest::newRow("a read-only disk") << QStringLiteral("read-only");
        QTest::newRow("a usable folder") << QString();
    }
    void anUnusableLogFolderIsFound()
    {
        QFETCH(QString, kind);
        QTemporaryDir program;
        TestSupport::SmallDisk disk(64 * 1024);
        QTemporaryDir plain;
        QString data = plain.path();
        if (kind == QLatin1String("file")) {
            QVERIFY(writeFile(data + "/logs", "not a folder"));
        } else if (kind == QLatin1String("read-only")) {
            if (!disk.isMounted())
                QSKIP("this machine allows no mount");
            QVERIFY(disk.makeReadOnly());
            data = disk.path();
        }
        const QString cwd = QDir::currentPath();
        TestSupport::LogCapture log;
        const QString problem = LoggingSetup::prepareLogFolder(data, program.path());
        QDir::setCurrent(cwd);
        QCOMPARE(problem.isEmpty(), kind.isEmpty());
    }

    void anUnusableLogFolderIsShown()
    {
        StorageNotice notice{Utils::WindowContext()};
        TestSupport::LogCapture log;
        notice.reportLogFolder(QStringLiteral("/nowhere/logs/spirit"), QStringLiteral("the folder cannot be created"));
        notice.reportLogFolder(QStringLiteral("/nowhere/logs/spirit"), QStringLiteral("the folder cannot be created"));
        QCOMPARE(boxes().size(), 1);
        QVERIFY(notice.logBox());
        QVERIFY(notice.logBox()->text().contains(QStringLiteral("/nowhere/logs/spirit")));
        QCOMPARE(log.countAtLeast(ApacheLogger::EError, QStringLiteral("cannot be used")), 2);
    }
};

QTEST_MAIN(TestStorageFaults)
#include "tst_storage_faults.moc"
