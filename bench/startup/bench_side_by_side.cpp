// Side-by-side start-up benchmark (run by hand, not a test): the program and
// the floor (the least Qt program showing one QML document in a QQuickWidget)
// are started in turn, N rounds each, and report their time to the first
// frame (the first paint of the window's view after its scene was rendered,
// watched from before either builds a window) and their resident memory
// then. One line: the medians of both and their ratios, with the machine's
// load before and after. A second line: the program's work deferred to after
// its first frame, its end and the longest event-loop pass until then. A
// third: that longest pass (on the clock and in processor time) against the
// floor's over the same stretch from its first frame, and against the
// floor's repaint of its whole window.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/ui/bench_side_by_side [rounds]
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/ui/bench_side_by_side [rounds]
//
// Both programs run in one private home folder made for the run; one start of
// each before the rounds makes the program's first-start files and warms the
// disk cache. With BENCH_VERBOSE set, every start is printed as well.

#include "first_frame.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Sample
{
    double ms = -1;
    long rssKiB = -1;
    // The program's side only: the end of the work deferred to after the
    // first frame, the longest pass of the event loop from the first frame
    // to then and the count of passes over 16 ms.
    double deferredMs = -1;
    double longestPassMs = -1;
    double longestCpuMs = -1;
    int passesOver16 = 0;
    long deferredKiB = -1;
    // The floor's side only: the longest pass from its first frame over the
    // next 100 ms (the same measure), and the longest pass of a repaint of
    // its whole window.
    double floorLongestMs = -1;
    double floorLongestCpuMs = -1;
    double repaintMs = -1;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

Sample startOnce(const QString& program, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProgram(program);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = environment;
    env.insert(QStringLiteral("BENCH_START_NS"), QString::number(FirstFrame::nowNs()));
    process.setProcessEnvironment(env);
    process.start();
    Sample sample;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return sample;
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 4 && fields.at(0) == "first-frame") {
            sample.ms = fields.at(1).toDouble();
            sample.rssKiB = fields.at(3).toLong();
        } else if (fields.size() == 10 && fields.at(0) == "deferred-done") {
            sample.longestCpuMs = fields.at(9).toDouble();
            sample.deferredKiB = fields.at(7).toLong();
            sample.deferredMs = fields.at(1).toDouble();
            sample.longestPassMs = fields.at(3).toDouble();
            sample.passesOver16 = fields.at(5).toInt();
        } else if (fields.size() == 5 && fields.at(0) == "settled") {
            sample.floorLongestMs = fields.at(2).toDouble();
            sample.floorLongestCpuMs = fields.at(4).toDouble();
        } else if (fields.size() == 2 && fields.at(0) == "repaint") {
            sample.repaintMs = fields.at(1).toDouble();
        }
    }
    return sample;
}

template <typename T>
T median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 15);
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    const QString folder = QCoreApplication::applicationDirPath();
    const QString programPath = folder + QStringLiteral("/bench_program_first_frame");
    const QString floorPath = folder + QStringLiteral("/bench_floor");

    QTemporaryDir home;
    QTemporaryDir runtime;
    if (!home.isValid() || !runtime.isValid()) {
        std::printf("cannot make a private home folder\n");
        return 1;
    }
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!environment.contains(QStringLiteral("TAVO_SERVICE_DELAY_SCALE")))
        environment.insert(QStringLiteral("TAVO_SERVICE_DELAY_SCALE"), QStringLiteral("0"));

    const QString loadBefore = loadAverage();
    // The first start of each writes its first-start files and caches.
    for (const QString& path : {programPath, floorPath}) {
        if (startOnce(path, environment).ms < 0) {
            std::printf("%s did not report a first frame\n", qPrintable(QFileInfo(path).fileName()));
            return 1;
        }
    }

    std::vector<double> programMs, floorMs;
    std::vector<long> programKiB, floorKiB;
    std::vector<double> deferredMs, longestPassMs;
    std::vector<int> passesOver16;
    std::vector<long> deferredKiB;
    std::vector<double> longestCpuMs, floorLongestMs, floorLongestCpuMs, repaintMs;
    for (int round = 0; round < rounds; ++round) {
        // Alternate which side goes first, so that neither always follows the other.
        const bool programFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            const bool isProgram = (side == 0) == programFirst;
            const Sample sample = startOnce(isProgram ? programPath : floorPath, environment);
            if (sample.ms < 0) {
                std::printf("%s did not report a first frame\n", isProgram ? "the program" : "the floor");
                return 1;
            }
            (isProgram ? programMs : floorMs).push_back(sample.ms);
            (isProgram ? programKiB : floorKiB).push_back(sample.rssKiB);
            if (isProgram) {
                if (sample.deferredMs < 0) {
                    std::printf("the program did not report the end of its deferred work\n");
                    return 1;
                }
                deferredMs.push_back(sample.deferredMs);
                longestPassMs.push_back(sample.longestPassMs);
                longestCpuMs.push_back(sample.longestCpuMs);
                passesOver16.push_back(sample.passesOver16);
                deferredKiB.push_back(sample.deferredKiB);
            } else if (sample.repaintMs > 0 && sample.floorLongestMs > 0) {
                floorLongestMs.push_back(sample.floorLongestMs);
                floorLongestCpuMs.push_back(sample.floorLongestCpuMs);
                repaintMs.push_back(sample.repaintMs);
            }
            if (verbose && isProgram)
                std::fprintf(stderr,
                             "round %d program: %.1f ms %ld KiB, deferred work done %.1f ms, longest pass %.1f ms\n",
                             round, sample.ms, sample.rssKiB, sample.deferredMs, sample.longestPassMs);
            else if (verbose)
                std::fprintf(stderr, "round %d floor: %.1f ms %ld KiB, repaint %.2f ms\n", round, sample.ms,
                             sample.rssKiB, sample.repaintMs);
        }
    }

    const double pMs = median(programMs), fMs = median(floorMs);
    const double pMiB = median(programKiB) / 1024.0, fMiB = median(floorKiB) / 1024.0;
    std::printf("first frame: program %.1f ms, floor %.1f ms, ratio %.2f; memory: program %.1f MiB, floor %.1f MiB, "
                "ratio %.2f; %d rounds, load %s -> %s\n",
                pMs, fMs, pMs / fMs, pMiB, fMiB, pMiB / fMiB, rounds, qPrintable(loadBefore),
                qPrintable(loadAverage()));
    std::printf("deferred work: done %.1f ms after start (%.1f ms after the first frame), memory then %.1f MiB, "
                "longest pass %.1f ms, passes over 16 ms %d (medians)\n",
                median(deferredMs), median(deferredMs) - pMs, median(deferredKiB) / 1024.0, median(longestPassMs),
                median(passesOver16));
    if (!repaintMs.empty()) {
        const double program = median(longestPassMs), programCpu = median(longestCpuMs);
        const double floor = median(floorLongestMs), floorCpu = median(floorLongestCpuMs);
        const double repaint = median(repaintMs);
        std::printf("longest pass from the first frame: program %.2f ms (%.2f ms of processor time) to the end of its "
                    "deferred work, floor %.2f ms (%.2f ms) over 100 ms, ratio %.2f (processor time %.2f); the "
                    "floor's repaint of its window %.2f ms, ratio %.2f (processor time %.2f) (medians)\n",
                    program, programCpu, floor, floorCpu, program / floor, programCpu / floorCpu, repaint,
                    program / repaint, programCpu / repaint);
    }
    return 0;
}
