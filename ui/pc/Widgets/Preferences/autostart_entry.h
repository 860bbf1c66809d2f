#pragma once

#include <QString>
#include <QStringList>

namespace Preferences {

// Starting the program with the desktop session: an XDG autostart entry.
// The user's entry is $XDG_CONFIG_HOME/autostart/<fileName()>; one installed
// for all users lies in an autostart folder of $XDG_CONFIG_DIRS (default
// /etc/xdg) and cannot be switched off from here. The program's entry is
// recognised by its content (the marker line X-Tavo-Autostart=true), never
// by its name alone: a file of that name that is not ours, a symbolic link
// or a folder in its place is left alone.
class AutostartEntry
{
public:
    enum class UserState {
        Missing, // nothing at the user's path
        Ours,    // a plain file with the program's marker
        Hidden,  // ours, switched off by the desktop (Hidden=true)
        Foreign, // a plain file of another program, a link or a folder
    };

    static QString fileName();
    static QString userPath();
    // The autostart folders of $XDG_CONFIG_DIRS, most important first.
    static QStringList machinePaths();

    static UserState userState();
    // An entry installed for all users that the desktop starts.
    static bool machineEnabled();
    // What the desktop does at the next log-in.
    static bool isEnabled();

    // The entry of the program at `program`.
    static QByteArray content(const QString& program);
    // Whether `content` is an entry this program wrote.
    static bool isOurs(const QByteArray& content);

    // Writes or removes the user's entry. False, with the reason in `error`,
    // when the place holds something that is not ours or the folder cannot
    // be written; nothing else is touched then.
    static bool setEnabled(bool enable, QString* error);
};

} // namespace Preferences
