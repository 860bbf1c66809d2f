// Calls over SIP against bare cores of the SIP library, on the loopback,
// through a registrar (kamailio) the benchmark starts. Three measures, each
// against a reference of the same run:
//
//  set-up    from the call placed through the session's communications
//            controller to the call in progress on both sides (the callee
//            answers as soon as it rings), against two bare library cores
//            calling each other through the same registrar with the same
//            settings; rounds taking turns, medians.
//  memory    each side's resident memory growth from before the calls, for
//            one video call and for ten held calls, each side in a process
//            of its own (this program run again with --child), against the
//            bare cores doing the same.
//  loop      the longest pass of the event loop over some seconds of a
//            video call drawn into native windows (as the communications
//            window hands them over), against the same seconds without a
//            call.
//
// Usage: bench_sip [rounds] [--memory-runs N] [--seconds S]

#include "bare_phone.h"
#include "bench_support.h"
#include "kamailio_fixture.h"
#include "program_phone.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Settings.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using BenchSip::BarePhone;
using BenchSip::CallBasePtr;
using BenchSip::ProgramPhone;
using BenchSupport::median;
using BenchSupport::waitForEachPass;

// How long one step of a call may take on a loaded machine.
constexpr int StepMs = 20000;
constexpr int HeldCalls = 10;

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(QLatin1Char(' '), 0, 2)
                                          : QStringLiteral("?");
}

QString transport()
{
    const QString given = qEnvironmentVariable("BENCH_SIP_TRANSPORT").trimmed().toLower();
    return given.isEmpty() ? QStringLiteral("tcp") : given;
}

// Lets the event loop run for `ms`.
void runFor(int ms)
{
    waitForEachPass([] { return false; }, ms);
}

// How often the bare cores are iterated: as often as the program iterates
// its own (SipCore::IterateMs), or BENCH_SIP_BARE_ITERATE_MS.
int bareIterateMs()
{
    bool ok = false;
    const int given = qEnvironmentVariableIntValue("BENCH_SIP_BARE_ITERATE_MS", &ok);
    return ok && given > 0 ? given : 20;
}

bool fail(const char* what)
{
    std::fprintf(stderr, "bench_sip: %s\n", what);
    return false;
}

// The native windows a call's video is drawn into, given to each call of a
// program's side once, as the communications window gives its video pane.
class VideoWindows
{
public:
    void give(ProgramPhone& phone)
    {
        for (const Vyx::MediaEngine::Call& call : phone.liveCalls()) {
            if (!call->hasVideo() || m_Given.contains(call.get()))
                continue;
            m_Given.insert(call.get());
            QWindow* remote = make(320, 240);
            QWindow* preview = make(96, 72);
            call->setVideoWindowIds(preview->winId(), remote->winId());
        }
    }

private:
    QWindow* make(int width, int height)
    {
        m_Windows.push_back(std::make_unique<QWindow>());
        QWindow* window = m_Windows.back().get();
        window->setGeometry(int(m_Windows.size()) * 40, 0, width, height);
        window->show();
        return window;
    }
    std::vector<std::unique_ptr<QWindow>> m_Windows;
    QSet<const void*> m_Given;
};

// The parties of the held calls: the library refuses a second call from a
// party it is in a call with already (486), so each held call goes to
// another one, all bare cores of one process of their own (not measured).
QString peerName(int i)
{
    return QStringLiteral("peer%1").arg(i + 1);
}

int runPeers(quint16 port)
{
    std::vector<std::unique_ptr<BarePhone>> peers;
    for (int i = 0; i < HeldCalls; ++i)
        peers.push_back(std::make_unique<BarePhone>(peerName(i), port, transport(),
                                                    QDir::home().filePath(QStringLiteral("bare-") + peerName(i)),
                                                    qEnvironmentVariable("TAVO_SIP_PICTURE_FILE"), bareIterateMs()));
    if (!waitForEachPass(
            [&] {
                return std::all_of(peers.begin(), peers.end(), [](const auto& peer) { return peer->isRegistered(); });
            },
            StepMs))
        return 1;
    std::printf("base 0\n");
    std::fflush(stdout);
    // Answers until the driver ends this process.
    waitForEachPass(
        [&] {
            for (const auto& peer : peers)
                peer->answerRinging();
            return false;
        },
        StepMs * 10);
    return 0;
}

