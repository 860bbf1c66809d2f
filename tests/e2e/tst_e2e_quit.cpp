// Quitting with a session open: the real program in a child process (this
// executable, run beside the program) signs in, has the team-telephony
// window, a call's window and a chat open, and is quit the ways a person
// quits it (with the call going, Exit asks first and End is pressed); the
// whole end of the program, its teardown included, writes no QML warning
// and ends with 0.

#include "application/application.h"
#include "application/program.h"
#include "Dialogs/message_window.h"
#include "Providers/menu_action_provider.h"
#include "libqml/components/blf_window/blf_window.h"
#include "libqml/components/communicationswindow/communications_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include <Vyx/Client.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Service.h>

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include "e2e_sign_in.h"
#include "ui_driver.h"

#include <cstdio>
#include <memory>

namespace QuitChild {

// Guarded pointers to the visible call and chat windows, so a window destroyed while the list is
// held reads as null.
QList<QPointer<QML::CommunicationsWindow>> commsWindows()
{
    QList<QPointer<QML::CommunicationsWindow>> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QML::CommunicationsWindow*>(w))
            if (window->isVisible())
                out << window;
    return out;
}

// Exit with the call going asks first ("Ending Communication"); End, as a
// person quitting answers. Empty once answered.
QString endWhenAsked()
{
    Dialogs::MessageWindow* box = nullptr;
    // Polls for up to 10 s; when several message windows are visible, box ends up as the last one
    // in topLevelWidgets() order.
    const bool asked = QTest::qWaitFor(
        [&box] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* shown = qobject_cast<Dialogs::MessageWindow*>(w); shown && shown->isVisible())
                    box = shown;
            return box != nullptr;
        },
        10000);
    // A missing box and a box with another title both yield a problem text, which makes the child
    // exit with 3.
    if (!asked || box->windowTitle() != QLatin1String("Ending Communication"))
        return QStringLiteral("Exit with a call going did not ask \"Ending Communication\"");
    // The End button is found by its text; clicking it returns the empty string that means the
    // quit is under way.
    for (QAbstractButton* button : box->buttonBox()->buttons())
        if (button->text() == QLatin1String("End")) {
            QTest::mouseClick(button, Qt::LeftButton);
            return QString();
        }
    return QStringLiteral("the question has no End");
}

