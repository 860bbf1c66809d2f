/*
 * Logs a trace record when a scope opens and another when it closes. Both records carry the call
 * site stored at construction, with an optional elapsed time on the second.
 */
#include "TraceScope.h"

#include "ApacheLogger.h"

namespace Hyl {
namespace Core {
namespace Logging {

namespace {
const char* orEmpty(const char* text)
{
    return text ? text : "";
}
} // namespace

CTraceScope::CTraceScope(const char* function, const char* file, int line, bool timed, const char* loggerName)
    : m_Function(orEmpty(function))
    , m_File(orEmpty(file))
    , m_Line(line)
    , m_Timed(timed)
    , m_LoggerName(loggerName ? loggerName : "AppLogger")
{
    // The timer starts before the entry record is written, so the reported time also includes
    // writing that record.
    if (m_Timed)
        m_Timer.start();
    if (ApacheLogger::isEnabled(ApacheLogger::ETrace))
        ApacheLogger(m_File, m_Line, m_Function, ApacheLogger::ETrace, m_LoggerName).stream() << "Entering";
}

CTraceScope::~CTraceScope()
{
    // The level is checked again here, so a "Leaving" record can appear without an "Entering"
    // record, or be missing after one, if the level changed in between.
    if (!ApacheLogger::isEnabled(ApacheLogger::ETrace))
        return;
    ApacheLogger record(m_File, m_Line, m_Function, ApacheLogger::ETrace, m_LoggerName);
    record.stream() << "Leaving";
    if (m_Timed)
        record.stream() << " after " << m_Timer.elapsed() << " ms";
}

} // namespace Logging
} // namespace Core
} // namespace Hyl
