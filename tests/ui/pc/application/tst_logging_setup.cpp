/*
 * Tests LoggingSetup and ApacheLogger: the log folder under the data folder, Qt and QML messages
 * routed into the log, the switches and the level from TAVO_LOG_LEVEL, deleting log files, the
 * terminal as fallback when the log file is no regular file, the crash reporter's set-up, and
 * fatal messages in a helper process. One temporary folder holds a data and a program folder, and
 * the application settings point at the data folder. cleanup puts back the framework's message
 * handler, restarts the logger and removes both logging settings, so each test starts alike.
 */
#include "application/logging_setup.h"
#include "libqml/items/qml_logger.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Os/CrashHandler.h>
#include <Vyx/Settings.h>
#include <Vyx/Utils/CrashHandling/CrashReporter.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtTest>

#include "log_capture.h"

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using TestSupport::LogCapture;
using Vyx::Utils::CrashHandling::CrashReporter;

namespace {

// A missing or unreadable file reads as empty text, so a check on it fails instead of stopping the
// test.
QString readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// An invalid value removes its key, which is the state of a setting never written.
void setLoggingSettings(const QVariant& logging, const QVariant& xmppLogging)
{
    Vyx::Settings settings(Vyx::Settings::Application);
    if (logging.isValid())
        settings.setValue(QStringLiteral("settings/loggingenabled"), logging);
    else
        settings.remove(QStringLiteral("settings/loggingenabled"));
    if (xmppLogging.isValid())
        settings.setValue(QStringLiteral("settings/xmpploggingenabled"), xmppLogging);
    else
        settings.remove(QStringLiteral("settings/xmpploggingenabled"));
}

// What `write` puts on the process's standard error.
QByteArray stderrOf(const std::function<void()>& write)
{
    // If no capture file opens, the returned text says so, and the caller's checks fail while
    // showing it.
    QTemporaryFile capture;
    if (!capture.open())
        return QByteArray("(no capture file)");
    // Flushed first so that text buffered before the call does not land in the capture.
    std::fflush(stderr);
    // fd 2 is saved, pointed at the capture file for the call, then put back, and the copy is
    // closed.
    const int saved = ::dup(2);
    ::dup2(capture.handle(), 2);
    write();
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    // Writes through fd 2 moved the shared file offset, so reading starts back at 0.
    capture.seek(0);
    return capture.readAll();
}

} // namespace

class TestLoggingSetup : public QObject
{
    Q_OBJECT

private:
    // Holds the data and program folders for the run; it is removed with the test object.
    QTemporaryDir m_Dir;
    QString m_Data;
    QString m_Program;
    // The handler the test framework installed, kept so that tests which install the log's handler
    // can hand output back.
    QtMessageHandler m_TestHandler = nullptr;

private slots:
    void initTestCase()
    {
        ApacheLogger::setEchoToStderr(false);
        QVERIFY(m_Dir.isValid());
        m_Data = m_Dir.filePath(QStringLiteral("data"));
        m_Program = m_Dir.filePath(QStringLiteral("program"));
        QVERIFY(QDir().mkpath(m_Data));
        QVERIFY(QDir().mkpath(m_Program));
        Vyx::Settings::setPath(Vyx::Settings::Application, m_Data);
        // The test framework's own handler, put back after every test.
        m_TestHandler = qInstallMessageHandler(nullptr);
        qInstallMessageHandler(m_TestHandler);
    }

    void cleanup()
    {
        qInstallMessageHandler(m_TestHandler);
        ApacheLogger::ReStart();
        setLoggingSettings(QVariant(), QVariant());
    }

    void prepareLogFolderMakesTheFolderAndTheLogFile()
    {
        // An empty log.conf in the program folder, for prepareLogFolder to carry into the data
        // folder.
        QVERIFY(QFile(m_Program + QStringLiteral("/log.conf")).open(QIODevice::WriteOnly));
        // Makes <data>/logs/spirit, moves the current directory to the data folder and points the
        // logger at the new folder, as the next checks show.
        LoggingSetup::prepareLogFolder(m_Data, m_Program);
        const QString logFolder = m_Data + QStringLiteral("/logs/spirit");
        QVERIFY(QFileInfo(logFolder).isDir());
        QCOMPARE(LoggingSetup::logFolder(m_Data), logFolder);
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(m_Data).canonicalFilePath());
        QCOMPARE(ApacheLogger::logFolder(), logFolder);
        // The base library took its configuration into the data folder.
        QVERIFY(QFileInfo::exists(m_Data + QStringLiteral("/log.conf")));

