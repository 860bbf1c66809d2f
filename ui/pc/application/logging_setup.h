#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

class QObject;
class QMessageLogContext;

namespace Vyx {
namespace Utils {
namespace CrashHandling {
class CrashReporter;
}
} // namespace Utils
} // namespace Vyx

// Where the log goes, whether logging is on, how Qt's own messages reach the
// log, deleting the log files, and the crash reporter. The application's
// slots of the same names call these.
//
// Settings read (application user settings, type 1): "settings/loggingenabled"
// (default true) and "settings/xmpploggingenabled" (default false).
class LoggingSetup
{
public:
    // The log folder below a data folder: dataFolder + "/logs/spirit".
    static QString logFolder(const QString& dataFolder);

    // Creates the log folder below the data folder, makes the data folder the
    // current directory and lets the base library copy its log configuration
    // from the program folder. Returns why the log folder cannot be used
    // (it cannot be created or written), or "" when it can.
    static QString prepareLogFolder(const QString& dataFolder, const QString& programFolder);

    // enableBasicLogging with "settings/loggingenabled".
    static void setupLogging();

    // The stored advanced-logging switch ("settings/advloggingenabled",
    // off when never written), which the client takes at start.
    static bool advancedLoggingSetting();

    // The levels of the log file (information and above: a start at the
    // default level writes no debug records) and of the terminal
    // (warnings and above, in the log's format); TAVO_LOG_LEVEL and
    // TAVO_LOG_STDERR_LEVEL (0 trace to 5 fatal) choose otherwise. Set first
    // thing at every start, so that a start that only hands its links to
    // the running program tells the terminal no more than that.
    static void applyLevels();

    // Logging on (base library restarted, Qt messages to the log) when
    // `enable` and "settings/loggingenabled" are both true; otherwise off
    // (base library stopped, Qt messages dropped; the handler stays when the
    // base library does not stop). Writes no setting.
    static void enableBasicLogging(bool enable);

    // Deletes the log files; the base library keeps logging afterwards when
    // "settings/loggingenabled" or "settings/xmpploggingenabled" is on.
    // `clearAddInLogs` (optional) runs right after. False, with a level-4
    // record, when the data folder is empty or missing.
    static bool deleteLogFiles(const QString& dataFolder, const std::function<void()>& clearAddInLogs = {});

    // Qt message handlers. To the log: a record written by QML's log item is
    // logged by its decoder; other messages are written under "QtLogger" at
    // level 2 (debug), 3 (warning), 4 (critical) or 5 (fatal), other types
    // dropped. Quiet: everything dropped. Both abort the process after a
    // fatal message.
    static void qtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void qtMessageQuiet(QtMsgType type, const QMessageLogContext& context, const QString& message);

    // Whether the command line switches crash reporting off ("--disable-breakpad",
    // exactly, as a whole argument).
    static bool isBreakpadDisabled(const QStringList& arguments);

    // The crash reporter, a child of `application`. Without the crash-report
    // program "crashreporter.exe" in the program folder it stays unconfigured
    // (level-4 record); otherwise it gets that program, the restart options
    // (the program and `arguments` from the second on), the build version,
    // and the exception handler. With `enabled` false: a level-2 record
    // "breakpad disabled" and no reporter (null).
    static Vyx::Utils::CrashHandling::CrashReporter* setupBreakpad(QObject* application, const QString& programFolder,
                                                                   const QStringList& arguments, bool enabled = true);
};
