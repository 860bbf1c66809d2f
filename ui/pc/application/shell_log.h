#pragma once

#include <Hyl/Core/Logging/Log.h>

// Records of the application's collaborators (start-up sequence, session
// flow, commands) carry the name of the Application function they serve, so
// that the log reads the same whichever object does the work.
#define APP_LOG(level, function)                                                                                       \
    LOG_CAT_FN(::Hyl::Core::Logging::ApacheLogger::level, "AppLogger", "Application::" function)

// CHECK_RETURN under the name of an Application function.
#define APP_CHECK_RETURN(expr, function)                                                                               \
    do {                                                                                                               \
        if (!(expr)) {                                                                                                 \
            APP_LOG(EError, function) << #expr << " "                                                                  \
                                      << "failed. Returning from failed assertion";                                    \
            return;                                                                                                    \
        }                                                                                                              \
    } while (false)
