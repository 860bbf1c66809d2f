#pragma once

// Small helpers every test may use.

#include <QCoreApplication>
#include <QEvent>
#include <QTest>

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

} // namespace TestSupport
