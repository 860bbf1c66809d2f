/*
 * Makes this program the handler of the "tavo" and "callto" link schemes in two places at once:
 * registry values under the classes root, and a desktop entry file plus its default in the user's
 * "mimeapps.list". It also keeps an environment variable pointing at the program's path, in a user
 * environment file or in the machine's registry environment. The byte-level helpers
 * (withSchemeDefault, schemeDefault, execProgram, environmentValueIn, linkArguments) touch no
 * files; the other methods read a file with readSmallFile, transform it, and rewrite it through
 * writeWhenChanged. Removal only drops what points at this program, except in
 * registerUrlProtocol(false).
 */
#include "application/url_protocols.h"

#include "Utils/desktop_entry.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/RegularFile.h>
#include <Os/Registry.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

// The variable's name, used both as the environment file's key and as the last part of the machine
// registry key.
const char EnvironmentName[] = "QDRN8_CLIENT_PATH";
// Compared with trimmed lines, so indented headers still match.
const char DefaultsGroup[] = "[Default Applications]";
// The files this class edits are a few lines; a bigger one is not ours to
// rewrite.
const qint64 MaximumFileSize = 1 << 20;

// Native separators, so on Windows the registry command and the environment value hold
// backslashes.
QString executablePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// The content of a file the program keeps up to date; `ok` false when the
// place holds something that is not a plain file of a sensible size.
QByteArray readSmallFile(const QString& path, bool* ok)
{
    *ok = true;
    QFile file;
    QString error;
    // A missing file is not a failure: ok stays true and the content is empty, which callers treat
    // as a file still to be created.
    if (!Hyl::Io::RegularFile::open(file, path, &error)) {
        *ok = !QFileInfo::exists(path) && Hyl::Io::RegularFile::isMissingOrRegular(path);
        if (!*ok)
            LOG_WARNING() << path << " cannot be read: " << error;
        return QByteArray();
    }
    // Larger files are left untouched; the read below is capped at the same size, so growth after
    // this check cannot read more.
    if (file.size() > MaximumFileSize) {
        LOG_WARNING() << path << " is too big to be rewritten (" << file.size() << " bytes); left as it is";
        *ok = false;
        return QByteArray();
    }
    return file.read(MaximumFileSize);
}

// Writes `data` when it differs from what the file holds. Failures are
// logged by the checked writer; nothing is shown.
void writeWhenChanged(const QString& path, const QByteArray& data, const QString& what)
{
    bool ok = false;
    const QByteArray current = readSmallFile(path, &ok);
    // The exists test matters for empty data: a missing file also reads as empty, so without it an
    // empty file would never be created. An unreadable place (ok false) is never overwritten.
    if (!ok || (current == data && QFileInfo::exists(path)))
        return;
    // Creates missing parent folders, such as "environment.d", before the write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    Hyl::Io::CheckedWriter::writeFile(path, data, nullptr, what);
}

// The value of an environment file line, written in double quotes with the
// characters that are special there escaped.
QString environmentQuoted(const QString& value)
{
    // Escapes ", \, $ and `; for example a"b becomes "a\"b".
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

// Undoes environmentQuoted: "a\"b" gives a"b. A value not both starting and ending with a quote
// comes back unchanged.
QString environmentUnquoted(const QString& value)
{
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return value;
    QString out;
    for (int i = 1; i < value.size() - 1; ++i) {
        // A backslash just before the closing quote has nothing to escape and is kept as it is.
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size() - 1)
            ++i;
        out += value.at(i);
    }
    return out;
}

} // namespace

QString UrlProtocols::desktopExecArgument(const QString& argument)
{
    return Utils::DesktopEntry::execArgument(argument);
}

// For "callto" this gives "tavo-callto-handler.desktop"; this id is what mimeapps.list names and
// what isCalltoHandler compares against.
QString UrlProtocols::desktopEntryId(const QString& scheme)
{
    return QStringLiteral("tavo-") + scheme + QStringLiteral("-handler.desktop");
}

QString UrlProtocols::desktopEntryPath(const QString& scheme)
{
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation) + QLatin1Char('/')
           + desktopEntryId(scheme);
}

QString UrlProtocols::mimeAppsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/mimeapps.list");
}

QString UrlProtocols::environmentFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/environment.d/60-tavo.conf");
}

// A missing or unreadable file gives an empty value, since readSmallFile returns no bytes then.
QString UrlProtocols::userEnvironmentValue()
{
    bool ok = false;
    return environmentValueIn(readSmallFile(environmentFilePath(), &ok));
}

