#pragma once

// Shared by the fuzz targets: the application object some parsers need, and
// the input as the parser takes it.

#include <QByteArray>
#include <QCoreApplication>
#include <QString>

#include <cassert>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Every target states, with assert(), the properties each input must keep;
// a broken one aborts with the condition named, which libFuzzer reports as a
// finding and the replay test as a failure. They must never be compiled out.
#ifdef NDEBUG
#error "The fuzz targets' properties are assertions: build them without NDEBUG"
#endif

namespace FuzzSupport {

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
