/*
 * Writes log records to a rotating file in a settable folder, to standard error and to registered
 * sinks. A record is streamed into an ApacheLogger temporary whose Logger escapes outside text.
 * Its destructor stamps the time, formats one line and passes it to writeLocked() under the
 * LogState mutex, then calls the sinks outside the lock. The minimum level sits in an atomic
 * outside that mutex, so disabled records are dropped without locking. The file is opened lazily
 * on the first write after a folder change, restart or rotation.
 */
#include "ApacheLogger.h"

#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>

#include <atomic>
#include <cstdio>

namespace Hyl {
namespace Core {
namespace Logging {

namespace {

// When a write would push the file past this size (10 MiB), the file is rotated first; up to
// KeptLogFiles older copies are kept.
constexpr qint64 MaxLogFileSize = 10 * 1024 * 1024;
constexpr int KeptLogFiles = 5;
const char LogFileName[] = "tavo.log";
const char ConfigFileName[] = "log.conf";

// Everything the writer shares between threads lives behind one mutex.
struct LogState
{
    QMutex mutex;
    QString folder;
    QFile file;
    // The log file cannot be used (a FIFO, a folder, a device, no right to
    // write): said once on the terminal, and every record goes there
    // instead, until the folder changes.
    bool fileRefused = false;
    bool running = true;
    // Records at or above this level are also written to standard error.
    quint16 echoLevel = 0;
    QMap<int, ApacheLogger::Sink> sinks;
    int nextSinkId = 1;
};

LogState& state()
{
    static LogState s;
    return s;
}

// Read without the mutex by isEnabled(); the default 0 (ETrace) lets every level through.
std::atomic<quint16> g_MinimumLevel{0};

const char* levelName(quint16 level)
{
    switch (level) {
    case ApacheLogger::ETrace: return "TRACE";
    case ApacheLogger::EDebug: return "DEBUG";
    case ApacheLogger::EInfo: return "INFO";
    case ApacheLogger::EWarning: return "WARN";
    case ApacheLogger::EError: return "ERROR";
    case ApacheLogger::EFatal: return "FATAL";
    default: return "?";
    }
}

void rotateLocked(LogState& s)
{
    s.file.close();
    const QString base = s.folder + QLatin1Char('/') + QLatin1String(LogFileName);
    // Drops tavo.log.5, shifts tavo.log.1 to 4 up by one and renames the current file to
    // tavo.log.1, so at most five old copies remain.
    QFile::remove(base + QLatin1Char('.') + QString::number(KeptLogFiles));
    for (int i = KeptLogFiles - 1; i >= 1; --i)
        QFile::rename(base + QLatin1Char('.') + QString::number(i), base + QLatin1Char('.') + QString::number(i + 1));
    QFile::rename(base, base + QLatin1String(".1"));
}

bool openLocked(LogState& s)
{
    // Checks run in this order so that an open file is reused and a refused file is not retried;
    // this keeps the terminal notice to one until setLogFolder() or clearLogs() clears
    // fileRefused.
    if (s.folder.isEmpty())
        return false;
    if (s.file.isOpen())
        return true;
    if (s.fileRefused)
        return false;
    QDir().mkpath(s.folder);
    const QString path = s.folder + QLatin1Char('/') + QLatin1String(LogFileName);
    QString reason;
    // Never a blocking open: a FIFO in the file's place would stop the
    // program before its first window.
    if (Hyl::Io::RegularFile::openForAppend(s.file, path, &reason))
        return true;
    s.fileRefused = true;
    // The notice goes straight to standard error rather than through an ApacheLogger, whose
    // destructor would lock the mutex this thread already holds.
    Record record;
    record.file = __FILE__;
    record.line = __LINE__;
    record.function = "Hyl::Core::Logging::openLogFile";
    record.level = ApacheLogger::EError;
    record.category = "AppLogger";
    record.time = QDateTime::currentDateTime();
    // The path is escaped because a folder name could carry control characters that would split
    // the notice into forged lines.
    record.message = QStringLiteral("The log file %1 cannot be used (%2): the log goes to the terminal")
                         .arg(escapeControlCharacters(path), reason);
    const QByteArray text = formatRecord(record).toUtf8() + '\n';
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
    return false;
}

void writeLocked(LogState& s, const QByteArray& line, quint16 level)
{
    // While stopped, nothing reaches the file or standard error; the destructor still hands the
    // record to the sinks.
    if (!s.running)
        return;
    const bool toFile = openLocked(s);
    if (toFile) {
        // For example, a file 20 bytes under the limit and a 30-byte line trigger rotation before
        // the write, and openLocked() then starts a fresh tavo.log.
        if (s.file.size() + line.size() > MaxLogFileSize) {
            rotateLocked(s);
            openLocked(s);
        }
        s.file.write(line);
        s.file.flush();
    }
    // A record is echoed when it reaches echoLevel, or whenever the file was refused; with no
    // folder set, only echoLevel decides.
    if (level >= s.echoLevel || (!toFile && s.fileRefused)) {
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        std::fflush(stderr);
    }
}

} // namespace

QString formatRecord(const Record& r)
{
    // Fields in order: time to the millisecond, level name, category in brackets, file:line,
    // function, then the message after a dash; the message is used as built, since escaping
    // happened while streaming.
    return QStringLiteral("%1 %2 [%3] %4:%5 %6 - %7")
        .arg(r.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")), QLatin1String(levelName(r.level)),
             QString::fromLatin1(r.category), QString::fromLocal8Bit(r.file), QString::number(r.line),
             QString::fromLatin1(r.function), r.message);
}

// --- Logger ---------------------------------------------------------------

Logger& Logger::operator<<(const char* text)
{
    // Literal text is appended as UTF-8 without escaping; a null pointer prints as (null).
    m_Text += QString::fromUtf8(text ? text : "(null)");
    return *this;
}
QString escapeControlCharacters(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const ushort u = c.unicode();
        // Kept unchanged: every code unit from 0x20 up except DEL, the C1 range 0x80 to 0x9F and
        // U+2028/U+2029.
        if (u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F) && u != 0x2028 && u != 0x2029) {
            out += c;
            continue;
        }
        switch (u) {
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case 0: out += QLatin1String("\\0"); break;
        default:
            // Only U+2028 and U+2029 reach the four-digit form; every other code unit here is at
            // most 0xFF, so ESC (0x1B) becomes \x1b.
            if (u > 0xFF)
                out += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                out += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
        }
    }
    return out;
}

Logger& Logger::operator<<(const Lines& lines)
{
    for (int i = 0; i < lines.lines.size(); ++i) {
        // Each line is escaped before the lines are joined with real newlines, so a list whose
        // second line holds a newline gives one real break and one visible \n.
        if (i)
            m_Text += QLatin1Char('\n');
        m_Text += escapeControlCharacters(lines.lines.at(i));
    }
    return *this;
}
Logger& Logger::operator<<(const QString& text)
{
    m_Text += escapeControlCharacters(text);
    return *this;
}
Logger& Logger::operator<<(const QByteArray& text)
{
    m_Text += escapeControlCharacters(QString::fromUtf8(text.constData(), text.size()));
    return *this;
}
Logger& Logger::operator<<(char c)
{
    m_Text += escapeControlCharacters(QString(QLatin1Char(c)));
    return *this;
}
Logger& Logger::operator<<(int value)
{
    m_Text += QString::number(value);
    return *this;
}
Logger& Logger::operator<<(unsigned int value)
{
    m_Text += QString::number(value);
    return *this;
}
Logger& Logger::operator<<(long value)
{
    m_Text += QString::number(value);
    return *this;
}
Logger& Logger::operator<<(unsigned long value)
{
    m_Text += QString::number(value);
    return *this;
}
Logger& Logger::operator<<(long long value)
{
    m_Text += QString::number(value);
    return *this;
}
Logger& Logger::operator<<(unsigned long long value)
{
    m_Text += QString::number(value);
    return *this;
}
Logger& Logger::operator<<(double value)
{
    m_Text += QString::number(value);
    return *this;
}
Logger& Logger::operator<<(bool value)
{
    m_Text += value ? QLatin1String("true") : QLatin1String("false");
    return *this;
}

Logger& Logger::operator<<(const void* pointer)
{
    // Non-null addresses are zero-padded to two hex digits per pointer byte, which is 16 digits
    // where pointers are 8 bytes.
    if (!pointer)
        m_Text += QLatin1String("NULL");
    else
        m_Text += QStringLiteral("0x%1").arg(quintptr(pointer), int(sizeof(void*) * 2), 16, QLatin1Char('0'));
    return *this;
}

Logger& Logger::operator<<(const QObject* object)
{
    *this << static_cast<const void*>(object);
    if (object) {
        m_Text += QLatin1Char(' ');
        m_Text += QLatin1String(object->metaObject()->className());
        if (!object->objectName().isEmpty())
            m_Text += QLatin1String(" \"") + escapeControlCharacters(object->objectName()) + QLatin1Char('"');
    }
    return *this;
}

// --- ApacheLogger ---------------------------------------------------------

ApacheLogger::ApacheLogger(const char* file, int line, const char* function, quint16 level, const char* loggerName)
{
    m_Record.file = file;
    m_Record.line = line;
    m_Record.function = function;
    m_Record.level = level;
    m_Record.category = loggerName;
}

ApacheLogger::~ApacheLogger()
{
    // Checked again here, so a record for a disabled level costs no formatting and no locking.
    if (!isEnabled(m_Record.level))
        return;
    m_Record.time = QDateTime::currentDateTime();
    m_Record.message = m_Stream.text();

    LogState& s = state();
    QMap<int, Sink> sinks;
    {
        QMutexLocker lock(&s.mutex);
        writeLocked(s, formatRecord(m_Record).toUtf8() + '\n', m_Record.level);
        // Sinks are copied under the lock and called after it is released, so a sink may log, or
        // add and remove sinks, without blocking on this non-recursive mutex.
        sinks = s.sinks;
    }
    for (const Sink& sink : qAsConst(sinks))
        sink(m_Record);
}

Logger& ApacheLogger::stream()
{
    return m_Stream;
}

bool ApacheLogger::CopyLogConfiguration(const QString& sourceFolder, const QString& targetFolder)
{
    // The log configuration beside the program, if any, is copied into the
    // data folder once; a copy the user edited is kept.
    const QString source = sourceFolder + QLatin1String(ConfigFileName);
    const QString target = targetFolder + QLatin1String(ConfigFileName);
    // The log folder is set even when nothing is copied; both folders are joined to names without
    // a separator, so each is expected to end in one.
    setLogFolder(targetFolder + QLatin1String("logs/spirit"));
    // When there is nothing to copy, the result is whether a configuration is already in place:
    // true for a kept copy, false when neither file exists.
    if (!QFileInfo::exists(source) || QFileInfo::exists(target))
        return QFileInfo::exists(target);
    QFile in;
    if (!Hyl::Io::RegularFile::open(in, source))
        return false;
    return Hyl::Io::CheckedWriter::writeFile(target, in.readAll(), nullptr, QStringLiteral("Log configuration"));
}

void ApacheLogger::ReStart()
{
    QMutexLocker lock(&state().mutex);
    state().running = true;
}

bool ApacheLogger::Stop()
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.running = false;
    // Closing releases the file; after ReStart(), the next write reopens it through openLocked().
    s.file.close();
    return true;
}