// ---- One side of the memory measure, in a process of its own ----

// Prints "base <KiB>" once registered, then "growth <KiB>" once the calls
// are in place, and ends when they are over. Exit 1 when a step fails.
int runChild(const QString& kind, const QString& role, const QString& scenario, quint16 port)
{
    const bool program = kind == QLatin1String("program");
    const bool caller = role == QLatin1String("caller");
    const bool video = scenario == QLatin1String("video");
    const QString me = program ? (caller ? QStringLiteral("alice") : QStringLiteral("bob"))
                               : (caller ? QStringLiteral("carol") : QStringLiteral("dave"));
    const QString callee = program ? QStringLiteral("bob") : QStringLiteral("dave");
    ProgramPhone programPhone;
    std::unique_ptr<BarePhone> bare;
    if (program) {
        if (!programPhone.signIn(me))
            return 1;
    } else {
        bare = std::make_unique<BarePhone>(me, port, transport(), QDir::home().filePath(QStringLiteral("bare-") + me),
                                           qEnvironmentVariable("TAVO_SIP_PICTURE_FILE"), bareIterateMs());
    }
    const auto registered = [&] { return program ? programPhone.isRegistered() : bare->isRegistered(); };
    if (!waitForEachPass(registered, StepMs))
        return 1;
    runFor(1000);
    const long base = BenchSupport::residentKiB();
    std::printf("base %ld\n", base);
    std::fflush(stdout);

    VideoWindows windows;
    const auto serve = [&] {
        if (program) {
            programPhone.answerRinging();
            windows.give(programPhone);
        } else {
            bare->answerRinging();
        }
    };
    const auto connected = [&] { return program ? programPhone.connected() : bare->connected(); };
    const auto held = [&] {
        return program ? programPhone.held()
                       : bare->count(linphone::Call::State::Paused, linphone::Call::State::PausedByRemote);
    };
    const auto live = [&] { return program ? programPhone.liveCalls().size() : bare->calls(); };

    if (caller) {
        const int calls = video ? 1 : HeldCalls;
        for (int i = 0; i < calls; ++i) {
            if (program)
                programPhone.controller()->createCall((video ? callee : peerName(i)) + QStringLiteral("@tavo.test"),
                                                      video);
            else
                bare->call(video ? callee : peerName(i), video);
            if (!waitForEachPass(
                    [&] {
                        serve();
                        return connected() == 1 && held() == i && live() == i + 1;
                    },
                    StepMs)) {
                std::fprintf(stderr, "bench_sip: call %d of %s: %d connected, %d held, %d live\n", i + 1,
                             qPrintable(me), connected(), held(), int(live()));
                return 1;
            }
        }
        if (!video) {
            // The last one is held too.
            if (program) {
                for (const Vyx::MediaEngine::Call& call : programPhone.liveCalls())
                    if (call->getCallState() == CallBasePtr::InACall)
                        call->hold();
            } else {
                bare->core()->getCurrentCall()->pause();
            }
            if (!waitForEachPass([&] { return held() == HeldCalls; }, StepMs))
                return 1;
        }
    } else {
        const auto inPlace = [&] {
            serve();
            return video ? connected() == 1 : held() == HeldCalls && live() == HeldCalls;
        };
        if (!waitForEachPass(inPlace, StepMs * 3)) {
            std::fprintf(stderr, "bench_sip: %s has %d connected, %d held, %d live\n", qPrintable(me), connected(),
                         held(), int(live()));
            return 1;
        }
    }
    // Some seconds of pictures (or of held calls) before the measure.
    waitForEachPass(
        [&] {
            serve();
            return false;
        },
        3000);
    std::printf("growth %ld\n", BenchSupport::residentKiB() - base);
    std::fflush(stdout);
    if (caller) {
        if (program) {
            for (const Vyx::MediaEngine::Call& call : programPhone.liveCalls())
                call->close();
        } else {
            bare->core()->terminateAllCalls();
        }
    }
    waitForEachPass([&] { return live() == 0; }, StepMs);
    runFor(300);
    return 0;
}

