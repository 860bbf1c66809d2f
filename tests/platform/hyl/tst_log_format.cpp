/*
 * Checks how the logging layer turns values, function signatures and check macros into records.
 * LogFormat::toString is compared row by row with fixed texts, and parseQualifiedFunctionName with
 * signatures in the compiler's pretty-function form, including oversized ones. The LOG_ macros are
 * read back through a TestSupport::LogCapture made before logging, giving each record's file,
 * line, function, level, category and message. The CHECK_ and CONNECT macros must write one
 * level-4 record only when their condition fails, and then return, continue or break as asked.
 */
#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Core/Logging/LogFormat.h>

#include <QObject>
#include <QtTest>

#include <functional>

#include "log_capture.h"

using Hyl::Core::Logging::ApacheLogger;
using Hyl::Core::Logging::Record;

namespace {

// Only its pointer type is used, to fill a list of pointers with made-up addresses for formatting.
struct Sample
{
    int value = 0;
};

// Functions whose records show the names the compiler's forms give.
namespace Shapes {

// Every member logs one record, so the test can read the name each kind of function gives:
// constructor, destructor, const method, operator<, call operator, static method and lambda.
class Circle
{
public:
    Circle() { LOG_INFO() << "ctor"; }
    ~Circle() { LOG_INFO() << "dtor"; }
    int area() const
    {
        LOG_INFO() << "area";
        return 3;
    }
    bool operator<(const Circle&) const
    {
        LOG_INFO() << "less";
        return false;
    }
    void operator()(int) { LOG_INFO() << "call"; }
    static void make() { LOG_INFO() << "static"; }
    void withLambda()
    {
        // The record must name withLambda, the function enclosing the lambda.
        auto f = [](int) { LOG_INFO() << "lambda"; };
        f(1);
    }
};

// The record from a template instance shows whether its argument, int, is written into the name.
template <typename T>
struct Box
{
    void put(const T&) { LOG_INFO() << "put"; }
};

} // namespace Shapes

void freeFunction()
{
    LOG_INFO() << "free";
}

// The checks a function makes, in a form that lets the test see whether the
// function returned.
bool returnsEarly(bool ok, int& after)
{
    // When the condition fails the function returns false and leaves after alone; the record
    // quotes the condition as written here, not the caller's argument.
    CHECK_RETURN_VALUE(ok && after >= 0, false);
    after = 1;
    return true;
}

void returnsVoid(bool ok, int& after)
{
    // A failed check returns from the void function before after is set.
    CHECK_RETURN(ok);
    after = 1;
}

} // namespace

class TestLogFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { ApacheLogger::setEchoToStderr(false); }

    // Each value is formatted in this data function and its text compared in formatsValues, one
    // formatting rule per row.
    void formatsValues_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");

        QTest::newRow("true") << LogFormat::toString(true) << "yes";
        QTest::newRow("false") << LogFormat::toString(false) << "no";
        // 4660 is 0x1234; pointers get 0x and are zero-padded to the full pointer width, 16 hex
        // digits on 64-bit and 8 on 32-bit.
        QTest::newRow("pointer") << LogFormat::toString(reinterpret_cast<const void*>(quintptr(4660)))
                                 << (sizeof(void*) == 8 ? "0x0000000000001234" : "0x00001234");
        QTest::newRow("pointer lowercase") << LogFormat::toString(reinterpret_cast<const void*>(quintptr(0xabcdef)))
                                           << (sizeof(void*) == 8 ? "0x0000000000abcdef" : "0x00abcdef");
        // Null pointers, plain or QObject, print as NULL rather than as padded zeros.
        QTest::newRow("null pointer") << LogFormat::toString(static_cast<const void*>(nullptr)) << "NULL";
        QTest::newRow("null QObject") << LogFormat::toString(static_cast<const QObject*>(nullptr)) << "NULL";
        QTest::newRow("string") << LogFormat::toString(QStringLiteral("text as is")) << "text as is";
        QTest::newRow("empty list") << LogFormat::toString(QVariantList()) << "{ }";
        QTest::newRow("empty map") << LogFormat::toString(QVariantMap()) << "{ }";
        // Lists and maps are wrapped in braces with items split by a comma and a space, and each
        // map entry prints as [key, value].
        QTest::newRow("two list items") << LogFormat::toString(QVariantList{1, 2}) << "{ 1, 2 }";
        QHash<QString, bool> flags;
        flags.insert(QStringLiteral("key"), true);
        QTest::newRow("hash of one") << LogFormat::toString(flags) << "{ [key, yes] }";
        QVariantMap two;
        two.insert(QStringLiteral("a"), 1);
        two.insert(QStringLiteral("b"), QStringLiteral("x"));
        QTest::newRow("map of two") << LogFormat::toString(two) << "{ [a, 1], [b, x] }";
        QVariantMap ab;
        ab.insert(QStringLiteral("a"), QStringLiteral("b"));
        QTest::newRow("map in list") << LogFormat::toString(QVariantList{ab}) << "{ { [a, b] } }";
        QTest::newRow("list in variant") << LogFormat::toString(QVariant(QVariantList{true, QStringLiteral("s")}))
                                         << "{ yes, s }";
        QTest::newRow("string list") << LogFormat::toString(QVariant(QStringList{"p", "q"})) << "{ p, q }";

        QList<const Sample*> pointers;
        pointers << reinterpret_cast<const Sample*>(quintptr(16)) << nullptr;
        QTest::newRow("list of pointers")
            << LogFormat::toString(pointers)
            << (sizeof(void*) == 8 ? "{ 0x0000000000000010, NULL }" : "{ 0x00000010, NULL }");

        // A signed number inside a QVariant prints as unsigned 64-bit, so -1 gives 2^64 - 1 =
        // 18446744073709551615 and -2 one less.
        QTest::newRow("variant int -1") << LogFormat::toString(QVariant(-1)) << "18446744073709551615";
        QTest::newRow("variant int") << LogFormat::toString(QVariant(42)) << "42";
        QTest::newRow("variant uint") << LogFormat::toString(QVariant(4000000000u)) << "4000000000";
        QTest::newRow("variant longlong -2") << LogFormat::toString(QVariant(qint64(-2))) << "18446744073709551614";
        QTest::newRow("variant ulonglong max")
            << LogFormat::toString(QVariant(std::numeric_limits<quint64>::max())) << "18446744073709551615";
        QTest::newRow("variant bool") << LogFormat::toString(QVariant(true)) << "yes";
        QTest::newRow("variant string") << LogFormat::toString(QVariant(QStringLiteral("v"))) << "v";
        // Types with no rule of their own, such as double, byte array or an invalid variant, print
        // their metatype id instead of the value.
        QTest::newRow("variant double") << LogFormat::toString(QVariant(1.5)) << "QVariant of type 6";
        QTest::newRow("variant invalid") << LogFormat::toString(QVariant()) << "QVariant of type 0";
        QTest::newRow("variant bytearray") << LogFormat::toString(QVariant(QByteArray("b")))
                                           << QStringLiteral("QVariant of type %1").arg(int(QMetaType::QByteArray));

        const QDateTime local(QDate(2021, 3, 5), QTime(7, 4, 9, 12), Qt::LocalTime);
        // Hours are not zero-padded, milliseconds follow a colon and the time spec is named; the
        // year 999 keeps three digits.
        QTest::newRow("date-time") << LogFormat::toString(local) << "2021-03-05 7:04:09:012 (timespec: LocalTime)";
        const QDateTime utc(QDate(2021, 12, 25), QTime(17, 0, 0, 5), Qt::UTC);
        QTest::newRow("date-time utc") << LogFormat::toString(utc) << "2021-12-25 17:00:00:005 (timespec: UTC)";
        QTest::newRow("date-time offset")
            << LogFormat::toString(QDateTime(QDate(999, 1, 2), QTime(0, 0), Qt::OffsetFromUTC, 3600))
            << "999-01-02 0:00:00:000 (timespec: OffsetFromUTC)";
        QTest::newRow("date-time null") << LogFormat::toString(QDateTime()) << "NULL";
        QTest::newRow("variant date-time")
            << LogFormat::toString(QVariant(utc)) << "2021-12-25 17:00:00:005 (timespec: UTC)";
    }

    void formatsValues()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    // Without verbose only the address is printed; verbose adds the class and object name, and a
    // list must hand that choice on to each item.
    void verboseIsHandedToNestedItems()
    {
        QObject object;
        object.setObjectName(QStringLiteral("named"));
        const QString plain = LogFormat::toString(&object, false);
        QVERIFY(plain.startsWith(QLatin1String("0x")));
        QVERIFY(!plain.contains(QLatin1String("QObject")));
        const QList<QObject*> list{&object};
        QCOMPARE(LogFormat::toString(list, false), QStringLiteral("{ ") + plain + QStringLiteral(" }"));
        QCOMPARE(LogFormat::toString(list, true),
                 QStringLiteral("{ ") + plain + QStringLiteral(" (QObject \"named\") }"));
    }

    void functionNames_data()
    {
        QTest::addColumn<QByteArray>("pretty");
        QTest::addColumn<QByteArray>("expected");

        // Return type, parameters, qualifiers, static and virtual are dropped, anonymous scopes
        // vanish and lambdas reduce to their enclosing function. From A::S<T>::g(U) [with U =
        // double; T = int] only T occurs in the name, giving A::S<int>::g; a substituted class
        // type closes with >> and no space.
        const QList<QPair<const char*, const char*>> table = {
            {"void Application::initialize()", "Application::initialize"},
            {"int main(int, char**)", "main"},
            {"bool Application::initialize()", "Application::initialize"},
            {"void A::{anonymous}::H::f() const", "A::H::f"},
            {"void {anonymous}::anon()", "anon"},
            {"A::S<T>::S(T*) [with T = int]", "A::S<int>::S"},
            {"A::S<T>::~S() [with T = int]", "A::S<int>::~S"},
            {"A::S<T>& A::S<T>::operator=(T*) [with T = int]", "A::S<int>::operator="},
            {"T* A::S<T>::operator->() const [with T = int]", "A::S<int>::operator->"},
            {"void A::S<T>::g(U) [with U = double; T = int]", "A::S<int>::g"},
            {"bool A::S<T>::operator<(const A::S<T>&) const [with T = int]", "A::S<int>::operator<"},
            {"A::S<T>::operator bool() const [with T = int]", "A::S<int>::operator bool"},
            {"static std::map<int, std::__cxx11::basic_string<char> > A::S<T>::m() [with T = "
             "std::__cxx11::basic_string<char>]",
             "A::S<std::__cxx11::basic_string<char>>::m"},
            {"A::C::C()", "A::C::C"},
            {"virtual A::C::~C()", "A::C::~C"},
            {"void A::C::operator()(int)", "A::C::operator()"},
            {"A::C& A::C::operator<<(int)", "A::C::operator<<"},
            {"bool A::C::operator>=(int)", "A::C::operator>="},
            {"bool N::W<T>::operator<<=(int) [with T = int]", "N::W<int>::operator<<="},
            {"A::C::lam()::<lambda(int)>", "A::C::lam"},
            {"A::C::lam()::<lambda()>::<lambda()>", "A::C::lam"},
            {"A::C::operator const char*() const", "A::C::operator const char*"},
            {"int A::C::operator->*(int)", "A::C::operator->*"},
            {"A::C& A::C::operator++()", "A::C::operator++"},
            {"virtual void A::C::v()", "A::C::v"},
            {"void A::C::r() &&", "A::C::r"},
            {"static void A::C::st()", "A::C::st"},
            {"static void* A::C::operator new(size_t)", "A::C::operator new"},
            {"static void* N::W<T>::operator new [](long unsigned int) [with T = int]", "N::W<int>::operator new []"},
            {"static void A::C::operator delete(void*)", "A::C::operator delete"},
            {"int N::W<T>::operator[](int) const [with T = int]", "N::W<int>::operator[]"},
            {"bool N::W<T>::operator!() const [with T = int]", "N::W<int>::operator!"},
            {"void (* fp())(int)", "fp"},
            {"void (* Handlers::get(int))(int)", "Handlers::get"},
            {"void local()::L::m()", "local::L::m"},
            {"T tf(T) [with T = int]", "tf"},
            {"std::function<void(int)> mk()", "mk"},
            {"QList<QPair<int, int> > Model::pairs() const", "Model::pairs"},
            {"bool operator==(const Foo&, const Foo&)", "operator=="},
            {"QDebug operator<<(QDebug, const Foo&)", "operator<<"},
            {"N::Q::run()::<lambda()>", "N::Q::run"},
            {"Outer::Inner::Inner()", "Outer::Inner::Inner"},
            {"<lambda()>", "<lambda>"},
            {"do_backtrace", "do_backtrace"},
        };
        for (const auto& row : table)
            QTest::newRow(row.first) << QByteArray(row.first) << QByteArray(row.second);
    }

    void functionNames()
    {
        QFETCH(QByteArray, pretty);
        QFETCH(QByteArray, expected);
        QCOMPARE(Hyl::Core::Logging::parseQualifiedFunctionName(pretty), expected);
    }

    // Names no compiler writes, at sizes that once took the stack (nested
    // declarator groups were entered by recursion) or time (quadratic
    // scans): each comes back, unchanged or cleaned, without a crash.
    void hostileFunctionNames_data()
    {
        QTest::addColumn<QByteArray>("pretty");
        QTest::addColumn<QByteArray>("expected");
        // 200000 repeats make the first input about 1.8 MB, large enough that recursion per group
        // or a quadratic scan would show.
        const int deep = 200000;
        QTest::newRow("declarator groups nested deeply")
            << QByteArray("void ") + QByteArray("(* ").repeated(deep) + "f()" + QByteArray(")(int)").repeated(deep)
            << QByteArray("f");
        // Groups that never close do not make a signature, so the text comes back unchanged.
        QTest::newRow("unclosed groups") << QByteArray("void ") + QByteArray("(* ").repeated(deep) + "f()"
                                         << QByteArray("void ") + QByteArray("(* ").repeated(deep) + "f()";
        QTest::newRow("many operators") << QByteArray("operator< ").repeated(deep) << QByteArray();
        QTest::newRow("many scopes") << QByteArray("void ") + QByteArray("a::").repeated(deep) + "f()"
                                     << QByteArray("a::").repeated(deep) + "f";
        // 2000 bindings for names absent from the signature come before T = long, and every T in
        // the 200000-argument list must still become long.
        QByteArray with = "void S<" + QByteArray("T, ").repeated(deep) + "T>::f() [with ";
        for (int i = 0; i < 2000; ++i)
            with += "U" + QByteArray::number(i) + " = int; ";
        with += "T = long]";
        QTest::newRow("many template arguments") << with << "S<" + QByteArray("long, ").repeated(deep) + "long>::f";
        QTest::newRow("angle brackets only") << QByteArray("<").repeated(deep) << QByteArray("<").repeated(deep);
        QTest::newRow("empty") << QByteArray() << QByteArray();
        // The return type and the newline go, while the other control byte stays in the name.
        QTest::newRow("control characters") << QByteArray("void \x01\n::f()") << QByteArray("\x01::f");
    }

    void hostileFunctionNames()
    {
        QFETCH(QByteArray, pretty);
        QFETCH(QByteArray, expected);
        const QByteArray name = Hyl::Core::Logging::parseQualifiedFunctionName(pretty);
        // A null expected array means the row checks only that parsing returns; its result is not
        // compared.
        if (!expected.isNull())
            QCOMPARE(name, expected);
    }

    void recordsCarryTheCompilersNames()
    {
        TestSupport::LogCapture capture;
        {
            // circle leaves scope at the block's end, so its destructor record comes last, after
            // freeFunction.
            Shapes::Circle circle;
            circle.area();
            (void)(circle < circle);
            circle(1);
            Shapes::Circle::make();
            circle.withLambda();
            Shapes::Box<int>().put(1);
            freeFunction();
        }
        QStringList names;
        for (const Record& r : capture.records())
            names << QString::fromLatin1(r.function);
        const QStringList expected = {
            "Shapes::Circle::Circle",     "Shapes::Circle::area", "Shapes::Circle::operator<",
            "Shapes::Circle::operator()", "Shapes::Circle::make", "Shapes::Circle::withLambda",
            "Shapes::Box<int>::put",      "freeFunction",         "Shapes::Circle::~Circle",
        };
        QCOMPARE(names, expected);
    }

    void recordCarriesItsFiveAttributes()
    {
        TestSupport::LogCapture capture;
        // __LINE__ + 1 is the line of the LOG_WARNING below, so the record's line must point at
        // the macro call.
        const int line = __LINE__ + 1;
        // A streamed bool prints true here, unlike the yes of LogFormat::toString, and qint64 -3
        // keeps its sign, unlike a number inside a QVariant.
        LOG_WARNING() << "a" << 1 << " " << QStringLiteral("b") << QByteArray("c") << 2u << qint64(-3) << true;
        LOG_CAT(5, "ContactSearchLogger") << "search";
        QCOMPARE(capture.records().size(), 2);
        const Record& r = capture.records().at(0);
        QCOMPARE(r.file, QByteArray(__FILE__));
        QCOMPARE(r.line, line);
        QCOMPARE(r.function, QByteArray("TestLogFormat::recordCarriesItsFiveAttributes"));
        // LOG_WARNING writes level 3 in the AppLogger category, while LOG_CAT takes both level and
        // category from its arguments.
        QCOMPARE(r.level, quint16(3));
        QCOMPARE(r.category, QByteArray("AppLogger"));
        // No separator between pieces.
        QCOMPARE(r.message, QStringLiteral("a1 bc2-3true"));
        QCOMPARE(capture.records().at(1).category, QByteArray("ContactSearchLogger"));
        QCOMPARE(capture.records().at(1).level, quint16(5));
    }

    void levelsOfTheMacros()
    {
        TestSupport::LogCapture capture;
        LOG_TRACE() << "t";
        LOG_DEBUG() << "d";
        LOG_INFO() << "i";
        LOG_WARNING() << "w";
        LOG_ERROR() << "e";
        // Levels must run from 0 for LOG_TRACE to 5 for LOG_FATAL, in macro order.
        LOG_FATAL() << "f"; // a record only: nothing aborts
        QList<quint16> levels;
        for (const Record& r : capture.records())
            levels << r.level;
        QCOMPARE(levels, (QList<quint16>{0, 1, 2, 3, 4, 5}));
    }

    void pointersStreamInFullWidth()
    {
        TestSupport::LogCapture capture;
        // Streamed pointers must take the same padded and NULL forms as LogFormat::toString.
        LOG_INFO() << reinterpret_cast<const void*>(quintptr(4660)) << " " << static_cast<const void*>(nullptr);
        QCOMPARE(capture.records().size(), 1);
        QCOMPARE(capture.records().at(0).message,
                 QString::fromLatin1(sizeof(void*) == 8 ? "0x0000000000001234 NULL" : "0x00001234 NULL"));
    }

    void failedCheckTexts()
    {
        TestSupport::LogCapture capture;
        int after = 0;
        // 1 + 1 == 3 is false, so returnsEarly returns false before setting after; with true it
        // runs on and sets after to 1.
        QCOMPARE(returnsEarly(1 + 1 == 3, after), false);
        QCOMPARE(after, 0);
        QCOMPARE(returnsEarly(true, after), true);
        QCOMPARE(after, 1);

        after = 0;
        // The record will say ok failed: the text quotes returnsVoid's own condition, not the
        // caller's name failing.
        const bool failing = false;
        returnsVoid(failing, after);
        QCOMPARE(after, 0);

        QList<int> visited;
        // Odd values of i fail the check and continue, so 1 and 3 are skipped and each writes a
        // record.
        for (int i = 0; i < 4; ++i) {
            CHECK_LOOP(i % 2 == 0, continue);
            visited << i;
        }
        QCOMPARE(visited, (QList<int>{0, 2}));

        QList<int> container{1};
        // The list holds only 1, so removeOne(7) returns false and the statement's own text is
        // logged.
        CHECK_STATEMENT(container.removeOne(7));

        QObject sender;
        QObject receiver;
        // A signal or slot the objects lack makes each connect fail; the records name the macro's
        // check, not the signal or slot.
        CONNECT4(&sender, SIGNAL(noSuchSignal()), &receiver, SLOT(deleteLater()));
        CONNECT5(&sender, SIGNAL(destroyed()), &receiver, SLOT(noSuchSlot()), Qt::QueuedConnection);
        connectThree(&sender);

        QStringList texts;
        // Records from do_backtrace or from another category are skipped, so only the checks' own
        // texts are compared, each at level 4.
        for (const Record& r : capture.records()) {
            if (r.function == "do_backtrace" || r.category != "AppLogger")
                continue;
            QCOMPARE(r.level, quint16(4));
            texts << r.message;
        }
        const QStringList expected = {
            "ok && after >= 0 failed. Returning from failed assertion with return value",
            "ok failed. Returning from failed assertion",
            "i % 2 == 0 failed. Continuing/breaking with failed assertion",
            "i % 2 == 0 failed. Continuing/breaking with failed assertion",
            "container.removeOne(7) failed",
            "___connect4_check___ failed",
            "___connect5_check___ failed",
            "___connect3_check___ failed",
        };
        QCOMPARE(texts, expected);
    }

    void loopCheckCanBreak()
    {
        TestSupport::LogCapture capture;
        int seen = 0;
        // i = 0 and 1 pass; at i = 2 the check fails, logs once and breaks, so seen is 2 and one
        // record exists.
        for (int i = 0; i < 5; ++i) {
            CHECK_LOOP(i < 2, break);
            ++seen;
        }
        QCOMPARE(seen, 2);
        QCOMPARE(capture.records().size(), 1);
        QCOMPARE(capture.records().at(0).message,
                 QStringLiteral("i < 2 failed. Continuing/breaking with failed assertion"));
    }

    void successfulChecksWriteNothing()
    {
        TestSupport::LogCapture capture;
        QObject sender;
        // Connections that succeed, in string and functor forms, and checks that hold must write
        // no record.
        CONNECT4(&sender, SIGNAL(destroyed()), &sender, SLOT(deleteLater()));
        CONNECT5(
            &sender, &QObject::objectNameChanged, &sender, [] {}, Qt::DirectConnection);
        QList<int> container{7};
        CHECK_STATEMENT(container.removeOne(7));
        int after = 0;
        returnsVoid(true, after);
        QCOMPARE(after, 1);
        QVERIFY(capture.records().isEmpty());
    }

    // A unique connection asked for again is there already; one without a
    // sender is refused, unique or not.
    void uniqueConnectionAskedForAgain_data()
    {
        QTest::addColumn<bool>("withSender");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("records");
        // With UniqueConnection Qt returns no connection when the same one exists already; these
        // rows need CONNECT5 to treat that as success, with 0 records.
        QTest::newRow("unique, twice") << true << int(Qt::UniqueConnection) << 0;
        QTest::newRow("unique and queued, twice") << true << int(Qt::UniqueConnection | Qt::QueuedConnection) << 0;
        QTest::newRow("unique, no sender") << false << int(Qt::UniqueConnection) << 2;
        QTest::newRow("direct, no sender") << false << int(Qt::DirectConnection) << 2;
    }

    void uniqueConnectionAskedForAgain()
    {
        QFETCH(bool, withSender);
        QFETCH(int, type);
        QFETCH(int, records);
        QObject object;
        QObject* sender = withSender ? &object : nullptr;
        // Without a sender each of the two connect attempts prints one Qt warning, so the warning
        // is ignored twice.
        if (!withSender)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QObject::connect")));
        if (!withSender)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^QObject::connect")));
        TestSupport::LogCapture capture;
        // Connects twice with the same arguments: with a sender the first creates the connection
        // and the second finds it there.
        for (int i = 0; i < 2; ++i)
            CONNECT5(sender, &QObject::objectNameChanged, &object, &QObject::deleteLater, Qt::ConnectionType(type));
        QCOMPARE(capture.records().size(), records);
        for (const Record& r : capture.records())
            QCOMPARE(r.message, QStringLiteral("___connect5_check___ failed"));
    }

private:
    // CONNECT3 is given only a sender, a signal and a slot, and is called here from a member
    // function of the test.
    void connectThree(QObject* sender) { CONNECT3(sender, SIGNAL(noSuchSignal(int)), SLOT(deleteLater())); }
};

QTEST_GUILESS_MAIN(TestLogFormat)
#include "tst_log_format.moc"