// An empty result means refusal; updateClientPathEnvironment checks for it and writes nothing.
QByteArray UrlProtocols::environmentFileContent(const QString& path)
{
    // A line break would end the value and start a line of its own.
    if (Utils::DesktopEntry::hasControlCharacters(path))
        return QByteArray();
    // For the path /opt/t this is the name, "=", "\"/opt/t\"" and a line break, as one line.
    return (QLatin1String(EnvironmentName) + QLatin1Char('=') + environmentQuoted(path) + QLatin1Char('\n')).toUtf8();
}

// The last matching line wins; a line with spaces before the name does not match, and a trailing
// "\r" is removed by the trim.
QString UrlProtocols::environmentValueIn(const QByteArray& content)
{
    const QString prefix = QLatin1String(EnvironmentName) + QLatin1Char('=');
    QString value;
    for (const QString& line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        if (line.startsWith(prefix))
            value = environmentUnquoted(line.mid(prefix.size()).trimmed());
    }
    return value;
}

// Read and written under the local machine root by updateClientPathEnvironment.
QString UrlProtocols::machineEnvironmentKey()
{
    return QStringLiteral("SYSTEM/CurrentControlSet/Control/Session Manager/Environment/")
           + QLatin1String(EnvironmentName);
}

// The first argument, the program, is copied as it is; any later one starting with "tavo:" or
// "callto:", in any case, becomes "--" plus the lower-case scheme plus the rest, e.g. "CALLTO:123"
// becomes "--callto:123".
QStringList UrlProtocols::linkArguments(const QStringList& arguments)
{
    QStringList out;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (i > 0) {
            for (const char* scheme : {"tavo:", "callto:"}) {
                if (argument.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) {
                    out << QStringLiteral("--") + QLatin1String(scheme) + argument.mid(int(qstrlen(scheme)));
                    break;
                }
            }
            // Each step appends exactly one item, so a size of i + 1 here means the rewritten form
            // was already added.
            if (out.size() == i + 1)
                continue;
        }
        out << argument;
    }
    return out;
}

// A non-empty desktopId sets the default; an empty one only removes lines whose first listed id is
// removeId.
QByteArray UrlProtocols::withSchemeDefault(const QByteArray& mimeApps, const QString& scheme, const QString& desktopId,
                                           const QString& removeId)
{
    // Line by line on the bytes: every line that is not the scheme's default
    // stays exactly as it was, whatever its encoding or line end.
    const QByteArray key = QByteArrayLiteral("x-scheme-handler/") + scheme.toUtf8();
    QList<QByteArray> lines = mimeApps.split('\n');
    // The piece after the last line break is empty; dropping it keeps the output from gaining a
    // blank line, since every line is written back with "\n".
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    // group is the first "[Default Applications]" header; groupEnd is the next header after it, or
    // the end.
    int group = -1;
    int groupEnd = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('[')) {
            // Only the first header after the group ends it; later headers leave groupEnd alone.
            if (group >= 0 && groupEnd == lines.size())
                groupEnd = i;
            if (line == DefaultsGroup && group < 0)
                group = i;
        }
    }
    int at = -1;
    if (group >= 0) {
        // Every line of the key in the group goes (a file may hold it twice);
        // the new one takes the place of the first.
        for (int i = groupEnd - 1; i > group; --i) {
            const QByteArray line = lines.at(i);
            const int equals = line.indexOf('=');
            if (equals < 0 || line.left(equals).trimmed() != key)
                continue;
            // In removal mode "x-scheme-handler/callto=other.desktop;tavo-callto-handler.desktop;"
            // stays, since another program comes first.
            if (desktopId.isEmpty()) {
                const QList<QByteArray> ids = line.mid(equals + 1).split(';');
                if (ids.isEmpty() || ids.first().trimmed() != removeId.toUtf8())
                    continue;
            }
            lines.removeAt(i);
            --groupEnd;
            at = i;
        }
    }
    if (!desktopId.isEmpty()) {
        const QByteArray entry = key + '=' + desktopId.toUtf8() + ';';
        if (group < 0) {
            // Without the group, a blank line separates it from the file's last non-blank line,
            // then the header and entry are appended.
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QByteArray();
            lines << QByteArray(DefaultsGroup) << entry;
        } else {
            // Before the blank lines that end the group.
            if (at < 0) {
                // Example: lines header, "a=b", "", "[Added]": groupEnd is 3, at steps back to 2,
                // and the entry follows "a=b".
                at = groupEnd;
                while (at > group + 1 && lines.at(at - 1).trimmed().isEmpty())
                    --at;
            }
            lines.insert(at, entry);
        }
    }
    QByteArray out;
    for (const QByteArray& line : qAsConst(lines))
        out += line + '\n';
    return out;
}

