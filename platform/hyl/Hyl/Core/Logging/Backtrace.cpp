#include "Backtrace.h"

#include "ApacheLogger.h"

#include <QByteArray>

#include <cstdlib>
#include <cxxabi.h>
#include <execinfo.h>

namespace Hyl {
namespace Core {
namespace Logging {

namespace {

// Level of the last record written by each thread, for the plain do_backtrace().
thread_local int t_LastLevel = -1;

struct LastLevelTracker
{
    LastLevelTracker()
    {
        ApacheLogger::addSink([](const Record& r) { t_LastLevel = r.level; });
    }
};

// Installed when the program starts, so that the first back-trace already
// knows the level of the record before it.
const LastLevelTracker g_Tracker;

// "module(mangled+0x1f) [0x...]" -> "demangled (module+0x1f)"
QByteArray prettyFrame(const char* raw)
{
    const QByteArray line(raw);
    const int open = line.indexOf('(');
    const int plus = line.indexOf('+', open);
    const int close = line.indexOf(')', open);
    if (open < 0 || close < 0)
        return line;
    const QByteArray module = line.left(open);
    const QByteArray symbol = plus > open ? line.mid(open + 1, plus - open - 1) : line.mid(open + 1, close - open - 1);
    const QByteArray offset = plus > open ? line.mid(plus, close - plus) : QByteArray();
    if (symbol.isEmpty())
        return line; // no symbol: "module(+0x1f) [0x...]" says all there is
    int status = -1;
    char* demangled = abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status);
    QByteArray name = (status == 0 && demangled) ? QByteArray(demangled) : symbol;
    std::free(demangled);
    return name + " (" + module + offset + ")";
}

} // namespace

Q_NEVER_INLINE QByteArray currentBacktrace(int skipFrames, int maxFrames)
{
    if (maxFrames < 1)
        maxFrames = 1;
    if (maxFrames > 256)
        maxFrames = 256;
    if (skipFrames < 0)
        skipFrames = 0;
    // Two frames more than asked: this function's, and one a sanitizer's
    // interception of backtrace() may add before it.
    void* frames[256 + 2];
    const int n = backtrace(frames, qMin(maxFrames + skipFrames + 2, 256 + 2));
    char** symbols = backtrace_symbols(frames, n);
    // The caller's frame is the one that returns where this call returns;
    // the frames before it are this function's and the interception's.
    void* const caller = __builtin_return_address(0);
    int first = 1;
    for (int i = 0; i < n && i < 3; ++i) {
        if (frames[i] == caller) {
            first = i;
            break;
        }
    }
    const int end = qMin(n, first + skipFrames + maxFrames);
    QByteArray out;
    int index = 1;
    for (int i = first + skipFrames; i < end; ++i) {
        if (!out.isEmpty())
            out += '\n';
        out += '#' + QByteArray::number(index++) + ' ';
        if (symbols)
            out += prettyFrame(symbols[i]);
        else
            out += "0x" + QByteArray::number(quintptr(frames[i]), 16);
    }
    std::free(symbols);
    return out;
}

} // namespace Logging
} // namespace Core
} // namespace Hyl

Q_NEVER_INLINE void do_backtrace(quint16 level)
{
    using namespace Hyl::Core::Logging;
    if (!ApacheLogger::isEnabled(level))
        return;
    // Skip this function's frame: the stack starts at the caller.
    const QByteArray stack = currentBacktrace(1);
    ApacheLogger(__FILE__, __LINE__, "do_backtrace", level, "AppLogger").stream()
        << "Backtrace:\n"
        << lines(QString::fromUtf8(stack).split(QLatin1Char('\n')));
}

Q_NEVER_INLINE void do_backtrace()
{
    using namespace Hyl::Core::Logging;
    const int last = t_LastLevel;
    const quint16 level = last < 0 ? quint16(ApacheLogger::EError) : quint16(last);
    if (!ApacheLogger::isEnabled(level))
        return;
    const QByteArray stack = currentBacktrace(1);
    ApacheLogger(__FILE__, __LINE__, "do_backtrace", level, "AppLogger").stream()
        << "Backtrace:\n"
        << lines(QString::fromUtf8(stack).split(QLatin1Char('\n')));
}
