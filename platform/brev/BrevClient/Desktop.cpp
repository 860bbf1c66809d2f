/*
 * Lists the applications that can be shared, either from the X server through XCB or as a fixed
 * demo set. atom(), property() and words() each make one round trip and hand back raw bytes or
 * 32-bit words. xApplications() uses them to collect top-level windows, drop those with no pid or
 * this process's pid, and group the rest by pid in first-seen order. The demo helpers work on
 * plain id arithmetic: demo pids fall in a fixed range, and an added window's id is its pid moved
 * up by AddedWindowBase, which pidOfAddedWindow() reverses.
 */
#include "Desktop.h"

#include "ScreenCapture.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>

#include <xcb/xcb.h>

#include <memory>

namespace BrevClient {

namespace {

// Property values are read up to this many 32-bit words (names, lists).
constexpr uint32_t MaxPropertyWords = 4096;

// The destructor closes the connection on every return path of xApplications().
struct Connection
{
    xcb_connection_t* connection = nullptr;
    xcb_screen_t* screen = nullptr;
    ~Connection()
    {
        if (connection)
            xcb_disconnect(connection);
    }
};

// XCB_ATOM_NONE comes back both for a name the server has never interned and for a request with no
// reply.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(qstrlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return result;
}

// At most MaxPropertyWords words, 16384 bytes, are read. The result is empty for a NONE name, a
// missing reply or a zero-length value.
QByteArray property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t name, xcb_atom_t type)
{
    if (name == XCB_ATOM_NONE)
        return QByteArray();
    xcb_get_property_reply_t* reply
        = xcb_get_property_reply(c, xcb_get_property(c, 0, window, name, type, 0, MaxPropertyWords), nullptr);
    QByteArray value;
    if (reply) {
        const int length = xcb_get_property_value_length(reply);
        if (length > 0)
            value = QByteArray(static_cast<const char*>(xcb_get_property_value(reply)), length);
    }
    free(reply);
    return value;
}

// Words are taken in the host's byte order, and a trailing part word is dropped: 10 bytes give 2
// words.
QList<quint32> words(const QByteArray& bytes)
{
    QList<quint32> list;
    for (int i = 0; i + 4 <= bytes.size(); i += 4) {
        quint32 w;
        memcpy(&w, bytes.constData() + i, 4);
        list.append(w);
    }
    return list;
}

QString cleanName(const QString& name)
{
    // The cut comes before simplified(), so a name with runs of whitespace may end shorter than
    // MaxNameLength.
    return name.left(MaxNameLength).simplified();
}

QList<Application> xApplications()
{
    Connection x;
    int screenNumber = 0;
    x.connection = xcb_connect(nullptr, &screenNumber);
    if (!x.connection || xcb_connection_has_error(x.connection))
        return {};
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(x.connection));
    // The display's screen number selects the root; with fewer screens than that number, the list
    // is empty.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem)
        return {};
    xcb_connection_t* c = x.connection;
    const xcb_window_t root = it.data->root;
    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    const xcb_atom_t wmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t wmState = atom(c, "_NET_WM_STATE");
    const xcb_atom_t hidden = atom(c, "_NET_WM_STATE_HIDDEN");

    QList<quint32> windows = words(property(c, root, clientList, XCB_ATOM_WINDOW));
    if (windows.isEmpty()) {
        // No window manager: the root's mapped children.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
                xcb_get_window_attributes_reply_t* attributes
                    = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
                // Override-redirect windows such as menus and tooltips are left out, as are
                // unmapped ones.
                if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE && !attributes->override_redirect)
                    windows.append(children[i]);
                free(attributes);
            }
            free(tree);
        }
    }

    const qint64 ownPid = QCoreApplication::applicationPid();
    QList<Application> list;
    QHash<qint64, int> byPid;
    for (const quint32 window : qAsConst(windows)) {
        const QList<quint32> pids = words(property(c, window, wmPid, XCB_ATOM_CARDINAL));
        // Windows without a pid, with pid 0, or belonging to this program are skipped.
        if (pids.isEmpty() || pids.first() == 0 || qint64(pids.first()) == ownPid)
            continue;
        const qint64 pid = pids.first();
        QString title = QString::fromUtf8(property(c, window, wmName, utf8));
        // The legacy WM_NAME is read as Latin-1 when _NET_WM_NAME is absent.
        if (title.isEmpty())
            title = QString::fromLatin1(property(c, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
        // WM_CLASS: instance NUL class NUL; the class names the application.
        const QList<QByteArray> wmClass = property(c, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
        // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty piece, so the name is
        // "XTerm". Without a class, the window title names the application.
        const QString applicationName
            = wmClass.size() > 1 && !wmClass.at(1).isEmpty() ? QString::fromUtf8(wmClass.at(1)) : title;
        const bool minimised = words(property(c, window, wmState, XCB_ATOM_ATOM)).contains(hidden);
        // byPid maps a pid to its row, so a second window of the same process joins the first
        // one's Application.
        int row = byPid.value(pid, -1);
        if (row < 0) {
            row = list.size();
            byPid.insert(pid, row);
            list.append(Application{pid, cleanName(applicationName), {}});
        }
        list[row].windows.append(ApplicationWindow{qint64(window), cleanName(title), minimised});
    }
    return list;
}

} // namespace

bool Application::capturable() const
{
    for (const ApplicationWindow& window : windows) {
        if (!window.minimised)
            return true;
    }
    return false;
}

bool Desktop::listsXWindows()
{
    return ScreenCapture::readsScreens();
}

QList<Application> Desktop::demoApplications()
{
    // Demo pids are 4101 to 4103 and window ids 0x7100001 to 0x7100004.
    return {
        Application{DemoPidBase + 1,
                    QStringLiteral("Notes"),
                    {ApplicationWindow{DemoWindowBase + 1, QStringLiteral("Meeting notes"), false}}},
        Application{DemoPidBase + 2,
                    QStringLiteral("Spreadsheet"),
                    {ApplicationWindow{DemoWindowBase + 2, QStringLiteral("Budget"), false},
                     ApplicationWindow{DemoWindowBase + 3, QStringLiteral("Forecast"), false}}},
        // Minimised: listed, but no picture can be taken.
        Application{DemoPidBase + 3,
                    QStringLiteral("Terminal"),
                    {ApplicationWindow{DemoWindowBase + 4, QStringLiteral("Terminal"), true}}},
    };
}

bool Desktop::isDemoPid(qint64 pid)
{
    // Both bounds are exclusive, so the range is 4101 to 5099.
    return pid > DemoPidBase && pid < DemoPidEnd;
}

qint64 Desktop::addedWindowOf(qint64 pid)
{
    // pid 4102 gives 0x7200000 + 4102 = 0x7201006; a pid outside the demo range gives 0.
    return isDemoPid(pid) ? AddedWindowBase + pid : 0;
}

qint64 Desktop::pidOfAddedWindow(qint64 windowId)
{
    // 0x7201006 maps back to 4102, while an id at or below the base, or one whose offset is not a
    // demo pid, gives 0.
    return windowId > AddedWindowBase && isDemoPid(windowId - AddedWindowBase) ? windowId - AddedWindowBase : 0;
}

QList<Application> Desktop::applications()
{
    if (listsXWindows())
        return xApplications();
    return demoApplications();
}

} // namespace BrevClient