// Returns the first id of the first matching key found in any "[Default Applications]" group; an
// absent key or "key=" gives an empty string.
QString UrlProtocols::schemeDefault(const QByteArray& mimeApps, const QString& scheme)
{
    const QByteArray key = QByteArrayLiteral("x-scheme-handler/") + scheme.toUtf8();
    bool inGroup = false;
    for (const QByteArray& raw : mimeApps.split('\n')) {
        const QByteArray line = raw.trimmed();
        if (line.startsWith('[')) {
            inGroup = line == DefaultsGroup;
            continue;
        }
        const int equals = line.indexOf('=');
        if (!inGroup || equals < 0 || line.left(equals).trimmed() != key)
            continue;
        const QList<QByteArray> ids = line.mid(equals + 1).split(';');
        return ids.isEmpty() ? QString() : QString::fromUtf8(ids.first().trimmed());
    }
    return QString();
}

// Exec="/opt/my app/t" %u gives /opt/my app/t; Exec=/usr/bin/t %u gives /usr/bin/t; no Exec line
// in that group gives "".
QString UrlProtocols::execProgram(const QByteArray& desktopEntry)
{
    // The first word of the Exec line of the [Desktop Entry] group, with the
    // string value's escapes and the quoting undone.
    bool inGroup = false;
    QString exec;
    for (const QByteArray& raw : desktopEntry.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (inGroup && line.startsWith(QLatin1String("Exec="))) {
            exec = line.mid(5);
            break;
        }
    }
    QString value;
    for (int i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c != QLatin1Char('\\') || i + 1 == exec.size()) {
            value += c;
            continue;
        }
        const QChar next = exec.at(++i);
        switch (next.unicode()) {
        case 's': value += QLatin1Char(' '); break;
        case 'n': value += QLatin1Char('\n'); break;
        case 't': value += QLatin1Char('\t'); break;
        case 'r': value += QLatin1Char('\r'); break;
        case '\\': value += QLatin1Char('\\'); break;
        // Unknown escapes keep the backslash, so \" survives here for the quoting step below.
        default: value += c; value += next;
        }
    }
    // Done after the escapes, as desktop entries expect.
    value.replace(QStringLiteral("%%"), QStringLiteral("%"));
    QString word;
    // Inside quotes a backslash takes the next character literally; without a closing quote the
    // rest of the value is the word.
    if (value.startsWith(QLatin1Char('"'))) {
        for (int i = 1; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == QLatin1Char('\\') && i + 1 < value.size()) {
                word += value.at(++i);
                continue;
            }
            if (c == QLatin1Char('"'))
                break;
            word += c;
        }
    } else {
        word = value.section(QLatin1Char(' '), 0, 0);
    }
    return word;
}

bool UrlProtocols::startsThisProgram(const QString& program)
{
    // The same file, however it is named (a link, another spelling of the
    // folder); or the program's own name in another folder: the entry is
    // still ours after the program moved, and the next start points it here.
    const QFileInfo wanted(program);
    const QFileInfo self(QCoreApplication::applicationFilePath());
    // Checked after building both infos; an empty name would otherwise match nothing meaningful.
    if (program.isEmpty())
        return false;
    // Canonical paths are compared only when the file exists; otherwise only the file names are.
    if (wanted.exists() && wanted.canonicalFilePath() == self.canonicalFilePath())
        return true;
    return wanted.fileName() == self.fileName();
}

bool UrlProtocols::isCalltoHandler()
{
    bool ok = false;
    const QByteArray mimeApps = readSmallFile(mimeAppsPath(), &ok);
    // A missing mimeapps.list reads as empty, so the default is "" and the result false.
    if (schemeDefault(mimeApps, QStringLiteral("callto")) != desktopEntryId(QStringLiteral("callto")))
        return false;
    const QString path = desktopEntryPath(QStringLiteral("callto"));
    // A linked entry is not counted, even if its target starts this program.
    if (QFileInfo(path).isSymLink())
        return false;
    const QByteArray entry = readSmallFile(path, &ok);
    return ok && startsThisProgram(execProgram(entry));
}

