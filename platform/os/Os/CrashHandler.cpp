/*
 * Writes a crash report file when the process gets a fatal signal, then lets that signal end the
 * process. install opens the report folder and prepares the file name, header text and an
 * alternate signal stack ahead of time. It then registers onFatalSignal for each signal in
 * FatalSignals and keeps the actions it replaces, which uninstall puts back before closing the
 * folder. The handler only reads the prepared HandlerState and uses plain write calls: it writes
 * the header, signal, address, process id and a back-trace into a file opened relative to the
 * folder, then raises the signal again. setHeader can change the header text at any time.
 */
#include "CrashHandler.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace Os {

namespace {

const int FatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS};
constexpr int SignalCount = int(sizeof(FatalSignals) / sizeof(FatalSignals[0]));
constexpr int MaxFrames = 128;
// The header is cut to 4095 bytes plus a terminating NUL.
constexpr size_t HeaderCapacity = 4096;

// Prepared by install(), read by the handler. Plain storage: nothing here is
// allocated or freed while a signal may be handled.
struct HandlerState
{
    // -1 means no folder is open, and the handler then writes nothing.
    std::atomic<int> folderFd{-1};
    char fileName[128] = {};
    char header[HeaderCapacity] = {};
    std::atomic<size_t> headerLength{0};
    // Earlier actions, in the same order as FatalSignals, restored by uninstall.
    struct sigaction previous[SignalCount];
    bool installed = false;
    std::atomic<bool> writing{false};
    // Used only by reportFile, never by the handler.
    QString folder;
};

HandlerState& state()
{
    static HandlerState s;
    return s;
}

// Alternate stack, so that a stack overflow can still be reported.
alignas(16) char g_AltStack[64 * 1024];

void writeAll(int fd, const char* data, size_t length)
{
    // Partial writes advance the pointer and the loop retries after EINTR. Any other error ends
    // the write silently.
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        data += n;
        length -= size_t(n);
    }
}

void writeText(int fd, const char* text)
{
    writeAll(fd, text, std::strlen(text));
}

void writeNumber(int fd, unsigned long long value, int base)
{
    char buffer[32];
    int i = int(sizeof(buffer));
    // Digits are built from the end of the buffer. The do-while makes 0 print as "0", and 255 in
    // base 16 gives "ff".
    do {
        const int digit = int(value % unsigned(base));
        buffer[--i] = char(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= unsigned(base);
    } while (value && i > 0);
    writeAll(fd, buffer + i, sizeof(buffer) - size_t(i));
}

void onFatalSignal(int signal, siginfo_t* info, void*)
{
    HandlerState& s = state();
    const int folderFd = s.folderFd.load();
    // Only the first crashing thread writes; SA_RESETHAND already gave the
    // signal its default action back.
    if (folderFd >= 0 && !s.writing.exchange(true)) {
        // Opening relative to the prepared folder descriptor means the handler builds no path. An
        // existing file of the same name is truncated.
        const int fd = ::openat(folderFd, s.fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            writeAll(fd, s.header, s.headerLength.load());
            writeText(fd, "Fatal signal ");
            writeNumber(fd, unsigned(signal), 10);
            writeText(fd, " (");
            writeText(fd, CrashHandler::signalName(signal));
            writeText(fd, ")");
            // The address is written only for these four signals, whose si_addr holds the faulting
            // address.
            if (info && (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE)) {
                writeText(fd, " at address 0x");
                writeNumber(fd, reinterpret_cast<unsigned long long>(info->si_addr), 16);
            }
            writeText(fd, "\nProcess ");
            writeNumber(fd, unsigned(::getpid()), 10);
            writeText(fd, "\nBack-trace:\n");
            void* frames[MaxFrames];
            const int n = ::backtrace(frames, MaxFrames);
            ::backtrace_symbols_fd(frames, n, fd);
            ::fsync(fd);
            ::close(fd);
        }
    }
    // The default action is back in place: raise the signal again so that
    // the process ends by it (and dumps core where the system wants one).
    ::raise(signal);
}

} // namespace

const char* CrashHandler::signalName(int signal)
{
    switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGSYS: return "SIGSYS";
    // Any signal not in FatalSignals is named "signal".
    default: return "signal";
    }
}

bool CrashHandler::install(const QString& folder, const QByteArray& header)
{
    // Uninstalling first means `previous` captures the actions from before any install, not this
    // handler itself.
    uninstall();
    HandlerState& s = state();
    const QByteArray nativeFolder = QFile::encodeName(QDir::cleanPath(folder));
    // O_DIRECTORY makes a path that is not a directory fail. The earlier uninstall means a failure
    // leaves no handler installed.
    const int fd = ::open(nativeFolder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;

    // The name has the form "crash-yyyyMMdd-hhmmss-<pid>.txt" and is fixed at install time.
    // qstrncpy cuts it to fit fileName and terminates it.
    const QByteArray name = "crash-"
                            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")).toLatin1() + '-'
                            + QByteArray::number(qint64(::getpid())) + ".txt";
    qstrncpy(s.fileName, name.constData(), sizeof(s.fileName));
    s.folder = QDir::cleanPath(folder);
    setHeader(header);

    // backtrace() loads its unwinder on first use, which allocates: do that
    // now rather than in the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    // Handlers flagged SA_ONSTACK run on this stack.
    stack_t altStack;
    std::memset(&altStack, 0, sizeof(altStack));
    altStack.ss_sp = g_AltStack;
    altStack.ss_size = sizeof(g_AltStack);
    ::sigaltstack(&altStack, nullptr);

    // The folder is set and `writing` reset before the handlers are registered, so a new install
    // can report again.
    s.folderFd = fd;
    s.writing = false;
    for (int i = 0; i < SignalCount; ++i) {
        struct sigaction action;
        std::memset(&action, 0, sizeof(action));
        action.sa_sigaction = &onFatalSignal;
        sigemptyset(&action.sa_mask);
        // SA_SIGINFO supplies si_addr; SA_RESETHAND restores the default action on entry, so the
        // raise at the end of the handler ends the process.
        action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
        ::sigaction(FatalSignals[i], &action, &s.previous[i]);
    }
    s.installed = true;
    return true;
}

void CrashHandler::uninstall()
{
    HandlerState& s = state();
    if (!s.installed)
        return;
    for (int i = 0; i < SignalCount; ++i)
        ::sigaction(FatalSignals[i], &s.previous[i], nullptr);
    // The exchange disarms the handler before the folder is closed.
    const int fd = s.folderFd.exchange(-1);
    if (fd >= 0)
        ::close(fd);
    s.installed = false;
    s.folder.clear();
}

bool CrashHandler::isInstalled()
{
    return state().installed;
}

void CrashHandler::setHeader(const QByteArray& header)
{
    HandlerState& s = state();
    // A 5000-byte header keeps its first 4095 bytes. This can be called before install too.
    const size_t length = qMin(size_t(header.size()), HeaderCapacity - 1);
    // Hide the text while it changes.
    s.headerLength = 0;
    std::memcpy(s.header, header.constData(), length);
    s.header[length] = '\0';
    s.headerLength = length;
}

// The path a crash would write to. The file exists only after a crash; when not installed the
// answer is empty.
QString CrashHandler::reportFile()
{
    const HandlerState& s = state();
    if (!s.installed)
        return QString();
    return s.folder + QLatin1Char('/') + QFile::decodeName(s.fileName);
}

} // namespace Os