// What stood in the way, or empty once the quit is under way.
QString openWindowsAndQuit(Application& app, const QString& how, std::unique_ptr<Vyx::Service::Scenario>& scenario)
{
    // Signs in by typing alice/alice; a null pointer means no main window appeared.
    QPointer<QML::MainWindow> main = TestSupport::signInByKeys(&app, QStringLiteral("alice"), QStringLiteral("alice"));
    if (!main)
        return QStringLiteral("no main window");
    if (!QTest::qWaitFor([&main] { return main && main->blfWindow() && main->blfWindow()->isVisible(); }, 10000))
        return QStringLiteral("no team-telephony window");
    // The scenario is stored in the caller's unique_ptr because it keeps running after this
    // function returns; a local one would be destroyed at the return.
    scenario = std::make_unique<Vyx::Service::Scenario>(app.service());
    QString error;
    // A call placed to bob (its window), and a chat from carol.
    if (!scenario->parse(QStringLiteral("call bob\nmessage carol \"hello there\"\n"), &error))
        return error;
    scenario->start();
    // The call window must appear before any way of quitting is tried, so every quit happens with
    // a call going.
    if (!QTest::qWaitFor([] { return !commsWindows().isEmpty(); }, 10000))
        return QStringLiteral("no call window");
    if (how == QLatin1String("ctrl-q")) {
        if (!TestSupport::activate(main))
            return QStringLiteral("the main window does not become active");
        QTest::keyClick(main->view(), Qt::Key_Q, Qt::ControlModifier);
        return endWhenAsked();
    }
    if (how == QLatin1String("conversations-then-ctrl-q")) {
        // A look at the Conversations menu, which lists the open windows,
        // closed again with Escape; then Ctrl+Q.
        if (!TestSupport::activate(main))
            return QStringLiteral("the main window does not become active");
        QMenuBar* bar = TestSupport::menuBarOf(main);
        QMenu* menu = TestSupport::barMenu(bar, QStringLiteral("Conversations"));
        if (!menu)
            return QStringLiteral("no Conversations menu");
        // The click lands on the centre of the Conversations title in the menu bar; the pointer is
        // moved there first, as a person's would be.
        const QPoint title = bar->actionGeometry(menu->menuAction()).center();
        QTest::mouseMove(bar, title);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, title);
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
            return QStringLiteral("the Conversations menu did not open");
        QTest::keyClick(menu, Qt::Key_Escape);
        if (!QTest::qWaitFor([menu] { return !menu->isVisible(); }))
            return QStringLiteral("Escape left the Conversations menu open");
        // The menu took the keyboard, so the main window must be active again for Ctrl+Q to reach
        // its view.
        if (!TestSupport::activate(main))
            return QStringLiteral("the main window does not become active again");
        QTest::keyClick(main->view(), Qt::Key_Q, Qt::ControlModifier);
        return endWhenAsked();
    }
    if (how == QLatin1String("file-exit")) {
        const QString problem
            = TestSupport::chooseMenuEntry(TestSupport::menuBarOf(main), QStringLiteral("File"),
                                           QStringLiteral("Exit ") + QCoreApplication::applicationName());
        return problem.isEmpty() ? endWhenAsked() : problem;
    }
    if (how == QLatin1String("tray-exit")) {
        // The tray menu is recognised as a top-level QMenu holding the Sign Out action; if several
        // do, the last one found is used.
        QAction* signOut = app.menuActionProvider()->getAction(Providers::MenuActionProvider::SignOut);
        QMenu* tray = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* menu = qobject_cast<QMenu*>(w))
                if (menu->actions().contains(signOut))
                    tray = menu;
        if (!tray)
            return QStringLiteral("no tray menu");
        tray->popup(QPoint(40, 40));
        if (!QTest::qWaitForWindowExposed(tray))
            return QStringLiteral("the tray menu did not show");
        const QString problem = TestSupport::clickMenuEntry(tray, QStringLiteral("Exit"));
        return problem.isEmpty() ? endWhenAsked() : problem;
    }
    // The quit is queued, so it happens once control is back in the event loop; no End question is
    // awaited, and the empty return means no problem.
    if (how == QLatin1String("asked-to-quit")) {
        // What the desktop does when its session ends: the application is
        // asked to quit, with no window of the program involved.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        return QString();
    }
    if (how == QLatin1String("call-window-ctrl-q")) {
        // The list cannot be empty here, since the wait for a call window above succeeded.
        QPointer<QML::CommunicationsWindow> window = commsWindows().first();
        if (!TestSupport::activate(window))
            return QStringLiteral("the call window does not become active");
        // The shortcut goes to the window's focus widget when it has one, otherwise to the window
        // itself.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window.data(), Qt::Key_Q, Qt::ControlModifier);
        return endWhenAsked();
    }
    return QStringLiteral("unknown way to quit: ") + how;
}

