/*
 * Tests the reference count kept by RefCountable and the SmartPtr handle that drives it. The tests
 * check the counts, the deletions and the exact log records written along the way. A Counted
 * object bumps a caller's integer when destroyed, so a test can see how many deletions happened.
 * setCount walks a count to a value with tracing paused, so setup writes no trace lines. Each test
 * opens a LogCapture after its setup so only the step under test is compared, back-trace records
 * are filtered out or counted on their own, and addresses are formatted the way the library prints
 * them so whole messages can be compared.
 */
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/RefCountable.h>
#include <Hyl/Core/Refcounting/SmartPtr.h>

#include <QObject>
#include <QtTest>

#include "log_capture.h"

using Hyl::Core::RefCountable;
using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;
using Hyl::Core::Refcounting::SmartPtr;

namespace Sample {

// A counted object that tells when it dies.
class Counted : public RefCountable
{
public:
    // autoDelete and trace go straight to RefCountable, together with the type name that appears
    // in its messages; deaths must outlive the object, since the destructor writes through it.
    explicit Counted(int* deaths, bool autoDelete = true, bool trace = false)
        : RefCountable(autoDelete, trace, "Sample::Counted")
        , m_Deaths(deaths)
    {}
    // Counts deletions: tests compare the pointed-to integer to see whether releasing the last
    // handle deleted the object, and how many times.
    ~Counted() override { ++*m_Deaths; }
    int value() const { return 7; }

    // Reaches the target only through Reference and Unreference, one step at a time, so
    // setCount(10000) from 0 makes 10000 calls; tracing is switched off meanwhile and restored
    // afterwards so the walk adds no trace records, and tests open their capture only after
    // calling it.
    void setCount(qint32 count)
    {
        // Walk the count there through the public operations, quietly.
        const bool trace = isTraced();
        setTrace(false);
        while (ReferenceCount() < count)
            Reference();
        while (ReferenceCount() > count)
            Unreference();
        setTrace(trace);
    }

private:
    // Not owned: the caller's counter, written only by the destructor.
    int* m_Deaths;
};

// A counted Qt object: RefCountable sits after QObject in the layout.
class CountedObject : public QObject, public RefCountable
{
    Q_OBJECT
public:
    // Traced from the start (second argument true), so every count change writes a record, which
    // tracedObjectRecordsEveryChange relies on; RefCountable is the second base, so its address is
    // offset from the QObject address.
    CountedObject()
        : RefCountable(true, true, "Sample::CountedObject")
    {
        setObjectName(QStringLiteral("counted"));
    }
};

} // namespace Sample

namespace {

using TestSupport::LogCapture;

// Records other than the back-traces that follow some of them.
QList<Record> withoutBacktraces(const LogCapture& capture)
{
    // Drops records whose function is do_backtrace, leaving trace and assertion records in the
    // order they were written.
    return capture.where([](const Record& r) { return r.function != "do_backtrace"; });
}

// Counts the back-trace records alone, so tests can check how many followed the errors without
// knowing their text.
int backtraces(const LogCapture& capture)
{
    return capture.byFunction("do_backtrace").size();
}

QString address(const void* p)
{
    // Zero-pads to two hex digits per pointer byte, e.g. on a 64-bit build 0x1000 becomes
    // 0x0000000000001000, matching the addresses inside the library's messages so those can be
    // compared whole.
    return QStringLiteral("0x%1").arg(quintptr(p), int(sizeof(void*) * 2), 16, QLatin1Char('0'));
}

// Text that follows each failed count assertion in the expected messages.
const char* const RefcountError = "Refcount error!";

} // namespace

class TestRefcounting : public QObject
{
    Q_OBJECT

private slots:
    // Keeps log output off stderr while the records still reach the captures the tests open.
    void initTestCase() { ApacheLogger::setEchoToStderr(false); }

