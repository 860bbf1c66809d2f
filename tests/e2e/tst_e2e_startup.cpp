// Start-ups of the real program in a child process: the fatal failures end
// with exit code 1 and their message, a good start with 0. The child is this
// executable, copied into a fresh program folder (see StartChild below).

#include "Dialogs/message_window.h"
#include "application/application.h"
#include "libqml/components/eula/eula_dialog.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "application/program.h"

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <Vyx/Settings.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>

class TestStartup : public QObject
{
    Q_OBJECT

private:
    // Copies this executable into a fresh program folder, with the given
    // parts of the real installation (the folder it was built into) beside it.
    static QString install(const QTemporaryDir& dir, bool withSettings, bool withTheme)
    {
        const QString programFolder = dir.path() + QStringLiteral("/bin");
        QDir().mkpath(programFolder);
        const QString program = programFolder + QStringLiteral("/tavo");
        const QString self = QCoreApplication::applicationFilePath();
        QFile::copy(self, program);
        QFile::setPermissions(program, QFile::permissions(self));
        const QString installed = QFileInfo(self).absolutePath();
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

    static QProcessEnvironment environment(const QTemporaryDir& dir, const QString& road)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        const QString home = dir.path() + QStringLiteral("/home");
        QDir().mkpath(home);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("TAVO_START_CHILD"), QStringLiteral("1"));
        if (road.isEmpty()) {
            env.insert(QStringLiteral("TAVO_HELPER_QUIT_AFTER_START"), QStringLiteral("1"));
        } else {
            env.insert(QStringLiteral("TAVO_HELPER_ROAD"), road);
            env.insert(QStringLiteral("TAVO_SERVICE_DELAY_SCALE"), QStringLiteral("0"));
        }
        return env;
    }

    static void launch(QProcess& process, const QString& program, const QStringList& arguments,
                       const QTemporaryDir& dir, const QString& road)
    {
        process.setProcessEnvironment(environment(dir, road));
        process.setProcessChannelMode(QProcess::SeparateChannels);
        // A freshly copied program can be refused for a moment ("text file
        // busy") while another process of the suite forks: try again then.
        for (int attempt = 0; attempt < 5; ++attempt) {
            process.start(program, arguments);
            if (process.waitForStarted(30000) || process.error() != QProcess::FailedToStart)
                break;
            qWarning("starting %s failed: %s", qPrintable(program), qPrintable(process.errorString()));
        }
    }

    // Runs the program to its end; a start that has not ended within
    // `timeoutMs` is killed and gives exit code -1.
    static Run start(const QString& program, const QStringList& arguments, const QTemporaryDir& dir,
                     const QString& road = QString(), int timeoutMs = 120000)
    {
        QProcess process;
        launch(process, program, arguments, dir, road);
        const QString home = dir.path() + QStringLiteral("/home");
        Run run;
        if (!process.waitForFinished(timeoutMs)) {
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
        QVERIFY2(run.output.contains(
                     QStringLiteral("MESSAGE Ardel Telvano: UI setting error | Couldn't find UI settings file")),
                 qPrintable(run.output));
    }

    void missingThemeIsFatal()
    {
        QTemporaryDir dir;
        const QString program = install(dir, true, false);
        const Run run = start(program, {}, dir);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.output.contains(QStringLiteral(
                     "MESSAGE Theme Loading Error | Default theme not found. Please reinstall the client.")),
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

    // A FIFO in the log file's place: the start goes on to the login window
    // (a blocking open would wait for ever: the start is given a minute) and
    // the terminal says why the log is there.
    void logFileThatIsAFifoDoesNotStopTheStart()
    {
        QTemporaryDir dir;
        const QString program = install(dir, true, true);
        Run run = start(program, {QStringLiteral("--disable-breakpad")}, dir);
        QCOMPARE(run.exitCode, 0);
        QDirIterator it(run.home, {QStringLiteral("tavo.log")}, QDir::Files, QDirIterator::Subdirectories);
        QVERIFY(it.hasNext());
        const QString log = it.next();
        QVERIFY(QFile::remove(log));
        QCOMPARE(::mkfifo(QFile::encodeName(log).constData(), 0600), 0);

        run = start(program, {}, dir, QString(), 60000);
        QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit code %1").arg(run.exitCode)));
        QVERIFY2(run.output.contains(QStringLiteral("START agreement=0 login=1")), qPrintable(run.output + run.errors));
        QVERIFY2(run.errors.contains(QStringLiteral("The log file ") + log
                                     + QStringLiteral(" cannot be used (is a FIFO): the log goes to the terminal")),
                 qPrintable(run.errors.left(3000)));
        QVERIFY(QFileInfo(log).exists() && !QFileInfo(log).isFile()); // left as it was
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
        // The room links were registered while the program started.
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

// --- The child: the program as a test starts it --------------------------
//
// The test runs a copy of its own executable with TAVO_START_CHILD set. The
// copy starts the program the way main() does, answering every message window it
// shows (printing its title and text), so that a test can run start-ups that
// fail with a blocking message. With TAVO_HELPER_QUIT_AFTER_START set, a
// start that succeeds ends right away with 0.
//
// With TAVO_HELPER_ROAD set to "mouse" or "keys", the child walks the main
// road of the program as a person does once the login window is up: sign in
// as alice, Sign Out, sign in again, Exit, by clicking the rendered buttons
// or by typing (Return, Ctrl+O, Ctrl+Q). With "quit" it only quits from the
// login window (Ctrl+Q). The process then ends the way the program does:
// with the event loop's result once the client has quit.
// "agree" and "decline" answer the end-user agreement shown first.
//
// Once started, the child prints "START agreement=<0|1> login=<0|1>": which
// of the two windows the start showed.

namespace StartChild {

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

bool waitFor(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, 20000);
}

// One step of the road; false (with the step named on the output) when it failed.
bool step(const QString& name, const QString& problem)
{
    if (problem.isEmpty()) {
        say(QStringLiteral("STEP ") + name);
        return true;
    }
    say(QStringLiteral("ROAD FAILED at ") + name + QStringLiteral(": ") + problem);
    return false;
}

bool step(const QString& name, bool ok)
{
    return step(name, ok ? QString() : QStringLiteral("condition not met"));
}

bool signIn(Application& app, bool keys)
{
    QML::LoginWindow* login = nullptr;
    if (!step(QStringLiteral("login window shown"), waitFor([&] {
                  login = app.loginWindow();
                  // After a sign-out the window shows while the session
                  // still closes, and its close resets the fields.
                  return login && login->isVisible() && login->loginState() == QML::LoginWindow::None
                         && TestSupport::fieldsShown(login) && !TestSupport::previousSessionOpen(&app);
              })))
        return false;
    QQuickWidget* view = login->view();
    if (!step(QStringLiteral("type the user name"),
              TestSupport::typeInto(view, QStringLiteral("usernameCombo"), QStringLiteral("alice"))))
        return false;
    // The list of stored names that typing opens would lie over the password
    // field: Tab closes it and moves on, as a person would.
    QTest::keyClick(view, Qt::Key_Tab);
    if (!step(QStringLiteral("type the password"),
              TestSupport::typeInto(view, QStringLiteral("passwordField"), QStringLiteral("alice"))))
        return false;
    if (keys)
        QTest::keyClick(view, Qt::Key_Return);
    else if (!step(QStringLiteral("press Sign In"), TestSupport::clickItem(view, QStringLiteral("signInButton"))))
        return false;
    return step(QStringLiteral("main window shown"), waitFor([&] {
                    QPointer<QML::MainWindow> main = app.mainWindow();
                    return main && main->isVisible() && main->view()->rootObject();
                }));
}

// Chooses the entry of the main window's File menu by mouse, or presses its
// shortcut.
bool leave(Application& app, bool keys, const QString& entry, Qt::Key key)
{
    QPointer<QML::MainWindow> main = app.mainWindow();
    if (!main)
        return step(entry, QStringLiteral("no main window"));
    if (!keys)
        return step(QStringLiteral("choose File > ") + entry,
                    TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"), entry));
    if (!step(QStringLiteral("main window active"), TestSupport::activate(main)))
        return false;
    QTest::keyClick(main->view(), key, Qt::ControlModifier);
    return step(QStringLiteral("press Ctrl+") + QKeySequence(key).toString(), QString());
}

// Quits from the login window before any sign-in: Ctrl+Q, the Exit entry's
// shortcut, typed into it.
void quitFromTheLoginWindow(Application& app)
{
    QML::LoginWindow* login = nullptr;
    const bool done = step(QStringLiteral("login window shown"), waitFor([&] {
                               login = app.loginWindow();
                               return login && login->isVisible() && login->view()->rootObject();
                           }))
                      && step(QStringLiteral("login window active"), TestSupport::activate(login));
    if (!done) {
        QCoreApplication::exit(3);
        return;
    }
    QTest::keyClick(login->view(), Qt::Key_Q, Qt::ControlModifier);
    step(QStringLiteral("press Ctrl+Q"), QString());
}

void walkTheMainRoad(Application& app, bool keys)
{
    const bool done = signIn(app, keys) && leave(app, keys, QStringLiteral("Sign Out"), Qt::Key_O)
                      && step(QStringLiteral("main window gone"), waitFor([&] { return app.mainWindow().isNull(); }))
                      && signIn(app, keys)
                      && leave(app, keys, QStringLiteral("Exit ") + QCoreApplication::applicationName(), Qt::Key_Q);
    if (!done)
        QCoreApplication::exit(3);
}

QML::EulaDialog* shownAgreement()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* agreement = qobject_cast<QML::EulaDialog*>(widget))
            if (agreement->isVisible())
                return agreement;
    return nullptr;
}

// The end-user agreement shown first: "I Agree" twice (the first click only
// shows the end of the text), then the login window, left with Ctrl+Q.
void agree(Application& app)
{
    QML::EulaDialog* agreement = nullptr;
    bool done
        = step(QStringLiteral("agreement shown"), waitFor([&] { return (agreement = shownAgreement()); }))
          && step(QStringLiteral("press I Agree"),
                  TestSupport::clickItem(agreement->view(), QStringLiteral("agreeButton")))
          && step(QStringLiteral("agreement still open"),
                  shownAgreement() == agreement && !app.loginWindow()->isVisible())
          && step(QStringLiteral("press I Agree again"),
                  TestSupport::clickItem(agreement->view(), QStringLiteral("agreeButton")))
          && step(QStringLiteral("login window after agreement"),
                  waitFor([&] { return !shownAgreement() && app.loginWindow() && app.loginWindow()->isVisible(); }))
          && step(QStringLiteral("agreement remembered"),
                  Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("eulaAccepted")).toBool())
          && step(QStringLiteral("login window active"), TestSupport::activate(app.loginWindow()));
    if (!done) {
        QCoreApplication::exit(3);
        return;
    }
    QTest::keyClick(app.loginWindow()->view(), Qt::Key_Q, Qt::ControlModifier);
}

// "Cancel", "No" (the agreement stays), "Cancel", "Yes": the program ends.
void decline(Application& app)
{
    QML::EulaDialog* agreement = nullptr;
    QQuickItem* confirmation = nullptr;
    const auto view = [&] { return agreement->view(); };
    const bool done
        = step(QStringLiteral("agreement shown"), waitFor([&] { return (agreement = shownAgreement()); }))
          && step(QStringLiteral("press Cancel"), TestSupport::clickItem(view(), QStringLiteral("cancelButton")))
          && step(QStringLiteral("confirmation shown"), waitFor([&] {
                      confirmation = TestSupport::findItem(view(), QStringLiteral("confirmation"));
                      return confirmation && confirmation->isVisible();
                  }))
          && step(QStringLiteral("press No"), TestSupport::clickItem(view(), QStringLiteral("noButton")))
          && step(QStringLiteral("confirmation gone, agreement open"),
                  waitFor([&] { return !confirmation->isVisible() && shownAgreement() == agreement; }))
          && step(QStringLiteral("press Cancel again"), TestSupport::clickItem(view(), QStringLiteral("cancelButton")))
          && step(QStringLiteral("press Yes"), TestSupport::clickItem(view(), QStringLiteral("yesButton")));
    if (!done)
        QCoreApplication::exit(3);
}

} // namespace