// ---- The driver ----

struct Growth
{
    long caller = -1;
    long callee = -1;
};

// Reads "growth <KiB>" from a child's output, up to `ms`.
long growthOf(QProcess& process, int ms)
{
    QByteArray seen;
    long value = -1;
    waitForEachPass(
        [&] {
            seen += process.readAllStandardOutput();
            for (const QByteArray& line : seen.split('\n'))
                if (line.startsWith("growth "))
                    value = line.mid(7).trimmed().toLong();
            return value >= 0 || process.state() == QProcess::NotRunning;
        },
        ms);
    return value;
}

// One run of the memory measure: the callee's process, then the caller's.
Growth memoryRun(const QString& kind, const QString& scenario, quint16 port)
{
    const auto start = [&](QProcess& process, const QString& role) {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--child"), kind, QStringLiteral("--role"), role, QStringLiteral("--scenario"),
                       scenario, QStringLiteral("--port"), QString::number(port)});
    };
    QProcess callee;
    QProcess caller;
    const bool held = scenario == QLatin1String("held");
    if (held) {
        callee.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        callee.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("peers"),
                                                               QStringLiteral("--port"), QString::number(port)});
    } else {
        start(callee, QStringLiteral("callee"));
    }
    QByteArray seen;
    if (!waitForEachPass(
            [&] {
                seen += callee.readAllStandardOutput();
                return seen.contains("base ") || callee.state() == QProcess::NotRunning;
            },
            StepMs)
        || !seen.contains("base ")) {
        callee.kill();
        callee.waitForFinished();
        return Growth();
    }
    start(caller, QStringLiteral("caller"));
    Growth growth;
    growth.caller = growthOf(caller, StepMs * 4);
    if (held) {
        // The peers are no side of the measure.
        growth.callee = 0;
        waitForEachPass([&] { return caller.state() == QProcess::NotRunning; }, StepMs);
        callee.terminate();
    } else {
        growth.callee = growthOf(callee, StepMs);
    }
    for (QProcess* process : {&caller, &callee}) {
        if (!waitForEachPass([&] { return process->state() == QProcess::NotRunning; }, StepMs)) {
            process->kill();
            process->waitForFinished();
        }
    }
    return growth;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

// Calls placed and answered in turn, program and bare; medians in ms.
bool setUpRounds(int rounds, ProgramPhone& alice, ProgramPhone& bob, BarePhone& carol, BarePhone& dave)
{
    const bool verbose = qEnvironmentVariableIsSet("BENCH_VERBOSE");
    std::vector<qint64> programTimes, bareTimes;
    // One of each first: what the first call loads stays out of the rounds.
    for (int round = -1; round < rounds; ++round) {
        for (int side = 0; side < 2; ++side) {
            // The side that goes first changes every round.
            const bool program = (side == 0) == (round % 2 == 0);
            QElapsedTimer clock;
            if (program) {
                clock.start();
                alice.controller()->createCall(QStringLiteral("bob@tavo.test"), false);
                if (!waitForEachPass(
                        [&] {
                            bob.answerRinging();
                            return alice.connected() == 1 && bob.connected() == 1;
                        },
                        StepMs))
                    return fail("the program's call did not connect");
                const qint64 took = clock.nsecsElapsed();
                if (round >= 0)
                    programTimes.push_back(took);
                if (verbose)
                    std::printf("round %d program %.2f ms\n", round, took / 1e6);
                for (const Vyx::MediaEngine::Call& call : alice.liveCalls())
                    call->close();
                if (!waitForEachPass([&] { return alice.liveCalls().isEmpty() && bob.liveCalls().isEmpty(); }, StepMs))
                    return fail("the program's call did not end");
            } else {
                clock.start();
                carol.call(QStringLiteral("dave"), false);
                if (!waitForEachPass(
                        [&] {
                            dave.answerRinging();
                            return carol.connected() == 1 && dave.connected() == 1;
                        },
                        StepMs))
                    return fail("the bare call did not connect");
                const qint64 took = clock.nsecsElapsed();
                if (round >= 0)
                    bareTimes.push_back(took);
                if (verbose)
                    std::printf("round %d bare %.2f ms\n", round, took / 1e6);
                carol.core()->terminateAllCalls();
                if (!waitForEachPass([&] { return carol.calls() == 0 && dave.calls() == 0; }, StepMs))
                    return fail("the bare call did not end");
            }
            // The registrar and both sides done with the last call.
            runFor(200);
        }
    }
    const double p = median(programTimes) / 1e6, b = median(bareTimes) / 1e6;
    std::printf("set-up (click to in call on both sides, %d rounds): program %.2f ms, bare %.2f ms, ratio %.2f "
                "(target 1.5)\n",
                rounds, p, b, ratio(p, b));
    std::fflush(stdout);
    return true;
}

