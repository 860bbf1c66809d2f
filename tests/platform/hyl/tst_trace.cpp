/*
 * Checks that do_backtrace logs one record right after the record it explains, and that
 * CTraceScope wraps a function in entry and exit records. Each test creates a LogCapture before
 * running the code under test, then reads the records it gathered in the order they were logged.
 * init and cleanup reset the minimum level to ETrace, so a test that raises the level cannot
 * filter the next one. explainAndTrace and tracedFunction stay out of line so that the back-trace
 * and the scope have real frames and names to report.
 */
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Logging/Backtrace.h>
#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/TraceScope.h>

#include <QtTest>

#include "log_capture.h"

using namespace Hyl::Core::Logging;

using TestSupport::LogCapture;

// Out of line and with external linkage, so that the back-trace can name it.
Q_DECL_EXPORT Q_NEVER_INLINE void explainAndTrace()
{
    // The backtrace record takes its level and category from this error record, as
    // backtraceFollowsItsRecord asserts.
    LOG_ERROR() << "something went wrong";
    do_backtrace();
    // Keeps the call above from becoming a tail call, which would drop this frame.
    static volatile int calls = 0;
    calls = calls + 1;
}

Q_DECL_EXPORT Q_NEVER_INLINE void tracedFunction(bool timed)
{
    // Function, file, line and category are passed explicitly, and traceScope compares the entry
    // record against these exact values, so a change here must be mirrored there.
    CTraceScope scope("Worker::tracedFunction", "worker.cpp", 42, timed, "AppLogger");
    LOG_INFO() << "inside";
}

class TestTrace : public QObject
{
    Q_OBJECT

private slots:
    void init() { ApacheLogger::setMinimumLevel(ApacheLogger::ETrace); }
    // Restores the lowest threshold after the tests that raise it, so filtering never carries over
    // into a later test function.
    void cleanup() { ApacheLogger::setMinimumLevel(ApacheLogger::ETrace); }

    void backtraceFollowsItsRecord()
    {
        LogCapture c;
        explainAndTrace();
        // Exactly two records, in order: the error, then the backtrace.
        QCOMPARE(c.records().size(), 2);
        QCOMPARE(c.records().at(0).message, QStringLiteral("something went wrong"));
        const Record& bt = c.records().at(1);
        QCOMPARE(bt.level, quint16(ApacheLogger::EError)); // the level of the record it explains
        QCOMPARE(bt.category, QByteArray("AppLogger"));
        QVERIFY(bt.message.startsWith(QLatin1String("Backtrace:\n#1 ")));
        // mid(1) drops the "Backtrace:" header, which leaves one line per frame, numbered from #1.
        const QStringList frames = bt.message.split(QLatin1Char('\n')).mid(1);
        QVERIFY(frames.size() >= 2);
        // The first frame is the caller of do_backtrace, not do_backtrace itself.
        QVERIFY2(frames.first().contains(QLatin1String("explainAndTrace")), qPrintable(frames.first()));
        QVERIFY(frames.at(1).startsWith(QLatin1String("#2 ")));
    }

    void backtraceTakesTraceLevel()
    {
        LogCapture c;
        LOG_TRACE() << "count changed";
        // With no explicit level, the backtrace takes the level of the record logged just before
        // it, here ETrace.
        do_backtrace();
        QCOMPARE(c.records().size(), 2);
        QCOMPARE(c.records().at(1).level, quint16(ApacheLogger::ETrace));
    }

    void backtraceWithExplicitLevel()
    {
        LogCapture c;
        do_backtrace(ApacheLogger::EWarning);
        QCOMPARE(c.records().size(), 1);
        QCOMPARE(c.records().at(0).level, quint16(ApacheLogger::EWarning));
    }

    void backtraceFilteredWithItsLevel()
    {
        ApacheLogger::setMinimumLevel(ApacheLogger::EInfo);
        LogCapture c;
        // EDebug is below the EInfo threshold, so the backtrace is dropped like any other record
        // at that level.
        do_backtrace(ApacheLogger::EDebug);
        QVERIFY(c.records().isEmpty());
    }

    void traceScope_data()
    {
        QTest::addColumn<bool>("timed");
        QTest::newRow("plain") << false;
        QTest::newRow("timed") << true;
    }

    void traceScope()
    {
        QFETCH(bool, timed);
        LogCapture c;
        tracedFunction(timed);
        // Three records: the entry record, the body's "inside", and the exit record.
        QCOMPARE(c.records().size(), 3);
        const Record& in = c.records().at(0);
        const Record& out = c.records().at(2);
        QCOMPARE(in.message, QStringLiteral("Entering"));
        QCOMPARE(in.function, QByteArray("Worker::tracedFunction"));
        QCOMPARE(in.file, QByteArray("worker.cpp"));
        QCOMPARE(in.line, 42);
        QCOMPARE(in.level, quint16(ApacheLogger::ETrace));
        QCOMPARE(c.records().at(1).message, QStringLiteral("inside"));
        QCOMPARE(out.function, QByteArray("Worker::tracedFunction"));
        if (timed) {
            QVERIFY(out.message.startsWith(QLatin1String("Leaving after ")));
            QVERIFY(out.message.endsWith(QLatin1String(" ms")));
        } else {
            QCOMPARE(out.message, QStringLiteral("Leaving"));
        }
    }

    void traceScopeFiltered()
    {
        ApacheLogger::setMinimumLevel(ApacheLogger::EDebug);
        LogCapture c;
        tracedFunction(true);
        // At an EDebug threshold the entry and exit records, both at ETrace, are dropped, and only
        // the LOG_INFO record is left.
        QCOMPARE(c.records().size(), 1);
        QCOMPARE(c.records().at(0).message, QStringLiteral("inside"));
    }

    void traceScopeNullTexts()
    {
        LogCapture c;
        {
            // Null texts must not crash, and the test expects the category to come out as
            // "AppLogger".
            CTraceScope scope(nullptr, nullptr, 0, false, nullptr);
        }
        QCOMPARE(c.records().size(), 2);
        QCOMPARE(c.records().at(0).category, QByteArray("AppLogger"));
    }
};

QTEST_GUILESS_MAIN(TestTrace)
#include "tst_trace.moc"