    void nullHandleChangesNothing()
    {
        // Opened before the handles, so any record from constructing, copying or clearing a null
        // handle would show up.
        LogCapture capture;
        {
            SmartPtr<Sample::Counted> a(nullptr);
            SmartPtr<Sample::Counted> b(a);
            a = nullptr;
            // Assigns a typed null raw pointer, the other assignment path beside the nullptr
            // assignment above.
            b = static_cast<Sample::Counted*>(nullptr);
            QVERIFY(a.isNull());
            QVERIFY(b.isNull());
        }
        QVERIFY(capture.records().isEmpty());
    }

    void lastHandleDeletesOnce()
    {
        int deaths = 0;
        auto* object = new Sample::Counted(&deaths);
        // A fresh object starts at count 0; only handles raise it.
        QCOMPARE(object->ReferenceCount(), 0);
        {
            SmartPtr<Sample::Counted> a(object);
            QCOMPARE(object->ReferenceCount(), 1);
            {
                // Copy construction and then copy assignment into the empty c each add one, giving
                // 2 then 3.
                SmartPtr<Sample::Counted> b(a);
                QCOMPARE(object->ReferenceCount(), 2);
                SmartPtr<Sample::Counted> c;
                c = b;
                QCOMPARE(object->ReferenceCount(), 3);
                QCOMPARE(c->value(), 7);
            }
            // b and c left scope, each releasing one, so the count goes from 3 back to 1 and the
            // object still lives.
            QCOMPARE(object->ReferenceCount(), 1);
            QCOMPARE(deaths, 0);
        }
        // Dropping the last handle took the count to 0 and, with autoDelete on by default, deleted
        // the object exactly once.
        QCOMPARE(deaths, 1);
    }

    void assigningReleasesTheOldObject()
    {
        int deaths = 0;
        auto* first = new Sample::Counted(&deaths);
        auto* second = new Sample::Counted(&deaths);
        SmartPtr<Sample::Counted> handle(first);
        // Taking second releases first, whose count falls from 1 to 0 so it is deleted: deaths is
        // 1 while second holds the single reference.
        handle = second;
        QCOMPARE(deaths, 1);
        QCOMPARE(second->ReferenceCount(), 1);
        QCOMPARE(handle.get(), second);
        // Clearing the handle releases second the same way, so deaths reaches 2.
        handle = nullptr;
        QCOMPARE(deaths, 2);
        QVERIFY(handle.isNull());
    }

    void assigningTheHeldObjectChangesNoCount()
    {
        int deaths = 0;
        auto* object = new Sample::Counted(&deaths);
        SmartPtr<Sample::Counted> handle(object);
        // The capture starts after the handle exists, so only the two assignments below are
        // watched.
        LogCapture capture;
        handle = object;
        // Self-assignment, like re-assigning the held pointer, must leave the count at 1 and write
        // nothing; releasing before re-taking would drop the count to 0 and delete the object,
        // which deaths == 0 rules out.
        handle = handle;
        QCOMPARE(object->ReferenceCount(), 1);
        QCOMPARE(deaths, 0);
        QVERIFY(capture.records().isEmpty());
    }

    void withoutAutoDeleteTheObjectSurvives()
    {
        int deaths = 0;
        // Lives on the stack, so autoDelete is false: the handle's release must only lower the
        // count, never delete.
        Sample::Counted object(&deaths, false);
        {
            SmartPtr<Sample::Counted> handle(&object);
            QCOMPARE(object.ReferenceCount(), 1);
        }
        QCOMPARE(object.ReferenceCount(), 0);
        QCOMPARE(deaths, 0);
    }

    void releasingTheLastReferenceClearsTheHandle()
    {
        // The handle is already empty when the object's destructor runs.
        struct Watcher : RefCountable
        {
            SmartPtr<Watcher>* handle = nullptr;
            bool* sawEmpty = nullptr;
            // Reads the handle back through the stored pointer during destruction; sawEmpty turns
            // true only if this destructor runs and the handle is already null by then.
            ~Watcher() override { *sawEmpty = handle->isNull(); }
        };
        bool sawEmpty = false;
        auto* watcher = new Watcher;
        watcher->sawEmpty = &sawEmpty;
        // The handle lives on the heap so the watcher can be given its address before it is
        // destroyed; deleting the handle releases the only reference.
        auto* handle = new SmartPtr<Watcher>(watcher);
        watcher->handle = handle;
        delete handle;
        QVERIFY(sawEmpty);
    }

