/*
 * Sets up where the log goes, which levels reach the log file and the terminal, whether logging
 * runs, and crash reporting, all through static LoggingSetup helpers. prepareLogFolder creates the
 * log folder and tests that it can be written, and applyLevels reads the thresholds from the
 * environment. enableBasicLogging starts or stops the ApacheLogger and installs the matching Qt
 * message handler. It always re-reads the stored logging switch, so a caller can never turn
 * logging on against it. setupBreakpad builds the crash reporter and configures it only when the
 * crash-report program is present.
 */
#include "logging_setup.h"

#include "ApplicationInfo.h"

#include "libqml/items/qml_logger.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>
#include <Vyx/Utils/CrashHandling/CrashReporter.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cstdlib>

using Hyl::Core::Logging::ApacheLogger;

namespace {

// Adds the separator only when it is missing, so "C:/data" and "C:/data/" both give "C:/data/" and
// joined paths never get a doubled or missing slash.
QString withSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// A missing key counts as enabled, so a fresh install logs by default.
bool loggingEnabledSetting()
{
    return Vyx::Settings(Vyx::Settings::Application).value(QString(Vyx::SettingsKey::LoggingEnabled), true).toBool();
}

} // namespace

QString LoggingSetup::logFolder(const QString& dataFolder)
{
    return withSlash(dataFolder) + QStringLiteral("logs/spirit");
}

QString LoggingSetup::prepareLogFolder(const QString& dataFolder, const QString& programFolder)
{
    const QString programBase = withSlash(programFolder);
    const QString logBase = withSlash(dataFolder);
    // Builds the same path that logFolder(dataFolder) returns.
    const QString folder = logBase + QStringLiteral("logs/spirit");
    QString problem;
    // mkpath also succeeds when the folder already exists, so only a real creation failure lands
    // here.
    if (!QDir().mkpath(folder)) {
        problem = QStringLiteral("the folder cannot be created");
        LOG_ERROR() << "Could not create the log folder " << folder;
    } else {
        // Write access is tested by actually opening a uniquely named file in the folder.
        // QTemporaryFile removes it by default when the probe leaves this block.
        QTemporaryFile probe(folder + QStringLiteral("/.write-probe-XXXXXX"));
        if (!probe.open()) {
            problem = probe.errorString();
            LOG_ERROR() << "The log folder " << folder << " cannot be written: " << problem;
        }
    }
    // Runs even when the log folder cannot be used, so relative paths still resolve against the
    // data folder. A failure here is only logged and does not change the returned text.
    if (!QDir::setCurrent(dataFolder))
        LOG_ERROR() << "Could not make " << dataFolder << " the current directory";
    ApacheLogger::CopyLogConfiguration(programBase, logBase);
    // A null QString when both the creation and the write test passed.
    return problem;
}

void LoggingSetup::applyLevels()
{
    using Hyl::Core::Logging::ApacheLogger;
    // An environment value is used only when it parses as an integer between ETrace and EFatal.
    // For example, "abc" fails to parse and an out-of-range number fails the range test, so both
    // fall back to the given default.
    const auto level = [](const char* name, quint16 fallback) {
        bool ok = false;
        const int value = qEnvironmentVariableIntValue(name, &ok);
        return ok && value >= ApacheLogger::ETrace && value <= ApacheLogger::EFatal ? quint16(value) : fallback;
    };
    ApacheLogger::setMinimumLevel(level("TAVO_LOG_LEVEL", ApacheLogger::EInfo));
    ApacheLogger::setStderrLevel(level("TAVO_LOG_STDERR_LEVEL", ApacheLogger::EWarning));
}

void LoggingSetup::setupLogging()
{
    enableBasicLogging(loggingEnabledSetting());
}

bool LoggingSetup::advancedLoggingSetting()
{
    return Vyx::Settings(Vyx::Settings::Application)
        .value(QString(Vyx::SettingsKey::AdvancedLoggingEnabled), false)
        .toBool();
}

void LoggingSetup::enableBasicLogging(bool enable)
{
    // Re-read even when the caller already passed this setting, as setupLogging does, so logging
    // starts only when both are true.
    const bool setting = loggingEnabledSetting();
    if (enable && setting) {
        ApacheLogger::ReStart();
        qInstallMessageHandler(&LoggingSetup::qtMessageToLog);
        return;
    }
    // When Stop reports false, whatever handler is installed stays in place.
    if (ApacheLogger::Stop())
        qInstallMessageHandler(&LoggingSetup::qtMessageQuiet);
}

