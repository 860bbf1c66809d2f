#pragma once

// Small helpers every test may use.

#include <QCoreApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>

namespace TestSupport {

// Runs the deleteLater() calls waiting in the event queue, and nothing else.
inline void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Processes events until the condition holds, for at most `ms`; whether it
// came. For a check, prefer QTRY_VERIFY / QTRY_COMPARE.
template <typename Condition>
bool waitFor(Condition condition, int ms = 5000)
{
    return QTest::qWaitFor(condition, ms);
}

// Lets the event loop run what was queued before the call (a pass queued
// behind it); whether that pass came. For a check that nothing happens
// later.
inline bool passEventLoop()
{
    bool passed = false;
    QObject context;
    QTimer::singleShot(0, &context, [&passed] { passed = true; });
    return QTest::qWaitFor([&passed] { return passed; }, 5000);
}

} // namespace TestSupport