// The longest pass of the event loop over `seconds` without a call, then
// over as many seconds of a video call between alice and bob.
bool loopProbe(int seconds, ProgramPhone& alice, ProgramPhone& bob)
{
    BenchSupport::PassTimer passes;
    runFor(500);
    passes.reset();
    runFor(seconds * 1000);
    passes.finishPass();
    const double idleMs = passes.longestMs(), idleCpu = passes.longestCpuMs();
    const int idleOver = passes.over16();

    VideoWindows windows;
    alice.controller()->createCall(QStringLiteral("bob@tavo.test"), true);
    const auto serve = [&] {
        bob.answerRinging();
        windows.give(alice);
        windows.give(bob);
    };
    const bool up = waitForEachPass(
        [&] {
            serve();
            return alice.connected() == 1 && bob.connected() == 1 && alice.liveCalls().value(0)->hasVideo()
                   && bob.liveCalls().value(0)->hasVideo();
        },
        StepMs);
    if (!up)
        return fail("the video call did not connect");
    runFor(1000);
    // BENCH_PASS_LIST=<ms>: the passes of the video call over that much
    // processor time, with what ran in them.
    std::unique_ptr<BenchSupport::PassLog> log;
    if (qEnvironmentVariableIsSet("BENCH_PASS_LIST"))
        log = std::make_unique<BenchSupport::PassLog>();
    passes.reset();
    runFor(seconds * 1000);
    passes.finishPass();
    if (log)
        log->print(8, qEnvironmentVariableIntValue("BENCH_PASS_LIST"));
    log.reset();
    std::printf("loop (%d s, %s): video call longest pass %.2f ms (%.2f ms of processor time), %d over 16 ms; "
                "no call %.2f ms (%.2f ms), %d over 16 ms; ratio %.2f (target: none over 16 ms)\n",
                seconds, qPrintable(QGuiApplication::platformName()), passes.longestMs(), passes.longestCpuMs(),
                passes.over16(), idleMs, idleCpu, idleOver, ratio(passes.longestMs(), idleMs));
    std::fflush(stdout);
    for (const Vyx::MediaEngine::Call& call : alice.liveCalls())
        call->close();
    waitForEachPass([&] { return alice.liveCalls().isEmpty() && bob.liveCalls().isEmpty(); }, StepMs);
    return true;
}

// The same probe over two bare cores in a video call (the library's own
// share of the passes).
bool bareLoopProbe(int seconds, BarePhone& carol, BarePhone& dave)
{
    BenchSupport::PassTimer passes;
    carol.call(QStringLiteral("dave"), true);
    if (!waitForEachPass(
            [&] {
                dave.answerRinging();
                return carol.connected() == 1 && dave.connected() == 1;
            },
            StepMs))
        return fail("the bare video call did not connect");
    runFor(1000);
    passes.reset();
    runFor(seconds * 1000);
    passes.finishPass();
    std::printf("loop (%d s): bare cores' video call longest pass %.2f ms (%.2f ms of processor time), %d over 16 ms\n",
                seconds, passes.longestMs(), passes.longestCpuMs(), passes.over16());
    std::fflush(stdout);
    carol.core()->terminateAllCalls();
    waitForEachPass([&] { return carol.calls() == 0 && dave.calls() == 0; }, StepMs);
    return true;
}

