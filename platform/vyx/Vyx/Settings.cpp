#include "Settings.h"

#include "Utils/Credentials/CredentialsManager.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Utils/Path.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSet>

namespace Vyx {

namespace {

struct Folders
{
    QMutex mutex;
    QHash<int, QString> byType;
};

Folders& folders()
{
    static Folders f;
    return f;
}

bool isKnownType(int type)
{
    return type >= Settings::User && type <= Settings::Proxy;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// Keeps a copy of a damaged file next to it, unless an identical copy is there already.
QString backUp(const QString& path)
{
    const QByteArray content = readAll(path);
    const QString plain = path + QStringLiteral(".damaged");
    if (QFileInfo::exists(plain) && readAll(plain) == content)
        return plain;
    QString target = plain;
    if (QFileInfo::exists(target))
        target = plain + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    if (!QFile::copy(path, target))
        return QString();
    return target;
}

} // namespace

Settings::Settings(int type, QObject* parent)
    : QSettings(filePath(type), QSettings::IniFormat, parent)
    , m_Type(type)
{
    if (!isKnownType(type))
        LOG_ERROR() << "Unknown settings type " << type << ", using " << fileName();
    setAtomicSyncRequired(true);
    checkFile();
}

Settings::~Settings() = default;

void Settings::checkFile()
{
    const QString file = fileName();
    if (file.startsWith(QLatin1Char(':')))
        return; // built into the theme package, never written
    if (status() == QSettings::AccessError) {
        LOG_WARNING() << "Settings file " << file << " cannot be read";
        return;
    }
    const bool damaged = status() == QSettings::FormatError || readAll(file).contains('\0');
    if (!damaged)
        return;
    m_Damaged = true;
    m_BackupPath = backUp(file);
    {
        // One report per file and run: the file is opened again at every use.
        static QMutex reportedMutex;
        static QSet<QString> reported;
        QMutexLocker lock(&reportedMutex);
        if (reported.contains(file + m_BackupPath))
            return;
        reported.insert(file + m_BackupPath);
    }
    if (m_BackupPath.isEmpty())
        LOG_ERROR() << "Settings file " << file << " is damaged and could not be copied aside";
    else
        LOG_ERROR() << "Settings file " << file << " is damaged; its content was kept in " << m_BackupPath;
}

bool Settings::isDamagedFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    // A binary file is nothing this program wrote; the INI reader would take
    // what it can of it and lose the rest at the next write.
    if (readAll(path).contains('\0'))
        return true;
    QSettings probe(path, QSettings::IniFormat);
    return probe.status() == QSettings::FormatError;
}

void Settings::setPath(int type, const QString& folder)
{
    if (!isKnownType(type)) {
        LOG_ERROR() << "Unknown settings type " << type;
        return;
    }
    QMutexLocker lock(&folders().mutex);
    folders().byType.insert(type, folder);
}

QString Settings::path(int type)
{
    {
        QMutexLocker lock(&folders().mutex);
        const auto it = folders().byType.constFind(type);
        if (it != folders().byType.constEnd())
            return *it;
    }
    if (type == Theme)
        return QStringLiteral(":/");
    return Utils::Path::writableDataPath();
}

QString Settings::fileName(int type)
{
    switch (type) {
    case User: return QStringLiteral("user_settings.ini");
    case Application: return QStringLiteral("application_setting.ini");
    case Defaults: return QStringLiteral("default_settings.ini");
    case Theme: return QStringLiteral("theme_settings.ini");
    case Proxy: return QStringLiteral("proxy_settings.ini");
    default: return QStringLiteral("settings_%1.ini").arg(type);
    }
}

QString Settings::filePath(int type)
{
    QString folder = path(type);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + fileName(type);
}

QString Settings::getLoginUsername(const Utils::Credentials::CredentialsManager* manager, bool full)
{
    const QString stored = manager ? manager->getLoginUsername() : QString();
    if (full)
        return stored;
    const QString typed = Settings(Application).value(QStringLiteral("login/username")).toString();
    return typed.isEmpty() ? stored : typed;
}

void Settings::setLoginUsername(const Utils::Credentials::CredentialsManager* manager, const QString& name)
{
    Q_UNUSED(manager)
    Settings(Application).setValue(QStringLiteral("login/username"), name);
}

} // namespace Vyx
