#pragma once

// The steps of an end-to-end test that walks the program in a child process
// (a restart needs a second process): each step is said on standard output
// for the parent test to read, a press waits until its item takes a click.

#include "ui_driver.h"

#include <QQuickWidget>
#include <QString>
#include <QTest>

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

} // namespace TestSupport::ChildRoad
