#pragma once

#include <QByteArray>
#include <QString>

namespace Os {

// Writes a back-trace file when the process dies of a fatal signal (SIGSEGV,
// SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS), then lets the signal end the
// process as it would have without the handler.
//
// Everything the handler needs (the folder's descriptor, the file name, the
// header text) is prepared by install(); at the time of the crash it only
// makes async-signal-safe calls: openat, write, backtrace_symbols_fd, close,
// raise. The handler runs on an alternate stack, so a stack overflow is
// reported too.
//
// The file is "<folder>/crash-<yyyyMMdd-hhmmss>-<pid>.txt": the header, the
// signal's number and name, the faulting address, and one line per frame.
class CrashHandler
{
public:
    // Installs the handler for the fatal signals, writing into `folder`
    // (which must exist). `header` is written at the top of every report.
    // Replaces an earlier installation. False when the folder cannot be opened.
    static bool install(const QString& folder, const QByteArray& header = QByteArray());
    // Restores the handlers that were there before install().
    static void uninstall();
    static bool isInstalled();

    // Replaces the header text of an installed handler.
    static void setHeader(const QByteArray& header);

    // The file a crash of this process would write; empty when not installed.
    static QString reportFile();

    // The name of a signal as the report writes it ("SIGSEGV"); "signal" for others.
    static const char* signalName(int signal);
};

} // namespace Os
