#pragma once

// The first steps of an end-to-end test on the real application object:
// waiting for the login window, and signing in the way a person does.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"

#include "ui_driver.h"

#include <QPointer>
#include <QQuickItem>
#include <QTest>

namespace TestSupport {

// The main of an end-to-end test: the real program's start, without the
// single-instance check, without the simulated network delays, and with the
// start-up sequence left to the test functions, which run `Test` on the
// application object.
template <class Test>
int runInProgram(int argc, char** argv)
{
    qputenv("TAVO_SERVICE_DELAY_SCALE", "0");
    Program::Options options;
    options.singleInstance = false;
    options.initialize = false;
    options.run = [&argc, argv](Application& app) {
        Test test(&app);
        return QTest::qExec(&test, argc, argv);
    };
    return Program::main(argc, argv, options);
}

// The login window once it is on screen and ready for a sign-in, or null
// after ten seconds.
inline QML::LoginWindow* readyLoginWindow(Application* app)
{
    QML::LoginWindow* login = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            login = app->loginWindow();
            return login && login->isVisible() && login->loginState() == QML::LoginWindow::None
                   && login->view()->rootObject()->property("state").toString() == QLatin1String("signin");
        },
        10000);
    return login && login->isVisible() ? login : nullptr;
}

// Types the user name and password into the login window and presses Sign
// In; the main window once it shows, or null.
inline QPointer<QML::MainWindow> signInByKeys(Application* app, const QString& user, const QString& password)
{
    QML::LoginWindow* login = readyLoginWindow(app);
    if (!login)
        return nullptr;
    typeInto(login->view(), QStringLiteral("usernameCombo"), user);
    QTest::keyClick(login->view(), Qt::Key_Tab);
    typeInto(login->view(), QStringLiteral("passwordField"), password);
    if (!clickItem(login->view(), QStringLiteral("signInButton")).isEmpty())
        return nullptr;
    (void)QTest::qWaitFor([app] { return app->mainWindow() && app->mainWindow()->isVisible(); }, 10000);
    return app->mainWindow();
}

} // namespace TestSupport