bool ApacheLogger::isRunning()
{
    QMutexLocker lock(&state().mutex);
    return state().running;
}

void ApacheLogger::clearLogs(bool keepLogging)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
    if (!s.folder.isEmpty()) {
        // Only the program's own files: the file being written (emptied, so
        // that whoever holds it open sees it start over) and its rotated
        // copies "tavo.log.<n>". Other files, folders and links (never
        // followed) stay.
        const QDir dir(s.folder);
        const QString name = QLatin1String(LogFileName);
        const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Hidden);
        for (const QFileInfo& entry : entries) {
            const QString file = entry.fileName();
            if (entry.isSymLink() || !entry.isFile())
                continue;
            if (file == name) {
                QFile current(entry.filePath());
                // Emptying keeps the same file for anyone holding it open; it is removed only when
                // truncation fails.
                if (!current.resize(0))
                    current.remove();
                continue;
            }
            const QString suffix = file.startsWith(name + QLatin1Char('.')) ? file.mid(name.size() + 1) : QString();
            // An empty suffix counts as no number, so tavo.log.3 is removed while tavo.log.,
            // tavo.log.old and tavo.log.1a stay.
            bool number = !suffix.isEmpty();
            for (const QChar c : suffix)
                number = number && c >= QLatin1Char('0') && c <= QLatin1Char('9');
            if (number)
                QFile::remove(entry.filePath());
        }
    }
    // A refused file gets another try at the next write, and a keepLogging of false leaves the
    // logger stopped as Stop() would.
    s.fileRefused = false;
    s.running = keepLogging;
}

