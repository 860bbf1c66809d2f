#pragma once

// The steps of an end-to-end test that walks the program in a child process
// (a restart needs a second process): each step is said on standard output
// for the parent test to read, a press waits until its item takes a click.

#include "application/application.h"
#include "application/program.h"

#include "ui_driver.h"

#include <QApplication>
#include <QQuickWidget>
#include <QString>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace TestSupport::ChildRoad {

inline void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

inline bool waitFor(const std::function<bool()>& condition, int ms = 20000)
{
    return QTest::qWaitFor(condition, ms);
}

inline bool step(const QString& name, bool ok)
{
    say((ok ? QStringLiteral("STEP ") : QStringLiteral("ROAD FAILED at ")) + name);
    return ok;
}

// Presses a QML item once it takes a click (a loaded machine may take a
// while after a sign-out); the reason is said when it does not.
inline bool press(QQuickWidget* view, const QString& name)
{
    (void)QTest::qWaitFor([&] { return clickable(view, findItem(view, name)).isEmpty(); }, 10000);
    const QString problem = clickItem(view, name);
    if (!problem.isEmpty())
        say(QStringLiteral("PROBLEM ") + name + QStringLiteral(": ") + problem);
    return problem.isEmpty();
}

// The main of a test that walks the program in a child: started with the
// environment variable `variable` set, it is the child, runs the program
// and walks the road the variable names once the loop runs; otherwise it
// runs the test `Test`, which starts the children.
template <class Test>
int runChildOrTest(int argc, char** argv, const char* variable, void (*walk)(Application&, const QString&))
{
    if (qEnvironmentVariableIsSet(variable)) {
        Program::Options options;
        options.run = [variable, walk](Application& application) {
            const QString road = qEnvironmentVariable(variable);
            QTimer::singleShot(0, &application, [&application, road, walk] { walk(application, road); });
            return QApplication::exec();
        };
        return Program::main(argc, argv, options);
    }
    QCoreApplication application(argc, argv);
    Test test;
    return QTest::qExec(&test, argc, argv);
}

} // namespace TestSupport::ChildRoad
