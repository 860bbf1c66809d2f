#pragma once

#include <QString>
#include <QStringList>

// The program's URL protocols and the environment value that tells other
// programs where it is installed.
//
// The Windows registry keys live in the program's INI-backed registry
// (Os::Registry). What makes them work on this desktop:
// - a registered scheme gets a desktop entry "tavo-<scheme>-handler.desktop"
//   in the user's applications folder ($XDG_DATA_HOME/applications) that
//   declares the scheme handler (MimeType=x-scheme-handler/<scheme>) and
//   starts the program with the link as its argument, and the entry is made
//   the user's default for the scheme in $XDG_CONFIG_HOME/mimeapps.list;
//   the program takes a "<scheme>:" argument as "--<scheme>:" (see
//   linkArguments);
// - the environment value is the user environment file
//   $XDG_CONFIG_HOME/environment.d/60-tavo.conf, which the user's session
//   manager reads at the next log-in.
// Every file is written through the checked writer, and only when its
// content changes.
class UrlProtocols
{
public:
    // Server configuration value (bool): click-to-call, which registers the
    // "callto" scheme.
    static constexpr int ClickToCallConfiguration = 397;

    static void registerUrlProtocol(bool enable, const QString& name, const QString& scheme);
    static void registerTavoProtocol(bool enable);
    // Only when server configuration value 397 is set.
    static void registerCalltoProtocol(bool enable, bool configurationAllows);
    static void updateClientPathEnvironment();

    // Click-to-call as the preferences switch it. This program handles
    // "callto:" when the user's default for x-scheme-handler/callto is our
    // desktop entry and that entry starts this program (compared as files,
    // not as text; the program's own name in another folder still counts:
    // the next start points the entry here again). Switching it off removes
    // only what is ours: our desktop entry, our default line, our registry
    // key; another program's registration stays.
    static bool isCalltoHandler();
    static void setCalltoHandler(bool enable);

    // The first desktop file id of a scheme's default in mimeapps.list text
    // (empty when there is none), and the program an entry's Exec line
    // starts (its first word, unquoted).
    static QString schemeDefault(const QByteArray& mimeApps, const QString& scheme);
    static QString execProgram(const QByteArray& desktopEntry);
    // Whether `program` is this program (see isCalltoHandler).
    static bool startsThisProgram(const QString& program);

    // The arguments of a start with each link of a registered scheme given
    // by the desktop ("tavo:...", "callto:...") turned into the program's
    // option ("--tavo:...", "--callto:..."); the first argument (the
    // program) and every other argument stay as they are.
    static QStringList linkArguments(const QStringList& arguments);

    // The program's path as the first word of a desktop entry's "Exec"
    // line: as it is when it holds only characters that need no quoting,
    // otherwise quoted with its control characters escaped; "%" is always
    // doubled, so that no path can add a line, an argument or a field code.
    static QString desktopExecArgument(const QString& argument);

    // Where the desktop entry of a scheme goes, and its desktop file id.
    static QString desktopEntryPath(const QString& scheme);
    static QString desktopEntryId(const QString& scheme);
    // The user's default applications list.
    static QString mimeAppsPath();
    // The user environment file of the program's path.
    static QString environmentFilePath();
    // The user's value of the environment file (empty when there is none).
    static QString userEnvironmentValue();
    static QString machineEnvironmentKey();
    // The content of the environment file for a path (empty for a path with
    // control characters, which the file cannot hold), and the path such a
    // content holds (empty when none).
    static QByteArray environmentFileContent(const QString& path);
    static QString environmentValueIn(const QByteArray& content);

    // mimeapps.list text with the default of a scheme handler set to
    // `desktopId` (or, with an empty id, the default removed when it was
    // `removeId`); every other line stays byte for byte.
    static QByteArray withSchemeDefault(const QByteArray& mimeApps, const QString& scheme, const QString& desktopId,
                                        const QString& removeId = QString());
};
