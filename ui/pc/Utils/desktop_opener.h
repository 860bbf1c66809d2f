#pragma once

#include <QFlags>
#include <QString>
#include <QUrl>

namespace Utils {

// The one way out of the program to the desktop's opener
// (QDesktopServices::openUrl, which runs xdg-open here). Addresses come from
// the service, configuration values and pages: only web addresses (http and
// https, with a host) leave the program, so that no address can make the
// desktop run a file ("file://.../evil.desktop"), reach a share or start
// another program's scheme. Everything refused is logged with why.
// Utils::BrowserLauncher (help pages, with a box when no browser answers)
// asks refusal() before it starts the opener.
class DesktopOpener
{
public:
    enum Kind {
        WebAddress = 0x1,  // http and https with a host
        MailAddress = 0x2, // mailto with an address (the mail program)
        // file:// naming an existing regular file that is neither
        // executable nor a desktop entry (the installation's own help file:
        // the desktop's program for its type)
        LocalFile = 0x4,
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    // Why `url` may not be handed over as one of `kinds`; empty when it may.
    static QString refusal(const QUrl& url, Kinds kinds = WebAddress);

    // Hands `url` to the desktop when refusal() allows it. False when it is
    // refused (logged) or the desktop could not open it.
    static bool open(const QUrl& url, Kinds kinds = WebAddress);

    // Shows one of the program's own folders in the desktop's file manager:
    // `path` must be an existing folder (not a file, nothing else). False
    // otherwise (logged) or when the desktop could not show it.
    static bool openFolder(const QString& path);
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DesktopOpener::Kinds)

} // namespace Utils