    void referenceAtMinusOne()
    {
        int deaths = 0;
        Sample::Counted object(&deaths, false);
        object.Unreference(); // count -1, with its own records
        QCOMPARE(object.ReferenceCount(), -1);
        // Opened after the first Unreference, so only the records of Reference from -1 are
        // checked.
        LogCapture capture;
        object.Reference();
        QCOMPARE(object.ReferenceCount(), 0);
        const QList<Record> plain = withoutBacktraces(capture);
        // -1 counts as above every limit: the trace record, then the error.
        QCOMPARE(plain.size(), 2);
        // The trace record is written at level 0 even though this object was built with tracing
        // off, and it comes before the level 4 assertion from the same function.
        QCOMPARE(plain.at(0).level, quint16(0));
        QCOMPARE(plain.at(0).message, address(&object) + QStringLiteral(" Refcount upping to 0 for Sample::Counted"));
        QCOMPARE(plain.at(0).function, QByteArray("Hyl::Core::RefCountable::Reference"));
        QCOMPARE(plain.at(1).level, quint16(4));
        QCOMPARE(plain.at(1).message, QStringLiteral("Assertion 'm_RefCount > 0' failed: ") + RefcountError);
        QCOMPARE(plain.at(1).function, QByteArray("Hyl::Core::RefCountable::Reference"));
        QCOMPARE(plain.at(1).category, QByteArray("AppLogger"));
        QVERIFY(plain.at(1).file.endsWith("Hyl/Core/RefCountable.h"));
        // Two back-traces in all, and the final record is one of them.
        QCOMPARE(backtraces(capture), 2);
        QCOMPARE(capture.records().last().function, QByteArray("do_backtrace"));
    }

    void unreferenceAtZero()
    {
        int deaths = 0;
        Sample::Counted object(&deaths, true);
        LogCapture capture;
        // Returns false because nothing was deleted: the count went from 0 to -1 rather than
        // reaching 0, so deaths stays 0 even with autoDelete on.
        QCOMPARE(object.Unreference(), false);
        QCOMPARE(object.ReferenceCount(), -1);
        QCOMPARE(deaths, 0);
        const QList<Record> plain = withoutBacktraces(capture);
        QCOMPARE(plain.size(), 2);
        QCOMPARE(plain.at(0).level, quint16(0));
        QCOMPARE(plain.at(0).message,
                 address(&object) + QStringLiteral(" Refcount lowering to -1 for Sample::Counted"));
        QCOMPARE(plain.at(0).function, QByteArray("Hyl::Core::RefCountable::Unreference"));
        QCOMPARE(plain.at(1).level, quint16(4));
        QCOMPARE(plain.at(1).message, QStringLiteral("Assertion 'm_RefCount > 0' failed: ") + RefcountError);
        QCOMPARE(backtraces(capture), 2);
        object.Reference(); // back to 0 for the destructor's peace of mind
    }

    void unreferenceAboveTheLimit()
    {
        int deaths = 0;
        Sample::Counted object(&deaths, true);
        // Walks up to 10000 before the capture opens, putting the count where the upper check
        // fires.
        object.setCount(10000);
        LogCapture capture;
        // Lowering 10000 to 9999 still reports 'm_RefCount < REFCOUNT_MAX', so the check looks at
        // the count before the change; false means no deletion.
        QCOMPARE(object.Unreference(), false);
        QCOMPARE(object.ReferenceCount(), 9999);
        const QList<Record> plain = withoutBacktraces(capture);
        QCOMPARE(plain.size(), 2);
        QCOMPARE(plain.at(0).message,
                 address(&object) + QStringLiteral(" Refcount lowering to 9999 for Sample::Counted"));
        QCOMPARE(plain.at(1).message, QStringLiteral("Assertion 'm_RefCount < REFCOUNT_MAX' failed: ") + RefcountError);
        object.setCount(0);
    }

