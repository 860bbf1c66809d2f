#pragma once

// Shared by the fuzz targets: the application object some parsers need, and
// the input as the parser takes it.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every target defines FuzzSupport::check(): the properties each input must
// keep, stated with QVERIFY, QVERIFY2 and QCOMPARE. The replay test
// (replay_main.cpp) runs it as a Qt Test, one row per kept input, where a
// broken property fails the row with its condition and values. Under
// libFuzzer (TAVO_FUZZ_ENGINE) there is no test run: the same statements
// print the condition and abort, which libFuzzer reports as a finding.
#ifdef TAVO_FUZZ_ENGINE
#define TAVO_FUZZ_BROKEN(what)                                                                                         \
    do {                                                                                                               \
        std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, what);                                \
        std::abort();                                                                                                  \
    } while (false)
#define QVERIFY(statement)                                                                                             \
    do {                                                                                                               \
        if (!(statement))                                                                                              \
            TAVO_FUZZ_BROKEN(#statement);                                                                              \
    } while (false)
#define QVERIFY2(statement, description)                                                                               \
    do {                                                                                                               \
        if (!(statement))                                                                                              \
            TAVO_FUZZ_BROKEN(description);                                                                             \
    } while (false)
#define QCOMPARE(actual, expected)                                                                                     \
    do {                                                                                                               \
        if (!((actual) == (expected)))                                                                                 \
            TAVO_FUZZ_BROKEN(#actual " == " #expected);                                                                \
    } while (false)
#else
#include <QtTest>
#endif

namespace FuzzSupport {

// The properties of one input (defined by each target).
void check(const uint8_t* data, size_t size);

// A QCoreApplication for the whole run (made on first use).
inline void ensureApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "tavo-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

// The log stays quiet: a fuzz run writes millions of rejections.
void quietLog();

inline QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), int(size));
}

inline QString text(const uint8_t* data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
}

} // namespace FuzzSupport

#ifdef TAVO_FUZZ_ENGINE
// libFuzzer's entry, in the one file of the target that includes this.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::check(data, size);
    return 0;
}
#endif
