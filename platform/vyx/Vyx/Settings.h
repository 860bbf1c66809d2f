#pragma once

#include <QSettings>
#include <QString>

namespace Vyx {

namespace Utils {
namespace Credentials {
class CredentialsManager;
}
} // namespace Utils

// The program's settings, one INI file per type, opened per use:
//
//     Vyx::Settings(Vyx::Settings::Application).value("settings/loggingenabled", true)
//
// Each type lives in the folder given to setPath() at start (until then, in
// the user's data folder):
//
//   0 User         the signed-in user's settings      "user_settings.ini"
//   1 Application  application user settings          "application_setting.ini"
//   2 Defaults     installation defaults              "default_settings.ini"
//   3 Theme        settings of the theme package      ":/theme_settings.ini" (read only)
//   4 Proxy        proxy settings                     "proxy_settings.ini"
//
// Files are read and written by Hyl::Io::IniFile (QSettings' INI syntax):
// written whole or not at all through Hyl::Io::CheckedWriter, so a crash or
// a full disk never leaves half a file or an empty one, and read once per
// change of the file however often settings are opened. A file that cannot be
// read as INI is logged and copied aside ("<file>.damaged-<time>") before
// anything is written over it.
class Settings : public QSettings
{
    Q_OBJECT

public:
    enum Type { User = 0, Application = 1, Defaults = 2, Theme = 3, Proxy = 4 };
    using SettingsType = Type;

    explicit Settings(int type, QObject* parent = nullptr);
    ~Settings() override;

    int type() const { return m_Type; }

    // Writes the changes out now (the destructor does so too). False when
    // the file could not be written whole: the old file is then kept and the
    // failure logged and reported (see Hyl::Io::CheckedWriter).
    bool save();

    // The file this object reads and writes.
    using QSettings::fileName;

    // The folder of a type (theme: ":/"); the file's path is
    // folder + "/" + fileName(type).
    static void setPath(int type, const QString& folder);
    static QString path(int type);
    static QString fileName(int type);
    static QString filePath(int type);

    // Whether a settings file is damaged or foreign: the INI reader rejects it
    // or it holds binary data. A missing file is not damaged.
    static bool isDamagedFile(const QString& path);

    // The login account's user name: as the user typed it (kept in the
    // application user settings, "login/username"), or with `full` the
    // credential store's full name. The typed name falls back to the full
    // one when none was kept.
    static QString getLoginUsername(const Utils::Credentials::CredentialsManager* manager, bool full);
    static void setLoginUsername(const Utils::Credentials::CredentialsManager* manager, const QString& name);

    // Whether the file was found damaged when this object opened it; its
    // content was then copied to backupPath().
    bool wasDamaged() const { return !m_BackupPath.isEmpty() || m_Damaged; }
    QString backupPath() const { return m_BackupPath; }

private:
    void checkFile();

    int m_Type;
    bool m_Damaged = false;
    QString m_BackupPath;
};

} // namespace Vyx