    void referenceAtTheLimitTracesButTheHandleWaits()
    {
        int deaths = 0;
        Sample::Counted object(&deaths, false);
        // Starts one below 10000 so that the three handles cross the point where the checks begin.
        object.setCount(9999);
        LogCapture capture;
        {
            // 9999 -> 10000: below the limit before the call, nothing is written.
            SmartPtr<Sample::Counted> first(&object);
            QVERIFY(capture.records().isEmpty());
            QCOMPARE(object.ReferenceCount(), 10000);

            // At 10000 Reference() traces with a back-trace, the handle does not.
            SmartPtr<Sample::Counted> second(&object);
            QList<Record> plain = withoutBacktraces(capture);
            QCOMPARE(plain.size(), 1);
            QCOMPARE(plain.at(0).function, QByteArray("Hyl::Core::RefCountable::Reference"));
            QCOMPARE(plain.at(0).message,
                     address(&object) + QStringLiteral(" Refcount upping to 10001 for Sample::Counted"));
            // The back-trace follows Reference's trace record; the handle itself stays silent at
            // 10000, one step later than Reference.
            QCOMPARE(backtraces(capture), 1);
            capture.clear();

            // At 10001 the handle's own record comes first.
            SmartPtr<Sample::Counted> third(&object);
            plain = withoutBacktraces(capture);
            QCOMPARE(plain.size(), 2);
            QCOMPARE(plain.at(0).level, quint16(0));
            // The handle's record names the handle's own address first, then the object's.
            QCOMPARE(plain.at(0).message, QStringLiteral("SmartPtr ") + address(&third)
                                              + QStringLiteral(" calling Reference() for ") + address(&object));
            QVERIFY(plain.at(0).function.startsWith("Hyl::Core::Refcounting::SmartPtr<class "));
            QVERIFY(plain.at(0).function.endsWith("Sample::Counted>::SmartPtr"));
            QVERIFY(plain.at(0).file.endsWith("Hyl/Core/Refcounting/SmartPtr.h"));
            QCOMPARE(plain.at(1).function, QByteArray("Hyl::Core::RefCountable::Reference"));
            capture.clear();

            // Member access checks the count.
            QCOMPARE(third->value(), 7);
            plain = withoutBacktraces(capture);
            QCOMPARE(plain.size(), 1);
            // The check only logs: value() still returned 7 through the handle at count 10002.
            QCOMPARE(plain.at(0).level, quint16(4));
            QCOMPARE(plain.at(0).message,
                     QStringLiteral("Assertion '!m_T || m_T->ReferenceCount() < REFCOUNT_MAX' failed: ")
                         + RefcountError);
            QVERIFY(plain.at(0).function.endsWith("Sample::Counted>::operator ->"));
            QCOMPARE(backtraces(capture), 1);
            capture.clear();
        }
        // Destroying the three handles: traces and limit errors on the way down.
        QCOMPARE(object.ReferenceCount(), 9999);
        bool sawDestructorTrace = false;
        // Only checks that some destructor trace exists, not how many there were or in what order.
        for (const Record& r : withoutBacktraces(capture)) {
            if (r.function.endsWith(">::~SmartPtr")) {
                sawDestructorTrace = true;
                QVERIFY(r.message.contains(QLatin1String(" calling Unreference() for ")));
            }
        }
        QVERIFY(sawDestructorTrace);
        object.setCount(0);
    }

    void assignmentAboveTheLimitReportsTheCount()
    {
        int deaths = 0;
        Sample::Counted object(&deaths, false);
        // Taken at count 0, so it becomes 1; setCount then raises it to 10000 while the handle
        // still holds its one reference.
        SmartPtr<Sample::Counted> handle(&object);
        object.setCount(10000);
        LogCapture capture;
        handle = &object; // same object: only the count check
        const QList<Record> plain = withoutBacktraces(capture);
        QCOMPARE(plain.size(), 1);
        QCOMPARE(plain.at(0).message,
                 QStringLiteral("Assertion '!m_T || m_T->ReferenceCount() < REFCOUNT_MAX' failed: ") + RefcountError);
        QVERIFY(plain.at(0).function.endsWith("Sample::Counted>::operator ="));
        // Same pointer, so the count is unchanged.
        QCOMPARE(object.ReferenceCount(), 10000);
        // Leaves just the handle's reference, which its destructor drops to 0 without deleting,
        // since autoDelete is false.
        object.setCount(1);
    }

