/*
 * Checks the crash reporter in two ways. A helper program, CRASH_HELPER, runs in a child process
 * with a mode and a folder, prints the path of its report file, and then crashes or exits as the
 * mode says; the test then reads how the process ended and what the report holds. The other slots
 * work in this process: a missing report folder is created, a folder below a plain file makes the
 * install fail, and the setters only store values. Os::CrashHandler::isInstalled() is the
 * process-wide state, and destroying a reporter is expected to clear it.
 */
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Os/CrashHandler.h>
#include <Vyx/Utils/CrashHandling/CrashReporter.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using Vyx::Utils::CrashHandling::CrashReporter;

namespace {

// Holds what one helper run left behind: how it ended, its code, and the report path from its
// standard output. The defaults stand when the run timed out.
struct Run
{
    QProcess::ExitStatus status = QProcess::NormalExit;
    int code = -1;
    QString reportFile;
};

Run runHelper(const QString& mode, const QString& folder)
{
    QProcess process;
    process.setProgram(QStringLiteral(CRASH_HELPER));
    process.setArguments({mode, folder});
    process.start();
    Run run;
    // A helper that hangs is killed after 60 seconds and the default Run is returned; its exit
    // code of -1 and empty path make every later check fail.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.status = process.exitStatus();
    run.code = process.exitCode();
    run.reportFile = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    return run;
}

QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

class TestCrashReporter : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { Hyl::Core::Logging::ApacheLogger::setEchoToStderr(false); }

    void fatalSignalWritesABacktraceAndEndsTheProcess_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("name");
        QTest::newRow("segmentation fault") << "segv" << int(SIGSEGV) << "SIGSEGV";
        QTest::newRow("abort") << "abort" << int(SIGABRT) << "SIGABRT";
        // A stack overflow is expected to end with the same signal and name as a plain bad memory
        // access.
        QTest::newRow("stack overflow") << "overflow" << int(SIGSEGV) << "SIGSEGV";
    }

    void fatalSignalWritesABacktraceAndEndsTheProcess()
    {
        QFETCH(QString, mode);
        QFETCH(int, signal);
        QFETCH(QString, name);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const Run run = runHelper(mode, dir.path());

        // The process ended by the signal itself, not by an exit code.
        QCOMPARE(run.status, QProcess::CrashExit);
        // The exit code is expected to hold the number of the signal that ended the process.
        QCOMPARE(run.code, signal);

        // Exactly one report file is expected, and it must be the one the helper announced on its
        // standard output.
        const QStringList reports = QDir(dir.path()).entryList({QStringLiteral("crash-*.txt")}, QDir::Files);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(dir.filePath(reports.first()), run.reportFile);
        const QString report = readAll(run.reportFile);
        QVERIFY2(report.contains(QStringLiteral("Fatal signal %1 (%2)").arg(signal).arg(name)), qPrintable(report));
        // The test process never sets these values, so the build version and the restart command
        // come from the helper's reporter settings and show that the report copies them.
        QVERIFY(report.contains(QLatin1String("Build version: 9.8.7.6\n")));
        QVERIFY(report.contains(QLatin1String("Restart command: /opt/program --flag\n")));
        QVERIFY(report.contains(QLatin1String("Back-trace:\n")));
        // Frames of the crashed program follow.
        const QString trace = report.mid(report.indexOf(QLatin1String("Back-trace:\n")));
        // The trace text starts at its heading, so at least three line ends means at least two
        // lines follow the heading.
        QVERIFY2(trace.count(QLatin1Char('\n')) >= 3, qPrintable(report));
        QVERIFY2(trace.contains(QLatin1String("tst_vyx_crash_helper")), qPrintable(report));
    }

    void normalExitWritesNoReport()
    {
        QTemporaryDir dir;
        const Run run = runHelper(QStringLiteral("exit"), dir.path());
        QCOMPARE(run.status, QProcess::NormalExit);
        QCOMPARE(run.code, 0);
        // The report path is known before any crash, yet a normal end writes no file.
        QVERIFY(!run.reportFile.isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void missingFolderIsCreated()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("logs/spirit"));
        {
            CrashReporter reporter;
            reporter.setReportFolder(folder);
            // Installing creates both missing levels, logs and spirit, and names the report inside
            // that folder.
            QVERIFY(reporter.installExceptionHandler(QString(), QString()));
            QVERIFY(reporter.isHandlerInstalled());
            QVERIFY(Os::CrashHandler::isInstalled());
            QVERIFY(reporter.reportFile().startsWith(folder + QStringLiteral("/crash-")));
        }
        // The reporter takes its handler with it.
        QVERIFY(!Os::CrashHandler::isInstalled());
        QVERIFY(QFileInfo(folder).isDir());
    }

    void unusableFolderIsReported()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("plain-file"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        CrashReporter reporter;
        // The folder would have to lie below a regular file, which cannot hold one, so installing
        // fails and no report path is given.
        reporter.setReportFolder(file + QStringLiteral("/below"));
        QVERIFY(!reporter.installExceptionHandler(QString(), QString()));
        QVERIFY(!reporter.isHandlerInstalled());
        QVERIFY(reporter.reportFile().isEmpty());
    }

    void settersConfigureTheReporter()
    {
        CrashReporter reporter;
        QVERIFY(!reporter.isConfigured());
        reporter.setCrashReporterExe(QStringLiteral("/x/crashreporter.exe"));
        // Setting the reporter program alone makes isConfigured() true; the restart and version
        // setters are read back as given and install no handler.
        QVERIFY(reporter.isConfigured());
        reporter.setRestartOptions(QStringLiteral("/x/tavo"), {QStringLiteral("--a"), QStringLiteral("--b")});
        reporter.setBuildVersion(QStringLiteral("1.2"));
        QCOMPARE(reporter.crashReporterExe(), QStringLiteral("/x/crashreporter.exe"));
        QCOMPARE(reporter.restartProgram(), QStringLiteral("/x/tavo"));
        QCOMPARE(reporter.restartArguments(), (QStringList{QStringLiteral("--a"), QStringLiteral("--b")}));
        QCOMPARE(reporter.buildVersion(), QStringLiteral("1.2"));
        QVERIFY(!reporter.isHandlerInstalled());
    }
};

QTEST_GUILESS_MAIN(TestCrashReporter)
#include "tst_crash_reporter.moc"
