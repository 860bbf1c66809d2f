#include "ProcessEnd.h"

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TAVO_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVO_LEAK_CHECK 1
#endif
#endif

#ifdef TAVO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace Os {

void endProcess(int code)
{
    std::fflush(stdout);
    std::fflush(stderr);
#ifdef TAVO_LEAK_CHECK
    // The check exits with its own code when it finds a leak.
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}

} // namespace Os
