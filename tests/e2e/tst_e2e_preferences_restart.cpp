// The General page's automatic sign-in across a restart: the program is
// started twice on one private home ($HOME, $XDG_CONFIG_HOME, $XDG_DATA_HOME).
// The first start checks "Automatic sign-in" in the Preferences opened from
// the login window, presses OK, signs in with "Remember password" and exits;
// the second start signs in by itself. With the box unchecked again the
// start after that stays at the login window.

#include "Dialogs/preferences_window.h"
#include "application/application.h"
#include "application/application_commands.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "child_road.h"
#include "ui_driver.h"

#include <Vyx/Client.h>

#include <QCheckBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdio>
#include <functional>

// Runs the program three times as child processes on one fresh home and judges each start only by
// the marker lines its child prints to standard output.
class TestPreferencesRestart : public QObject
{
    Q_OBJECT

private:
    // One start of the program (this executable as the child) on `home`,
    // walking `road`; its output.
    static QString start(const QString& home, const QString& road)
    {
        // The child inherits the whole environment, with only the home, the two XDG folders, the
        // road and the delay scale replaced, so every start reads and writes settings under
        // `home`.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("TAVO_RESTART_CHILD"), road);
        env.insert(QStringLiteral("TAVO_SERVICE_DELAY_SCALE"), QStringLiteral("0"));
        QProcess process;
        process.setProcessEnvironment(env);
        // Only standard output is read back, so the markers are looked for there alone and
        // whatever the child writes to standard error stays apart.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), QStringList());
        // A child still running after two minutes is killed and reaped; the returned text then
        // holds none of the markers, so the caller's check fails and prints it.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            return QStringLiteral("(did not finish)");
        }
        return QString::fromUtf8(process.readAllStandardOutput());
    }

private slots:
    // The order matters: each start finds the settings the start before it left, so "expect-auto"
    // passes only after "check" stored the box and the password, and "expect-login" only after
    // "expect-auto" unchecked the box.
    void automaticSignInSurvivesARestart()
    {
        // The folder is removed when the test ends, so the three starts share it and nothing from
        // it outlives this test.
        QTemporaryDir home;
        QVERIFY(home.isValid());
        const QString first = start(home.path(), QStringLiteral("check"));
        QVERIFY2(first.contains(QLatin1String("ROAD DONE")), qPrintable(first));
        const QString second = start(home.path(), QStringLiteral("expect-auto"));
        QVERIFY2(second.contains(QLatin1String("SIGNED IN BY ITSELF")), qPrintable(second));
        QVERIFY2(second.contains(QLatin1String("ROAD DONE")), qPrintable(second));
        const QString third = start(home.path(), QStringLiteral("expect-login"));
        QVERIFY2(third.contains(QLatin1String("LOGIN WINDOW WAITS")), qPrintable(third));
        QVERIFY2(third.contains(QLatin1String("ROAD DONE")), qPrintable(third));
    }
};

// --- The child: the program, walked as a person does --------------------------

namespace RestartChild {

namespace {

using TestSupport::ChildRoad::press;
using TestSupport::ChildRoad::say;
using TestSupport::ChildRoad::step;
using TestSupport::ChildRoad::waitFor;

// Clicks the check box's indicator rectangle, as a person does, not the centre of a widget that
// may be wider than its box and text.
void clickBox(QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    const QRect indicator = button->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, indicator.center());
}

// Polls until the login window is shown, its QML root exists and no sign-in is in progress; it
// returns the window last fetched, which callers test only for being non-null.
QML::LoginWindow* readyLogin(Application& app)
{
    QML::LoginWindow* login = nullptr;
    waitFor([&] {
        login = app.loginWindow();
        return login && login->isVisible() && login->view()->rootObject()
               && login->loginState() == QML::LoginWindow::None;
    });
    return login;
}

// The wait defaults to 20 seconds; the automatic sign-in road passes 30000 because that sign-in
// starts on its own and may take longer.
QPointer<QML::MainWindow> shownMain(Application& app, int ms = 20000)
{
    QPointer<QML::MainWindow> main;
    waitFor(
        [&] {
            main = app.mainWindow();
            return main && main->isVisible() && main->view()->rootObject();
        },
        ms);
    return main;
}

// The Preferences from the login window: the General tab's automatic
// sign-in box pressed, then OK.
bool pressAutomaticSignIn(Application& app, QML::LoginWindow* login, bool expectedBefore)
{
    // Each stage goes through step and the function returns false at the first one that fails, so
    // no later widget is touched after a failure.
    if (!step(QStringLiteral("login window active"), TestSupport::activate(login)))
        return false;
    if (!step(QStringLiteral("press Preferences"), press(login->view(), QStringLiteral("preferencesLink"))))
        return false;
    QPointer<Dialogs::PreferencesWindow> window;
    if (!step(QStringLiteral("preferences shown"), waitFor([&] {
                  window = app.commands()->preferencesWindow();
                  return window && window->isVisible();
              })))
        return false;
    // The General tab is chosen by clicking its rectangle on the tab bar, as a person does, not by
    // setting the current index.
    auto* tabs = window->findChild<QTabWidget*>(QStringLiteral("preferencesTabs"));
    const int general = tabs->indexOf(tabs->findChild<QWidget*>(QStringLiteral("generalTab")));
    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(general).center());
    auto* box = window->findChild<QCheckBox*>(QStringLiteral("autoSignin"));
    // `expectedBefore` is false on the first start and true on the second, which checks that the
    // stored choice was read back into the box.
    if (!step(QStringLiteral("automatic sign-in shows the stored state"), box->isChecked() == expectedBefore))
        return false;
    clickBox(box);
    if (!step(QStringLiteral("automatic sign-in pressed"), box->isChecked() != expectedBefore))
        return false;
    QTest::mouseClick(window->okButton(), Qt::LeftButton);
    return step(QStringLiteral("preferences closed by OK"), waitFor([&] { return window.isNull(); }));
}

