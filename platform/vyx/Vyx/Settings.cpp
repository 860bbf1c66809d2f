#include "Settings.h"

#include "Utils/Credentials/CredentialsManager.h"

#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/IniFile.h>
#include <Hyl/Io/RegularFile.h>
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
    QFile file;
    if (!Hyl::Io::RegularFile::open(file, path))
        return QByteArray();
    return file.readAll();
}

// Keeps a copy of a damaged file next to it, unless an identical copy is there already.
QString copyAside(const QString& path)
{
    const QByteArray content = readAll(path);
    const QString plain = path + QStringLiteral(".damaged");
    if (QFileInfo::exists(plain) && readAll(plain) == content)
        return plain;
    QString target = plain;
    if (QFileInfo::exists(target))
        target = plain + QLatin1Char('-') + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmsszzz"));
    if (!Hyl::Io::CheckedWriter::writeFile(target, content, nullptr, QStringLiteral("Copy of a damaged settings file")))
        return QString();
    return target;
}

// The copy made in this run of a file as it is now: a damaged file is
// opened at every use, and a large one is not read and compared each time.
QString backUp(const QString& path)
{
    static QMutex mutex;
    static QHash<QString, QPair<QString, QString>> made; // path -> (file's state, copy)
    const QFileInfo info(path);
    const QString state = QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch());
    {
        QMutexLocker lock(&mutex);
        const auto it = made.constFind(path);
        if (it != made.constEnd() && it->first == state && QFileInfo::exists(it->second))
            return it->second;
    }
    const QString copy = copyAside(path);
    if (!copy.isEmpty()) {
        QMutexLocker lock(&mutex);
        made.insert(path, {state, copy});
    }
    return copy;
}

// Logs a problem once per run and text.
bool firstTime(const QString& text)
{
    static QMutex mutex;
    static QSet<QString> seen;
    QMutexLocker lock(&mutex);
    if (seen.contains(text))
        return false;
    seen.insert(text);
    return true;
}

// The file a settings object opens: none when the place holds something
// that is no file (a FIFO would block the start, a device would be read
// without end). The settings then give their defaults and keep nothing.
QString usableFilePath(int type)
{
    const QString path = Settings::filePath(type);
    if (path.startsWith(QLatin1Char(':')))
        return path;
    QString reason;
    if (Hyl::Io::RegularFile::isMissingOrRegular(path, &reason)) {
        Hyl::Io::IniFile::retain(path);
        return path;
    }
    if (firstTime(path + reason))
        LOG_ERROR() << "Settings file " << path << " " << reason << ": refused, defaults are used";
    return QString();
}

} // namespace

Settings::Settings(int type, QObject* parent)
    : QSettings(usableFilePath(type), Hyl::Io::IniFile::format(), parent)
    , m_Type(type)
{
    if (!isKnownType(type))
        LOG_ERROR() << "Unknown settings type " << type << ", using " << fileName();
    setAtomicSyncRequired(true);
    checkFile();
}

Settings::~Settings()
{
    if (!fileName().isEmpty() && !fileName().startsWith(QLatin1Char(':')))
        Hyl::Io::IniFile::sync(*this, QStringLiteral("Settings file"));
}

bool Settings::save()
{
    if (fileName().isEmpty() || fileName().startsWith(QLatin1Char(':')))
        return false;
    return Hyl::Io::IniFile::sync(*this, QStringLiteral("Settings file"));
}

void Settings::checkFile()
{
    const QString file = fileName();
    if (file.isEmpty() || file.startsWith(QLatin1Char(':')))
        return; // refused (see usableFilePath) or built into the theme package
    if (status() == QSettings::AccessError) {
        QFile probe;
        QString reason;
        if (QFileInfo::exists(file) && !Hyl::Io::RegularFile::open(probe, file, &reason)) {
            LOG_WARNING() << "Settings file " << file << " cannot be read: " << reason;
        } else if (firstTime(file + QStringLiteral(" unwritten"))) {
            // The file reads: what failed is writing the changes made earlier
            // in this run, which stay in memory and are written with the
            // next change that succeeds.
            Hyl::Io::CheckedWriter::reportFailure(QStringLiteral("Settings file"), file,
                                                  QStringLiteral("earlier changes are still not written"));
        }
        return;
    }
    const Hyl::Io::IniFile::Parsed parsed = Hyl::Io::IniFile::inspect(file);
    if (!parsed.damaged())
        return;
    m_Damaged = true;
    // The installation's defaults are read only: nothing is written over
    // them, and nothing is copied into the installation folder.
    const bool readOnly = m_Type == Defaults;
    if (!readOnly)
        m_BackupPath = backUp(file);
    // One report per file and run: the file is opened again at every use.
    if (!firstTime(file + m_BackupPath))
        return;
    const QString where = parsed.problems.mid(0, 3).join(QStringLiteral("; "));
    if (readOnly)
        LOG_ERROR() << "Installation settings file " << file << " is damaged (" << where
                    << "); only its readable entries are used";
    else if (m_BackupPath.isEmpty())
        LOG_ERROR() << "Settings file " << file << " is damaged (" << where << ") and could not be copied aside";
    else
        LOG_ERROR() << "Settings file " << file << " is damaged (" << where << "); its content was kept in "
                    << m_BackupPath;
}

bool Settings::isDamagedFile(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    // A binary file or a damaged line is nothing this program wrote; the
    // reader takes what it can of it, and the rest would be lost at the next
    // write.
    return Hyl::Io::IniFile::inspect(path).damaged();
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