void memoryMeasure(int runs, quint16 port)
{
    for (const QString& scenario : {QStringLiteral("video"), QStringLiteral("held")}) {
        std::vector<qint64> program[2], bare[2];
        for (int run = 0; run < runs; ++run) {
            for (int side = 0; side < 2; ++side) {
                const bool isProgram = (side == 0) == (run % 2 == 0);
                const Growth growth
                    = memoryRun(isProgram ? QStringLiteral("program") : QStringLiteral("bare"), scenario, port);
                if (growth.caller < 0 || growth.callee < 0) {
                    std::fprintf(stderr, "bench_sip: a %s run of the %s side failed\n", qPrintable(scenario),
                                 isProgram ? "program" : "bare");
                    continue;
                }
                auto& into = isProgram ? program : bare;
                into[0].push_back(growth.caller);
                into[1].push_back(growth.callee);
                if (qEnvironmentVariableIsSet("BENCH_VERBOSE"))
                    std::printf("memory %s %s: caller %ld KiB, callee %ld KiB\n", qPrintable(scenario),
                                isProgram ? "program" : "bare", growth.caller, growth.callee);
            }
        }
        const QString what
            = scenario == QLatin1String("video") ? QStringLiteral("one video call") : QStringLiteral("10 held calls");
        for (int role = 0; role < (scenario == QLatin1String("video") ? 2 : 1); ++role) {
            const double p = median(program[role]) / 1024.0, b = median(bare[role]) / 1024.0;
            std::printf("memory (%s, %s, %d runs): program %.2f MiB, bare %.2f MiB, ratio %.2f (target 1.5)\n",
                        qPrintable(what), role == 0 ? "caller" : "callee", runs, p, b, ratio(p, b));
        }
        std::fflush(stdout);
    }
}

