// Child process of the crash-reporter test: installs the crash handler into
// the folder given and then crashes (or not) as asked.
//
//     tst_vyx_crash_helper <segv|abort|overflow|exit> <report folder>

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Utils/CrashHandling/CrashReporter.h>

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>

namespace {

volatile int* g_Nowhere = nullptr;

// The null store is the point: the undefined-behaviour checks let it through.
__attribute__((noinline, no_sanitize("undefined"))) void crashBySegmentationFault()
{
    *g_Nowhere = 1;
}

// Recurses until the stack runs out; the limit only keeps the compiler from
// calling the recursion endless.
__attribute__((noinline)) int overflow(int depth, int limit)
{
    volatile char block[4096];
    block[0] = char(depth);
    if (depth >= limit)
        return block[0];
    return overflow(depth + 1, limit) + block[0];
}

} // namespace

int main(int argc, char** argv)
{
    // No core files from the crashes this program is asked for.
    struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);

    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <segv|abort|overflow|exit> <report folder>\n", argv[0]);
        return 2;
    }
    Hyl::Core::Logging::ApacheLogger::setEchoToStderr(false);
    Vyx::Utils::CrashHandling::CrashReporter reporter(&app);
    reporter.setReportFolder(QString::fromLocal8Bit(argv[2]));
    reporter.setBuildVersion(QStringLiteral("9.8.7.6"));
    reporter.setRestartOptions(QStringLiteral("/opt/program"), {QStringLiteral("--flag")});
    if (!reporter.installExceptionHandler(QString(), QString()))
        return 3;
    std::printf("%s\n", qPrintable(reporter.reportFile()));
    std::fflush(stdout);

    const char* mode = argv[1];
    if (std::strcmp(mode, "segv") == 0)
        crashBySegmentationFault();
    else if (std::strcmp(mode, "abort") == 0)
        std::abort();
    else if (std::strcmp(mode, "overflow") == 0)
        return overflow(0, argc > 100 ? 0 : 1 << 30);
    return 0;
}
