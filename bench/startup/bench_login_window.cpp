// The login window's own making against its floor, in the real program
// (Program::main) once its start-up is through: rounds taking turns, each
// side made, shown and drawn, then deleted.
//
// - program: a second login window made as the session flow makes one
//   (QML::LoginWindow with the client's configurations and credentials,
//   the window context and the menu actions: its menu bar from its
//   description, its view and text-field handler), its document loaded
//   (initialize) and the window shown, to its first frame.
// - floor: a plain QWidget with a QMenuBar of the same menus and entries
//   built directly (titles, texts, shortcuts, check states taken from the
//   program's bar) above a bare QQuickWidget that shows the same document
//   from the same resource, every part of it made at once (its on-demand
//   parts made active at its making), with the program's theme object and
//   the same login window object as "rootItem".
//
// Lines: the menu bar alone (the program's from its description by
// MenuBarHandler, as the window's constructor makes it; the floor's built
// directly), the window before its document (the program's constructor:
// bar, view, handlers; the floor's widget, bar and view), the document (from
// asking for it to its root item made) and the whole (from the first object
// made to the first frame), medians of each, and the ratios program / floor.
// Target: the whole at most the floor's.
//
//     bench_login_window [rounds]     (default 21)

#include "bench_support.h"

#include "application/application.h"
#include "application/program.h"
#include "application/session_flow.h"
#include "application/startup_sequence.h"
#include "libqml/components/loginwindow/login_window.h"
#include "libqml/style/qml_style.h"
#include "libqml/window/qml_view.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/text_field_actions_handler.h"

#include <Vyx/Client.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using BenchSupport::median;

struct Entry
{
    QString text;
    QKeySequence shortcut;
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    bool isMenu = false;
    QList<Entry> children;
};

QList<Entry> describe(const QMenu* menu)
{
    QList<Entry> out;
    for (const QAction* action : menu->actions()) {
        if (!action->isVisible())
            continue;
        Entry e;
        e.text = action->text();
        e.shortcut = action->shortcut();
        e.separator = action->isSeparator();
        e.checkable = action->isCheckable();
        e.checked = action->isChecked();
        if (action->menu()) {
            e.isMenu = true;
            e.text = action->menu()->title();
            e.children = describe(action->menu());
        }
        out.append(e);
    }
    return out;
}

int fill(QMenu* menu, const QList<Entry>& entries)
{
    int made = 0;
    for (const Entry& e : entries) {
        ++made;
        if (e.separator) {
            menu->addSeparator();
        } else if (e.isMenu) {
            QMenu* sub = new QMenu(e.text, menu);
            made += fill(sub, e.children);
            menu->addMenu(sub);
        } else {
            QAction* action = new QAction(e.text, menu);
            action->setShortcut(e.shortcut);
            action->setCheckable(e.checkable);
            action->setChecked(e.checked);
            menu->addAction(action);
        }
    }
    return made;
}

// The first paint of a QQuickWidget whose scene has been rendered.
class FrameWatch : public QObject
{
public:
    explicit FrameWatch(QQuickWidget* view)
        : m_View(view)
    {
        view->installEventFilter(this);
        QObject::connect(
            view->quickWindow(), &QQuickWindow::afterRendering, this, [this] { m_Rendered = true; },
            Qt::DirectConnection);
    }
    bool drawn() const { return m_Drawn; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_View && event->type() == QEvent::Paint && m_Rendered && !m_Drawn) {
            m_View->removeEventFilter(this);
            QCoreApplication::sendEvent(watched, event);
            m_Drawn = true;
            return true;
        }
        return false;
    }

private:
    QQuickWidget* m_View;
    bool m_Rendered = false;
    bool m_Drawn = false;
};

struct Times
{
    std::vector<qint64> menuBar;
    std::vector<qint64> window;
    std::vector<qint64> document;
    std::vector<qint64> whole;
};

void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

bool programRound(Application& app, QML::LoginWindow* owner, Times& times)
{
    Vyx::Client* client = app.client();
    {
        // The bar alone, as the window's constructor makes it (over the
        // program's login window, whose Sign In entries it joins).
        auto* textHandler = new Utils::TextFieldActionsHandler(owner);
        const Utils::MenuBarLayout layout(Utils::MenuBar::Context::ELoginWindow, true);
        QElapsedTimer bar;
        bar.start();
        auto* handler = new Utils::MenuBarHandler(layout, app.menuActionProvider(), textHandler, owner);
        QPointer<QMenuBar> made = handler->createMenuBar();
        times.menuBar.push_back(bar.nsecsElapsed());
        delete made.data();
        delete handler;
        delete textHandler;
    }
    QElapsedTimer clock;
    clock.start();
    auto* window = new QML::LoginWindow(client->getConfigContainer(), client->getCredentialsManager(),
                                        app.windowContext(), app.menuActionProvider());
    // The constructor makes the menu bar, the view and the handlers.
    times.window.push_back(clock.nsecsElapsed());
    const qint64 beforeDocument = clock.nsecsElapsed();
    if (!window->initialize()) {
        delete window;
        return false;
    }
    times.document.push_back(clock.nsecsElapsed() - beforeDocument);
    FrameWatch watch(window->view());
    window->show();
    const bool drawn = BenchSupport::waitForEachPass([&watch] { return watch.drawn(); }, 10000);
    times.whole.push_back(clock.nsecsElapsed());
    window->hide();
    window->deleteLater();
    flushDeletes();
    return drawn;
}

