#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

namespace Hyl {
namespace Core {
namespace Logging {

// Marks a function's entry and exit in the log: a trace record "Entering"
// when constructed and "Leaving" when destroyed, both with the function,
// file and line given. With `timed` set the exit record also tells how long
// the scope lasted ("Leaving after 12 ms").
//
//     Hyl::Core::Logging::CTraceScope scope(TAVO_LOG_FUNCTION, __FILE__, __LINE__, false, "AppLogger");
//
// The texts passed in must outlive the scope (string literals do).
class CTraceScope
{
public:
    CTraceScope(const char* function, const char* file, int line, bool timed, const char* loggerName);
    ~CTraceScope();

    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

private:
    const char* m_Function;
    const char* m_File;
    int m_Line;
    bool m_Timed;
    const char* m_LoggerName;
    QElapsedTimer m_Timer;
};

} // namespace Logging
} // namespace Core
} // namespace Hyl
