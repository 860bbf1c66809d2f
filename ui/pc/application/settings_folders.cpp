/*
 * Sets up, at start, the names, folders and files that the program's settings rely on.
 * readApplicationName gives QCoreApplication its organisation and application names, from a text
 * file or from built-in values. setupSettingsFolders first moves or merges the installation's
 * settings file into the data folder, then points each settings type at its folder.
 * searchConfigFiles tries three folders in turn and keeps only files that decrypt to a named
 * configuration. The functions are static and keep no state of their own; their effects live in
 * the Vyx::Settings paths and QCoreApplication's names.
 */
#include "settings_folders.h"

#include "ApplicationInfo.h"

#include <Hyl/Bytes.h>
#include <Hyl/Core/Logging/Log.h>
#include <Hyl/Crypto/Blowfish.h>
#include <Hyl/Io/CheckedWriter.h>
#include <Hyl/Io/IniFile.h>
#include <Hyl/Io/RegularFile.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QSslCipher>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTextStream>

namespace {

const char ApplicationSettingsFile[] = "application_setting.ini";
// The only key that is merged from the installation copy into a user copy that already exists.
const char SimplifiedSslHandlingKey[] = "settings/simplifiedSslHandling";

// Gives an empty array both for an empty file and for a path that cannot be opened as a regular
// file, so callers cannot tell the two apart.
QByteArray readWholeFile(const QString& path)
{
    QFile file;
    if (!Hyl::Io::RegularFile::open(file, path))
        return QByteArray();
    return file.readAll();
}

} // namespace

bool SettingsFolders::readApplicationName(const QString& programFolder)
{
    const QString path = programFolder + QStringLiteral("/application_name.txt");
    QFile file;
    if (!Hyl::Io::RegularFile::open(file, path)) {
        // The file is optional: without it the built-in names apply, and
        // the terminal hears of it only when the file is there but unusable
        // (a FIFO, a folder, no right to read).
        // The program's own message handler is not installed yet.
        if (QFileInfo::exists(path))
            qDebug().noquote() << "Error opening application_name.txt: Using macros instead";
        QCoreApplication::setOrganizationName(ApplicationInfo::defaultOrganizationName());
        QCoreApplication::setOrganizationDomain(ApplicationInfo::defaultOrganizationDomain());
        QCoreApplication::setApplicationName(ApplicationInfo::defaultApplicationName());
        return false;
    }
    QTextStream in(&file);
    in.setCodec("UTF-8");
    // At most three lines are read, and reading stops at the end of the file, leaving the later
    // entries empty. A one-line file sets the application name and leaves the organisation name
    // and domain empty. Lines after the third are ignored.
    QString lines[3];
    for (QString& line : lines) {
        if (in.atEnd())
            break;
        line = in.readLine().trimmed();
    }
    // The file's order is application name, organisation name, domain. True is returned even when
    // every line was empty.
    QCoreApplication::setOrganizationName(lines[1]);
    QCoreApplication::setOrganizationDomain(lines[2]);
    QCoreApplication::setApplicationName(lines[0]);
    return true;
}

QString SettingsFolders::installationSettingsFolder(const QString& programFolder)
{
    const QString beside = programFolder + QStringLiteral("/settings/");
    // The fallback is returned without checking that it exists; setupSettingsFolders checks that.
    if (QDir(beside).exists())
        return beside;
    return programFolder + QStringLiteral("/../settings/");
}

SettingsFolders::SettingsMove SettingsFolders::moveApplicationSettings(const QString& programFolder,
                                                                       const QString& dataFolder)
{
    // Only the folder beside the program is looked at, never "../settings".
    const QString installed = programFolder + QStringLiteral("/settings/") + QLatin1String(ApplicationSettingsFile);
    const QString user = dataFolder + QLatin1Char('/') + QLatin1String(ApplicationSettingsFile);
    // Nothing about the data folder is looked at when there is no installation copy.
    if (!QFileInfo::exists(installed))
        return SettingsMove::None;

    QString reason;
    if (!Hyl::Io::RegularFile::isMissingOrRegular(installed, &reason)) {
        LOG_ERROR() << "Installation settings file " << installed << " " << reason << ": refused, defaults are used";
        return SettingsMove::Failed;
    }
    // At most the first three problems are logged.
    const Hyl::Io::IniFile::Parsed parsed = Hyl::Io::IniFile::inspect(installed);
    if (parsed.damaged()) {
        LOG_ERROR() << "Installation settings file " << installed << " is damaged ("
                    << parsed.problems.mid(0, 3).join(QStringLiteral("; ")) << "); it is left where it is";
        return SettingsMove::Failed;
    }

    if (!QFileInfo::exists(user)) {
        // Only the last folder level is created and the result is not checked; if the folder is
        // missing, the write below fails and reports it.
        QDir().mkdir(dataFolder);
        // The user's copy is complete or absent.
        QFile source;
        if (!Hyl::Io::RegularFile::open(source, installed, &reason)) {
            LOG_ERROR() << "Could not read " << installed << ": " << reason;
            return SettingsMove::Failed;
        }
        if (!Hyl::Io::CheckedWriter::writeFile(user, source.readAll(), nullptr, QStringLiteral("Settings file"))) {
            LOG_ERROR() << "Could not copy " << installed << " to " << user << "; the installation's file is kept";
            return SettingsMove::Failed;
        }
        // If removal fails, the user copy is already complete, so the next start finds both copies
        // and takes the merge path instead.
        if (!QFile::remove(installed)) {
            LOG_WARNING() << "Could not remove " << installed << " after copying it to " << user;
            return SettingsMove::Failed;
        }
        LOG_INFO() << "Moved " << installed << " to " << user;
        return SettingsMove::Moved;
    }

    if (Vyx::Settings::isDamagedFile(user)) {
        LOG_ERROR() << "User settings file " << user << " is damaged; nothing is merged into it";
        return SettingsMove::Failed;
    }
    if (!Hyl::Io::RegularFile::isMissingOrRegular(user, &reason)) {
        LOG_ERROR() << "User settings file " << user << " " << reason << "; nothing is merged into it";
        return SettingsMove::Failed;
    }
    QSettings installedSettings(installed, Hyl::Io::IniFile::format());
    QSettings userSettings(user, Hyl::Io::IniFile::format());
    // QSettings then fails the sync rather than write the file in place, so a broken write cannot
    // leave a half-written user file.
    userSettings.setAtomicSyncRequired(true);
    // Kept when the user copy has the key with any value, even false, or when the installation
    // copy's value is missing or false. For example, installation true and user false gives Kept,
    // and the user's false stays.
    if (userSettings.value(QLatin1String(SimplifiedSslHandlingKey)).isValid()
        || !installedSettings.value(QLatin1String(SimplifiedSslHandlingKey), false).toBool())
        return SettingsMove::Kept;
    // The installation copy is not removed after a merge, so on the next start the key is found in
    // the user copy and the result is Kept.
    userSettings.setValue(QLatin1String(SimplifiedSslHandlingKey), true);
    if (!Hyl::Io::IniFile::sync(userSettings, QStringLiteral("Settings file"))) {
        LOG_ERROR() << "Could not write " << SimplifiedSslHandlingKey << " into " << user;
        return SettingsMove::Failed;
    }
    LOG_INFO() << "Took " << SimplifiedSslHandlingKey << " from " << installed << " into " << user;
    return SettingsMove::Merged;
}