int driver(int rounds, int memoryRuns, int seconds)
{
    TestSupport::KamailioFixture registrar;
    QMap<QString, QString> users;
    for (const char* user : {"alice", "bob", "carol", "dave"})
        users.insert(QString::fromLatin1(user), QStringLiteral("secret"));
    for (int i = 0; i < HeldCalls; ++i)
        users.insert(peerName(i), QStringLiteral("secret"));
    registrar.setUsers(users);
    QString why;
    if (!registrar.start(&why)) {
        std::fprintf(stderr, "bench_sip: kamailio did not start: %s\n", qPrintable(why));
        return 2;
    }
    {
        Vyx::Settings application(Vyx::Settings::Application);
        application.setValue(QStringLiteral("sip/registrar"), registrar.host());
        application.setValue(QStringLiteral("sip/port"), registrar.port());
        application.setValue(QStringLiteral("sip/transport"), transport());
    }
    std::printf("bench_sip: kamailio on %s:%u over %s, load before %s\n", qPrintable(registrar.host()),
                registrar.port(), qPrintable(transport()), qPrintable(loadAverage()));
    std::fflush(stdout);
    {
        ProgramPhone alice, bob;
        if (!alice.signIn(QStringLiteral("alice")) || !bob.signIn(QStringLiteral("bob")))
            return 1;
        const QString home = QDir::homePath();
        BarePhone carol(QStringLiteral("carol"), registrar.port(), transport(), home + QStringLiteral("/bare-carol"),
                        qEnvironmentVariable("TAVO_SIP_PICTURE_FILE"), bareIterateMs());
        BarePhone dave(QStringLiteral("dave"), registrar.port(), transport(), home + QStringLiteral("/bare-dave"),
                       qEnvironmentVariable("TAVO_SIP_PICTURE_FILE"), bareIterateMs());
        if (!waitForEachPass(
                [&] {
                    return alice.isRegistered() && bob.isRegistered() && carol.isRegistered() && dave.isRegistered();
                },
                StepMs)) {
            fail("not every side registered");
            return 1;
        }
        if (!setUpRounds(rounds, alice, bob, carol, dave))
            return 1;
    }
    {
        ProgramPhone alice, bob;
        if (!alice.signIn(QStringLiteral("alice")) || !bob.signIn(QStringLiteral("bob"))
            || !waitForEachPass([&] { return alice.isRegistered() && bob.isRegistered(); }, StepMs))
            return 1;
        if (!loopProbe(seconds, alice, bob))
            return 1;
    }
    {
        const QString home = QDir::homePath();
        BarePhone carol(QStringLiteral("carol"), registrar.port(), transport(), home + QStringLiteral("/bare-carol"),
                        qEnvironmentVariable("TAVO_SIP_PICTURE_FILE"), bareIterateMs());
        BarePhone dave(QStringLiteral("dave"), registrar.port(), transport(), home + QStringLiteral("/bare-dave"),
                       qEnvironmentVariable("TAVO_SIP_PICTURE_FILE"), bareIterateMs());
        if (!waitForEachPass([&] { return carol.isRegistered() && dave.isRegistered(); }, StepMs)
            || !bareLoopProbe(seconds, carol, dave))
            return 1;
    }
    memoryMeasure(memoryRuns, registrar.port());
    if (qEnvironmentVariableIsSet("BENCH_SIP_DEBUG"))
        std::fprintf(stderr, "%s\n", qPrintable(registrar.logText()));
    std::printf("load after %s\n", qPrintable(loadAverage()));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    // The program's log records would be part of the measure: errors only.
    Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EError);
    Hyl::Core::Logging::ApacheLogger::setStderrLevel(Hyl::Core::Logging::ApacheLogger::EError);

    QCommandLineParser parser;
    parser.addPositionalArgument(QStringLiteral("rounds"), QStringLiteral("set-up rounds of each side (default 15)"));
    const QCommandLineOption child(QStringLiteral("child"), QString(), QStringLiteral("program|bare"));
    const QCommandLineOption role(QStringLiteral("role"), QString(), QStringLiteral("caller|callee"));
    const QCommandLineOption scenario(QStringLiteral("scenario"), QString(), QStringLiteral("video|held"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("port"));
    const QCommandLineOption memoryRuns(QStringLiteral("memory-runs"),
                                        QStringLiteral("memory runs of each side (default 3)"), QStringLiteral("count"),
                                        QStringLiteral("3"));
    const QCommandLineOption seconds(QStringLiteral("seconds"),
                                     QStringLiteral("seconds of the event loop's probe (default 5)"),
                                     QStringLiteral("count"), QStringLiteral("5"));
    parser.addOptions({child, role, scenario, port, memoryRuns, seconds});
    parser.process(app);

    if (parser.value(child) == QLatin1String("peers"))
        return runPeers(quint16(parser.value(port).toUInt()));
    if (parser.isSet(child))
        return runChild(parser.value(child), parser.value(role), parser.value(scenario),
                        quint16(parser.value(port).toUInt()));

    // A private home: the program's settings and the libraries' files stay
    // in it (the children share it).
    QTemporaryDir home;
    if (!home.isValid())
        return 2;
    const QByteArray root = home.path().toLocal8Bit();
    qputenv("HOME", root);
    qputenv("XDG_CONFIG_HOME", root + "/.config");
    qputenv("XDG_DATA_HOME", root + "/.local/share");
    qputenv("XDG_CACHE_HOME", root + "/.cache");
    QDir::setCurrent(home.path());
    // Both cameras show one picture (the library's static-picture camera).
    QImage picture(320, 240, QImage::Format_RGB32);
    picture.fill(QColor(200, 30, 200));
    const QString pictureFile = home.filePath(QStringLiteral("camera.jpg"));
    picture.save(pictureFile, "JPEG", 95);
    qputenv("TAVO_SIP_MEDIA_FILES", "1");
    qputenv("TAVO_SIP_PICTURE_FILE", pictureFile.toUtf8());
    const int rounds = std::max(1, parser.positionalArguments().value(0, QStringLiteral("15")).toInt());
    return driver(rounds, std::max(1, parser.value(memoryRuns).toInt()), std::max(1, parser.value(seconds).toInt()));
}