bool LoggingSetup::deleteLogFiles(const QString& dataFolder, const std::function<void()>& clearAddInLogs)
{
    // Tested separately because QDir with an empty path means the current directory, which would
    // pass the existence check below.
    if (dataFolder.isEmpty()) {
        LOG_CAT_FN(4, "AppLogger", "Application::deleteLogFiles") << "Failed to locate directory " << dataFolder;
        return false;
    }
    if (!QDir(dataFolder).exists()) {
        LOG_CAT_FN(4, "AppLogger", "Application::deleteLogFiles") << "Failed to locate directory " << dataFolder;
        return false;
    }
    // Makes the data folder current, as prepareLogFolder does, before the logger clears its files.
    QDir::setCurrent(dataFolder);
    const Vyx::Settings settings(Vyx::Settings::Application);
    // With no stored settings this is true, since the first switch defaults to on, so logging
    // continues after the clear.
    const bool keepLogging = settings.value(QString(Vyx::SettingsKey::LoggingEnabled), true).toBool()
                             || settings.value(QString(Vyx::SettingsKey::XmppLoggingEnabled), false).toBool();
    ApacheLogger::clearLogs(keepLogging);
    if (clearAddInLogs)
        clearAddInLogs();
    LOG_CAT_FN(2, "AppLogger", "Application::deleteLogFiles") << "Log files removed. Starting over!!!";
    return true;
}

void LoggingSetup::qtMessageToLog(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // A record the QML logger takes is handled by it alone, but a fatal one must still abort, as
    // on the path below.
    if (QML::Logger::logQmlMessage(message, &context)) {
        if (type == QtFatalMsg)
            std::abort();
        return;
    }
    // QtInfoMsg and any other type reach the default case and are dropped. Qt debug messages are
    // written at EInfo, so they pass the default file threshold.
    quint16 level = 0;
    switch (type) {
    case QtDebugMsg: level = ApacheLogger::EInfo; break;
    case QtWarningMsg: level = ApacheLogger::EWarning; break;
    case QtCriticalMsg: level = ApacheLogger::EError; break;
    case QtFatalMsg: level = ApacheLogger::EFatal; break;
    default: return;
    }
    {
        // Qt's context names the function as the compiler does (or, for QML,
        // as the engine does); the record carries the "Class::function" form.
        const QByteArray function = context.function
                                        ? Hyl::Core::Logging::parseQualifiedFunctionName(QByteArray(context.function))
                                        : QByteArray();
        // The braces end the record object's life before the abort that follows.
        ApacheLogger(context.file, context.line, function.constData(), level, "QtLogger").stream() << message;
    }
    if (type == QtFatalMsg)
        std::abort();
}

void LoggingSetup::qtMessageQuiet(QtMsgType type, const QMessageLogContext&, const QString&)
{
    // Installed while logging is off: every message is dropped, but a fatal one still ends the
    // process.
    if (type == QtFatalMsg)
        std::abort();
}

bool LoggingSetup::isBreakpadDisabled(const QStringList& arguments)
{
    return arguments.contains(QStringLiteral("--disable-breakpad"), Qt::CaseSensitive);
}

// Returns null only when disabled. If crashreporter.exe is missing or not executable, an
// unconfigured reporter, owned by `application`, is returned. A failed handler install is only
// logged, and the configured reporter is still returned.
Vyx::Utils::CrashHandling::CrashReporter* LoggingSetup::setupBreakpad(QObject* application,
                                                                      const QString& programFolder,
                                                                      const QStringList& arguments, bool enabled)
{
    if (!enabled) {
        LOG_CAT_FN(2, "AppLogger", "Application::initialize") << "breakpad disabled";
        return nullptr;
    }
    auto* reporter = new Vyx::Utils::CrashHandling::CrashReporter(application);
    const QString folder = withSlash(programFolder);
    const QString exe = folder + QStringLiteral("crashreporter.exe");
    const QFileInfo exeInfo(exe);
    if (!exeInfo.exists() || !exeInfo.isExecutable()) {
        LOG_CAT_FN(4, "AppLogger", "Application::setupBreakpad")
            << "Unable to find crash reporting application. Crash reporting will be unavailable.";
        return reporter;
    }
    reporter->setCrashReporterExe(exe);
    // mid(1) drops the program path, so a restart repeats only the options; {"app", "--tavo:x"}
    // gives {"--tavo:x"}.
    reporter->setRestartOptions(QCoreApplication::applicationFilePath(), arguments.mid(1));
    reporter->setBuildVersion(ApplicationInfo::version());
    if (!reporter->installExceptionHandler(folder + QStringLiteral("TavoCrashService.exe"), QString())) {
        LOG_CAT_FN(4, "AppLogger", "Application::setupBreakpad")
            << "Unable to setup Breakpad exception handler. Crash reporting will be unavailable.";
    }
    return reporter;
}
