#pragma once

#include <QList>
#include <QString>

namespace BrevClient {

// Names listed from other programs (of applications, windows, screens) are
// cut to this many characters.
constexpr int MaxNameLength = 256;

// One top-level window of an application.
struct ApplicationWindow
{
    qint64 windowId = 0;
    QString title;
    bool minimised = false;
};

// An application that can be shared: a process with top-level windows.
struct Application
{
    qint64 pid = 0;
    QString name;
    QList<ApplicationWindow> windows;

    // Whether a picture of it can be taken (some window is not minimised).
    bool capturable() const;
};

// The applications on this desktop. On the X server they are the top-level
// windows the window manager lists (_NET_CLIENT_LIST, or the root's mapped
// children without one), grouped by their process (_NET_WM_PID) and named
// by WM_CLASS, this program's own windows left out. Under any other
// platform (offscreen tests, no application) a fixed set of demo
// applications stands in; their pictures and icons are painted.
class Desktop
{
public:
    // Demo applications and their windows get ids from these bases up.
    static constexpr qint64 DemoPidBase = 4100;
    static constexpr qint64 DemoPidEnd = 5100;
    static constexpr qint64 DemoWindowBase = 0x7100000;
    // An application added while running (the demo service's application
    // windows, by a demo pid) has one window of its own, with an id from
    // this base up; its picture is the application's.
    static constexpr qint64 AddedWindowBase = DemoWindowBase + 0x100000;
    static qint64 addedWindowOf(qint64 pid);
    // The pid of such a window (0 for any other id).
    static qint64 pidOfAddedWindow(qint64 windowId);

    static bool listsXWindows();
    static QList<Application> applications();
    // The demo applications (also the ones the X listing never returns).
    static QList<Application> demoApplications();
    // Whether the pid is in the demo applications' range.
    static bool isDemoPid(qint64 pid);
};

} // namespace BrevClient
