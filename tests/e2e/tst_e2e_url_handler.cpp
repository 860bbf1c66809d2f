// The desktop's links reach the program: the program registers itself as the
// handler of its room-link scheme for the user, and "xdg-open tavo:..." starts
// it with the link, or hands the link to the one already running.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QtTest>

#include <signal.h>

namespace {

QProcessEnvironment programEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVO_SERVICE_DELAY_SCALE"), QStringLiteral("0"));
    // Information records on the terminal: the room link's record is read there.
    env.insert(QStringLiteral("TAVO_LOG_STDERR_LEVEL"), QStringLiteral("2"));
    // xdg-open hands links to scheme handlers only when a display is named;
    // the program itself draws offscreen. No desktop environment: the
    // desktop-neutral way through the user's applications list is taken.
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    for (const char* name : {"XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION", "GNOME_DESKTOP_SESSION_ID",
                             "XDG_SESSION_DESKTOP", "BROWSER"})
        env.remove(QLatin1String(name));
    return env;
}

// Everything a process wrote to its error output so far.
bool waitForText(QProcess& process, QByteArray& seen, const QByteArray& text, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!seen.contains(text) && timer.elapsed() < ms) {
        process.waitForReadyRead(100);
        seen += process.readAllStandardError();
        seen += process.readAllStandardOutput();
    }
    return seen.contains(text);
}

// The descendants of a process, deepest last.
QList<qint64> descendants(qint64 pid)
{
    QList<qint64> out;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (!children.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : children.readAll().split(' ')) {
            bool ok = false;
            const qint64 id = child.trimmed().toLongLong(&ok);
            if (ok) {
                out << id;
                out << descendants(id);
            }
        }
    }
    return out;
}

QString run(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(programEnvironment());
    process.start(program, arguments);
    if (!process.waitForFinished(30000))
        return QStringLiteral("(did not finish)");
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace

class TestUrlHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
            QFAIL("xdg-open is missing (Debian package xdg-utils)");
        // The isolated run gives the program a private home and XDG folders.
        QVERIFY(qEnvironmentVariableIsSet("TAVO_TEST_SCRATCH"));
    }

    void linksReachTheRunningProgramOrStartIt()
    {
        const QString entry = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation)
                              + QStringLiteral("/tavo-tavo-handler.desktop");
        QVERIFY(!QFile::exists(entry));

        // The first start registers the handler.
        QProcess primary;
        primary.setProcessEnvironment(programEnvironment());
        primary.start(QStringLiteral(PROGRAM), QStringList());
        QByteArray primaryOutput;
        QVERIFY2(waitForText(primary, primaryOutput, "Application initialization is complete", 30000),
                 primaryOutput.constData());
        // The registration runs once the login window has been drawn.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(entry), 15000);
        QTRY_COMPARE_WITH_TIMEOUT(run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                                                   QStringLiteral("x-scheme-handler/tavo")}),
                                  QStringLiteral("tavo-tavo-handler.desktop"), 15000);

        // A link while it runs: a second start hands it over and ends.
        int exitCode = -1;
        run(QStringLiteral("xdg-open"), {QStringLiteral("tavo:Y2FsbD0xO2NoYXQ9MA==")}, &exitCode);
        QCOMPARE(exitCode, 0);
        QVERIFY2(waitForText(primary, primaryOutput, "Room link: Y2FsbD0xO2NoYXQ9MA==", 15000),
                 primaryOutput.constData());
        primary.terminate();
        QVERIFY(primary.waitForFinished(15000));

        // A link with no program running starts it with the link.
        QProcess opener;
        opener.setProcessEnvironment(programEnvironment());
        opener.start(QStringLiteral("xdg-open"), {QStringLiteral("tavo:Y2hhdD0ic2hhcmVAcm9vbXMuZGVtby50YXZvIg")});
        QByteArray openerOutput;
        const bool received
            = waitForText(opener, openerOutput,
                          "Room link: Y2hhdD0ic2hhcmVAcm9vbXMuZGVtby50YXZvIg (kept until a session opens)", 30000);
        const QList<qint64> started = descendants(opener.processId());
        for (qint64 pid : started)
            ::kill(pid_t(pid), SIGTERM);
        QVERIFY(opener.waitForFinished(15000));
        QVERIFY2(received, openerOutput.constData());
        QVERIFY(!started.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestUrlHandler)
#include "tst_e2e_url_handler.moc"
