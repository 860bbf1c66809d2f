// crashreporter.exe: shows a crash report written by the program's crash
// handler, with the C++ names of the back-trace demangled.
//
//     crashreporter.exe <report file>     shows that report
//     crashreporter.exe <log folder>      lists the reports there, newest
//                                         first, and shows the newest
//
// Exit code 0 when a report was shown, 1 when there is none, 2 on bad use.

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdlib>
#include <cxxabi.h>

namespace {

// "module(mangled+0x1f)[0x...]" with the symbol demangled.
QByteArray demangleFrame(const QByteArray& line)
{
    const int open = line.indexOf('(');
    const int close = line.indexOf(')', open);
    if (open < 0 || close < 0)
        return line;
    const int plus = line.indexOf('+', open);
    const int end = (plus > open && plus < close) ? plus : close;
    const QByteArray symbol = line.mid(open + 1, end - open - 1);
    if (symbol.isEmpty())
        return line;
    int status = -1;
    char* demangled = abi::__cxa_demangle(symbol.constData(), nullptr, nullptr, &status);
    if (status != 0 || !demangled) {
        std::free(demangled);
        return line;
    }
    const QByteArray result = line.left(open + 1) + QByteArray(demangled) + line.mid(end);
    std::free(demangled);
    return result;
}

bool showReport(const QString& path, QTextStream& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        QTextStream(stderr) << "crashreporter: cannot read " << path << ": " << file.errorString() << '\n';
        return false;
    }
    out << "Crash report " << QDir::toNativeSeparators(path) << '\n';
    bool inTrace = false;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        if (line.endsWith('\n'))
            line.chop(1);
        out << QString::fromUtf8(inTrace ? demangleFrame(line) : line) << '\n';
        if (line == "Back-trace:")
            inTrace = true;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: crashreporter.exe <report file | log folder>\n";
        return 2;
    }
    const QFileInfo target(args.at(1));
    if (target.isFile())
        return showReport(target.filePath(), out) ? 0 : 1;
    if (!target.isDir()) {
        QTextStream(stderr) << "crashreporter: " << args.at(1) << " does not exist\n";
        return 2;
    }
    const QFileInfoList reports
        = QDir(target.filePath()).entryInfoList({QStringLiteral("crash-*.txt")}, QDir::Files, QDir::Time);
    if (reports.isEmpty()) {
        out << "No crash reports in " << QDir::toNativeSeparators(target.filePath()) << '\n';
        return 1;
    }
    for (const QFileInfo& report : reports)
        out << report.fileName() << '\t' << report.lastModified().toString(Qt::ISODate) << '\n';
    out << '\n';
    return showReport(reports.first().filePath(), out) ? 0 : 1;
}
