// Settings opened as often as a start opens them (17 times) on a large
// file: the program's settings against QSettings' own INI format with a
// whole-file read per opening (how they were read before), and against one
// read of the file as the reference.
//
//     bench_settings [megabytes]     (default 110)

#include <Hyl/Io/IniFile.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <functional>

#include <cstdio>

namespace {

// This is the number of settings openings each timed run performs.
constexpr int Openings = 17;

// The run is timed in nanoseconds and returned in microseconds. The printouts divide by 1000 again
// to show milliseconds.
qint64 timeIt(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // If the argument is not a number it converts to 0. The fill loop then never runs, and the
    // file holds only the two section headers and one key.
    const int megabytes = argc > 1 ? QByteArray(argv[1]).toInt() : 110;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("application_setting.ini"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        file.write("[settings]\nloggingenabled=true\n[history]\n");
        // Each history line is "entry<i>=" followed by 100 'x' and a newline. For example, entry0
        // gives a line of 108 bytes.
        const QByteArray line = "entry%1=" + QByteArray(100, 'x') + "\n";
        qint64 written = 0;
        // The loop writes until the byte count reaches the requested size. The default of 110
        // means 115343360 bytes, and the last line may pass that by up to one line.
        for (int i = 0; written < qint64(megabytes) * 1024 * 1024; ++i) {
            const QByteArray l = QString::fromLatin1(line).arg(i).toLatin1();
            file.write(l);
            written += l.size();
        }
    }
    // The Application settings folder is set to the temporary folder, so the settings opened below
    // are the file just written.
    Vyx::Settings::setPath(Vyx::Settings::Application, dir.path());

    const qint64 reference = timeIt([&]() {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        Hyl::Io::IniFile::parse(file.readAll());
    });
    // The cache is cleared between the reference parse and the program's run, so the program's
    // timing does not begin with the reference's result.
    Hyl::Io::IniFile::clearCache();
    const qint64 program = timeIt([&]() {
        for (int i = 0; i < Openings; ++i)
            Vyx::Settings(Vyx::Settings::Application).value(QStringLiteral("settings/loggingenabled"));
    });
    const qint64 before = timeIt([&]() {
        for (int i = 0; i < Openings; ++i) {
            QSettings settings(path, QSettings::IniFormat);
            settings.value(QStringLiteral("settings/loggingenabled"));
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            // The file is read in full and that read is used, once for every opening, on top of
            // QSettings' own parse.
            file.readAll().contains('\0');
        }
    });
    std::printf("file: %d MiB, %d openings\n", megabytes, Openings);
    std::printf("one read of the file (reference): %lld ms\n", reference / 1000);
    std::printf("program's settings: %lld ms (%.2f x the reference)\n", program / 1000,
                double(program) / double(qMax<qint64>(reference, 1)));
    std::printf("whole-file read per opening:  %lld ms (%.2f x the reference)\n", before / 1000,
                double(before) / double(qMax<qint64>(reference, 1)));
    return 0;
}