    void memberAccessOnAnEmptyHandle()
    {
        SmartPtr<Sample::Counted> empty;
        LogCapture capture;
        // Calls operator-> directly so the returned null can be inspected instead of dereferenced.
        const Sample::Counted* result = empty.operator->();
        QCOMPARE(result, static_cast<const Sample::Counted*>(nullptr));
        const QList<Record> plain = withoutBacktraces(capture);
        QCOMPARE(plain.size(), 1);
        QCOMPARE(plain.at(0).level, quint16(4));
        QCOMPARE(plain.at(0).message, QStringLiteral("Assertion 'm_T' failed: NULL pointer dereference"));
        QCOMPARE(backtraces(capture), 1);
        // The back-trace comes after the error record.
        QCOMPARE(capture.records().last().function, QByteArray("do_backtrace"));
    }

    void tracedObjectRecordsEveryChange()
    {
        // A heap object with autoDelete and tracing on; the handles in the inner block delete it
        // when a is destroyed, so it must not be freed here.
        auto* object = new Sample::CountedObject;
        LogCapture capture;
        {
            SmartPtr<Sample::CountedObject> a(object);
            SmartPtr<Sample::CountedObject> b(a);
        }
        // Construction from the raw pointer: Reference() traces (the handle
        // does too, since the object is traced).
        const QList<Record> plain = withoutBacktraces(capture);
        QStringList messages;
        for (const Record& r : plain)
            messages << r.message;
        // The handle prints the QObject address, while the count record below uses the
        // RefCountable subobject's address; the two differ because RefCountable is the second
        // base.
        const QString objectText = address(static_cast<QObject*>(object));
        // Eight records, two for each of the four steps (a built, b copied, b destroyed, a
        // destroyed): the handle's record, then the count record. That puts counts 1, 2, 1 and 0
        // at indices 1, 3, 5 and 7.
        QCOMPARE(messages.size(), 8);
        QVERIFY(messages.at(0).startsWith(QLatin1String("SmartPtr ")));
        QVERIFY(messages.at(0).contains(QStringLiteral(" calling Reference() for ") + objectText));
        // Streamed as a Qt object: its class follows the address.
        QVERIFY(messages.at(0).contains(QLatin1String("Sample::CountedObject")));
        QCOMPARE(messages.at(1), address(static_cast<RefCountable*>(object))
                                     + QStringLiteral(" Refcount upping to 1 for Sample::CountedObject"));
        QVERIFY(messages.at(3).endsWith(QLatin1String(" Refcount upping to 2 for Sample::CountedObject")));
        QVERIFY(messages.at(4).contains(QLatin1String(" calling Unreference() for ")));
        QVERIFY(messages.at(5).endsWith(QLatin1String(" Refcount lowering to 1 for Sample::CountedObject")));
        QVERIFY(messages.at(7).endsWith(QLatin1String(" Refcount lowering to 0 for Sample::CountedObject")));
        // No record is an error: every one is at level 0.
        for (const Record& r : plain)
            QCOMPARE(r.level, quint16(0));
    }

    void assigningAFreshObjectTracesAtZero()
    {
        int deaths = 0;
        auto* object = new Sample::Counted(&deaths);
        SmartPtr<Sample::Counted> handle;
        LogCapture capture;
        handle = object; // count 0: assignment writes its trace record
        QList<Record> plain = withoutBacktraces(capture);
        QCOMPARE(plain.size(), 1);
        QCOMPARE(plain.at(0).message, QStringLiteral("SmartPtr ") + address(&handle)
                                          + QStringLiteral(" calling Reference() for ") + address(object));
        capture.clear();
        // Construction from a raw pointer does not test for 0.
        auto* other = new Sample::Counted(&deaths);
        // other is deleted when second goes out of scope, and object when handle does.
        SmartPtr<Sample::Counted> second(other);
        QVERIFY(capture.records().isEmpty());
    }
};

// Runs the tests with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestRefcounting)
#include "tst_refcounting.moc"