void ApacheLogger::setLogFolder(const QString& folder)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    s.file.close();
    s.folder = folder;
    s.fileRefused = false;
}

QString ApacheLogger::logFolder()
{
    QMutexLocker lock(&state().mutex);
    return state().folder;
}

QString ApacheLogger::currentLogFile()
{
    QMutexLocker lock(&state().mutex);
    return state().folder.isEmpty() ? QString() : state().folder + QLatin1Char('/') + QLatin1String(LogFileName);
}

void ApacheLogger::setMinimumLevel(quint16 level)
{
    g_MinimumLevel = level;
}
quint16 ApacheLogger::minimumLevel()
{
    return g_MinimumLevel;
}
bool ApacheLogger::isEnabled(quint16 level)
{
    return level >= g_MinimumLevel;
}

int ApacheLogger::addSink(Sink sink)
{
    LogState& s = state();
    QMutexLocker lock(&s.mutex);
    // Ids count up from 1 in order of registration; removeSink() with an unknown id does nothing.
    const int id = s.nextSinkId++;
    s.sinks.insert(id, std::move(sink));
    return id;
}

void ApacheLogger::removeSink(int id)
{
    QMutexLocker lock(&state().mutex);
    state().sinks.remove(id);
}

void ApacheLogger::setStderrLevel(quint16 level)
{
    QMutexLocker lock(&state().mutex);
    state().echoLevel = level;
}

void ApacheLogger::setEchoToStderr(bool echo)
{
    QMutexLocker lock(&state().mutex);
    // Turning echo off sets the threshold one above EFatal, so no named level reaches it; turning
    // it on sets 0, which lets every record through.
    state().echoLevel = echo ? 0 : EFatal + 1;
}

bool removeLogger(Base*)
{
    return true;
}

} // namespace Logging
} // namespace Core
} // namespace Hyl
