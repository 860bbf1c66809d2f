/*
 * Checks CheckedWriter, which replaces a file whole through the steps named Open, Write, Flush,
 * Sync and Rename, and IniFile, whose sync sends QSettings output through it. ScopedWriteFault
 * makes a chosen step fail while it is in scope. A static failure observer and LogCapture record
 * what is reported. SmallDisk mounts a tiny filesystem, where the machine allows it, to give a
 * real full or read-only disk. Each failing case checks that the earlier file content is
 * unchanged.
 */
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/IniFile.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

#include "log_capture.h"
#include "small_disk.h"

using Hyl::Io::CheckedWriter;
using Hyl::Io::IniFile;
using Hyl::Io::ScopedWriteFault;
using Logger = Hyl::Core::Logging::ApacheLogger;

// Registers the Step enum so it can serve as a QTest data column.
Q_DECLARE_METATYPE(CheckedWriter::Step)

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writePlain(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // Old files are set up with a plain QFile, outside the code under test.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

// Everything in a folder, names and contents, to compare before and after.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // QDir::Hidden makes files with a leading dot count too, so any extra file shows up in the
    // comparison.
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name != QLatin1String(".filler"))
            files.insert(name, readFile(folder + QLatin1Char('/') + name));
    return files;
}

const QByteArray OldSettings = "[General]\nremembered=alice\n\n[login]\nsavePassword=true\nautoSignIn=true\n";

} // namespace

