/*
 * Stores the program's registry values as one INI file per hive, through QSettings. Each call
 * opens its own QSettings on the hive's path, so the only state kept between calls is the last
 * refusal logged. Writers create the folder first, then check that the path is a regular file or
 * missing, keep a ".damaged" copy of a file the INI parser finds damaged, and then set and sync.
 * When a path is refused, readers return the default or false and writers return false.
 */
#include "Registry.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/IniFile.h>
#include <Hyl/Io/RegularFile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Os {

namespace {
// Gives the hive's part of the file name; a value outside the enum falls back to the current
// user's name, so the result is never null.
const char* hiveName(Registry::Hive hive)
{
    switch (hive) {
    case Registry::CurrentUser: return "current-user";
    case Registry::LocalMachine: return "local-machine";
    case Registry::ClassesRoot: return "classes-root";
    }
    return "current-user";
}
const QString What = QStringLiteral("Registry file");

// The hive's file when it is one (or missing); a FIFO, folder or device in
// its place is refused once per run and the hive reads as empty.
QString usablePath(Registry::Hive hive)
{
    const QString path = Registry::fileName(hive);
    QString reason;
    if (Hyl::Io::RegularFile::isMissingOrRegular(path, &reason))
        return path;
    // Only the last path plus reason that was logged is kept: repeating the same refusal logs
    // nothing, while a different path or reason logs again.
    static QString reported;
    if (reported != path + reason) {
        reported = path + reason;
        LOG_ERROR() << What << " " << path << " " << reason << ": refused";
    }
    // Callers test for this empty path to return their default or false.
    return QString();
}

// Before a damaged hive file is rewritten, its bytes are kept beside it
// ("<file>.damaged"): the rewrite keeps every readable entry, but not the
// damaged lines themselves.
void keepDamagedCopy(const QString& path)
{
    const Hyl::Io::IniFile::Parsed parsed = Hyl::Io::IniFile::inspect(path);
    if (!parsed.damaged())
        return;
    const QString copy = path + QStringLiteral(".damaged");
    QFile file;
    // An existing copy is never overwritten, so the first damaged content kept stays; a source
    // that cannot be opened gives no copy.
    if (QFileInfo::exists(copy) || !Hyl::Io::RegularFile::open(file, path))
        return;
    LOG_ERROR() << What << " " << path << " is damaged (" << parsed.problems.mid(0, 3).join(QStringLiteral("; "))
                << "); its content is kept in " << copy;
    Hyl::Io::CheckedWriter::writeFile(copy, file.readAll(), nullptr, QStringLiteral("Copy of a damaged registry file"));
}

} // namespace

QString Registry::fileName(Hive hive)
{
    const QString folder
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tavo");
    // For example, LocalMachine gives "<config>/tavo/registry-local-machine.ini".
    return folder + QStringLiteral("/registry-") + QLatin1String(hiveName(hive)) + QStringLiteral(".ini");
}

QVariant Registry::value(Hive hive, const QString& key, const QVariant& defaultValue)
{
    const QString path = usablePath(hive);
    if (path.isEmpty())
        return defaultValue;
    QSettings s(path, Hyl::Io::IniFile::format());
    return s.value(key, defaultValue);
}

bool Registry::setValue(Hive hive, const QString& key, const QVariant& value)
{
    // The folder is made before the check, so on a fresh account the first write finds a missing
    // file, which usablePath accepts.
    QDir().mkpath(QFileInfo(fileName(hive)).absolutePath());
    const QString path = usablePath(hive);
    if (path.isEmpty())
        return false;
    QSettings s(path, Hyl::Io::IniFile::format());
    // An equal value writes nothing. contains() is needed too: a missing key reads as an invalid
    // QVariant, so storing an invalid QVariant would otherwise count as unchanged.
    if (s.value(key) == value && s.contains(key))
        return true;
    // The copy is taken before the sync rewrites the file.
    keepDamagedCopy(path);
    s.setValue(key, value);
    return Hyl::Io::IniFile::sync(s, What);
}

bool Registry::setValues(Hive hive, const QList<QPair<QString, QVariant>>& values)
{
    QDir().mkpath(QFileInfo(fileName(hive)).absolutePath());
    const QString path = usablePath(hive);
    if (path.isEmpty())
        return false;
    QSettings s(path, Hyl::Io::IniFile::format());
    bool changed = false;
    for (const auto& entry : values)
        changed = changed || !(s.contains(entry.first) && s.value(entry.first) == entry.second);
    if (!changed)
        return true;
    keepDamagedCopy(path);
    for (const auto& entry : values)
        s.setValue(entry.first, entry.second);
    return Hyl::Io::IniFile::sync(s, What);
}

bool Registry::remove(Hive hive, const QString& key)
{
    const QString path = usablePath(hive);
    if (path.isEmpty())
        return false;
    QSettings s(path, Hyl::Io::IniFile::format());
    // Removal has no unchanged check, so it syncs even when the key is absent.
    keepDamagedCopy(path);
    s.remove(key);
    return Hyl::Io::IniFile::sync(s, What);
}

bool Registry::contains(Hive hive, const QString& key)
{
    const QString path = usablePath(hive);
    if (path.isEmpty())
        return false;
    QSettings s(path, Hyl::Io::IniFile::format());
    return s.contains(key);
}

} // namespace Os
