#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class QObject;

namespace Hyl {
namespace Core {
namespace Logging {

// One finished log record, as handed to the sinks.
struct Record
{
    QByteArray file;
    int line = 0;
    QByteArray function;
    quint16 level = 0;
    QByteArray category;
    QString message;
    QDateTime time;
};

// Renders a record in the one-line text form of the log files.
QString formatRecord(const Record& record);

// Text from outside (links, messages, file names, server data) must not be
// able to forge records: control characters (newline, carriage return, NUL,
// the other C0 and C1 characters, DEL and the Unicode line and paragraph
// separators) become visible escapes ("\n", "\0", "\x1b", "\u2028").
QString escapeControlCharacters(const QString& text);

// Several lines the program itself lays out, written as lines of one record;
// each line's own control characters are escaped.
struct Lines
{
    QStringList lines;
};
inline Lines lines(const QStringList& list)
{
    return Lines{list};
}

// The stream of one record: pieces are appended as they are streamed, with
// no separator added between them. String literals are the program's own
// text and are kept as they are; every other string (QString, QByteArray,
// char, an object's name) is escaped with escapeControlCharacters().
class Logger
{
public:
    Logger& operator<<(const Lines& lines);
    Logger& operator<<(const char* text);
    Logger& operator<<(const QString& text);
    Logger& operator<<(const QByteArray& text);
    Logger& operator<<(char c);
    Logger& operator<<(int value);
    Logger& operator<<(unsigned int value);
    Logger& operator<<(long value);
    Logger& operator<<(unsigned long value);
    Logger& operator<<(long long value);
    Logger& operator<<(unsigned long long value);
    Logger& operator<<(double value);
    Logger& operator<<(bool value);
    Logger& operator<<(const void* pointer);
    Logger& operator<<(const QObject* object);

    const QString& text() const { return m_Text; }

private:
    QString m_Text;
};

// One log record. The record is complete, and written, when the object is
// destroyed; a log statement therefore builds a temporary and streams into it.
class ApacheLogger
{
public:
    enum Level : quint16 { ETrace = 0, EDebug = 1, EInfo = 2, EWarning = 3, EError = 4, EFatal = 5 };

    ApacheLogger(const char* file, int line, const char* function, quint16 level, const char* loggerName);
    virtual ~ApacheLogger();

    ApacheLogger(const ApacheLogger&) = delete;
    ApacheLogger& operator=(const ApacheLogger&) = delete;

    virtual Logger& stream();

    // Log configuration and files.
    static bool CopyLogConfiguration(const QString& sourceFolder, const QString& targetFolder);
    static void ReStart();
    static bool Stop();
    static bool isRunning();
    static void clearLogs(bool keepLogging);

    // Where the log files go ("<folder>/tavo.log" and its rotations); empty
    // means standard error only.
    static void setLogFolder(const QString& folder);
    static QString logFolder();
    static QString currentLogFile();

    // Records below this level are dropped before they are formatted.
    static void setMinimumLevel(quint16 level);
    static quint16 minimumLevel();
    static bool isEnabled(quint16 level);

    // Extra receivers of every finished record (tests, the debug windows).
    using Sink = std::function<void(const Record&)>;
    static int addSink(Sink sink);
    static void removeSink(int id);

    // Whether records are also written to standard error.
    static void setEchoToStderr(bool echo);
    // Only records at or above `level` are also written to standard error.
    static void setStderrLevel(quint16 level);

private:
    Record m_Record;
    Logger m_Stream;
};

class Base;
// Releases a logger of the base library; the answer carries no meaning for callers.
bool removeLogger(Base* logger);

} // namespace Logging
} // namespace Core
} // namespace Hyl