class TestCheckedWriter : public QObject
{
    Q_OBJECT

private slots:
    void writesAndReplacesWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("file.txt"));
        QVERIFY(CheckedWriter::writeFile(path, "first"));
        QVERIFY(CheckedWriter::writeFile(path, "second, longer"));
        QCOMPARE(readFile(path), QByteArray("second, longer"));
        // The listing must hold only the target, so neither write left a temporary file behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("file.txt")});
    }

    void keepsPermissionsOfAReplacedFileAndMakesNewOnesPrivate()
    {
        QTemporaryDir dir;
        const QString shared = dir.filePath(QStringLiteral("shared"));
        QVERIFY(writePlain(shared, "x"));
        QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        QVERIFY(CheckedWriter::writeFile(shared, "y"));
        // Qt reports the User bits for the current user, who owns the file here, so they match the
        // Owner bits; ReadOther still being set shows the old mode was kept.
        QCOMPARE(QFile::permissions(shared), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                                 | QFileDevice::WriteUser | QFileDevice::ReadOther);
        const QString fresh = dir.filePath(QStringLiteral("fresh"));
        QVERIFY(CheckedWriter::writeFile(fresh, "z"));
        // A newly created file must grant read to neither group nor others.
        QCOMPARE(QFile::permissions(fresh) & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
                 QFileDevice::Permissions());
    }

    // Each step of a write fails in turn: the old file stays, no temporary
    // file is left, the failure is logged and the observer hears of it.
    void aFailedStepKeepsTheOldFile_data()
    {
        QTest::addColumn<CheckedWriter::Step>("step");
        QTest::newRow("open") << CheckedWriter::Open;
        QTest::newRow("write") << CheckedWriter::Write;
        QTest::newRow("flush") << CheckedWriter::Flush;
        QTest::newRow("sync") << CheckedWriter::Sync;
        QTest::newRow("rename") << CheckedWriter::Rename;
    }
    void aFailedStepKeepsTheOldFile()
    {
        QFETCH(CheckedWriter::Step, step);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("application_setting.ini"));
        QVERIFY(writePlain(path, OldSettings));
        const auto before = snapshot(dir.path());

        QStringList observed;
        CheckedWriter::setFailureObserver(
            [&observed](const QString& p, const QString& e) { observed << p + ": " + e; });
        TestSupport::LogCapture log;
        QString error;
        {
            ScopedWriteFault fault([step](CheckedWriter::Step s, const QString&) {
                // Only the chosen step reports an error; an empty string lets every other step
                // through.
                return s == step ? QStringLiteral("No space left on device") : QString();
            });
            // An empty payload is written, so any replacement of the old file would change the
            // snapshot.
            QVERIFY(!CheckedWriter::writeFile(path, QByteArray(), &error, QStringLiteral("Settings file")));
        }
        // The observer is static, so it is cleared here to keep it from reaching later tests.
        CheckedWriter::setFailureObserver(CheckedWriter::FailureObserver());
        QCOMPARE(error, QStringLiteral("No space left on device"));
        // Equal snapshots show that the content is kept and that no extra file was left.
        QCOMPARE(snapshot(dir.path()), before);
        QCOMPARE(observed, QStringList{path + QStringLiteral(": No space left on device")});
        QCOMPARE(log.count(Logger::EError, "cannot be written (No space left on device); the previous file is kept"),
                 1);
    }

    void aFolderOrAFifoIsNotReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("folder") << QStringLiteral("folder");
        QTest::newRow("fifo") << QStringLiteral("fifo");
    }
    void aFolderOrAFifoIsNotReplaced()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("target"));
        if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(path));
        else
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        TestSupport::LogCapture log;
        QVERIFY(!CheckedWriter::writeFile(path, "data"));
        // The target must still not be a regular file, so nothing replaced it.
        QVERIFY(!QFileInfo(path).isFile());
    }

    // The device form finds a write that never reached the disk, which
    // QSaveFile::commit() would report as done.
    void writingToAFullDeviceFails()
    {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly))
            QSKIP("no /dev/full here");
        QString error;
        // On /dev/full every write fails for lack of space; the device form must report this and
        // give a reason.
        QVERIFY(!CheckedWriter::writeDevice(full, QByteArray(100, 'x'), full.fileName(), &error));
        QVERIFY2(!error.isEmpty(), "a reason is given");
    }

    // A real full disk, where the machine allows a mount.
    void aFullDiskKeepsTheSettings_data()
    {
        QTest::addColumn<bool>("throughSettings");
        QTest::newRow("settings in the checked INI format") << true;
        QTest::newRow("a whole file") << false;
    }
    void aFullDiskKeepsTheSettings()
    {
        QFETCH(bool, throughSettings);
        // After fill() the 8 KiB written below must not fit on this 64 KiB filesystem.
        TestSupport::SmallDisk disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP("this machine allows no mount");
        const QString path = disk.filePath(QStringLiteral("application_setting.ini"));
        QVERIFY(writePlain(path, OldSettings));
        disk.fill();
        TestSupport::LogCapture log;
        if (throughSettings) {
            QSettings settings(path, IniFile::format());
            // Reading first shows the settings load from the full disk before the change is made.
            QCOMPARE(settings.value(QStringLiteral("remembered")).toString(), QStringLiteral("alice"));
            settings.setValue(QStringLiteral("login/history"), QString(8 * 1024, QLatin1Char('h')));
            // The long history value makes the file grow, so sync must fail and return false.
            QVERIFY(!IniFile::sync(settings, QStringLiteral("Settings file")));
        } else {
            QVERIFY(!CheckedWriter::writeFile(path, QByteArray(8 * 1024, 'h')));
        }
        QCOMPARE(readFile(path), OldSettings);
        QCOMPARE(log.countAtLeast(Logger::EError, QStringLiteral("the previous file is kept")), 1);
        // Said as a full disk, not as a folder that cannot be written.
        QCOMPARE(log.countAtLeast(Logger::EError, QStringLiteral("cannot be written (the disk is full")), 1);
    }

    // The failure QSaveFile misses, injected through the seam: the data
    // never reaches the disk although every write call succeeded.
    void aSyncFailureThroughSettingsKeepsTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("application_setting.ini"));
        QVERIFY(writePlain(path, OldSettings));
        TestSupport::LogCapture log;
        ScopedWriteFault fault([](CheckedWriter::Step step, const QString&) {
            return step == CheckedWriter::Sync ? QStringLiteral("No space left on device") : QString();
        });
        QSettings settings(path, IniFile::format());
        settings.setValue(QStringLiteral("login/autoSignIn"), false);
        // Only Sync is made to fail, after every write call has succeeded, yet sync must still
        // return false and keep the old file.
        QVERIFY(!IniFile::sync(settings, QStringLiteral("Settings file")));
        QCOMPARE(readFile(path), OldSettings);
        QCOMPARE(log.count(Logger::EError, QStringLiteral("(No space left on device); the previous file is kept")), 1);
        // The folder must hold only the settings file, so the failed sync left no temporary file.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("application_setting.ini")});
    }

    void aReadOnlyDiskKeepsTheSettings()
    {
        TestSupport::SmallDisk disk(64 * 1024);
        if (!disk.isMounted())
            QSKIP("this machine allows no mount");
        const QString path = disk.filePath(QStringLiteral("application_setting.ini"));
        QVERIFY(writePlain(path, OldSettings));
        // The disk turns read-only only after the old file is written, so only the replacement is
        // refused.
        QVERIFY(disk.makeReadOnly());
        TestSupport::LogCapture log;
        QVERIFY(!CheckedWriter::writeFile(path, "new"));
        QCOMPARE(readFile(path), OldSettings);
    }
};

QTEST_GUILESS_MAIN(TestCheckedWriter)
#include "tst_checked_writer.moc"
