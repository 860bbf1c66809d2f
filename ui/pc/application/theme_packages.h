#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Theme packages: images, sounds, scripts, the language table and the window
// icon come from a compiled Qt resource file that is registered at the
// resource root ":/" at start.
//
// A package is a folder named after the theme inside a themes folder, holding
// "resources.rcc" and "description.xml". Themes folders: program folder +
// "/themes", program folder + "/../themes" and, where asked for, the user's
// data folder + "/themes". A "resources.rcc" lying directly in the user's
// themes folder serves any theme not found beside the program.
namespace Utils {
namespace Themes {

// "defaults/theme" of the installation defaults, default "default".
QString defaultTheme();
// "settings/themes/active" of the application user settings, default defaultTheme().
QString activeTheme();
// Writes the name to "settings/themes/active".
void setActiveTheme(const QString& name);
// The package name inside a package file path (".../themes/<name>/resources.rcc"
// or ".../themes/<name>/description.xml"), else the argument unchanged.
QString themeNameFromPath(const QString& path);

// The same operations on the program's own folders (see ThemePackages).
QStringList themeFolders(const QString& name, bool withUserFolder);
QString resourceFile(const QString& name);
QStringList listThemes(const QStringList& folders = QStringList(), bool descriptionPaths = false);

} // namespace Themes

// Finds, checks and registers theme packages below a program folder and a
// data folder. The start-up uses one made with the program's folders and
// calls loadTheme(); tests give it folders of their own.
class ThemePackages
{
public:
    // The program folder (QCoreApplication::applicationDirPath()) and the
    // user's data folder (Vyx::Utils::Path::writableDataPath()).
    ThemePackages();
    ThemePackages(const QString& programFolder, const QString& dataFolder);
    ~ThemePackages() = default;

    QString programFolder() const { return m_ProgramFolder; }
    QString dataFolder() const { return m_DataFolder; }

    // The existing package folders of that theme (or the existing themes
    // folders for an empty name), canonical paths, in search order; then the
    // user themes folder (no name, no existence test) when asked.
    QStringList themeFolders(const QString& name, bool withUserFolder) const;
    // The canonical path of the first existing "resources.rcc" of the theme, or "".
    QString resourceFile(const QString& name) const;
    // The packages (folders holding "description.xml") in the given folders,
    // or in themeFolders("", true) when none are given: their folder paths,
    // or their "description.xml" paths when `descriptionPaths` is set.
    QStringList listThemes(const QStringList& folders = QStringList(), bool descriptionPaths = false) const;

    // Checks a package before it is registered: a package folder must hold a
    // well-formed "description.xml" (a "resources.rcc" directly in the user's
    // themes folder needs none), and the resource file must be a complete
    // compiled resource file. On failure `problem` says why.
    bool checkPackage(const QString& resourceFile, QString* problem = nullptr) const;
    static bool checkDescription(const QString& descriptionFile, QString* problem = nullptr);
    static bool checkResourceFile(const QString& resourceFile, QString* problem = nullptr);
    // The structural check of a compiled resource file's bytes: header, every
    // directory and file entry, names and data lie inside the buffer; no
    // entry has an empty name; compressed entries declare at most 64 MiB
    // each, 256 MiB in all and at most 100 times their compressed size
    // (checked before anything is expanded); the files every theme must
    // have (requiredFiles()) are at the root. Safe on any bytes.
    static bool checkResourceData(const QByteArray& data, QString* problem = nullptr);
    static QStringList requiredFiles();

    // Whether a theme name names one folder below a themes folder (not
    // empty, no "/" or "\\", not "." or "..", no control characters).
    static bool isValidThemeName(const QString& name);

    // Checks and registers one package's resource file at ":/". Every
    // failure is logged.
    bool registerPackage(const QString& resourceFile);

    // The start-up step: registers the active theme's package, else the
    // default theme's; then stores the active theme's normalised name.
    // False when no package could be registered (nothing is stored then).
    bool loadTheme();
    // The default theme's name as loadTheme() read it.
    QString defaultThemeName() const { return m_DefaultTheme; }
    // The registered resource file, or "" before loadTheme() or after it failed.
    QString registeredFile() const { return m_Registered; }
    // Unregisters the package loadTheme() registered (tests, reloads).
    void unloadTheme();

private:
    QString m_ProgramFolder;
    QString m_DataFolder;
    QString m_DefaultTheme;
    QString m_Registered;
};

} // namespace Utils
