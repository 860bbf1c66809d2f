#pragma once

// The log statement form used throughout the program:
//
//     LOG_INFO() << "Signed in as " << userName;
//
// starts one record with the source file, the line, the qualified function
// name ("Class::function"), the level and the category, streams the pieces
// and ends the record at the end of the statement.

#include "ApacheLogger.h"

#include <QObject>

namespace Hyl {
namespace Core {
namespace Logging {

// "Class::function" out of GCC's __PRETTY_FUNCTION__: namespaces and class
// kept (template parameters replaced by their arguments), return type,
// arguments and qualifiers dropped, anonymous namespaces left out, a lambda
// named by the function it sits in. The answer is cached per call site (the
// argument is a string literal with a stable address).
const char* qualifiedFunctionName(const char* prettyFunction);

// Uncached parse, for tests.
QByteArray parseQualifiedFunctionName(const QByteArray& prettyFunction);

} // namespace Logging
} // namespace Core
} // namespace Hyl

#define TAVO_LOG_FUNCTION ::Hyl::Core::Logging::qualifiedFunctionName(__PRETTY_FUNCTION__)

// A record below the logger's minimum level is neither built nor formatted:
// the statement's pieces are not even evaluated. The loop runs at most once
// and, unlike an if, leaves no else to bind to.
#define TAVO_LOG_IF_ENABLED(level)                                                                                     \
    for (bool tavoLogOnce = ::Hyl::Core::Logging::ApacheLogger::isEnabled(level); tavoLogOnce; tavoLogOnce = false)

#define LOG_CAT(level, category)                                                                                       \
    TAVO_LOG_IF_ENABLED(level)                                                                                         \
    ::Hyl::Core::Logging::ApacheLogger(__FILE__, __LINE__, TAVO_LOG_FUNCTION, (level), (category)).stream()

// A record with an explicit function name, for operations whose records
// must name another function than the one they sit in.
#define LOG_CAT_FN(level, category, function)                                                                          \
    TAVO_LOG_IF_ENABLED(level)                                                                                         \
    ::Hyl::Core::Logging::ApacheLogger(__FILE__, __LINE__, (function), (level), (category)).stream()

#define LOG_TRACE() LOG_CAT(::Hyl::Core::Logging::ApacheLogger::ETrace, "AppLogger")
#define LOG_DEBUG() LOG_CAT(::Hyl::Core::Logging::ApacheLogger::EDebug, "AppLogger")
#define LOG_INFO() LOG_CAT(::Hyl::Core::Logging::ApacheLogger::EInfo, "AppLogger")
#define LOG_WARNING() LOG_CAT(::Hyl::Core::Logging::ApacheLogger::EWarning, "AppLogger")
#define LOG_ERROR() LOG_CAT(::Hyl::Core::Logging::ApacheLogger::EError, "AppLogger")
#define LOG_FATAL() LOG_CAT(::Hyl::Core::Logging::ApacheLogger::EFatal, "AppLogger")

// Failed checks: one level-4 record with the tested expression's text, then
// the function goes on as the macro's name says. Nothing aborts.
#define CHECK_RETURN(expr)                                                                                             \
    do {                                                                                                               \
        if (!(expr)) {                                                                                                 \
            LOG_ERROR() << #expr << " "                                                                                \
                        << "failed. Returning from failed assertion";                                                  \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)

#define CHECK_RETURN_VALUE(expr, value)                                                                                \
    do {                                                                                                               \
        if (!(expr)) {                                                                                                 \
            LOG_ERROR() << #expr << " "                                                                                \
                        << "failed. Returning from failed assertion with return value";                                \
            return (value);                                                                                            \
        }                                                                                                              \
    } while (false)

// Inside a loop: logs, then runs `action` (continue or break).
#define CHECK_LOOP(expr, action)                                                                                       \
    if (!(expr)) {                                                                                                     \
        LOG_ERROR() << #expr << " "                                                                                    \
                    << "failed. Continuing/breaking with failed assertion";                                            \
        action;                                                                                                        \
    } else                                                                                                             \
        (void)0

// A statement whose result must be true: logs "<statement> failed" and carries on.
#define CHECK_STATEMENT(stmt)                                                                                          \
    do {                                                                                                               \
        if (!(stmt))                                                                                                   \
            LOG_ERROR() << #stmt << " failed";                                                                         \
    } while (false)

// Tested connections. CONNECT3: the receiver is `this`; CONNECT4: sender,
// signal, receiver, slot; CONNECT5: as CONNECT4 with a connection type.
#define CONNECT3(sender, signal, slot)                                                                                 \
    do {                                                                                                               \
        if (!QObject::connect((sender), signal, this, slot))                                                           \
            LOG_ERROR() << "___connect3_check___"                                                                      \
                        << " failed";                                                                                  \
    } while (false)

#define CONNECT4(sender, signal, receiver, slot)                                                                       \
    do {                                                                                                               \
        if (!QObject::connect((sender), signal, (receiver), slot))                                                     \
            LOG_ERROR() << "___connect4_check___"                                                                      \
                        << " failed";                                                                                  \
    } while (false)

namespace Hyl::Core::Logging {

// A connection not made is refused, except a unique one asked for again
// between two live objects: that one is there already.
inline bool isRefusedConnection(bool made, Qt::ConnectionType type, const QObject* sender, const QObject* receiver)
{
    return !made && !((type & Qt::UniqueConnection) && sender && receiver);
}

} // namespace Hyl::Core::Logging

#define CONNECT5(sender, signal, receiver, slot, type)                                                                 \
    do {                                                                                                               \
        const auto tavoConnectionType_ = (type);                                                                       \
        if (::Hyl::Core::Logging::isRefusedConnection(                                                                 \
                QObject::connect((sender), signal, (receiver), slot, tavoConnectionType_), tavoConnectionType_,        \
                (sender), (receiver)))                                                                                 \
            LOG_ERROR() << "___connect5_check___"                                                                      \
                        << " failed";                                                                                  \
    } while (false)
