// Sign-in with rosters of 8, 500, 5,000 and 20,000 contacts (run by hand,
// not a test). Each round starts the program (bench_signin_program) once per
// size, the sizes in turn, in one private home folder; the program fills
// the roster through a TAVO_SCENARIO file ("roster-fill alice <n>"), signs
// in by clicking the rendered Sign In button and reports. One line per size:
// the medians of the click to the session opened, the click to the first
// frame of the populated main window, the longest event-loop pass and the
// passes over 16 ms in that time, the reference's longest pass (a bare
// QQuickWidget with a ListView of one Text per row over the same contacts, at
// the main window's size, in the same process) and the ratio longest pass /
// reference. Last line: the populated frame at 5,000 against 8, and the load.
//
//   xvfb-run -a -s "-screen 0 1280x800x24" build/ui/bench_signin [rounds]
//   QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software build/ui/bench_signin [rounds]

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

struct Sample
{
    double openedMs = -1;
    double frameMs = -1;
    double longestMs = -1;
    double over16 = -1;
    double referenceMs = -1;
};

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll().split(' ').value(0));
}

// One start in a home folder of its own: a first start and a first sign-in
// each time (a home signed in before brings back the windows of the last
// session, which under Xvfb without a window manager may not be exposed).
bool startOnce(const QString& program, QProcessEnvironment environment, int contacts, Sample* sample)
{
    QTemporaryDir home;
    QTemporaryDir runtime;
    if (!home.isValid() || !runtime.isValid())
        return false;
    QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), home.path() + QStringLiteral("/.cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    const QString scenario = home.path() + QStringLiteral("/roster-%1.scenario").arg(contacts);
    QFile file(scenario);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QStringLiteral("roster-fill alice %1\n").arg(contacts).toLatin1()) < 0)
        return false;
    file.close();
    environment.insert(QStringLiteral("TAVO_SCENARIO"), scenario);
    environment.insert(QStringLiteral("BENCH_SIGNIN_CONTACTS"), QString::number(contacts));
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(environment);
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished();
        return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 12 && f.at(0) == "signin" && f.at(1).toInt() == contacts) {
            sample->openedMs = f.at(3).toDouble();
            sample->frameMs = f.at(5).toDouble();
            sample->longestMs = f.at(7).toDouble();
            sample->over16 = f.at(9).toDouble();
            sample->referenceMs = f.at(11).toDouble();
            return true;
        }
    }
    std::printf("%d contacts: %s\n", contacts, out.trimmed().constData());
    return false;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 5);
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_signin_program");
    const std::vector<int> sizes{8, 500, 5000, 20000};

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!environment.contains(QStringLiteral("TAVO_SERVICE_DELAY_SCALE")))
        environment.insert(QStringLiteral("TAVO_SERVICE_DELAY_SCALE"), QStringLiteral("0"));

    const QString loadBefore = loadAverage();
    Sample warm;
    // One start before the rounds warms the disk cache.
    if (!startOnce(program, environment, sizes.front(), &warm)) {
        std::printf("the program did not sign in\n");
        return 1;
    }
    std::map<int, std::vector<Sample>> samples;
    for (int round = 0; round < rounds; ++round) {
        // A different size first in each round.
        for (size_t i = 0; i < sizes.size(); ++i) {
            const int contacts = sizes[(i + round) % sizes.size()];
            Sample sample;
            if (!startOnce(program, environment, contacts, &sample)) {
                std::printf("the program did not sign in with %d contacts\n", contacts);
                return 1;
            }
            samples[contacts].push_back(sample);
            if (verbose)
                std::fprintf(
                    stderr,
                    "round %d, %d contacts: opened %.1f ms, frame %.1f ms, longest %.1f ms, reference %.1f ms\n", round,
                    contacts, sample.openedMs, sample.frameMs, sample.longestMs, sample.referenceMs);
        }
    }

    std::map<int, double> frame;
    for (int contacts : sizes) {
        const auto pick = [&](double Sample::*field) {
            std::vector<double> values;
            for (const Sample& s : samples[contacts])
                values.push_back(s.*field);
            return median(values);
        };
        // The ratio is taken round by round (both sides of it come from one
        // process), then its median.
        std::vector<double> ratios;
        for (const Sample& s : samples[contacts])
            ratios.push_back(s.referenceMs > 0 ? s.longestMs / s.referenceMs : 0);
        frame[contacts] = pick(&Sample::frameMs);
        std::printf("%5d contacts: click to session opened %.1f ms, to populated main window %.1f ms; longest pass "
                    "%.1f ms, passes over 16 ms %.0f; reference pass %.1f ms; longest / reference %.2f\n",
                    contacts, pick(&Sample::openedMs), frame[contacts], pick(&Sample::longestMs), pick(&Sample::over16),
                    pick(&Sample::referenceMs), median(ratios));
    }
    std::printf("populated main window 5000 / 8: %.2f; %d rounds, load %s -> %s\n", frame[5000] / frame[8], rounds,
                qPrintable(loadBefore), qPrintable(loadAverage()));
    return 0;
}
