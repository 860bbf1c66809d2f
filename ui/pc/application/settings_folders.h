#pragma once

#include <QDir>
#include <QFileInfo>
#include <QList>
#include <QString>

namespace Hyl {
namespace Crypto {
class Blowfish;
}
} // namespace Hyl

// The files and folders the program prepares at start: its names from
// "application_name.txt", the folders of the settings types, the move of the
// installation's "application_setting.ini" into the data folder, the search
// for encrypted configuration files and the account settings folder.
//
// The program folder is the folder of the executable, the data folder the
// user's writable data folder; both are passed without a trailing "/".
class SettingsFolders
{
public:
    // Reads programFolder + "/application_name.txt" (application name,
    // organisation name, organisation domain, one a line, trimmed) and sets
    // them on QCoreApplication; without the file, the built-in names.
    // Returns whether the file was read.
    static bool readApplicationName(const QString& programFolder);

    // programFolder + "/settings/" when that folder exists, else
    // programFolder + "/../settings/".
    static QString installationSettingsFolder(const QString& programFolder);

    enum class SettingsMove {
        None,   // no installation copy
        Moved,  // the installation copy became the user's copy
        Merged, // the user's copy gained "settings/simplifiedSslHandling"
        Kept,   // both copies exist and the user's needed nothing
        Failed  // copy, delete or write failed, or a copy is damaged; files left as they were
    };
    // Moves programFolder + "/settings/application_setting.ini" into the data
    // folder, or merges it into the user's copy there.
    static SettingsMove moveApplicationSettings(const QString& programFolder, const QString& dataFolder);

    // The settings folders at start: resolves the installation settings
    // folder, moves or merges "application_setting.ini", points settings
    // types 1 and 4 at the data folder, and, when the installation settings
    // folder exists, type 2 at it and type 3 at ":/". False when the
    // installation settings folder does not exist (a fatal start-up error).
    static bool setupSettingsFolders(const QString& programFolder, const QString& dataFolder);

    // The account settings folder, dataFolder + "/" + folder: `dir` receives
    // it, settings type 0 is pointed at it, and it is returned. The folder is
    // not created.
    static QDir ensureUserSettingsDirExists(const QString& dataFolder, QDir& dir, const QString& folder);

    // The configuration files of a folder: files named "config*" with the
    // suffix "xml" whose content, decrypted with `cipher`, is a configuration
    // with a name. In the folder's order (by name, case-insensitive).
    static QList<QFileInfo> findConfigFiles(const QString& folder, const Hyl::Crypto::Blowfish& cipher);

    // The search at start: the data folder, then the program folder, then
    // its parent; the first non-empty result.
    static QList<QFileInfo> searchConfigFiles(const QString& dataFolder, const QString& programFolder,
                                              const Hyl::Crypto::Blowfish& cipher);

    // The credential stores handed to the core client.
    static QString credentialsDatabasePath(const QString& dataFolder);
    static QString credentialsFilePath(const QString& dataFolder);

    // One level-2 record listing the TLS ciphers the system supports.
    static void log_SSL_TLS_SupportedCiphers();
};
