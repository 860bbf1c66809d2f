#pragma once

#include <QtGlobal>

// Writes the current call stack to the log as one record, meant to follow the
// record it explains. The plain form takes the level of the last record this
// thread wrote (error when it wrote none), so that a back-trace is kept or
// dropped by the level filter together with its explanation.
void do_backtrace();
void do_backtrace(quint16 level);

namespace Hyl {
namespace Core {
namespace Logging {

// The call stack of the caller, one frame a line ("#1 function (module+0x12)"),
// starting with the caller's caller when skipFrames is 1. Names are demangled
// when the symbol is known.
QByteArray currentBacktrace(int skipFrames = 1, int maxFrames = 64);

} // namespace Logging
} // namespace Core
} // namespace Hyl
