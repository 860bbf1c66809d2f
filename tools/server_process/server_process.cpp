/*
 * Shared plumbing for the loopback server fixtures: finding installed programs, picking free
 * ports, running helper programs to their end, and starting, probing and stopping a long-running
 * server. launch() starts the process, polls it with waitUntilListening() and calls stop() when it
 * never listens. ChildProcess makes the started server lead a process group of its own, so that
 * its end also reaches the workers it forked. Every function blocks the calling thread while it
 * waits.
 */
#include "server_process.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <csignal>
#include <unistd.h>
#include <sys/prctl.h>

namespace TestSupport {
namespace ServerProcess {

ChildProcess::ChildProcess()
{
    // setupChildProcess makes the child the leader of a new group, so the group's id equals its
    // process id; it is kept here because processId() reads 0 once the process has ended.
    connect(this, &QProcess::started, this, [this] { m_Group = processId(); });
    // Right after it was reaped: the group's id stays taken while any of
    // the group lives, so this reaches only what is left of it.
    connect(this, qOverload<int, QProcess::ExitStatus>(&QProcess::finished), this, [this] {
        // Without this guard a process that never started would give kill(0, …), which signals the
        // caller's own process group.
        if (m_Group > 0)
            ::kill(pid_t(-m_Group), SIGKILL);
        m_Group = 0;
    });
}

// Runs in the child between fork and exec: setpgid(0, 0) makes it the leader of a new group, and
// PR_SET_PDEATHSIG asks the Linux kernel for SIGTERM when its parent dies.
void ChildProcess::setupChildProcess()
{
    ::setpgid(0, 0);
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

QString findProgram(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    // Only when the PATH has no such program; servers such as slapd are often installed in the
    // sbin folders only.
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
    return found;
}

quint16 freePort()
{
    // Listening on port 0 lets the system pick an unused port; the probe closes it on return, so
    // the number is free then but not held for the caller.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

quint16 freeTcpAndUdpPort()
{
    // A port free for TCP may still be bound for UDP; each attempt takes a new TCP port, for at
    // most 20 tries.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const quint16 port = freePort();
        if (!port)
            return 0;
        QUdpSocket probe;
        if (probe.bind(QHostAddress::LocalHost, port))
            return port;
    }
    return 0;
}

bool run(const QString& program, const QStringList& arguments, QString* why, int timeoutMs)
{
    QProcess process;
    // Standard output and errors in one channel, so readAll() below gives both for the failure
    // message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        if (why)
            *why = QStringLiteral("%1 cannot be started: %2").arg(program, process.errorString());
        return false;
    }
    if (!process.waitForFinished(timeoutMs)) {
        // Killed and reaped so that no helper outlives the timeout.
        process.kill();
        process.waitForFinished(-1);
        if (why)
            *why = QStringLiteral("%1 did not finish in %2 ms").arg(program).arg(timeoutMs);
        return false;
    }
    // A crash counts as failure too; an example reason reads "openssl req failed (1): …", with at
    // most the last 800 characters of the output.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (why)
            *why = QStringLiteral("%1 %2 failed (%3): %4")
                       .arg(program, arguments.value(0))
                       .arg(process.exitCode())
                       .arg(QString::fromLocal8Bit(process.readAll()).right(800));
        return false;
    }
    return true;
}

bool waitUntilListening(QProcess* process, const QString& host, quint16 port, int timeoutMs)
{
    QElapsedTimer elapsed;
    elapsed.start();
    // One pass takes up to 200 ms for the connection and 100 ms of waiting, so the deadline can be
    // overrun by about 300 ms.
    while (elapsed.elapsed() < timeoutMs) {
        if (!process || process->state() == QProcess::NotRunning)
            return false;
        QTcpSocket probe;
        probe.connectToHost(host, port);
        if (probe.waitForConnected(200))
            return true;
        // Refused at once while the server starts: wait for its end or a
        // little while before the next attempt.
        process->waitForFinished(100);
    }
    return false;
}

bool launch(QProcess* process, const QString& program, const QStringList& arguments, const QString& logFile,
            quint16 port, QString* why)
{
    const QString name = QFileInfo(program).fileName();
    // Appended, so the log of a restarted server keeps what earlier runs wrote.
    process->setStandardOutputFile(logFile, QIODevice::Append);
    process->setStandardErrorFile(logFile, QIODevice::Append);
    process->start(program, arguments);
    if (!process->waitForStarted(10000)) {
        if (why)
            *why = QStringLiteral("%1 cannot be started: %2").arg(name, process->errorString());
        return false;
    }
    // A server that never listens is stopped so that it does not linger, and the last 1500
    // characters of its log go into the reason.
    if (!waitUntilListening(process, QStringLiteral("127.0.0.1"), port, 20000)) {
        stop(process, 5000);
        if (why) {
            QFile log(logFile);
            const QString text = log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
            *why = QStringLiteral("%1 did not take connections on port %2:\n%3")
                       .arg(name)
                       .arg(port)
                       .arg(text.right(1500));
        }
        return false;
    }
    return true;
}

void stop(QProcess* process, int graceMs)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate(); // SIGTERM to its process id
    // Only after the grace time has passed does SIGKILL follow, with 5 s more to reap it.
    if (!process->waitForFinished(graceMs)) {
        process->kill();
        process->waitForFinished(5000);
    }
}

} // namespace ServerProcess
} // namespace TestSupport
