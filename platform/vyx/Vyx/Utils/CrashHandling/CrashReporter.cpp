/*
 * Gathers crash-report settings and passes them to Os::CrashHandler. Each setter stores its value,
 * marks the reporter configured and, once a handler is installed, pushes a rebuilt header.
 * installExceptionHandler() chooses and creates the report folder, then installs the handler with
 * the header built so far. The destructor uninstalls only after a successful install. Settings may
 * therefore come before or after the install.
 */
#include "CrashReporter.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Logging/Log.h>
#include <Os/CrashHandler.h>
#include <Vyx/Utils/Path.h>

#include <QCoreApplication>
#include <QDir>

namespace Vyx {
namespace Utils {
namespace CrashHandling {

CrashReporter::CrashReporter(QObject* parent)
    : QObject(parent)
{}

CrashReporter::~CrashReporter()
{
    if (m_Installed)
        Os::CrashHandler::uninstall();
}

void CrashReporter::setCrashReporterExe(const QString& exe)
{
    m_ReporterExe = exe;
    m_Configured = true;
    updateHeader();
}

void CrashReporter::setRestartOptions(const QString& program, const QStringList& arguments)
{
    m_RestartProgram = program;
    m_RestartArguments = arguments;
    m_Configured = true;
    updateHeader();
}

void CrashReporter::setBuildVersion(const QString& version)
{
    m_BuildVersion = version;
    m_Configured = true;
    updateHeader();
}

void CrashReporter::setReportFolder(const QString& folder)
{
    // Does not mark the reporter configured; it takes effect only at the next install.
    m_ReportFolder = folder;
}

// Fallback order: the folder set here, then the base library's log folder, then "logs/spirit"
// under the data path.
QString CrashReporter::reportFolder() const
{
    if (!m_ReportFolder.isEmpty())
        return m_ReportFolder;
    const QString logFolder = Hyl::Core::Logging::ApacheLogger::logFolder();
    if (!logFolder.isEmpty())
        return logFolder;
    return Utils::Path::writableDataPath() + QStringLiteral("/logs/spirit");
}

bool CrashReporter::installExceptionHandler(const QString& crashServiceExe, const QString& pipeName)
{
    Q_UNUSED(pipeName)
    m_ServiceExe = crashServiceExe;
    m_Configured = true;
    const QString folder = reportFolder();
    if (!QDir().mkpath(folder)) {
        LOG_ERROR() << "Crash report folder " << folder << " cannot be created";
        return false;
    }
    // The header reflects only the values set so far; later setters refresh it through
    // updateHeader().
    m_Installed = Os::CrashHandler::install(folder, header());
    if (!m_Installed) {
        LOG_ERROR() << "Crash report folder " << folder << " cannot be opened";
        return false;
    }
    LOG_INFO() << "Crash reports go to " << folder;
    return true;
}

QString CrashReporter::reportFile() const
{
    return m_Installed ? Os::CrashHandler::reportFile() : QString();
}

QByteArray CrashReporter::header() const
{
    QByteArray text;
    text += "Program: " + QCoreApplication::applicationFilePath().toUtf8() + '\n';
    text += "Build version: " + m_BuildVersion.toUtf8() + '\n';
    if (!m_RestartProgram.isEmpty()) {
        text += "Restart command: " + m_RestartProgram.toUtf8();
        // Arguments are joined by single spaces without quoting.
        for (const QString& argument : m_RestartArguments)
            text += ' ' + argument.toUtf8();
        text += '\n';
    }
    if (!m_ReporterExe.isEmpty())
        text += "Crash-report program: " + m_ReporterExe.toUtf8() + '\n';
    return text;
}

void CrashReporter::updateHeader()
{
    // Before the install there is nothing to update; install() takes the header built at that
    // moment.
    if (m_Installed)
        Os::CrashHandler::setHeader(header());
}

} // namespace CrashHandling
} // namespace Utils
} // namespace Vyx