bool floorRound(QML::LoginWindow* rootItem, QML::Style* style, const QList<Entry>& bar, Times& times)
{
    QElapsedTimer clock;
    clock.start();
    auto* host = new QWidget;
    auto* layout = new QVBoxLayout(host);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const qint64 beforeBar = clock.nsecsElapsed();
    auto* menuBar = new QMenuBar(host);
    for (const Entry& top : bar) {
        QMenu* menu = new QMenu(top.text, menuBar);
        fill(menu, top.children);
        menuBar->addMenu(menu);
    }
    times.menuBar.push_back(clock.nsecsElapsed() - beforeBar);
    layout->addWidget(menuBar);
    auto* view = new QQuickWidget(host);
    view->setResizeMode(QQuickWidget::SizeViewToRootObject);
    QQmlContext* context = view->rootContext();
    context->setContextProperty(QStringLiteral("tavoStyle"), style);
    context->setContextProperty(QStringLiteral("rootItem"), rootItem);
    auto* names = new QStringListModel(view);
    auto* configs = new QStringListModel(view);
    context->setContextProperty(QStringLiteral("usernamesFilterModel"), names);
    context->setContextProperty(QStringLiteral("configsFilterModel"), configs);
    layout->addWidget(view);
    times.window.push_back(clock.nsecsElapsed());
    const qint64 beforeDocument = clock.nsecsElapsed();
    view->setSource(QUrl(QStringLiteral("qrc:/windows/LoginWindow/LoginWindow.qml")));
    QQuickItem* root = view->rootObject();
    // Every part at once: the document's on-demand parts made now.
    if (root) {
        for (QObject* part : root->findChildren<QObject*>()) {
            if (qstrcmp(part->metaObject()->className(), "QQuickLoader") == 0)
                part->setProperty("active", true);
        }
    }
    times.document.push_back(clock.nsecsElapsed() - beforeDocument);
    FrameWatch watch(view);
    host->show();
    const bool drawn = root && BenchSupport::waitForEachPass([&watch] { return watch.drawn(); }, 10000);
    times.whole.push_back(clock.nsecsElapsed());
    host->hide();
    host->deleteLater();
    flushDeletes();
    return drawn;
}

void print(const char* what, const std::vector<qint64>& program, const std::vector<qint64>& floor)
{
    const double p = median(program) / 1e6;
    const double f = median(floor) / 1e6;
    std::printf("%-10s program %7.2f ms   floor %7.2f ms   ratio %.2f\n", what, p, f, f > 0 ? p / f : 0.0);
}

int run(Application& app, int rounds)
{
    StartupSequence* startup = app.startupSequence();
    if (!startup || !startup->sessionFlow() || !startup->sessionFlow()->loginWindow())
        return 1;
    bool deferredDone = false;
    QObject::connect(startup, &StartupSequence::afterFirstFrameDone, &app, [&deferredDone] { deferredDone = true; });
    if (!BenchSupport::waitFor([&deferredDone] { return deferredDone; }, 20000))
        return 1;
    QML::LoginWindow* login = startup->sessionFlow()->loginWindow();
    // The bar's menus and entries as the program's login window shows them.
    QList<Entry> bar;
    int entries = 0;
    if (auto* menuBar = login->findChild<QMenuBar*>()) {
        for (QAction* top : menuBar->actions()) {
            if (!top->menu() || !top->isVisible())
                continue;
            Entry e;
            e.isMenu = true;
            e.text = top->menu()->title();
            e.children = describe(top->menu());
            bar.append(e);
        }
        QMenu counter;
        entries = fill(&counter, bar);
    }
    QML::Style* style = app.windowContext().theme();
    Times program;
    Times floor;
    // One of each first: the compiled document and the fonts are cached
    // for both after it.
    Times warm;
    if (!programRound(app, login, warm) || !floorRound(login, style, bar, warm))
        return 1;
    for (int i = 0; i < rounds; ++i) {
        const bool programFirst = i % 2 == 0;
        if (programFirst && !programRound(app, login, program))
            return 1;
        if (!floorRound(login, style, bar, floor))
            return 1;
        if (!programFirst && !programRound(app, login, program))
            return 1;
    }
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("login window against its floor (%d menus, %d entries), medians of %d rounds, load %.2f\n",
                int(bar.size()), entries, rounds, load[0]);
    print("menu bar", program.menuBar, floor.menuBar);
    print("window", program.window, floor.window);
    print("document", program.document, floor.document);
    print("whole", program.whole, floor.whole);
    std::fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 21);
    Program::Options options;
    options.singleInstance = false;
    options.run = [rounds](Application& app) { return run(app, rounds); };
    return Program::main(argc, argv, options);
}
