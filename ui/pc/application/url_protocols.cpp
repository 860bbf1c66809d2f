#include "application/url_protocols.h"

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

const char EnvironmentName[] = "QDRN8_CLIENT_PATH";
const char DefaultsGroup[] = "[Default Applications]";
// The files this class edits are a few lines; a bigger one is not ours to
// rewrite.
const qint64 MaximumFileSize = 1 << 20;

QString executablePath()
{
    return QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
}

// A string value of a desktop entry: one line, with the escapes the
// format knows for a backslash and the white space characters.
QString desktopString(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default: out += c.unicode() < 0x20 ? QChar(QLatin1Char(' ')) : c;
        }
    }
    return out;
}

// The content of a file the program keeps up to date; `ok` false when the
// place holds something that is not a plain file of a sensible size.
QByteArray readSmallFile(const QString& path, bool* ok)
{
    *ok = true;
    QFile file;
    QString error;
    if (!Hyl::Io::RegularFile::open(file, path, &error)) {
        *ok = !QFileInfo::exists(path) && Hyl::Io::RegularFile::isMissingOrRegular(path);
        if (!*ok)
            LOG_WARNING() << path << " cannot be read: " << error;
        return QByteArray();
    }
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
    if (!ok || (current == data && QFileInfo::exists(path)))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    Hyl::Io::CheckedWriter::writeFile(path, data, nullptr, what);
}

// The value of an environment file line, written in double quotes with the
// characters that are special there escaped.
QString environmentQuoted(const QString& value)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : value) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\') || c == QLatin1Char('$') || c == QLatin1Char('`'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('"');
}

QString environmentUnquoted(const QString& value)
{
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return value;
    QString out;
    for (int i = 1; i < value.size() - 1; ++i) {
        if (value.at(i) == QLatin1Char('\\') && i + 1 < value.size() - 1)
            ++i;
        out += value.at(i);
    }
    return out;
}

bool hasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return true;
    }
    return false;
}

} // namespace

QString UrlProtocols::desktopExecArgument(const QString& argument)
{
    // A plain path stays unquoted, which every launcher reads (some read
    // only the first word as it stands). Otherwise, inside double quotes,
    // " ` $ and \ take a backslash. A literal "%" is "%%" (anything else
    // after "%" would be a field code); then the whole is a string value.
    bool plain = !argument.isEmpty();
    for (const QChar c : argument) {
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && !QStringLiteral("/._-+,:@%").contains(c))
            plain = false;
    }
    if (plain)
        return QString(argument).replace(QLatin1Char('%'), QStringLiteral("%%"));
    QString quoted;
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return desktopString(quoted).replace(QLatin1Char('%'), QStringLiteral("%%"));
}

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

QString UrlProtocols::userEnvironmentValue()
{
    bool ok = false;
    return environmentValueIn(readSmallFile(environmentFilePath(), &ok));
}

QByteArray UrlProtocols::environmentFileContent(const QString& path)
{
    // A line break would end the value and start a line of its own.
    if (hasControlCharacters(path))
        return QByteArray();
    return (QLatin1String(EnvironmentName) + QLatin1Char('=') + environmentQuoted(path) + QLatin1Char('\n')).toUtf8();
}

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

QString UrlProtocols::machineEnvironmentKey()
{
    return QStringLiteral("SYSTEM/CurrentControlSet/Control/Session Manager/Environment/")
        + QLatin1String(EnvironmentName);
}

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
            if (out.size() == i + 1)
                continue;
        }
        out << argument;
    }
    return out;
}

QByteArray UrlProtocols::withSchemeDefault(const QByteArray& mimeApps, const QString& scheme, const QString& desktopId,
                                           const QString& removeId)
{
    const QString key = QStringLiteral("x-scheme-handler/") + scheme;
    QStringList lines = QString::fromUtf8(mimeApps).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    int group = -1;
    int groupEnd = lines.size();
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (group >= 0 && groupEnd == lines.size())
                groupEnd = i;
            if (line == QLatin1String(DefaultsGroup) && group < 0)
                group = i;
        }
    }
    int at = -1;
    if (group >= 0) {
        // Every line of the key in the group goes (a file may hold it twice);
        // the new one takes the place of the first.
        for (int i = groupEnd - 1; i > group; --i) {
            const QString line = lines.at(i);
            const int equals = line.indexOf(QLatin1Char('='));
            if (equals < 0 || line.left(equals).trimmed() != key)
                continue;
            if (desktopId.isEmpty()) {
                const QStringList ids = line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
                if (ids.isEmpty() || ids.first().trimmed() != removeId)
                    continue;
            }
            lines.removeAt(i);
            --groupEnd;
            at = i;
        }
    }
    if (!desktopId.isEmpty()) {
        const QString entry = key + QLatin1Char('=') + desktopId + QLatin1Char(';');
        if (group < 0) {
            if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
                lines << QString();
            lines << QLatin1String(DefaultsGroup) << entry;
        } else {
            // Before the blank lines that end the group.
            if (at < 0) {
                at = groupEnd;
                while (at > group + 1 && lines.at(at - 1).trimmed().isEmpty())
                    --at;
            }
            lines.insert(at, entry);
        }
    }
    return lines.isEmpty() ? QByteArray() : (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
}

void UrlProtocols::registerUrlProtocol(bool enable, const QString& name, const QString& scheme)
{
    using Os::Registry;
    bool ok = false;
    const QByteArray mimeApps = readSmallFile(mimeAppsPath(), &ok);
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
    Registry::setValues(Registry::ClassesRoot,
                        {{scheme + QStringLiteral("/Default"), QStringLiteral("URL:") + name + QStringLiteral(" Protocol")},
                         {scheme + QStringLiteral("/URL Protocol"), QString()},
                         {scheme + QStringLiteral("/DefaultIcon/Default"),
                          QFileInfo(program).fileName() + QStringLiteral(",1")},
                         {scheme + QStringLiteral("/shell/open/command/Default"),
                          QStringLiteral("\"%1\" --%l").arg(program)}});

    // The desktop's own scheme handler. Failures are as silent as a
    // registry write the user's rights do not allow (the writer logs them).
    const QString entry
        = QStringLiteral("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=%1\n"
                         "Exec=%2 %u\n"
                         "MimeType=x-scheme-handler/%3;\n"
                         "NoDisplay=true\n"
                         "Terminal=false\n")
              .arg(desktopString(QCoreApplication::applicationName()), desktopExecArgument(program), scheme);
    writeWhenChanged(desktopEntryPath(scheme), entry.toUtf8(), QStringLiteral("Desktop entry"));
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
    if (configurationAllows)
        registerUrlProtocol(enable, QStringLiteral("Callto"), QStringLiteral("callto"));
}

void UrlProtocols::updateClientPathEnvironment()
{
    using Os::Registry;
    const QString path = executablePath();
    const QString machine = Registry::value(Registry::LocalMachine, machineEnvironmentKey()).toString();
    const QString user = userEnvironmentValue();
    if (user == path)
        return;
    if (!user.isEmpty() || machine.isEmpty()) {
        const QByteArray content = environmentFileContent(path);
        if (content.isEmpty()) {
            LOG_WARNING() << "The program's path holds control characters; " << EnvironmentName << " is not written";
            return;
        }
        writeWhenChanged(environmentFilePath(), content, QStringLiteral("Environment file"));
    } else if (machine != path) {
        Registry::setValue(Registry::LocalMachine, machineEnvironmentKey(), path);
    }
}
