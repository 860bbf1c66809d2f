#include "Registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Os {

namespace {
const char* hiveName(Registry::Hive hive)
{
    switch (hive) {
    case Registry::CurrentUser: return "current-user";
    case Registry::LocalMachine: return "local-machine";
    case Registry::ClassesRoot: return "classes-root";
    }
    return "current-user";
}
} // namespace

QString Registry::fileName(Hive hive)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tavo");
    return folder + QStringLiteral("/registry-") + QLatin1String(hiveName(hive)) + QStringLiteral(".ini");
}

QVariant Registry::value(Hive hive, const QString& key, const QVariant& defaultValue)
{
    QSettings s(fileName(hive), QSettings::IniFormat);
    return s.value(key, defaultValue);
}

bool Registry::setValue(Hive hive, const QString& key, const QVariant& value)
{
    QDir().mkpath(QFileInfo(fileName(hive)).absolutePath());
    QSettings s(fileName(hive), QSettings::IniFormat);
    s.setValue(key, value);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool Registry::remove(Hive hive, const QString& key)
{
    QSettings s(fileName(hive), QSettings::IniFormat);
    s.remove(key);
    s.sync();
    return s.status() == QSettings::NoError;
}

bool Registry::contains(Hive hive, const QString& key)
{
    QSettings s(fileName(hive), QSettings::IniFormat);
    return s.contains(key);
}

} // namespace Os
