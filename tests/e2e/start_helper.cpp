// Starts the program the way main() does, answering every message window it
// shows (printing its title and text), so that a test can run start-ups that
// fail with a blocking message. With TAVO_HELPER_QUIT_AFTER_START set, a
// start that succeeds ends right away with 0.
//
// With TAVO_HELPER_ROAD set to "mouse" or "keys", the helper walks the main
// road of the program as a person does once the login window is up: sign in
// as alice, Sign Out, sign in again, Exit, by clicking the rendered buttons
// or by typing (Return, Ctrl+O, Ctrl+Q). With "quit" it only quits from the
// login window (Ctrl+Q). The process then ends the way the program does:
// with the event loop's result once the client has quit.
// "agree" and "decline" answer the end-user agreement shown first.
//
// Once started, the helper prints "START agreement=<0|1> login=<0|1>": which
// of the two windows the start showed.

#include "Dialogs/message_window.h"
#include "application/application.h"
#include "libqml/components/eula/eula_dialog.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "application/program.h"

#include "ui_driver.h"

#include <Vyx/Settings.h>

#include <QTimer>

#include <cstdio>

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
            return login && login->isVisible() && login->loginState() == QML::LoginWindow::None;
        })))
        return false;
    QQuickWidget* view = login->view();
    if (!step(QStringLiteral("type the user name"), TestSupport::typeInto(view, QStringLiteral("usernameCombo"),
                                                                          QStringLiteral("alice"))))
        return false;
    // The list of stored names that typing opens would lie over the password
    // field: Tab closes it and moves on, as a person would.
    QTest::keyClick(view, Qt::Key_Tab);
    if (!step(QStringLiteral("type the password"), TestSupport::typeInto(view, QStringLiteral("passwordField"),
                                                                         QStringLiteral("alice"))))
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

int main(int argc, char** argv)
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
