// Timed harness (run by hand, not a test): how long the program takes from
// process start to a drawn login window, from the Sign In click to an open
// session against the embedded service, and how much memory it holds once
// signed in. Prints one line per figure.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/ui/bench_startup [--grab main.png]
//
// With --grab, the signed-in main window is also saved as a picture.
//
// The service's simulated network delays are off (TAVO_SERVICE_DELAY_SCALE=0)
// unless the environment sets them, so the figures are the program's own.

#include "application/application.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "application/program.h"
#include "libqml/window/qml_view.h"

#include <Vyx/Client.h>

#include "bench_support.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// Milliseconds since this process started, from the kernel's own record.
double msSinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    QFile uptime(QStringLiteral("/proc/uptime"));
    if (!stat.open(QIODevice::ReadOnly) || !uptime.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray s = stat.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the whole line
    const double up = uptime.readAll().split(' ').value(0).toDouble();
    return (up - startTicks / double(sysconf(_SC_CLK_TCK))) * 1000.0;
}

using BenchSupport::residentKiB;
using BenchSupport::waitFor;

int measure(Application& application);

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("TAVO_SERVICE_DELAY_SCALE"))
        qputenv("TAVO_SERVICE_DELAY_SCALE", "0");
    Program::Options options;
    options.singleInstance = false;
    options.run = [](Application& application) { return measure(application); };
    return Program::main(argc, argv, options);
}

namespace {

// The figures, once the program has started.
int measure(Application& application)
{
    // The login window counts as shown once its scene has been drawn.
    bool drawn = false;
    QML::LoginWindow* login = application.loginWindow();
    if (!login)
        return 1;
    QObject::connect(
        login->view()->quickWindow(), &QQuickWindow::afterRendering, &application, [&drawn] { drawn = true; },
        Qt::DirectConnection);
    login->view()->update();
    if (!waitFor([&] { return login->isVisible() && drawn; }, 10000)) {
        std::printf("login window not shown within 10 s\n");
        return 1;
    }
    std::printf("start to login window shown: %.1f ms\n", msSinceProcessStart());

    bool opened = false;
    QObject::connect(application.client(), &Vyx::Client::sessionOpened, &application, [&opened] { opened = true; });
    QElapsedTimer signin;
    signin.start();
    login->setUsername(QStringLiteral("alice"));
    login->setPassword(QStringLiteral("alice"));
    login->onSigninClicked();
    if (!waitFor([&] { return opened && application.mainWindow() && application.mainWindow()->isVisible(); }, 30000)) {
        std::printf("session not opened within 30 s\n");
        return 1;
    }
    std::printf("sign-in click to session opened: %.1f ms\n", signin.nsecsElapsed() / 1e6);

    waitFor([] { return false; }, 500); // let the main window settle
    std::printf("resident memory once signed in: %ld KiB\n", residentKiB());

    const QStringList arguments = QCoreApplication::arguments();
    const int grab = arguments.indexOf(QStringLiteral("--grab"));
    if (grab > 0 && grab + 1 < arguments.size())
        application.mainWindow()->grab().save(arguments.at(grab + 1));
    return 0;
}

} // namespace
