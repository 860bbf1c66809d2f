/*
 * Reads and writes settings files in an INI text form and registers that form with QSettings as
 * the "ini" format. parse() turns a file's bytes into a map of keys plus a list of problems,
 * skipping a damaged line or value rather than the whole file. serialize() writes a map back,
 * grouped by the first part of each key. The readSettings and writeSettings callbacks connect
 * these two to QSettings, and the writer goes through CheckedWriter; sync() reports a failed write
 * through CheckedWriter::reportFailure. Parsed files are cached per path under one mutex and
 * reused while their size, times, inode and device stay unchanged.
 */
#include "IniFile.h"

#include "CheckedWriter.h"
#include "IniValue.h"
#include "RegularFile.h"

#include <Hyl/Core/Logging/Log.h>

#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>

namespace Hyl {
namespace Io {

namespace {

const char HexDigits[] = "0123456789ABCDEF";

bool isKeyCharacter(ushort ch)
{
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '-'
           || ch == '.';
}

// Keeps letters, digits, '_', '-' and '.'. A '/' becomes a backslash, other characters up to 0xFF
// become %XX, and higher ones become %UXXXX. For example "a b" gives "a%20b", U+00E9 gives "%E9"
// and U+4E2D gives "%U4E2D"; a literal '%' always becomes "%25".
QByteArray escapedKey(const QString& key)
{
    QByteArray out;
    for (const QChar c : key) {
        ushort ch = c.unicode();
        if (ch == '/') {
            out += '\\';
        } else if (isKeyCharacter(ch)) {
            out += char(ch);
        } else if (ch <= 0xFF) {
            out += '%';
            out += HexDigits[ch / 16];
            out += HexDigits[ch % 16];
        } else {
            out += "%U";
            QByteArray code;
            // Takes four hex digits, last digit first, so the code is zero-filled to four places.
            for (int i = 0; i < 4; ++i) {
                code.prepend(HexDigits[ch % 16]);
                ch >>= 4;
            }
            out += code;
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Reverses escapedKey and accepts hex digits in either case. A '%' that starts no valid escape
// stays a literal '%'.
QString unescapedKey(const QByteArray& key)
{
    QString out;
    int i = 0;
    while (i < key.size()) {
        const char ch = key.at(i);
        if (ch == '\\') {
            out += QLatin1Char('/');
            ++i;
        } else if (ch == '%' && i + 5 < key.size() + 0 && key.at(i + 1) == 'U') {
            uint code = 0;
            bool ok = true;
            for (int k = 0; k < 4; ++k) {
                const int v = hexValue(key.at(i + 2 + k));
                ok = ok && v >= 0;
                code = code * 16 + uint(qMax(v, 0));
            }
            if (ok) {
                out += QChar(ushort(code));
                i += 6;
            } else {
                out += QLatin1Char('%');
                ++i;
            }
        } else if (ch == '%' && i + 2 < key.size() + 0 && hexValue(key.at(i + 1)) >= 0
                   && hexValue(key.at(i + 2)) >= 0) {
            out += QChar(ushort(hexValue(key.at(i + 1)) * 16 + hexValue(key.at(i + 2))));
            i += 3;
        } else {
            out += QLatin1Char(ch);
            ++i;
        }
    }
    return out;
}

// Appends text in the form unescapedValue reads back. The text is put in double quotes when it
// holds ';', ',' or '=', or when its escaped form starts or ends with a space; without quotes
// these would start a comment, split a list or be trimmed.
void appendEscapedString(const QString& text, QByteArray& out)
{
    bool needsQuotes = false;
    bool escapeNextIfDigit = false;
    const int start = out.size();
    for (const QChar c : text) {
        const ushort ch = c.unicode();
        if (ch == ';' || ch == ',' || ch == '=')
            needsQuotes = true;
        // After a "\x" or "\0" escape, a following hex digit would be read as part of the number,
        // so it is escaped too, and the state carries on. For example, U+0001 followed by "A"
        // writes "\x1\x41", not "\x1A".
        if (escapeNextIfDigit && hexValue(char(ch < 0x80 ? ch : 0)) >= 0 && ch < 0x80) {
            out += "\\x" + QByteArray::number(ch, 16);
            continue;
        }
        escapeNextIfDigit = false;
        switch (ch) {
        case '\0':
            out += "\\0";
            escapeNextIfDigit = true;
            break;
        case '\a': out += "\\a"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\v': out += "\\v"; break;
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        default:
            if (ch <= 0x1F || ch >= 0x7F) {
                out += "\\x" + QByteArray::number(ch, 16);
                escapeNextIfDigit = true;
            } else {
                out += char(ch);
            }
        }
    }
    if (needsQuotes || (start < out.size() && (out.at(start) == ' ' || out.at(out.size() - 1) == ' '))) {
        out.insert(start, '"');
        out += '"';
    }
}

// A value's text after "=": escapes, quotes, lists (unquoted commas) and a
// comment after an unquoted ";". Everything ends with the line.
QVariant unescapedValue(const QByteArray& raw, QString* problem)
{
    QStringList items;
    QString item;
    int keep = 0; // length of the item without unquoted trailing blanks
    bool inQuotes = false;
    bool isList = false;
    int i = 0;
    const int n = raw.size();
    auto endItem = [&]() {
        item.truncate(keep);
        items << item;
        item.clear();
        keep = 0;
    };
    while (i < n) {
        const char ch = raw.at(i);
        // A quote only toggles quoting and adds nothing. keep moves up with it, so blanks taken
        // inside quotes survive the trimming: `" a "` gives " a ".
        if (ch == '"') {
            inQuotes = !inQuotes;
            keep = item.size();
            ++i;
        } else if (ch == '\\') {
            ++i;
            if (i >= n)
                break; // a trailing backslash continues nothing here
            const char e = raw.at(i);
            switch (e) {
            case 'a':
                item += QLatin1Char('\a');
                ++i;
                break;
            case 'b':
                item += QLatin1Char('\b');
                ++i;
                break;
            case 'f':
                item += QLatin1Char('\f');
                ++i;
                break;
            case 'n':
                item += QLatin1Char('\n');
                ++i;
                break;
            case 'r':
                item += QLatin1Char('\r');
                ++i;
                break;
            case 't':
                item += QLatin1Char('\t');
                ++i;
                break;
            case 'v':
                item += QLatin1Char('\v');
                ++i;
                break;
            case 'x': {
                ++i;
                uint code = 0;
                // Hex and octal escapes take as many digits as follow, capped at 0xFFFF; both
                // "\x41" and "\101" give "A".
                while (i < n && hexValue(raw.at(i)) >= 0) {
                    code = qMin<uint>(code * 16 + uint(hexValue(raw.at(i))), 0xFFFF);
                    ++i;
                }
                item += QChar(ushort(code));
                break;
            }
            default:
                if (e >= '0' && e <= '7') {
                    uint code = 0;
                    while (i < n && raw.at(i) >= '0' && raw.at(i) <= '7') {
                        code = qMin<uint>(code * 8 + uint(raw.at(i) - '0'), 0xFFFF);
                        ++i;
                    }
                    item += QChar(ushort(code));
                } else {
                    // Any other escaped character stands for itself, so `\"` adds a quote without
                    // toggling quoting, and `\\` adds a backslash.
                    item += QLatin1Char(e);
                    ++i;
                }
            }
            keep = item.size();
        } else if (!inQuotes && ch == ',') {
            isList = true;
            endItem();
            ++i;
        } else if (!inQuotes && ch == ';') {
            break; // comment to the end of the line
        } else {
            const bool blank = ch == ' ' || ch == '\t';
            // Unquoted blanks before an item's first character are dropped, and endItem cuts
            // unquoted trailing blanks through keep: "  a b  " gives "a b", and "a, b" gives the
            // items "a" and "b".
            if (!(blank && !inQuotes && item.isEmpty())) {
                item += QLatin1Char(ch);
                if (!blank || inQuotes)
                    keep = item.size();
            }
            ++i;
        }
    }
    // The item is still ended and converted, but the problem makes parse() drop the whole key.
    if (inQuotes && problem)
        *problem = QStringLiteral("a quote is not closed");
    endItem();
    QString refused;
    if (!isList) {
        const QVariant value = IniValue::fromText(items.first(), &refused);
        if (!refused.isEmpty() && problem)
            *problem = refused;
        return value;
    }
    // A plain list stays a QStringList. Once any item starts with '@', each item goes through
    // IniValue::fromText, and the first one it refuses makes the whole value null, with its reason
    // as the problem.
    bool typed = false;
    for (const QString& s : items)
        typed = typed || s.startsWith(QLatin1Char('@'));
    if (!typed)
        return items;
    QVariantList list;
    for (const QString& s : items) {
        list << IniValue::fromText(s, &refused);
        if (!refused.isEmpty()) {
            if (problem)
                *problem = refused;
            return QVariant();
        }
    }
    return list;
}

// The stat of a file taken when it was parsed, together with the result. A size of -1 matches no
// stat.
struct CacheEntry
{
    qint64 size = -1;
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    quint64 inode = 0;
    quint64 device = 0;
    IniFile::Parsed parsed;
};

struct Cache
{
    QMutex mutex;
    QHash<QString, CacheEntry> entries;
    QHash<QString, int> reads;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// Uses fstat on an open descriptor, so the file checked is the one being read; without one it uses
// stat on the path. Returns false when the call fails or the file is not a regular file.
bool statOf(int fd, const QString& path, CacheEntry* entry)
{
    struct stat st;
    const int rc = fd >= 0 ? ::fstat(fd, &st) : ::stat(QFile::encodeName(path).constData(), &st);
    if (rc != 0)
        return false;
    entry->size = qint64(st.st_size);
    // Times are kept in nanoseconds, so two writes within the same second still differ.
    entry->mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    entry->ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    entry->inode = quint64(st.st_ino);
    entry->device = quint64(st.st_dev);
    return S_ISREG(st.st_mode);
}

bool sameFile(const CacheEntry& a, const CacheEntry& b)
{
    // Inode and device catch a file replaced by a rename, as CheckedWriter does, even when the
    // size and times happen to match.
    return a.size == b.size && a.mtimeNs == b.mtimeNs && a.ctimeNs == b.ctimeNs && a.inode == b.inode
           && a.device == b.device;
}

// The parsed content of an open file, read only when it changed since the
// last read.
IniFile::Parsed parsedFile(QIODevice& device, const QString& path, int fd)
{
    // The stat is taken before the read, so a change during the read leaves an entry that no
    // longer matches, and the next call reads the file again.
    CacheEntry now;
    const bool regular = statOf(fd, path, &now);
    if (regular && !path.isEmpty()) {
        QMutexLocker lock(&cache().mutex);
        const auto it = cache().entries.constFind(path);
        if (it != cache().entries.constEnd() && sameFile(*it, now))
            return it->parsed;
    }
    // A settings file the program wrote is a few kilobytes; one many times
    // larger is not taken in (it would hold the start and its memory).
    const QByteArray data = device.read(IniFile::MaxFileBytes + 1);
    // Reading one byte past the limit is enough to tell a larger file apart without reading all of
    // it.
    if (data.size() > IniFile::MaxFileBytes)
        now.parsed.problems << QStringLiteral("the file is larger than %1 MiB and is not read")
                                   .arg(IniFile::MaxFileBytes / (1024 * 1024));
    else
        now.parsed = IniFile::parse(data);
    if (!path.isEmpty()) {
        QMutexLocker lock(&cache().mutex);
        // Only real parses are counted, not cache hits. A device without a file name (empty path)
        // is neither counted nor cached, and a file that is not regular is counted but not cached.
        cache().reads[path] += 1;
        if (regular)
            cache().entries.insert(path, now);
    }
    return now.parsed;
}

QString pathOf(QIODevice& device)
{
    if (auto* file = qobject_cast<QFile*>(&device))
        return file->fileName();
    return QString();
}

bool readSettings(QIODevice& device, QSettings::SettingsMap& map)
{
    auto* file = qobject_cast<QFile*>(&device);
    // Devices that are not a QFile get handle -1, which makes statOf fall back to the path.
    const IniFile::Parsed parsed = parsedFile(device, pathOf(device), file ? file->handle() : -1);
    map = parsed.values;
    // Damage is reported through inspect(); QSettings would drop every
    // value of a file it was told is damaged.
    return true;
}

// The reason of the last failed write on this thread, for IniFile::sync().
thread_local QString lastWriteError;

bool writeSettings(QIODevice& device, const QSettings::SettingsMap& map)
{
    const QString path = pathOf(device);
    auto* file = qobject_cast<QFileDevice*>(&device);
    QString error;
    const QByteArray data = IniFile::serialize(map);
    bool ok = false;
    // A file device goes through writeDevice's checked steps; any other device gets one plain
    // write, checked only by its length.
    if (file) {
        ok = CheckedWriter::writeDevice(*file, data, path, &error);
    } else {
        ok = device.write(data) == data.size();
        error = device.errorString();
    }
    // sync() reads this on the same thread after settings.sync() returns.
    if (!ok)
        lastWriteError = error.isEmpty() ? QStringLiteral("unknown error") : error;
    return ok;
}

} // namespace

IniFile::Parsed IniFile::parse(const QByteArray& input)
{
    Parsed result;
    QByteArray data = input;
    // A UTF-8 byte-order mark at the start is dropped.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QString section;
    int lineNumber = 0;
    int start = 0;
    const int n = data.size();
    // The loop runs while start <= n, so the last line is handled even without a final line break;
    // the empty piece after a trailing break ends it. lineNumber counts every physical line, blank
    // and comment lines included.
    while (start <= n) {
        int end = start;
        // A line also ends at a lone '\r'.
        while (end < n && data.at(end) != '\n' && data.at(end) != '\r')
            ++end;
        const QByteArray rawLine = data.mid(start, end - start);
        // "\r\n" counts as one line break.
        int next = end + 1;
        if (end < n && data.at(end) == '\r' && end + 1 < n && data.at(end + 1) == '\n')
            ++next;
        start = next;
        ++lineNumber;
        if (end >= n && rawLine.isEmpty())
            break;

        const QByteArray line = rawLine.trimmed();
        if (line.isEmpty() || line.startsWith(';') || line.startsWith('#'))
            continue;
        auto problem
            = [&](const QString& text) { result.problems << QStringLiteral("line %1: %2").arg(lineNumber).arg(text); };
        // A line holding NUL or a control character other than tab is reported and skipped; the
        // rest of the file is still read.
        if (line.contains('\0')) {
            problem(QStringLiteral("binary data"));
            continue;
        }
        bool control = false;
        for (const char c : line)
            control = control || (uchar(c) < 0x20 && c != '\t');
        if (control) {
            problem(QStringLiteral("control characters"));
            continue;
        }
        if (line.startsWith('[')) {
            // Without "]", the rest of the line is taken as the header, and the section still
            // changes.
            int close = line.indexOf(']');
            if (close < 0) {
                problem(QStringLiteral("a section header without \"]\""));
                close = line.size();
            }
            const QByteArray header = line.mid(1, close - 1).trimmed();
            // "[%General]" is the group named "General", "[General]" the top level.
            const QString name = header.compare("%General", Qt::CaseInsensitive) == 0
                                     ? QString::fromLatin1(header.mid(1))
                                     : unescapedKey(header);
            if (header.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
                continue;
            }
            // The section becomes the prefix "name/", so "[a]" followed by "b=1" stores "a/b". An
            // empty header "[]" returns to the top level.
            section = name.isEmpty() ? QString() : name + QLatin1Char('/');
            continue;
        }
        // The first '=' splits the key from the value, so any later '=' belongs to the value.
        const int equals = line.indexOf('=');
        if (equals < 0) {
            problem(QStringLiteral("no \"=\""));
            continue;
        }
        const QString key = unescapedKey(line.left(equals).trimmed());
        if (key.isEmpty()) {
            problem(QStringLiteral("an empty key"));
            continue;
        }
        QString valueProblem;
        const QByteArray rawValue = line.mid(equals + 1).trimmed();
        // A value ending in a single backslash is reported but still read, without the next line;
        // "\\\\" at the end is an escaped backslash and passes.
        if (rawValue.endsWith('\\') && !rawValue.endsWith("\\\\"))
            problem(QStringLiteral("a line continued with \"\\\" is read on its own"));
        const QVariant value = unescapedValue(rawValue, &valueProblem);
        if (!valueProblem.isEmpty()) {
            // Half a value is worse than none: the reader's default applies.
            problem(valueProblem);
            continue;
        }
        // A key that appears again later in the file replaces the earlier value.
        result.values.insert(section + key, value);
    }
    return result;
}

QByteArray IniFile::serialize(const Map& values)
{
    // Keys without a group go to [General], the others under their first group.
    QMap<QString, QList<QPair<QString, QVariant>>> sections;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // "x" goes under [General], while "a/b/c" goes under [a] as key "b/c", which escapedKey
        // writes as "b\c" and parse reads back as "a/" + "b/c". The empty section name sorts
        // first, so [General] is written first.
        const int slash = it.key().indexOf(QLatin1Char('/'));
        if (slash < 0)
            sections[QString()].append({it.key(), it.value()});
        else
            sections[it.key().left(slash)].append({it.key().mid(slash + 1), it.value()});
    }
    QByteArray out;
    for (auto it = sections.constBegin(); it != sections.constEnd(); ++it) {
        // A blank line separates sections.
        if (!out.isEmpty())
            out += '\n';
        if (it.key().isEmpty()) {
            out += "[General]\n";
        } else {
            QByteArray name = escapedKey(it.key());
            // A group named "general" in any case is written as "[%General]" so that it is not
            // read back as the top level. escapedKey never produces this name, because it writes
            // '%' as "%25".
            if (it.key().compare(QLatin1String("general"), Qt::CaseInsensitive) == 0)
                name = "%General";
            out += '[' + name + "]\n";
        }
        for (const auto& entry : it.value()) {
            out += escapedKey(entry.first);
            out += '=';
            const QVariant& value = entry.second;
            // A QVariantList of one element is written as a single value, since without a comma it
            // would not read back as a list. Lists of any other size and every QStringList are
            // written comma-separated, and an empty list writes "@Invalid()" alone.
            const bool asList = value.userType() == QMetaType::QStringList
                                || (value.userType() == QMetaType::QVariantList && value.toList().size() != 1);
            if (asList) {
                const QVariantList list = value.toList();
                if (list.isEmpty())
                    out += "@Invalid()";
                for (int i = 0; i < list.size(); ++i) {
                    if (i)
                        out += ", ";
                    appendEscapedString(IniValue::toText(list.at(i)), out);
                }
            } else {
                appendEscapedString(IniValue::toText(value), out);
            }
            out += '\n';
        }
    }
    return out;
}

QSettings::Format IniFile::format()
{
    // The format is registered once, on the first call, with case-sensitive keys; every later call
    // returns the same value.
    static const QSettings::Format registered
        = QSettings::registerFormat(QStringLiteral("ini"), &readSettings, &writeSettings, Qt::CaseSensitive);
    return registered;
}

bool IniFile::sync(QSettings& settings, const QString& what)
{
    // Remembers whether QSettings was already in error, so a failure that was present before this
    // call gives false without a second report.
    const bool wasGood = settings.status() != QSettings::AccessError;
    // writeSettings fills this during settings.sync() on this thread. It is cleared before and
    // after, so a reason left from an earlier call is never used.
    lastWriteError.clear();
    settings.sync();
    if (settings.status() != QSettings::AccessError)
        return true;
    if (wasGood) {
        // reportFailure treats this fallback text as telling no reason, so a full disk shows as
        // "the disk is full" alone.
        const QString error
            = lastWriteError.isEmpty() ? QStringLiteral("the file or its folder cannot be written") : lastWriteError;
        CheckedWriter::reportFailure(what, settings.fileName(), error);
    }
    lastWriteError.clear();
    return false;
}

IniFile::Parsed IniFile::inspect(const QString& path)
{
    QString reason;
    // A missing file gives neither values nor problems.
    if (!QFile::exists(path))
        return Parsed();
    QFile file;
    // When the file cannot be opened, the result holds one problem with the reason and no values.
    if (!RegularFile::open(file, path, &reason)) {
        Parsed unreadable;
        unreadable.problems << QStringLiteral("cannot be read: %1").arg(reason);
        return unreadable;
    }
    // Passing the open file's handle makes statOf check the file that was opened.
    return parsedFile(file, path, file.handle());
}

void IniFile::retain(const QString& path)
{
    static QMutex mutex;
    static QHash<QString, QSettings*> kept; // alive until the end of the run
    // Empty paths and Qt resource paths, which start with ':', are skipped. Every other path gets
    // one QSettings in this format, created on the first call and never deleted.
    if (path.isEmpty() || path.startsWith(QLatin1Char(':')))
        return;
    QMutexLocker lock(&mutex);
    if (!kept.contains(path))
        kept.insert(path, new QSettings(path, format()));
}

int IniFile::readCount(const QString& path)
{
    QMutexLocker lock(&cache().mutex);
    // The number of real parses of the path since the last clearCache(), cache hits excluded; 0
    // for a path never read.
    return cache().reads.value(path);
}

void IniFile::clearCache()
{
    QMutexLocker lock(&cache().mutex);
    // Both maps are cleared, so the next read of each file parses it again and the counts start
    // over from 0.
    cache().entries.clear();
    cache().reads.clear();
}

} // namespace Io
} // namespace Hyl
