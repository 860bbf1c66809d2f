#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

namespace Vyx {
namespace Utils {
namespace CrashHandling {

// Watches the process for crashes. On Linux the exception handler is a
// handler of fatal signals (Os::CrashHandler) that writes a back-trace file
// ("crash-<time>-<pid>.txt") into the report folder and lets the signal end
// the process; nothing is restarted. The crash-report program, the restart
// options and the build version are recorded and written into the report.
//
// The handler lives as long as the reporter that installed it.
class CrashReporter : public QObject
{
    Q_OBJECT

public:
    explicit CrashReporter(QObject* parent = nullptr);
    ~CrashReporter() override;

    void setCrashReporterExe(const QString& exe);
    QString crashReporterExe() const { return m_ReporterExe; }

    // The program and arguments with which the program would be started again.
    void setRestartOptions(const QString& program, const QStringList& arguments);
    QString restartProgram() const { return m_RestartProgram; }
    QStringList restartArguments() const { return m_RestartArguments; }

    void setBuildVersion(const QString& version);
    QString buildVersion() const { return m_BuildVersion; }

    // Where reports go; by default the base library's log folder (the data
    // folder's "logs/spirit" once logging is set up).
    void setReportFolder(const QString& folder);
    QString reportFolder() const;

    // Installs the handler. `crashServiceExe` and `pipeName` name the
    // out-of-process crash service of other platforms; on Linux the handler
    // works in-process and they are only recorded. False (and a log record)
    // when the report folder cannot be used.
    bool installExceptionHandler(const QString& crashServiceExe, const QString& pipeName);
    bool isHandlerInstalled() const { return m_Installed; }
    QString crashServiceExe() const { return m_ServiceExe; }

    // Whether any of the set-up calls above was made.
    bool isConfigured() const { return m_Configured; }

    // The report file a crash would write now; empty without a handler.
    QString reportFile() const;

private:
    QByteArray header() const;
    void updateHeader();

    QString m_ReporterExe;
    QString m_RestartProgram;
    QStringList m_RestartArguments;
    QString m_BuildVersion;
    QString m_ReportFolder;
    QString m_ServiceExe;
    bool m_Installed = false;
    bool m_Configured = false;
};

} // namespace CrashHandling
} // namespace Utils
} // namespace Vyx
