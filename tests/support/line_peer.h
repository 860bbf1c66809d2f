#pragma once

// A peer of an end-to-end test as a child process driven line by line:
// the test writes a command ("verb arguments..."), the peer answers
// "done <verb>" or "error <verb> <why>" and may say more lines of its own
// (events) meanwhile. The independent XMPP client and a second copy of the
// program are driven this way.
//
//     TestSupport::LinePeer peer;
//     QVERIFY2(peer.start(program, arguments, environment, QStringLiteral("ready"), &why), qPrintable(why));
//     QVERIFY2(peer.run(QStringLiteral("answer")), qPrintable(peer.lastError()));

#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTest>

namespace TestSupport {

class LinePeer
{
public:
    LinePeer() = default;
    LinePeer(const LinePeer&) = delete;
    LinePeer& operator=(const LinePeer&) = delete;

    ~LinePeer() { stop(); }

    // Starts `program` and waits until it says a line that starts with
    // `ready`; false (with the reason) when it did not start or say it.
    bool start(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
               const QString& ready, QString* why, int timeoutMs = 30000)
    {
        m_Process.setProcessChannelMode(QProcess::SeparateChannels);
        m_Process.setProcessEnvironment(environment);
        m_Process.start(program, arguments);
        if (!m_Process.waitForStarted(10000)) {
            *why = program + QStringLiteral(" did not start: ") + m_Process.errorString();
            return false;
        }
        if (waitFor(ready, timeoutMs).isEmpty()) {
            *why = QStringLiteral("the peer did not get ready: ") + errors();
            return false;
        }
        return true;
    }

    // Says "quit" and waits for the peer to end (killed after `graceMs`).
    void stop(int graceMs = 5000)
    {
        if (m_Process.state() == QProcess::NotRunning)
            return;
        m_Process.write("quit\n");
        if (!m_Process.waitForFinished(graceMs)) {
            m_Process.kill();
            m_Process.waitForFinished(5000);
        }
    }

    bool isRunning() const { return m_Process.state() != QProcess::NotRunning; }

    void command(const QString& line) { m_Process.write(line.toUtf8() + '\n'); }

    // Runs a command and waits until the peer says it is done; false when
    // it said it failed (lastError() says why) or said nothing in time.
    bool run(const QString& line, int timeoutMs = 20000)
    {
        const QString verb = line.section(QLatin1Char(' '), 0, 0);
        const QString done = QStringLiteral("done ") + verb;
        const QString failed = QStringLiteral("error ") + verb;
        const int from = m_Lines.size();
        m_LastError.clear();
        command(line);
        QString answer;
        (void)QTest::qWaitFor(
            [&] {
                read();
                for (int i = from; i < m_Lines.size() && answer.isEmpty(); ++i)
                    if (m_Lines.at(i) == done || m_Lines.at(i).startsWith(failed))
                        answer = m_Lines.at(i);
                return !answer.isEmpty() || !isRunning();
            },
            timeoutMs);
        if (answer == done)
            return true;
        m_LastError = answer.isEmpty() ? QStringLiteral("no answer to \"%1\" in %2 ms%3")
                                             .arg(line)
                                             .arg(timeoutMs)
                                             .arg(isRunning() ? QString() : QStringLiteral(" (the peer ended)"))
                                       : answer;
        qWarning().noquote() << "the peer:" << m_LastError;
        return false;
    }

    QString lastError() const { return m_LastError; }

    // Waits for a line that starts with `start`; the last such line, or
    // empty.
    QString waitFor(const QString& start, int timeoutMs = 20000)
    {
        QString found;
        (void)QTest::qWaitFor(
            [&] {
                found = lastSaid(start);
                return !found.isEmpty() || !isRunning();
            },
            timeoutMs);
        return found;
    }

    // The last line that starts with `start` so far (no waiting), or empty.
    QString lastSaid(const QString& start)
    {
        read();
        for (int i = m_Lines.size() - 1; i >= 0; --i)
            if (m_Lines.at(i).startsWith(start))
                return m_Lines.at(i);
        return QString();
    }

    bool said(const QString& start) { return !lastSaid(start).isEmpty(); }

    // Everything said so far, a line each.
    QStringList lines()
    {
        read();
        return m_Lines;
    }

    // What the peer wrote on its error output lately.
    QString errors() { return standardError().right(4000); }

    // All the peer wrote on its error output so far.
    QString standardError()
    {
        m_Errors += QString::fromUtf8(m_Process.readAllStandardError());
        return m_Errors;
    }

    QProcess& process() { return m_Process; }

private:
    void read()
    {
        m_Pending += m_Process.readAllStandardOutput();
        int end = -1;
        while ((end = m_Pending.indexOf('\n')) >= 0) {
            m_Lines << QString::fromUtf8(m_Pending.left(end)).trimmed();
            m_Pending.remove(0, end + 1);
        }
    }

    QProcess m_Process;
    QByteArray m_Pending;
    QStringList m_Lines;
    QString m_Errors;
    QString m_LastError;
};

} // namespace TestSupport
