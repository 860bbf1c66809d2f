#pragma once

// Tested connections whose result the caller keeps: the connection itself,
// to be disconnected later or looked at, with the same record as CONNECT3,
// CONNECT4 and CONNECT5 (Hyl/Core/Logging/Log.h) when it fails:
//
//     m_Watch = CONNECTION4(pane, &ChatPane::bridgeChanged, this, &ChatBinding::bindBridge);
//
// The record names the function the connection is made in.

#include <Hyl/Core/Logging/Log.h>

#include <QMetaObject>
#include <QObject>

namespace Utils {

// `check` is the text of the failed connection ("___connect4_check___").
inline QMetaObject::Connection keptConnection(const QMetaObject::Connection& connection, const char* check,
                                              const char* file, int line, const char* function,
                                              bool alreadyThere = false)
{
    using Hyl::Core::Logging::ApacheLogger;
    if (!connection && !alreadyThere && ApacheLogger::isEnabled(ApacheLogger::EError))
        ApacheLogger(file, line, function, ApacheLogger::EError, "AppLogger").stream() << check << " failed";
    return connection;
}

} // namespace Utils

#define CONNECTION3(sender, signal, slot)                                                                              \
    ::Utils::keptConnection(QObject::connect((sender), signal, this, slot), "___connect3_check___", __FILE__,          \
                            __LINE__, TAVO_LOG_FUNCTION)

#define CONNECTION4(sender, signal, receiver, slot)                                                                    \
    ::Utils::keptConnection(QObject::connect((sender), signal, (receiver), slot), "___connect4_check___", __FILE__,    \
                            __LINE__, TAVO_LOG_FUNCTION)

// A unique connection asked for again is there already: kept as not made,
// without a record.
#define CONNECTION5(sender, signal, receiver, slot, type)                                                              \
    ::Utils::keptConnection(QObject::connect((sender), signal, (receiver), slot, (type)), "___connect5_check___",      \
                            __FILE__, __LINE__, TAVO_LOG_FUNCTION,                                                     \
                            !::Hyl::Core::Logging::isRefusedConnection(false, (type), (sender), (receiver)))
