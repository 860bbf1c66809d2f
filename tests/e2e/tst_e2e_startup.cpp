// Start-ups of the real program in a child process: the fatal failures end
// with exit code 1 and their message, a good start with 0.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#ifndef START_HELPER_PATH
#error START_HELPER_PATH must name the start helper
#endif

class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Copies the start helper into a fresh program folder, with the given
    // parts of the real installation beside it.
    static QString install(const QTemporaryDir& dir, bool withSettings, bool withTheme)
    {
        const QString programFolder = dir.path() + QStringLiteral("/bin");
        QDir().mkpath(programFolder);
        const QString program = programFolder + QStringLiteral("/tavo");
        QFile::copy(QStringLiteral(START_HELPER_PATH), program);
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(START_HELPER_PATH)));
        const QString installed = QFileInfo(QStringLiteral(START_HELPER_PATH)).absolutePath();
        if (withSettings) {
            QDir().mkpath(programFolder + QStringLiteral("/settings"));
            QFile::copy(installed + QStringLiteral("/settings/default_settings.ini"),
                        programFolder + QStringLiteral("/settings/default_settings.ini"));
        }
        if (withTheme) {
            QDir().mkpath(programFolder + QStringLiteral("/themes/default"));
            for (const char* name : {"resources.rcc", "description.xml"})
                QFile::copy(installed + QStringLiteral("/themes/default/") + QLatin1String(name),
                            programFolder + QStringLiteral("/themes/default/") + QLatin1String(name));
        }
        return program;
    }

    struct Run
    {
        int exitCode = -1;
        QString output;
        QString errors;
        QString home;
    };

    static Run start(const QString& program, const QStringList& arguments, const QTemporaryDir& dir,
                     const QString& road = QString())
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = dir.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        if (road.isEmpty()) {
            env.insert(QStringLiteral("TAVO_HELPER_QUIT_AFTER_START"), QStringLiteral("1"));
        } else {
            env.insert(QStringLiteral("TAVO_HELPER_ROAD"), road);
            env.insert(QStringLiteral("TAVO_SERVICE_DELAY_SCALE"), QStringLiteral("0"));
        }
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // A freshly copied program can be refused for a moment ("text file
        // busy") while another process of the suite forks: try again then.
        for (int attempt = 0; attempt < 5; ++attempt) {
            process.start(program, arguments);
            if (process.waitForStarted(30000) || process.error() != QProcess::FailedToStart)
                break;
            qWarning("starting %s failed: %s", qPrintable(program), qPrintable(process.errorString()));
        }
        Run run;
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return run;
        }
        run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
        run.output = QString::fromUtf8(process.readAllStandardOutput());
        run.errors = QString::fromUtf8(process.readAllStandardError());
        run.home = home;
        return run;
    }

    // The installation asks for the agreement before the login window.
    static void askForTheAgreement(const QString& program)
    {
        const QString path = QFileInfo(program).absolutePath() + QStringLiteral("/settings/default_settings.ini");
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray content = file.readAll();
        file.close();
        QVERIFY(content.contains("[defaults]\n"));
        content.replace("[defaults]\n", "[defaults]\neula_required=true\n");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

private slots:
    void missingSettingsFolderIsFatal()
    {
        QTemporaryDir dir;
        const QString program = install(dir, false, true);
        const Run run = start(program, {}, dir);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("MESSAGE Ardel Telvano: UI setting error | Couldn't find UI settings file")),
                 qPrintable(run.output));
    }

    void missingThemeIsFatal()
    {
        QTemporaryDir dir;
        const QString program = install(dir, true, false);
        const Run run = start(program, {}, dir);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral("MESSAGE Theme Loading Error | Default theme not found. Please reinstall the client.")),
                 qPrintable(run.output));
        QVERIFY(run.output.contains(QFileInfo(program).absolutePath()));
    }

    void completeInstallationStartsAndHonoursDisableBreakpad()
    {
        QTemporaryDir dir;
        const QString program = install(dir, true, true);
        const Run run = start(program, {QStringLiteral("--disable-breakpad")}, dir);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(!run.output.contains(QStringLiteral("MESSAGE")), qPrintable(run.output));

        // The log of that start says so, and no crash handler was installed.
        QStringList logs;
        QDirIterator it(run.home, {QStringLiteral("*.log")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            logs << it.next();
        QVERIFY(!logs.isEmpty());
        QFile log(logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QByteArray text = log.readAll();
        QVERIFY(text.contains("breakpad disabled"));
        QVERIFY(text.contains("Application initialization is complete"));
    }

    // The main road of the program in a process of its own, as a person
    // walks it: sign in, Sign Out, sign in again, Exit; by mouse, and by
    // keys (Return, Ctrl+O, Ctrl+Q). The program ends with 0.
    void shippedInstallationStartsAtTheLoginWindow()
    {
        QTemporaryDir dir;
        const Run run = start(install(dir, true, true), {QStringLiteral("--disable-breakpad")}, dir);
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains(QStringLiteral("START agreement=0 login=1")), qPrintable(run.output + run.errors));
    }

    void agreementComesFirstUntilAccepted()
    {
        QTemporaryDir dir;
        const QString program = install(dir, true, true);
        askForTheAgreement(program);
        Run run = start(program, {QStringLiteral("--disable-breakpad")}, dir, QStringLiteral("agree"));
        QString both = run.output + run.errors;
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1\n").arg(run.exitCode) + both));
        QVERIFY2(run.output.contains(QStringLiteral("START agreement=1 login=0")), qPrintable(both));
        QVERIFY2(run.output.contains(QStringLiteral("STEP login window after agreement")), qPrintable(both));
        QVERIFY2(run.output.contains(QStringLiteral("STEP agreement remembered")), qPrintable(both));
        QVERIFY2(!run.output.contains(QStringLiteral("ROAD FAILED")), qPrintable(both));
        QVERIFY2(run.output.contains(QStringLiteral("EXIT 0")), qPrintable(both));

        // Agreed once: the next start goes to the login window.
        run = start(program, {QStringLiteral("--disable-breakpad")}, dir);
        QVERIFY2(run.output.contains(QStringLiteral("START agreement=0 login=1")), qPrintable(run.output + run.errors));
    }

    void decliningTheAgreementEndsTheProgram()
    {
        QTemporaryDir dir;
        const QString program = install(dir, true, true);
        askForTheAgreement(program);
        Run run = start(program, {QStringLiteral("--disable-breakpad")}, dir, QStringLiteral("decline"));
        const QString both = run.output + run.errors;
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1\n").arg(run.exitCode) + both));
        QVERIFY2(run.output.contains(QStringLiteral("STEP press Yes")), qPrintable(both));
        QVERIFY2(!run.output.contains(QStringLiteral("ROAD FAILED")), qPrintable(both));
        QVERIFY2(run.output.contains(QStringLiteral("EXIT 0")), qPrintable(both));
        QVERIFY(!both.contains(QStringLiteral("destroyed while one of its QML signal handlers")));

        // Not agreed: asked again at the next start.
        run = start(program, {QStringLiteral("--disable-breakpad")}, dir);
        QVERIFY2(run.output.contains(QStringLiteral("START agreement=1 login=0")), qPrintable(run.output + run.errors));
    }

    void mainRoadEndsWithZero_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("mouse") << QStringLiteral("mouse");
        QTest::newRow("keys") << QStringLiteral("keys");
    }

    void mainRoadEndsWithZero()
    {
        QFETCH(QString, road);
        QTemporaryDir dir;
        const QString program = install(dir, true, true);
        const Run run = start(program, {QStringLiteral("--disable-breakpad")}, dir, road);
        const QString both = run.output + run.errors;
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1\n").arg(run.exitCode) + both));
        QVERIFY2(run.output.contains(QStringLiteral("EXIT 0")), qPrintable(both));
        QVERIFY2(!run.output.contains(QStringLiteral("ROAD FAILED")), qPrintable(both));
        QVERIFY2(!run.output.contains(QStringLiteral("MESSAGE")), qPrintable(both));
        // Both sign-ins opened the main window; both ways out were taken.
        QCOMPARE(run.output.count(QStringLiteral("STEP main window shown")), 2);
        QCOMPARE(run.output.count(QStringLiteral("STEP main window gone")), 1);
        QVERIFY(!both.contains(QStringLiteral("destroyed while one of its QML signal handlers")));
        verifyNoQmlWarning(both);
    }

    // Quitting from the login window, before any sign-in, ends with 0; no
    // document is left reading an object that is already gone.
    void quitFromTheLoginWindowEndsWithZero()
    {
        QTemporaryDir dir;
        const QString program = install(dir, true, true);
        const Run run = start(program, {QStringLiteral("--disable-breakpad")}, dir, QStringLiteral("quit"));
        const QString both = run.output + run.errors;
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1\n").arg(run.exitCode) + both));
        QVERIFY2(run.output.contains(QStringLiteral("STEP press Ctrl+Q")), qPrintable(both));
        QVERIFY2(run.output.contains(QStringLiteral("EXIT 0")), qPrintable(both));
        QVERIFY2(!run.output.contains(QStringLiteral("ROAD FAILED")), qPrintable(both));
        verifyNoQmlWarning(both);
        // The room-link registration waits for the login window's first frame,
        // or for the end of a run that quits before it.
        QVERIFY(QFile::exists(run.home + QStringLiteral("/data/applications/tavo-tavo-handler.desktop")));
    }

private:
    // A document's warning (a binding or script error, a TypeError) is logged
    // as "QML: <file>:<line>: <message>"; the terminal gets warnings.
    static void verifyNoQmlWarning(const QString& output)
    {
        for (const QString& line : output.split(QLatin1Char('\n'))) {
            const bool qmlWarning = line.contains(QStringLiteral("QML: ")) || line.contains(QStringLiteral("TypeError"))
                                    || line.contains(QRegularExpression(QStringLiteral("\\.qml:\\d+")));
            QVERIFY2(!qmlWarning, qPrintable(QStringLiteral("QML warning: ") + line));
        }
    }
};

QTEST_GUILESS_MAIN(TestStartup)
#include "tst_e2e_startup.moc"
