#pragma once

#include <QByteArray>
#include <QMap>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Hyl {
namespace Io {

// The INI files the program keeps (settings, registry files), in the syntax
// of QSettings::IniFormat so that files written before stay readable both
// ways, with a reader and a writer of our own:
//
// - the reader takes every line on its own: a damaged line (no "=", a quote
//   that is not closed, a section header without "]", binary bytes) is
//   reported and skipped, and never swallows the entries after it; a value
//   of a type the program does not write, or one that claims more items
//   than its line holds, is such a damaged line;
// - the writer goes through CheckedWriter: a file that could not be written
//   whole keeps its old content;
// - a file read once is not read again until it changes on disk.
//
//     QSettings settings(path, Hyl::Io::IniFile::format());
class IniFile
{
public:
    using Map = QMap<QString, QVariant>;

    struct Parsed
    {
        Map values;
        // One text per damaged line ("line 7: no '='"), in file order.
        QStringList problems;
        bool damaged() const { return !problems.isEmpty(); }
    };

    // A larger file is not read: it is reported as damaged ("the file is
    // larger than 4 MiB and is not read") and gives no values.
    static constexpr int MaxFileBytes = 4 * 1024 * 1024;

    // Pure functions on bytes; safe on any input.
    static Parsed parse(const QByteArray& data);
    static QByteArray serialize(const Map& values);

    // The QSettings format using the two above.
    static QSettings::Format format();

    // Writes a QSettings object of this format out now. On failure (a full
    // disk, a folder or file that cannot be written) the old file is kept,
    // the failure is logged and reported as CheckedWriter does, naming the
    // file as `what`, and false is returned. A settings object that failed
    // to read its file reports nothing more here.
    static bool sync(QSettings& settings, const QString& what);

    // What the reader found in a file (read once per change of the file).
    // A missing file is not damaged.
    static Parsed inspect(const QString& path);

    // Keeps the parsed content of a file in memory for the rest of the run,
    // so that settings objects opened on it one after another do not read
    // and take in the whole file each time (QSettings only keeps what a
    // live object or its small cache holds). Cheap to call again.
    static void retain(const QString& path);

    // How many times a file's bytes were read since the start (tests).
    static int readCount(const QString& path);

    // Forgets what was read (tests).
    static void clearCache();
};

} // namespace Io
} // namespace Hyl
