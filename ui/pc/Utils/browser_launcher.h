#pragma once

#include "Utils/desktop_opener.h"

#include <QString>
#include <QUrl>

class QWidget;

namespace Utils {

// Opens an address in the desktop's browser, the way every help entry,
// help link and password-help link does. Where nothing opens it (no
// opener program, or the desktop's opener finds no browser, which it
// reports by its exit code), a message box says so and shows the address,
// selectable, for the user to copy into a browser by hand.
class BrowserLauncher
{
public:
    // Returns at once; the box, when it comes, is a child of `parent` (a
    // window of its own without one). `kinds` are the DesktopOpener kinds
    // allowed: web addresses, and the installation's own help file where
    // the caller says so.
    static void open(const QUrl& url, QWidget* parent, DesktopOpener::Kinds kinds = DesktopOpener::WebAddress);

    // The text of the box for an address.
    static QString failureText(const QUrl& url);
    // The object name of the box, for whoever looks for it.
    static QString failureBoxName();

private:
    static void tellNoBrowser(const QUrl& url, QWidget* parent);
};

} // namespace Utils