int run(int argc, char** argv)
{
    QTimer answer;
    Program::Options options;
    options.prepare = [&answer](Application& application) {
        QObject::connect(&answer, &QTimer::timeout, &application, [] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<Dialogs::MessageWindow*>(widget);
                if (!box || !box->isVisible() || box->isAnswered())
                    continue;
                std::printf("MESSAGE %s | %s\n", qPrintable(box->windowTitle()), qPrintable(box->text()));
                std::fflush(stdout);
                box->acceptAndClose();
            }
        });
        answer.start(50);
    };
    options.run = [](Application& application) {
        say(QStringLiteral("START agreement=%1 login=%2")
                .arg(shownAgreement() ? 1 : 0)
                .arg(application.loginWindow() && application.loginWindow()->isVisible() ? 1 : 0));
        if (qEnvironmentVariableIsSet("TAVO_HELPER_QUIT_AFTER_START"))
            return 0;
        const QString road = qEnvironmentVariable("TAVO_HELPER_ROAD");
        if (road == QLatin1String("quit"))
            QTimer::singleShot(0, &application, [&application] { quitFromTheLoginWindow(application); });
        else if (road == QLatin1String("agree"))
            QTimer::singleShot(0, &application, [&application] { agree(application); });
        else if (road == QLatin1String("decline"))
            QTimer::singleShot(0, &application, [&application] { decline(application); });
        else if (!road.isEmpty())
            QTimer::singleShot(0, &application, [&application, road] { walkTheMainRoad(application, road == "keys"); });
        const int result = QApplication::exec();
        say(QStringLiteral("EXIT %1").arg(result));
        return result;
    };
    return Program::main(argc, argv, options);
}

} // namespace StartChild

// The test, or (with TAVO_START_CHILD set) the program it starts.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("TAVO_START_CHILD"))
        return StartChild::run(argc, argv);
    QCoreApplication application(argc, argv);
    TestStartup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_startup.moc"