// With a main window the program is quit from its File menu, whose entry carries the application
// name; from the login window Ctrl+Q is pressed instead.
bool exitProgram(Application& app)
{
    QPointer<QML::MainWindow> main = app.mainWindow();
    if (main) {
        return step(QStringLiteral("choose File > Exit"),
                    TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                 QStringLiteral("Exit ") + QCoreApplication::applicationName())
                        .isEmpty());
    }
    QML::LoginWindow* login = app.loginWindow();
    if (!login || !TestSupport::activate(login))
        return step(QStringLiteral("login window to quit from"), false);
    QTest::keyClick(login->view(), Qt::Key_Q, Qt::ControlModifier);
    return step(QStringLiteral("press Ctrl+Q"), true);
}

// Each known road is a chain of steps joined with &&, so it stops at the first failure; an unknown
// road leaves `done` false.
void walk(Application& app, const QString& road)
{
    bool done = false;
    if (road == QLatin1String("check")) {
        QML::LoginWindow* login = readyLogin(app);
        done = step(QStringLiteral("login window shown"), login) && pressAutomaticSignIn(app, login, false)
               && step(QStringLiteral("login window active"), TestSupport::activate(login))
               && step(QStringLiteral("type the user name"),
                       TestSupport::typeInto(login->view(), QStringLiteral("usernameCombo"), QStringLiteral("alice"))
                           .isEmpty());
        if (done) {
            // Tab moves the keyboard focus from the user name to the password field before the
            // password is typed.
            QTest::keyClick(login->view(), Qt::Key_Tab);
            done = step(QStringLiteral("type the password"),
                        TestSupport::typeInto(login->view(), QStringLiteral("passwordField"), QStringLiteral("alice"))
                            .isEmpty())
                   && step(QStringLiteral("press Remember password"),
                           press(login->view(), QStringLiteral("rememberBox")))
                   && step(QStringLiteral("press Sign In"), press(login->view(), QStringLiteral("signInButton")))
                   && step(QStringLiteral("main window shown"), shownMain(app)) && exitProgram(app);
        }
    } else if (road == QLatin1String("expect-auto")) {
        // Nothing is pressed: the program signs in by itself.
        done = step(QStringLiteral("main window shown"), shownMain(app, 30000));
        if (done)
            say(QStringLiteral("SIGNED IN BY ITSELF"));
        // Switched off again, from the login window after Sign Out.
        QPointer<QML::MainWindow> main = app.mainWindow();
        // The Sign Out menu is chosen only if the main window appeared; with `done` false the null
        // `main` is never used.
        done = done
               && step(QStringLiteral("choose File > Sign Out"),
                       TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                                    QStringLiteral("Sign Out"))
                           .isEmpty());
        QML::LoginWindow* login = done ? readyLogin(app) : nullptr;
        done = done && step(QStringLiteral("login window after sign-out"), login)
               && pressAutomaticSignIn(app, login, true) && exitProgram(app);
    } else if (road == QLatin1String("expect-login")) {
        // A start that signs in by itself would already have a session or a main window by the
        // time the login window is ready, so finding neither shows none was started.
        QML::LoginWindow* login = readyLogin(app);
        // A start that signs in by itself starts the sign-in as the login
        // window comes up; none was started.
        done = step(QStringLiteral("login window shown"), login)
               && step(QStringLiteral("no sign-in by itself"), !app.client()->currentSession() && !app.mainWindow());
        if (done)
            say(QStringLiteral("LOGIN WINDOW WAITS"));
        done = done && exitProgram(app);
    }
    // The parent looks only for "ROAD DONE" in the output; on failure the child quits with exit
    // code 3, so that marker never appears.
    if (done)
        say(QStringLiteral("ROAD DONE"));
    else
        QCoreApplication::exit(3);
}

} // namespace

} // namespace RestartChild

// The same executable is both the test and every child: start sets TAVO_RESTART_CHILD to the road,
// and this call is given that name together with walk.
int main(int argc, char** argv)
{
    return TestSupport::ChildRoad::runChildOrTest<TestPreferencesRestart>(argc, argv, "TAVO_RESTART_CHILD",
                                                                          RestartChild::walk);
}

#include "tst_e2e_preferences_restart.moc"
