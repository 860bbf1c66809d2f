#pragma once

// What the test fixtures that start a real server on the loopback share:
// the server's process, which goes with the test's own even when the test
// is killed; free ports; the helper programs they run to their end.

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {
namespace ServerProcess {

// A process that gets SIGTERM when the process that started it dies. It
// runs in a process group of its own with the processes it starts (a
// server's workers); when it ends, what is left of its group gets SIGKILL,
// so that a server stopped or killed leaves none of them behind.
class ChildProcess : public QProcess
{
public:
    ChildProcess();

protected:
    void setupChildProcess() override;

private:
    // Its group's id while it runs (0 otherwise).
    qint64 m_Group = 0;
};

// Where the program `name` is installed: the PATH, then the system's own
// folders (/usr/sbin, /sbin), where servers live; empty when nowhere.
QString findProgram(const QString& name);

// A port nobody listens on now on 127.0.0.1 (0 when none is found).
quint16 freePort();
// A port free on 127.0.0.1 for both TCP and UDP, as SIP takes (0 when none
// is found).
quint16 freeTcpAndUdpPort();

// Runs `program` to its end; false, with the reason in `why`, when it cannot
// be started, takes longer than `timeoutMs` (then it is killed) or fails.
bool run(const QString& program, const QStringList& arguments, QString* why, int timeoutMs);

// Whether `process` runs and accepts connections on host:port within
// `timeoutMs`.
bool waitUntilListening(QProcess* process, const QString& host, quint16 port, int timeoutMs);

// Starts `process` as `program`, its output and errors appended to
// `logFile`, and waits until it accepts connections on 127.0.0.1:port;
// false, with the reason and the log's end in `why`, when it does not
// start or does not listen within 20 s (it is then stopped).
bool launch(QProcess* process, const QString& program, const QStringList& arguments, const QString& logFile,
            quint16 port, QString* why);

// Stops `process` (SIGTERM to its id, then SIGKILL after `graceMs`) and waits for it.
void stop(QProcess* process, int graceMs);

} // namespace ServerProcess
} // namespace TestSupport
