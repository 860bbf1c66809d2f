/*
 * Decides whether the desktop session starts the program, and switches that by writing or removing
 * the user's XDG autostart file. userState() sorts the user's path into missing, ours, hidden or
 * foreign by reading the file and looking for the marker line. isEnabled() trusts an entry of ours
 * at that path and otherwise falls back to the first entry installed for all users. setEnabled()
 * never touches a foreign file. It removes ours to switch off, and to switch on it writes
 * content() atomically through QSaveFile.
 */
#include "Widgets/Preferences/autostart_entry.h"

#include "Utils/desktop_entry.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/RegularFile.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace Preferences {

namespace {

// The marker line that content() writes and isOurs() looks for.
const char Marker[] = "X-Tavo-Autostart=true";
// An autostart entry is a few lines; anything bigger is not ours.
const qint64 MaximumSize = 64 * 1024;

// ok is false when the path cannot be opened or holds more than MaximumSize bytes; then nothing is
// read.
QByteArray readEntry(const QString& path, bool* ok)
{
    QFile file;
    *ok = Hyl::Io::RegularFile::open(file, path) && file.size() <= MaximumSize;
    return *ok ? file.read(MaximumSize) : QByteArray();
}

// The value of a key in the [Desktop Entry] group.
QString keyValue(const QByteArray& content, const char* key)
{
    // Group headers switch the search on and off, so a Hidden key under another group is ignored.
    // Example: "[Desktop Entry]\nHidden= true" gives "true".
    bool inGroup = false;
    const QString prefix = QLatin1String(key) + QLatin1Char('=');
    for (const QByteArray& raw : content.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inGroup = line == QLatin1String("[Desktop Entry]");
        else if (inGroup && line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    }
    return QString();
}

bool hidden(const QByteArray& content)
{
    // Any letter case counts, "True" included; a missing key gives an empty value, which means not
    // hidden.
    return keyValue(content, "Hidden").compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString AutostartEntry::fileName()
{
    return QStringLiteral("tavo.desktop");
}

QString AutostartEntry::userPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/")
           + fileName();
}

QStringList AutostartEntry::machinePaths()
{
    // The variable is colon-separated; when it is unset or blank, only the default folder is
    // searched.
    QString dirs = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_DIRS"));
    if (dirs.trimmed().isEmpty())
        dirs = QStringLiteral("/etc/xdg");
    QStringList out;
    // Example: "/etc/xdg:conf:/opt/x/" gives "/etc/xdg/autostart/tavo.desktop" and
    // "/opt/x/autostart/tavo.desktop"; the relative "conf" is dropped and cleanPath removes the
    // trailing slash.
    for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        // The specification allows only absolute folders here.
        if (QDir::isAbsolutePath(dir))
            out << QDir::cleanPath(dir) + QStringLiteral("/autostart/") + fileName();
    }
    return out;
}

AutostartEntry::UserState AutostartEntry::userState()
{
    const QString path = userPath();
    const QFileInfo info(path);
    // A dangling symbolic link does not exist but is a link, so it falls to Foreign rather than
    // Missing.
    if (!info.exists() && !info.isSymLink())
        return UserState::Missing;
    if (info.isSymLink() || !info.isFile())
        return UserState::Foreign;
    bool ok = false;
    const QByteArray content = readEntry(path, &ok);
    // An unreadable or oversized file, or one without the marker, is Foreign.
    if (!ok || !isOurs(content))
        return UserState::Foreign;
    return hidden(content) ? UserState::Hidden : UserState::Ours;
}

bool AutostartEntry::machineEnabled()
{
    // The first folder that holds the name decides; the user's own file of
    // that name overrides it, but only ours is ever written here.
    for (const QString& path : machinePaths()) {
        const QFileInfo info(path);
        if (!info.exists())
            continue;
        bool ok = false;
        const QByteArray content = readEntry(path, &ok);
        // An unreadable file in the first folder that holds the name gives false; later folders
        // are not tried.
        return ok && !hidden(content);
    }
    return false;
}

bool AutostartEntry::isEnabled()
{
    // Missing and Foreign fall through to the entries installed for all users.
    switch (userState()) {
    case UserState::Ours: return true;
    case UserState::Hidden: return false;
    case UserState::Missing:
    case UserState::Foreign: break;
    }
    return machineEnabled();
}

QByteArray AutostartEntry::content(const QString& program)
{
    QString name = QCoreApplication::applicationName();
    // A control character in the name would break the one-line Name value, so a fixed name is used
    // instead.
    if (Utils::DesktopEntry::hasControlCharacters(name))
        name = QStringLiteral("Tavo");
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n"
                          "%3\n")
        .arg(name, Utils::DesktopEntry::execArgument(program), QLatin1String(Marker))
        .toUtf8();
}

bool AutostartEntry::isOurs(const QByteArray& content)
{
    for (const QByteArray& line : content.split('\n')) {
        // The marker must fill a whole line after trimming, in any group.
        if (line.trimmed() == Marker)
            return true;
    }
    return false;
}

bool AutostartEntry::setEnabled(bool enable, QString* error)
{
    const QString path = userPath();
    const UserState state = userState();
    if (state == UserState::Foreign) {
        *error = QCoreApplication::translate("Preferences::AutostartEntry",
                                             "%1 is not this program's autostart entry; it was left as it is")
                     .arg(QDir::toNativeSeparators(path));
        LOG_WARNING() << path << " is not this program's autostart entry; left as it is";
        return false;
    }
    if (!enable) {
        // Switching off with nothing there succeeds. A Hidden entry is ours, so it is removed like
        // any other.
        if (state == UserState::Missing)
            return true;
        if (QFile::remove(path))
            return true;
        *error = QCoreApplication::translate("Preferences::AutostartEntry", "%1 could not be removed")
                     .arg(QDir::toNativeSeparators(path));
        LOG_WARNING() << path << " could not be removed";
        return false;
    }
    const QString program = QCoreApplication::applicationFilePath();
    // A path with a control character cannot become a single Exec line, so nothing is written.
    if (Utils::DesktopEntry::hasControlCharacters(program)) {
        *error = QCoreApplication::translate("Preferences::AutostartEntry",
                                             "The program's path cannot be written into an autostart entry");
        LOG_WARNING() << "The program's path holds control characters; no autostart entry written";
        return false;
    }
    // Written whole or not at all; a failure is the page's to name (the
    // store's "settings not kept" notice is about the settings files).
    QString reason;
    QSaveFile file(path);
    // The chain stops at the first failing step: creating the autostart folder, opening, writing,
    // then commit() replaces the file. Writing over our Hidden entry also drops its Hidden key.
    const bool written = QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
                         && Hyl::Io::CheckedWriter::writeDevice(file, content(program), path, &reason) && file.commit();
    if (!written) {
        // The writer's reason is preferred; otherwise the save file's own error is used.
        if (reason.isEmpty())
            reason = file.errorString();
        // Drops the temporary file, so the earlier entry, if any, stays as it was.
        file.cancelWriting();
        LOG_WARNING() << "The autostart entry " << path << " could not be written: " << reason;
        *error = QCoreApplication::translate("Preferences::AutostartEntry", "%1 could not be written: %2")
                     .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}

} // namespace Preferences