bool SettingsFolders::setupSettingsFolders(const QString& programFolder, const QString& dataFolder)
{
    const QString installationFolder = installationSettingsFolder(programFolder);
    // The result is not used; every failure has already been logged inside.
    moveApplicationSettings(programFolder, dataFolder);
    Vyx::Settings::setPath(Vyx::Settings::Application, dataFolder);
    Vyx::Settings::setPath(Vyx::Settings::Proxy, dataFolder);
    // Application and Proxy are already pointed at the data folder even when false is returned
    // here.
    if (!QDir(installationFolder).exists())
        return false;
    Vyx::Settings::setPath(Vyx::Settings::Defaults, installationFolder);
    Vyx::Settings::setPath(Vyx::Settings::Theme, QStringLiteral(":/"));
    return true;
}

// dir and the returned value are the same folder; nothing on disk is created or checked.
QDir SettingsFolders::ensureUserSettingsDirExists(const QString& dataFolder, QDir& dir, const QString& folder)
{
    const QString path = dataFolder + QLatin1Char('/') + folder;
    const QDir userSettingsDir(path);
    dir = userSettingsDir;
    Vyx::Settings::setPath(Vyx::Settings::User, path);
    return userSettingsDir;
}

QList<QFileInfo> SettingsFolders::findConfigFiles(const QString& folder, const Hyl::Crypto::Blowfish& cipher)
{
    QList<QFileInfo> result;
    // QDir sorts by name, case-insensitively, unless told otherwise.
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
        // Both tests are case-sensitive. "config2.xml" and "config.old.xml" pass (suffix() is the
        // last suffix only), while "Config.xml" and "config.XML" are skipped.
        if (!file.fileName().startsWith(QLatin1String("config")) || file.suffix() != QLatin1String("xml"))
            continue;
        const QByteArray encrypted = readWholeFile(file.filePath());
        // An empty or unreadable file is not decrypted; it yields an empty configuration, which is
        // skipped below.
        const QByteArray plain
            = encrypted.isEmpty() ? QByteArray() : cipher.Decrypt(Hyl::Bytes::fromByteArray(encrypted)).toByteArray();
        const Vyx::Configuration::Config config(plain, QString());
        // An empty name covers a wrong key, garbage and foreign XML alike.
        if (config.getName().isEmpty()) {
            LOG_WARNING() << "Skipping " << file.filePath() << ": not a configuration file of this program";
            continue;
        }
        result.append(file);
    }
    return result;
}

QList<QFileInfo> SettingsFolders::searchConfigFiles(const QString& dataFolder, const QString& programFolder,
                                                    const Hyl::Crypto::Blowfish& cipher)
{
    // The first folder with any matching file wins; later folders are not read, even if they hold
    // more files.
    for (const QString& folder : {dataFolder, programFolder, programFolder + QStringLiteral("/../")}) {
        const QList<QFileInfo> found = findConfigFiles(folder, cipher);
        if (!found.isEmpty())
            return found;
    }
    return QList<QFileInfo>();
}

QString SettingsFolders::credentialsDatabasePath(const QString& dataFolder)
{
    // Plain concatenation; the file's existence is not checked.
    return dataFolder + QStringLiteral("/credentials_encrypted.db");
}

QString SettingsFolders::credentialsFilePath(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/credentials.dat");
}

void SettingsFolders::log_SSL_TLS_SupportedCiphers()
{
    // A socket brings up the TLS backend.
    QSslSocket socket;
    QStringList names;
    const QList<QSslCipher> ciphers = QSslConfiguration::supportedCiphers();
    for (const QSslCipher& cipher : ciphers)
        names.append(cipher.name());
    LOG_CAT_FN(2, "AppLogger", "Application::log_SSL_TLS_SupportedCiphers")
        << "Current system supports the following ciphers: \n"
        << Hyl::Core::Logging::lines(names);
}