void UrlProtocols::setCalltoHandler(bool enable)
{
    if (enable) {
        registerUrlProtocol(true, QStringLiteral("Callto"), QStringLiteral("callto"));
        return;
    }
    // Only what is ours goes: another program's registration, entry or
    // default stays as it is.
    using Os::Registry;
    const QString command
        = Registry::value(Registry::ClassesRoot, QStringLiteral("callto/shell/open/command/Default")).toString();
    // A quoted command gives the text up to the next quote, e.g. "\"C:\p\t.exe\" --%l" gives
    // C:\p\t.exe; otherwise the first space-separated word.
    QString program = command.trimmed();
    if (program.startsWith(QLatin1Char('"')))
        program = program.mid(1).section(QLatin1Char('"'), 0, 0);
    else
        program = program.section(QLatin1Char(' '), 0, 0);
    if (startsThisProgram(QDir::fromNativeSeparators(program)))
        Registry::remove(Registry::ClassesRoot, QStringLiteral("callto"));
    const QString path = desktopEntryPath(QStringLiteral("callto"));
    bool ok = false;
    // For a link, ok stays false from above, so the entry is left alone.
    const QByteArray entry = QFileInfo(path).isSymLink() ? QByteArray() : readSmallFile(path, &ok);
    if (ok && !entry.isEmpty() && startsThisProgram(execProgram(entry)))
        QFile::remove(path);
    const QByteArray mimeApps = readSmallFile(mimeAppsPath(), &ok);
    // Removal mode: only a default whose first id is our entry id goes.
    if (ok && !mimeApps.isEmpty())
        writeWhenChanged(
            mimeAppsPath(),
            withSchemeDefault(mimeApps, QStringLiteral("callto"), QString(), desktopEntryId(QStringLiteral("callto"))),
            QStringLiteral("Default applications list"));
}

void UrlProtocols::registerUrlProtocol(bool enable, const QString& name, const QString& scheme)
{
    using Os::Registry;
    bool ok = false;
    const QByteArray mimeApps = readSmallFile(mimeAppsPath(), &ok);
    // Unlike setCalltoHandler(false), this removes the registry key and the entry file whatever
    // program they name.
    if (!enable) {
        Registry::remove(Registry::ClassesRoot, scheme);
        QFile::remove(desktopEntryPath(scheme));
        if (ok && !mimeApps.isEmpty())
            writeWhenChanged(mimeAppsPath(), withSchemeDefault(mimeApps, scheme, QString(), desktopEntryId(scheme)),
                             QStringLiteral("Default applications list"));
        return;
    }
    const QString program = executablePath();
    // One write of the hive, and none when it holds these values already.
    Registry::setValues(
        Registry::ClassesRoot,
        {{scheme + QStringLiteral("/Default"), QStringLiteral("URL:") + name + QStringLiteral(" Protocol")},
         {scheme + QStringLiteral("/URL Protocol"), QString()},
         {scheme + QStringLiteral("/DefaultIcon/Default"), QFileInfo(program).fileName() + QStringLiteral(",1")},
         {scheme + QStringLiteral("/shell/open/command/Default"), QStringLiteral("\"%1\" --%l").arg(program)}});

    // The desktop's own scheme handler. Failures are as silent as a
    // registry write the user's rights do not allow (the writer logs them).
    const QString entry = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=%1\n"
                                         "Exec=%2 %u\n"
                                         "MimeType=x-scheme-handler/%3;\n"
                                         "NoDisplay=true\n"
                                         "Terminal=false\n")
                              .arg(Utils::DesktopEntry::stringValue(QCoreApplication::applicationName()),
                                   desktopExecArgument(program), scheme);
    writeWhenChanged(desktopEntryPath(scheme), entry.toUtf8(), QStringLiteral("Desktop entry"));
    // A missing mimeapps.list reads as ok and empty, so it is created with the group and this
    // entry.
    if (ok)
        writeWhenChanged(mimeAppsPath(), withSchemeDefault(mimeApps, scheme, desktopEntryId(scheme)),
                         QStringLiteral("Default applications list"));
}

void UrlProtocols::registerTavoProtocol(bool enable)
{
    registerUrlProtocol(enable, QStringLiteral("TAVO"), QStringLiteral("tavo"));
}

void UrlProtocols::registerCalltoProtocol(bool enable, bool configurationAllows)
{
    // When the configuration does not allow it, nothing is registered or removed.
    if (configurationAllows)
        registerUrlProtocol(enable, QStringLiteral("Callto"), QStringLiteral("callto"));
}

void UrlProtocols::updateClientPathEnvironment()
{
    using Os::Registry;
    const QString path = executablePath();
    const QString machine = Registry::value(Registry::LocalMachine, machineEnvironmentKey()).toString();
    const QString user = userEnvironmentValue();
    // Cases: user file already holds the path, nothing; user file holds another value, or the
    // machine has none, the user file is written; otherwise the machine value is updated if it
    // differs, e.g. C:\old\t.exe becomes C:\new\t.exe.
    if (user == path)
        return;
    if (!user.isEmpty() || machine.isEmpty()) {
        const QByteArray content = environmentFileContent(path);
        // environmentFileContent returns nothing only for paths with control characters.
        if (content.isEmpty()) {
            LOG_WARNING() << "The program's path holds control characters; " << EnvironmentName << " is not written";
            return;
        }
        writeWhenChanged(environmentFilePath(), content, QStringLiteral("Environment file"));
    } else if (machine != path) {
        Registry::setValue(Registry::LocalMachine, machineEnvironmentKey(), path);
    }
}
