// Linked into every test executable: a test started outside
// tests/run-isolated.sh would write into the real home folder (settings,
// logs, credentials), so it refuses to start and says how to run it.

#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <pwd.h>
#include <unistd.h>

namespace {

struct IsolationGuard
{
    IsolationGuard()
    {
        // The wrapper names its scratch folder; helpers that a test starts
        // inherit it, with a home of the test's choosing, but never the
        // user's own.
        const char* scratch = std::getenv("TAVO_TEST_SCRATCH");
        const char* home = std::getenv("HOME");
        const passwd* user = getpwuid(getuid());
        const bool ownHome = !home || !*home || (user && user->pw_dir && std::strcmp(home, user->pw_dir) == 0);
        if (scratch && *scratch && !ownHome)
            return;
        std::fprintf(stderr, "This test must run inside tests/run-isolated.sh, which gives it a private home folder "
                             "(it would otherwise write into yours). Run it with ctest, or as:\n"
                             "    tests/run-isolated.sh <test executable> [arguments]\n");
        std::exit(2);
    }
};

const IsolationGuard guard;

} // namespace
