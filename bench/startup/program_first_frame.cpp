// The program's side of the side-by-side start-up benchmark: the program's own
// start (Program::main, with the single-instance check). The watch is made
// before the start-up sequence runs, so it sees the login window's real
// first paint; then it waits for the work deferred to after that frame and
// reports its end, the resident memory then, the longest pass of the event loop from the first frame
// to that end and the count of passes over 16 ms, then quits as a user
// closing the program from the login window would. BENCH_PASS_LIST=<ms>, set
// for this program itself, lists every pass over that many milliseconds of
// processor time from the first frame to the end of the deferred work, each
// with the events after which the time went (what ran there).

#include "first_frame.h"

#include "application/application.h"
#include "application/program.h"
#include "application/startup_sequence.h"

#include <memory>

int main(int argc, char** argv)
{
    std::unique_ptr<FirstFrame::Watch> watch;
    Program::Options options;
    options.prepare = [&watch](Application&) { watch = std::make_unique<FirstFrame::Watch>(); };
    options.run = [&watch](Application& application) {
        StartupSequence* startup = application.startupSequence();
        if (!startup)
            return 1;
        bool deferredDone = false;
        QObject::connect(startup, &StartupSequence::afterFirstFrameDone, &application,
                         [&deferredDone] { deferredDone = true; });
        // The passes count from the first frame's.
        std::unique_ptr<BenchSupport::PassTimer> passes;
        std::unique_ptr<BenchSupport::PassLog> passLog;
        watch->reported = [&passes, &passLog] {
            passes = std::make_unique<BenchSupport::PassTimer>();
            if (qEnvironmentVariableIsSet("BENCH_PASS_LIST"))
                passLog = std::make_unique<BenchSupport::PassLog>();
        };
        if (!FirstFrame::waitFor(*watch, 20000))
            return 1;
        if (!FirstFrame::waitFor([&deferredDone] { return deferredDone; }, 20000))
            return 1;
        if (!passes)
            return 1;
        passes->finishPass();
        std::printf("deferred-done %.2f longest-pass %.2f passes-over-16 %d rss %ld longest-cpu %.2f\n",
                    FirstFrame::msSinceStart(), passes->longestMs(), passes->over16(), BenchSupport::residentKiB(),
                    passes->longestCpuMs());
        if (passLog)
            passLog->print(8, qEnvironmentVariableIntValue("BENCH_PASS_LIST"), false);
        std::fflush(stdout);
        return 0;
    };
    return Program::main(argc, argv, options);
}
