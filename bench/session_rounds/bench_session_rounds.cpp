// Memory harness (run by hand, not a test): signs in and out again and
// again in one process and prints the resident memory after each round
// (signed out, deferred deletes done) as a ratio to the first round.
//
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/ui/bench_session_rounds [rounds]
//
// The service's simulated network delays are off (TAVO_SERVICE_DELAY_SCALE=0)
// unless the environment sets them.

#include "application/application.h"
#include "application/program.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/components/mainwindow/main_window.h"
#include "Providers/menu_action_provider.h"

#include <Vyx/Client.h>

#include "bench_support.h"

#include <QAction>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>

#include <cstdio>

namespace {

using BenchSupport::residentKiB;
using BenchSupport::waitFor;

// Each of the five passes sends the posted deferred deletes, then runs the loop through waitFor
// with a predicate that is never true, for 20 ms. Objects that are queued for deletion while
// earlier ones are deleted are freed in a later pass, before memory is read.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        waitFor([] { return false; }, 20);
    }
}

int measure(Application& application)
{
    const QStringList arguments = QCoreApplication::arguments();
    // The first argument is the round count, 10 by default and at least 2. A missing or
    // non-numeric argument converts to 0, so it becomes 2.
    const int rounds = qMax(2, arguments.value(1, QStringLiteral("10")).toInt());
    int opened = 0;
    int closed = 0;
    // Round n waits for opened == n and closed == n, so every round must open and close exactly
    // one session. One extra signal would keep each later check false until its timeout.
    QObject::connect(application.client(), &Vyx::Client::sessionOpened, &application, [&opened] { ++opened; });
    QObject::connect(application.client(), &Vyx::Client::sessionClosed, &application, [&closed] { ++closed; });

    long first = 0;
    for (int round = 1; round <= rounds; ++round) {
        QML::LoginWindow* login = nullptr;
        if (!waitFor(
                [&] {
                    login = application.loginWindow();
                    // A sign-in starts only from a visible login window in state None. The window
                    // may be recreated after sign-out, so the pointer is fetched again on every
                    // check.
                    return login && login->isVisible() && login->loginState() == QML::LoginWindow::None;
                },
                10000)) {
            std::printf("round %d: no login window ready within 10 s\n", round);
            return 1;
        }
        login->setUsername(QStringLiteral("alice"));
        login->setPassword(QStringLiteral("alice"));
        login->onSigninClicked();
        if (!waitFor(
                [&] { return opened == round && application.mainWindow() && application.mainWindow()->isVisible(); },
                30000)) {
            std::printf("round %d: session not opened within 30 s\n", round);
            return 1;
        }
        settle();
        // The sign-out goes through the menu action, the way a user triggers it.
        application.menuActionProvider()->getAction(Providers::MenuActionProvider::SignOut)->trigger();
        if (!waitFor([&] { return closed == round && application.loginWindow(); }, 30000)) {
            std::printf("round %d: session not closed within 30 s\n", round);
            return 1;
        }
        settle();
        // The first round's figure is the base for every ratio. For example, 120000 KiB against a
        // first round of 100000 KiB prints 1.200. If the first reading is 0, the ratio prints 0.
        const long resident = residentKiB();
        if (round == 1)
            first = resident;
        std::printf("round %2d: resident %ld KiB, ratio to round 1: %.3f\n", round, resident,
                    first > 0 ? double(resident) / double(first) : 0.0);
    }
    return 0;
}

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