int run(int argc, char** argv)
{
    // Set before Program::main runs, so the service reads the scale of 0 when it starts.
    qputenv("TAVO_SERVICE_DELAY_SCALE", "0");
    const QString how = qEnvironmentVariable("TAVO_QUIT_CHILD");
    std::unique_ptr<Vyx::Service::Scenario> scenario;
    Program::Options options;
    options.singleInstance = false;
    options.run = [&how, &scenario](Application& app) {
        QString problem;
        // Zero-delay timer: the windows are opened and the quit started from inside the event
        // loop; any problem ends the loop with 3.
        QTimer::singleShot(0, &app, [&] {
            problem = openWindowsAndQuit(app, how, scenario);
            if (!problem.isEmpty())
                QCoreApplication::exit(3);
        });
        const int code = QApplication::exec();
        // Markers on stderr are what the parent process reads: a problem line, then the loop's
        // exit code.
        if (!problem.isEmpty())
            std::fprintf(stderr, "QUIT-CHILD-PROBLEM %s\n", qPrintable(problem));
        std::fprintf(stderr, "QUIT-CHILD-LOOP-ENDED %d\n", code);
        return code;
    };
    const int code = Program::main(argc, argv, options);
    // Printed after Program::main returns, so the parent's check for "QUIT-CHILD-END 0" covers the
    // whole teardown and not just the end of the event loop.
    std::fprintf(stderr, "QUIT-CHILD-END %d\n", code);
    return code;
}

} // namespace QuitChild

class TestQuit : public QObject
{
    Q_OBJECT

private slots:
    // Each row's string is passed to the child in TAVO_QUIT_CHILD and selects one branch of
    // openWindowsAndQuit.
    void quitWithASessionOpenWritesNoQmlWarning_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Ctrl+Q in the main window") << QStringLiteral("ctrl-q");
        QTest::newRow("Ctrl+Q after a look at the Conversations menu") << QStringLiteral("conversations-then-ctrl-q");
        QTest::newRow("File > Exit") << QStringLiteral("file-exit");
        QTest::newRow("Ctrl+Q in the call window") << QStringLiteral("call-window-ctrl-q");
        QTest::newRow("Exit from the tray") << QStringLiteral("tray-exit");
        QTest::newRow("the desktop asks the program to quit") << QStringLiteral("asked-to-quit");
    }

    void quitWithASessionOpenWritesNoQmlWarning()
    {
        QFETCH(QString, how);
        // The child is this same executable; main() sees TAVO_QUIT_CHILD and runs QuitChild::run
        // instead of the tests.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TAVO_QUIT_CHILD"), how);
        // Every warning of the run on the terminal.
        environment.insert(QStringLiteral("TAVO_LOG_STDERR_LEVEL"), QStringLiteral("3"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(), QStringList());
        QVERIFY(child.waitForStarted());
        // The child gets 90 s to sign in, open its windows and end; only then is stderr read.
        QVERIFY2(child.waitForFinished(90000), "the program did not end");
        const QString err = QString::fromLocal8Bit(child.readAllStandardError());
        // On failure only the last 2000 characters of stderr are shown.
        QVERIFY2(!err.contains(QStringLiteral("QUIT-CHILD-PROBLEM")), qPrintable(err.right(2000)));
        QVERIFY2(err.contains(QStringLiteral("QUIT-CHILD-END 0")), qPrintable(err.right(2000)));
        QStringList qmlWarnings;
        // Each line matching any of the four patterns is one warning; for example "x.qml:12:
        // TypeError: Cannot read property 'a' of null" matches both ".qml:" and "of null" and is
        // counted once.
        for (const QString& line : err.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("QML: ")) || line.contains(QStringLiteral(".qml:"))
                || line.contains(QStringLiteral("of null")) || line.contains(QStringLiteral("of undefined")))
                qmlWarnings << line;
        // The message gives the total count and at most the first five lines.
        QVERIFY2(qmlWarnings.isEmpty(), qPrintable(QStringLiteral("%1 QML warnings, the first: %2")
                                                       .arg(qmlWarnings.size())
                                                       .arg(qmlWarnings.mid(0, 5).join(QLatin1Char('\n')))));
    }
};

int main(int argc, char** argv)
{
    // The environment variable decides the role: child program or test runner.
    if (qEnvironmentVariableIsSet("TAVO_QUIT_CHILD"))
        return QuitChild::run(argc, argv);
    // The parent only starts and watches the child, so a QCoreApplication is enough here.
    QCoreApplication application(argc, argv);
    TestQuit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_e2e_quit.moc"
