#pragma once

#include <QString>

// The program's URL protocols and the environment value that tells other
// programs where it is installed.
//
// On this platform the registry keys live in the program's INI-backed
// registry (Os::Registry), and a registered scheme also gets a desktop entry
// "tavo-<scheme>-handler.desktop" in the user's applications folder, so that
// the desktop hands "<scheme>:" links to the program as "--<scheme>:...".
class UrlProtocols
{
public:
    static void registerUrlProtocol(bool enable, const QString& name, const QString& scheme);
    static void registerTavoProtocol(bool enable);
    // Only when server configuration value 397 is set.
    static void registerCalltoProtocol(bool enable, bool configurationAllows);
    static void updateClientPathEnvironment();

    // The program's path as the one argument of a desktop entry's "Exec"
    // line: quoted, its newlines and other control characters escaped and
    // its "%" doubled, so that no path can add a line, an argument or a
    // field code.
    static QString desktopExecArgument(const QString& argument);

    // Where the desktop entry of a scheme goes.
    static QString desktopEntryPath(const QString& scheme);
    static QString userEnvironmentKey();
    static QString machineEnvironmentKey();
};