        ApacheLogger::ReStart();
        // The time in the text keeps it apart from any other record already in the file.
        const QString text = QStringLiteral("first record %1").arg(QDateTime::currentMSecsSinceEpoch());
        // Level 2 in category AppLogger. The written line holds the category in brackets and the
        // function name.
        ApacheLogger(__FILE__, __LINE__, "TestLoggingSetup::prepare", 2, "AppLogger").stream() << text;
        const QString file = ApacheLogger::currentLogFile();
        QVERIFY(file.startsWith(logFolder + QLatin1Char('/')));
        const QString content = readAll(file);
        QVERIFY2(content.contains(text), qPrintable(content));
        QVERIFY(content.contains(QLatin1String("[AppLogger]")));
        QVERIFY(content.contains(QLatin1String("TestLoggingSetup::prepare")));
    }

    void prepareLogFolderAcceptsATrailingSlash()
    {
        // Trailing slashes give the same folder, with no doubled slash before "logs".
        LoggingSetup::prepareLogFolder(m_Data + QLatin1Char('/'), m_Program + QLatin1Char('/'));
        QCOMPARE(ApacheLogger::logFolder(), m_Data + QStringLiteral("/logs/spirit"));
    }

    void qtMessagesReachTheLog()
    {
        setLoggingSettings(true, QVariant());
        // With the setting on, setupLogging starts the logger and routes Qt's messages into
        // category QtLogger.
        LoggingSetup::setupLogging();
        QVERIFY(ApacheLogger::isRunning());
        LogCapture capture;
        // The line of the qDebug call below, for comparing with the position Qt's context passes
        // on.
        const int line = __LINE__ + 1;
        qDebug("debug %d", 1);
        qWarning("warning %d", 2);
        qCritical("critical %d", 3);
        qInfo("info %d", 4); // not one of the routed types
        // The framework's handler goes back before any check, so a failing compare is reported by
        // QTest and not written into the log.
        qInstallMessageHandler(m_TestHandler);

        const QList<Record> records = capture.inCategory("QtLogger");
        // Debug, warning and critical map to levels 2, 3 and 4.
        QCOMPARE(records.size(), 3);
        QCOMPARE(records.at(0).message, QStringLiteral("debug 1"));
        QCOMPARE(records.at(0).level, quint16(2));
        QCOMPARE(records.at(1).message, QStringLiteral("warning 2"));
        QCOMPARE(records.at(1).level, quint16(3));
        QCOMPARE(records.at(2).message, QStringLiteral("critical 3"));
        QCOMPARE(records.at(2).level, quint16(4));
        // The position Qt's context gives.
        QCOMPARE(records.at(0).line, line);
        QVERIFY(records.at(0).file.endsWith("tst_logging_setup.cpp"));
        QCOMPARE(records.at(0).function, QByteArray("TestLoggingSetup::qtMessagesReachTheLog"));
    }

    void qmlRecordIsLoggedOnce()
    {
        // With the setting on, enableBasicLogging(true) also routes Qt messages, as the record
        // below shows.
        setLoggingSettings(true, QVariant());
        LoggingSetup::enableBasicLogging(true);
        LogCapture capture;
        QJsonObject json;
        json.insert(QStringLiteral("Level"), 3);
        json.insert(QStringLiteral("Message"), QStringLiteral("from QML"));
        json.insert(QStringLiteral("File"), QStringLiteral("qrc:/windows/Main.qml"));
        json.insert(QStringLiteral("Line"), 42);
        json.insert(QStringLiteral("Function"), QStringLiteral("onClicked"));
        // The marker followed by compact JSON is the form the handler unpacks. It yields one
        // record with the JSON's level, message, file and line, and not the raw text as well.
        const QString encoded
            = QML::Logger::marker() + QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
        // noquote keeps QDebug from wrapping the string in quotes, so the text starts with the
        // marker.
        qDebug().noquote() << encoded;
        qInstallMessageHandler(m_TestHandler);

        const QList<Record> records = capture.inCategory("QtLogger");
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).message, QStringLiteral("from QML"));
        QCOMPARE(records.at(0).level, quint16(3));
        QCOMPARE(records.at(0).line, 42);
        QCOMPARE(records.at(0).file, QByteArray("qrc:/windows/Main.qml"));
    }

    void loggingSwitch_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<bool>("enable");
        QTest::addColumn<bool>("running");
        // The logger runs only when enable is true and the setting is not false; a missing setting
        // counts as on.
        QTest::newRow("on, setting missing") << QVariant() << true << true;
        QTest::newRow("on, setting true") << QVariant(true) << true << true;
        QTest::newRow("on, setting false") << QVariant(false) << true << false;
        QTest::newRow("off, setting true") << QVariant(true) << false << false;
        QTest::newRow("off, setting false") << QVariant(false) << false << false;
    }

    void loggingSwitch()
    {
        QFETCH(QVariant, setting);
        QFETCH(bool, enable);
        QFETCH(bool, running);
        setLoggingSettings(setting, QVariant());
        LoggingSetup::enableBasicLogging(enable);
        QCOMPARE(ApacheLogger::isRunning(), running);
        LogCapture capture;
        qWarning("routed or dropped");
        qInstallMessageHandler(m_TestHandler);
        // When the logger runs, the warning is routed once; otherwise nothing reaches the log.
        QCOMPARE(capture.inCategory("QtLogger").size(), running ? 1 : 0);
        // The switch does not write the setting.
        QCOMPARE(Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("settings/loggingenabled")), setting);
    }

    // At the default level a start writes no debug records (looking up
    // shortcuts and filling menus wrote about 120 of them); TAVO_LOG_LEVEL
    // brings them back, and a value out of 0 to 5 or no number leaves the
    // default.
    void debugRecordsFollowTheLevel_data()
    {
        QTest::addColumn<QByteArray>("level");
        QTest::addColumn<bool>("unset");
        QTest::addColumn<bool>("debugWritten");
        QTest::addColumn<bool>("infoWritten");
        // The default behaves like "2": info is written and debug is dropped. Each invalid value
        // below gives that same pair, while "3" and "5" drop both.
        QTest::newRow("default") << QByteArray() << true << false << true;
        QTest::newRow("trace") << QByteArray("0") << false << true << true;
        QTest::newRow("debug") << QByteArray("1") << false << true << true;
        QTest::newRow("info") << QByteArray("2") << false << false << true;
        QTest::newRow("warning") << QByteArray("3") << false << false << false;
        QTest::newRow("fatal") << QByteArray("5") << false << false << false;
        QTest::newRow("empty") << QByteArray("") << false << false << true;
        QTest::newRow("above fatal") << QByteArray("6") << false << false << true;
        QTest::newRow("negative") << QByteArray("-1") << false << false << true;
        QTest::newRow("word") << QByteArray("debug") << false << false << true;
        QTest::newRow("number and word") << QByteArray("1x") << false << false << true;
        QTest::newRow("huge") << QByteArray("99999999999999999999") << false << false << true;
        QTest::newRow("control characters") << QByteArray("\n\t\x01") << false << false << true;
    }

    void debugRecordsFollowTheLevel()
    {
        QFETCH(QByteArray, level);
        QFETCH(bool, unset);
        QFETCH(bool, debugWritten);
        QFETCH(bool, infoWritten);
        // qgetenv gives empty text both when the variable is unset and when it is set to empty.
        // Whether it was set is therefore kept apart, so the variable can be restored exactly.
        const QByteArray saved = qgetenv("TAVO_LOG_LEVEL");
        const bool wasSet = qEnvironmentVariableIsSet("TAVO_LOG_LEVEL");
        if (unset)
            qunsetenv("TAVO_LOG_LEVEL");
        else
            qputenv("TAVO_LOG_LEVEL", level);
        // The variable is read when applyLevels runs, so it is set first and the records are
        // written after.
        LoggingSetup::applyLevels();
        LogCapture capture;
        ApacheLogger(__FILE__, __LINE__, "TestLoggingSetup::level", 1, "AppLogger").stream() << "a debug record";
        ApacheLogger(__FILE__, __LINE__, "TestLoggingSetup::level", 2, "AppLogger").stream() << "an info record";
        // Capture ends before the environment and level are put back, so only the two records are
        // counted.
        capture.stop();
        if (wasSet)
            qputenv("TAVO_LOG_LEVEL", saved);
        else
            qunsetenv("TAVO_LOG_LEVEL");
        // Back to ETrace so that later tests' debug records are not dropped.
        ApacheLogger::setMinimumLevel(ApacheLogger::ETrace);
        // Only written records are counted. Row "2", for example, expects 0 + 1 = 1, and that one
        // record is not the debug record.
        QCOMPARE(capture.inCategory("AppLogger").size(), int(debugWritten) + int(infoWritten));
        QCOMPARE(capture.where([](const Record& r) { return r.message == QLatin1String("a debug record"); }).size(),
                 int(debugWritten));
    }

    // Each call follows the setting as it stands at that moment.
    void setupLoggingFollowsTheSetting()
    {
        setLoggingSettings(false, QVariant());
        LoggingSetup::setupLogging();
        QVERIFY(!ApacheLogger::isRunning());
        setLoggingSettings(true, QVariant());
        LoggingSetup::setupLogging();
        QVERIFY(ApacheLogger::isRunning());
    }

    void deleteLogFiles_data()
    {
        QTest::addColumn<QVariant>("logging");
        QTest::addColumn<QVariant>("xmpp");
        QTest::addColumn<bool>("keep");
        // The logger keeps running unless both settings are false.
        QTest::newRow("defaults") << QVariant() << QVariant() << true;
        QTest::newRow("logging off, chat logging on") << QVariant(false) << QVariant(true) << true;
        QTest::newRow("both off") << QVariant(false) << QVariant(false) << false;
        QTest::newRow("logging on, chat logging off") << QVariant(true) << QVariant(false) << true;
    }

    void deleteLogFiles()
    {
        QFETCH(QVariant, logging);
        QFETCH(QVariant, xmpp);
        QFETCH(bool, keep);
        // A fresh log folder and a record in the current file, which deleteLogFiles must clear.
        LoggingSetup::prepareLogFolder(m_Data, m_Program);
        ApacheLogger::ReStart();
        ApacheLogger(__FILE__, __LINE__, "f", 2, "AppLogger").stream() << "to be deleted";
        const QString file = ApacheLogger::currentLogFile();
        QVERIFY(QFileInfo::exists(file));
        setLoggingSettings(logging, xmpp);
        // The current directory moves away, so the check below sees deleteLogFiles set it back to
        // the data folder.
        QDir::setCurrent(QDir::tempPath());

        LogCapture capture;
        int addInCleared = 0;
        // On success it returns true and calls the callback once.
        QVERIFY(LoggingSetup::deleteLogFiles(m_Data, [&addInCleared] { ++addInCleared; }));
        QCOMPARE(addInCleared, 1);
        QCOMPARE(ApacheLogger::isRunning(), keep);
        QCOMPARE(QFileInfo(QDir::currentPath()).canonicalFilePath(), QFileInfo(m_Data).canonicalFilePath());
        // A file that is missing and a file that is emptied both read without the old record.
        QVERIFY(!readAll(file).contains(QLatin1String("to be deleted")));
        const QList<Record> records = capture.byFunction("Application::deleteLogFiles");
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).level, quint16(2));
        QCOMPARE(records.at(0).message, QStringLiteral("Log files removed. Starting over!!!"));
    }

    // A missing folder and an empty path both give false and run no callback. Each logs a failure
    // naming the path, which is empty for the empty path; the first is checked at level 4.
    void deleteLogFilesWithoutTheFolder()
    {
        LogCapture capture;
        int addInCleared = 0;
        const QString missing = m_Dir.filePath(QStringLiteral("no-such-folder"));
        QVERIFY(!LoggingSetup::deleteLogFiles(missing, [&addInCleared] { ++addInCleared; }));
        // No callback is passed here, so the call relies on the parameter's default.
        QVERIFY(!LoggingSetup::deleteLogFiles(QString()));
        QCOMPARE(addInCleared, 0);
        const QList<Record> records = capture.byFunction("Application::deleteLogFiles");
        QCOMPARE(records.size(), 2);
        QCOMPARE(records.at(0).level, quint16(4));
        QCOMPARE(records.at(0).message, QStringLiteral("Failed to locate directory ") + missing);
        QCOMPARE(records.at(1).message, QStringLiteral("Failed to locate directory "));
    }

    // A log file that is no file: the program goes on, says so once on the
    // terminal and logs there. With a reader on the FIFO a plain open would
    // succeed and write into it; without one it would wait for ever (the
    // alarm ends the test then).
    void logFileThatIsNoFileGoesToTheTerminal_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("fifo without reader") << QStringLiteral("fifo") << QStringLiteral("is a FIFO");
        QTest::newRow("fifo with a reader") << QStringLiteral("fifo-read") << QStringLiteral("is a FIFO");
        QTest::newRow("folder") << QStringLiteral("folder") << QStringLiteral("is a folder");
        QTest::newRow("device") << QStringLiteral("device") << QStringLiteral("is a device");
    }

    void logFileThatIsNoFileGoesToTheTerminal()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir data;
        // A data folder of its own, so the odd entry at tavo.log never touches the run's log
        // folder.
        const QString folder = data.filePath(QStringLiteral("logs/spirit"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/tavo.log");
        int reader = -1;
        if (kind.startsWith(QLatin1String("fifo"))) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            if (kind == QLatin1String("fifo-read"))
                QVERIFY((reader = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK)) >= 0);
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else {
            // A symbolic link to /dev/null stands for the device.
            QVERIFY(QFile::link(QStringLiteral("/dev/null"), path));
        }
        // The logger is pointed at the folder and restarted, so its next record goes for tavo.log
        // there.
        ApacheLogger::setLogFolder(folder);
        ApacheLogger::ReStart();
        const QByteArray terminal = stderrOf([] {
            ::alarm(20);
            // Two records, so the checks can see that the notice comes once and not once per
            // record.
            ApacheLogger(__FILE__, __LINE__, "f", 2, "AppLogger").stream() << "first record";
            ApacheLogger(__FILE__, __LINE__, "f", 2, "AppLogger").stream() << "second record";
            ::alarm(0);
        });
        // The folder is reset before any check can fail, so a failure does not leave the logger on
        // a folder removed along with data.
        ApacheLogger::setLogFolder(QString());
        const QString text = QString::fromUtf8(terminal);
        QCOMPARE(text.count(QStringLiteral("cannot be used")), 1);
        QVERIFY2(text.contains(QStringLiteral("The log file ") + path + QStringLiteral(" cannot be used (") + reason
                               + QStringLiteral("): the log goes to the terminal")),
                 terminal.constData());
        QVERIFY2(text.contains(QStringLiteral(" - first record")) && text.contains(QStringLiteral(" - second record")),
                 terminal.constData());
        if (reader >= 0) {
            char buffer[64];
            // read returns 0: no data was written into the FIFO, and no writer holds it open.
            QCOMPARE(::read(reader, buffer, sizeof buffer), ssize_t(0));
            ::close(reader);
        }
        // Nothing took the place of what was there.
        const QFileInfo after(path);
        // For a FIFO both are false, since it is neither a folder nor a link.
        QCOMPARE(after.isDir(), kind == QLatin1String("folder"));
        QCOMPARE(after.isSymLink(), kind == QLatin1String("device"));
    }

    // --- crash reporting ------------------------------------------------------

    void breakpadSwitch_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("disabled");
        QTest::newRow("none") << QStringList{"tavo"} << false;
        // Only an exact argument counts, wherever it stands. Different case, an attached value or
        // surrounding text make it another argument.
        QTest::newRow("exact") << QStringList{"tavo", "--disable-breakpad"} << true;
        QTest::newRow("among others") << QStringList{"tavo", "--tavo:x", "--disable-breakpad", "y"} << true;
        QTest::newRow("capitals") << QStringList{"tavo", "--Disable-Breakpad"} << false;
        QTest::newRow("with value") << QStringList{"tavo", "--disable-breakpad=1"} << false;
        QTest::newRow("inside another") << QStringList{"tavo", "x--disable-breakpad"} << false;
    }

    void breakpadSwitch()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, disabled);
        QCOMPARE(LoggingSetup::isBreakpadDisabled(arguments), disabled);
    }

    void disabledCrashReportingMakesNoReporter()
    {
        QObject application;
        LogCapture capture;
        // A last argument of false turns crash reporting off: no reporter, no CrashReporter child
        // and one level 2 record.
        QCOMPARE(LoggingSetup::setupBreakpad(&application, m_Program, {"tavo"}, false),
                 static_cast<CrashReporter*>(nullptr));
        QVERIFY(application.findChildren<CrashReporter*>().isEmpty());
        const QList<Record> records = capture.byFunction("Application::initialize");
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).level, quint16(2));
        QCOMPARE(records.at(0).message, QStringLiteral("breakpad disabled"));
    }

    void reporterWithoutTheReportProgramStaysUnconfigured_data()
    {
        QTest::addColumn<bool>("fileThere");
        // Whether the report program is missing or lacks execute permission, it cannot be used.
        QTest::newRow("missing") << false;
        QTest::newRow("not executable") << true;
    }

    void reporterWithoutTheReportProgramStaysUnconfigured()
    {
        QFETCH(bool, fileThere);
        QTemporaryDir program;
        if (fileThere) {
            QFile exe(program.filePath(QStringLiteral("crashreporter.exe")));
            QVERIFY(exe.open(QIODevice::WriteOnly));
            exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        }
        QObject application;
        LogCapture capture;
        // A reporter is still made and parented to the application. It stays unconfigured,
        // installs no handler and logs one level 4 record.
        CrashReporter* reporter = LoggingSetup::setupBreakpad(&application, program.path(), {"tavo"});
        QVERIFY(reporter);
        QCOMPARE(reporter->parent(), &application);
        QVERIFY(!reporter->isConfigured());
        QVERIFY(!reporter->isHandlerInstalled());
        QVERIFY(!Os::CrashHandler::isInstalled());
        const QList<Record> records = capture.byFunction("Application::setupBreakpad");
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.at(0).level, quint16(4));
        QCOMPARE(records.at(0).message,
                 QStringLiteral("Unable to find crash reporting application. Crash reporting will be unavailable."));
    }

    void reporterWithTheReportProgramIsConfigured()
    {
        QTemporaryDir program;
        QFile exe(program.filePath(QStringLiteral("crashreporter.exe")));
        QVERIFY(exe.open(QIODevice::WriteOnly));
        exe.close();
        // Owner execute permission is the difference from the not-executable row above.
        QVERIFY(exe.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        // Puts the log folder under m_Data, where the report file is expected.
        LoggingSetup::prepareLogFolder(m_Data, m_Program);

        // The application object is made on the heap so that deleting it below shows what happens
        // to its child reporter.
        auto* application = new QObject;
        LogCapture capture;
        CrashReporter* reporter
            = LoggingSetup::setupBreakpad(application, program.path(), {"tavo", "--tavo:room", "--disable-nothing"});
        QVERIFY(reporter);
        QCOMPARE(reporter->parent(), application);
        QVERIFY(reporter->isConfigured());
        QCOMPARE(reporter->crashReporterExe(), program.filePath(QStringLiteral("crashreporter.exe")));
        QCOMPARE(reporter->restartProgram(), QCoreApplication::applicationFilePath());
        // The restart arguments are the given ones without the first, the program name. An
        // argument that only resembles the switch is passed on.
        QCOMPARE(reporter->restartArguments(), (QStringList{"--tavo:room", "--disable-nothing"}));
        QCOMPARE(reporter->buildVersion(), QStringLiteral("21.3.0.1347"));
        QCOMPARE(reporter->crashServiceExe(), program.filePath(QStringLiteral("TavoCrashService.exe")));
        QVERIFY(reporter->isHandlerInstalled());
        QVERIFY(reporter->reportFile().startsWith(m_Data + QStringLiteral("/logs/spirit/crash-")));
        QVERIFY(capture.byFunction("Application::setupBreakpad").isEmpty());
        // The reporter lives as long as the application object.
        delete application;
        QVERIFY(!Os::CrashHandler::isInstalled());
    }

    // --- fatal messages, in a child process ------------------------------------

    void fatalMessageAborts_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("logged");
        QTest::newRow("logging on") << "fatal-log" << true;
        QTest::newRow("logging off") << "fatal-quiet" << false;
    }

    void fatalMessageAborts()
    {
        QFETCH(QString, mode);
        QFETCH(bool, logged);
        QTemporaryDir data;
        QProcess helper;
        // LOGGING_HELPER names the helper program, which runs the mode against the temporary data
        // folder.
        helper.start(QStringLiteral(LOGGING_HELPER), {mode, data.path()});
        QVERIFY(helper.waitForFinished(60000));
        // A fatal message ends the helper by SIGABRT in both modes, whether logging is on or off.
        QCOMPARE(helper.exitStatus(), QProcess::CrashExit);
        QCOMPARE(helper.exitCode(), int(SIGABRT));
        // readAll gives empty text when the file is missing, so with logging off neither text is
        // found.
        const QString log = readAll(data.filePath(QStringLiteral("logs/spirit/tavo.log")));
        QVERIFY2(log.contains(QLatin1String("before the end")) == logged, qPrintable(log));
        QCOMPARE(log.contains(QLatin1String("the end has come")), logged);
        if (logged)
            QVERIFY(log.contains(QLatin1String("FATAL [QtLogger]")));
    }
};

// QTEST_GUILESS_MAIN makes a QCoreApplication, since nothing here needs widgets.
QTEST_GUILESS_MAIN(TestLoggingSetup)
#include "tst_logging_setup.moc"
