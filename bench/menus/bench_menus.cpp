// The main window's menu bar description built and cut by a configuration
// (what every main window does once) against a deep copy of the same tree
// of MenuBarLayoutItem records (every record made anew), both measured in
// the same run: the median of 50 runs of each, and their ratio.
//
// Then the menu bars themselves: the main window's and a communications
// window's descriptions, filtered by a demo session's configuration, built
// by the session form of MenuBarHandler against the same
// QMenu trees built directly (same titles, texts, shortcuts, check states),
// and a language change of the handler's bar against setting the same
// texts on the direct tree; the median of 30 runs of each, same run.
//
//     bench_menus [runs]     (default 50)
//
// TAVO_BENCH_ONLY=main or comms measures one window's bar only (for a
// profiler: callgrind --toggle-collect='Utils::MenuBarHandler::createMenuBar()'
// and --toggle-collect='*buildDirectBar*' count the two sides apart).

#include "bench_support.h"
#include "libqml/style/qml_style.h"

#include "Providers/Factory/factory.h"
#include "Providers/menu_action_provider.h"
#include "Utils/Menu/menu_bar_handler.h"
#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "Utils/application_shell.h"
#include "Utils/window_context.h"
#include "application/logging_setup.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include "demo_session.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTranslator>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

using Utils::MenuBarLayoutItem;

// A copy that shares nothing with the original: every record and every
// list is made anew (a plain copy of a QList shares its data).
QList<MenuBarLayoutItem> deepCopy(const QList<MenuBarLayoutItem>& items)
{
    QList<MenuBarLayoutItem> out;
    out.reserve(items.size());
    for (const MenuBarLayoutItem& item : items) {
        const QKeySequence keys = item.getKeySequence();
        MenuBarLayoutItem copy(item.getType(), item.getId(), item.withShortcut(),
                               QKeySequence(keys[0], keys[1], keys[2], keys[3]));
        copy.getSubItems() = deepCopy(item.getSubItems());
        out.append(copy);
    }
    return out;
}

int count(const QList<MenuBarLayoutItem>& items)
{
    int n = 0;
    for (const MenuBarLayoutItem& item : items)
        n += 1 + count(item.getSubItems());
    return n;
}

using BenchSupport::median;
using BenchSupport::timeNs;

// What a built menu shows, to build the same tree directly.
struct Entry
{
    QString text;
    QKeySequence shortcut;
    bool separator = false;
    bool checkable = false;
    bool checked = false;
    QList<Entry> children; // a sub-menu's entries
    bool isMenu = false;
};

QList<Entry> describe(const QMenu* menu)
{
    QList<Entry> out;
    for (const QAction* action : menu->actions()) {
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

void fill(QMenu* menu, const QList<Entry>& entries, QList<QAction*>& actions)
{
    for (const Entry& e : entries) {
        if (e.separator) {
            menu->addSeparator();
        } else if (e.isMenu) {
            QMenu* sub = new QMenu(e.text, menu);
            fill(sub, e.children, actions);
            menu->addMenu(sub);
            actions.append(sub->menuAction());
        } else {
            QAction* action = new QAction(e.text, menu);
            action->setShortcut(e.shortcut);
            action->setCheckable(e.checkable);
            action->setChecked(e.checked);
            menu->addAction(action);
            actions.append(action);
        }
    }
}

// The reference: the same tree built directly (a function of its own, so
// that callgrind can count it apart: --toggle-collect=*buildDirectBar*).
Q_NEVER_INLINE QMenuBar* buildDirectBar(QWidget* host, const QList<Entry>& bar, QList<QAction*>& actions)
{
    auto* directBar = new QMenuBar(host);
    for (const Entry& top : bar) {
        QMenu* menu = new QMenu(top.text, directBar);
        fill(menu, top.children, actions);
        directBar->addMenu(menu);
        actions.append(menu->menuAction());
    }
    return directBar;
}

// The application's part for the windows the benchmark's factory makes:
// the application menu's Exit, Sign Out and Help; windows stay with their
// owners (no window manager).
class BenchShell : public Utils::ApplicationShell
{
public:
    explicit BenchShell(Providers::MenuActionProvider* menus)
        : m_Menus(menus)
    {}
    const Vyx::Configuration::Config* config() const override { return nullptr; }
    QAction* windowAction(WindowAction action) const override
    {
        using Providers::MenuActionProvider;
        switch (action) {
        case WindowAction::SignOut: return m_Menus ? m_Menus->getAction(MenuActionProvider::SignOut) : nullptr;
        case WindowAction::Exit: return m_Menus ? m_Menus->getAction(MenuActionProvider::Exit) : nullptr;
        case WindowAction::Help: return m_Menus ? m_Menus->getAction(MenuActionProvider::Help) : nullptr;
        }
        return nullptr;
    }
    QWidget* mainWindowWidget() const override { return nullptr; }
    bool isMessageOnTop() const override { return false; }
    void registerWindow(QWidget*) override {}
    void startDrag(QString, QByteArray, QPixmap) override {}

private:
    QPointer<Providers::MenuActionProvider> m_Menus;
};

class MarkingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char*, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return QStringLiteral("~") + QString::fromUtf8(sourceText);
    }
};

void benchMenuBars(QObject* owner)
{
    using Utils::MenuBar::Context;
    const int barRuns = 30;
    // Alice signed in to the embedded service, in a call with bob: the
    // session's services, the application's actions and the factory's core
    // actions, as the communications window's form of the handler has them.
    const TestSupport::DemoSignIn demo = TestSupport::signInToDemoService(owner, QStringLiteral("alice@demo.tavo"));
    if (!demo.session) {
        std::printf("no session: menu bars not measured\n");
        return;
    }
    Providers::MenuActionProvider* menus = Providers::MenuActionProvider::create(owner);
    // The windows the factory makes (the presence helper's location window)
    // bind their Exit, Sign Out and Help shortcuts to the shell's actions,
    // as in the program; without a shell each logs the three it misses.
    static BenchShell shell(menus);
    auto* factory = new Providers::Factory(demo.session, demo.session->contactsManager(), nullptr, nullptr,
                                           Utils::WindowContext(&shell, nullptr));
    demo.session->commsSessionController()->createCall(QStringLiteral("sip:bob@demo.tavo"), false);
    demo.service->scheduler()->runUntilIdle();
    QObject* call = demo.session->commsSessionController()->getSessions().value(0);
    // One window only, for a profiler: TAVO_BENCH_ONLY=main or comms.
    const QByteArray only = qgetenv("TAVO_BENCH_ONLY");
    for (const Context::Value context : {Context::EMainWindow, Context::ECommsWindow}) {
        if ((only == "main" && context != Context::EMainWindow)
            || (only == "comms" && context != Context::ECommsWindow))
            continue;
        Utils::MenuBarLayout layout(context, true);
        Utils::MenuBarLayoutFilter::filter(demo.session->getConfig(), layout);
        QWidget window;
        window.setProperty("session", QVariant::fromValue<QObject*>(call));
        // The tree to copy, from one build.
        QList<Entry> bar;
        {
            Utils::MenuBarHandler handler(layout, demo.session, menus, factory, nullptr, nullptr, nullptr, &window);
            // The main window's form puts the presence helper's availability menu in.
            handler.setPresenceHelper(factory->getPresenceHelper());
            QMenuBar* built = handler.createMenuBar();
            for (QAction* top : built->actions()) {
                Entry e;
                e.isMenu = true;
                e.text = top->menu()->title();
                e.children = describe(top->menu());
                bar.append(e);
            }
        }
        std::vector<qint64> described;
        std::vector<qint64> direct;
        std::vector<qint64> retranslated;
        std::vector<qint64> retextedDirect;
        int entries = 0;
        for (int i = 0; i < barRuns; ++i) {
            QWidget host;
            host.setProperty("session", QVariant::fromValue<QObject*>(call));
            // The store with its session services is the window's, made
            // with it; the bar is what is built from the description.
            auto* handler
                = new Utils::MenuBarHandler(layout, demo.session, menus, factory, nullptr, nullptr, nullptr, &host);
            handler->setPresenceHelper(factory->getPresenceHelper());
            QList<QAction*> actions;
            // Either side goes first in turn: the first build after the
            // previous run's teardown pays for the allocator tidying up what
            // that run freed (its first large block, the bar's icon file
            // buffer, merges the freed small blocks), which had fallen on
            // the handler's build in every run.
            auto buildDescribed = [&] { described.push_back(timeNs([&] { handler->createMenuBar(); })); };
            auto buildDirect = [&] { direct.push_back(timeNs([&] { buildDirectBar(&host, bar, actions); })); };
            if (i % 2 == 0) {
                buildDescribed();
                buildDirect();
            } else {
                buildDirect();
                buildDescribed();
            }
            entries = actions.size();
            MarkingTranslator translator;
            QCoreApplication::installTranslator(&translator);
            // The posted language-change events are not part of either.
            QCoreApplication::removePostedEvents(nullptr, QEvent::LanguageChange);
            retranslated.push_back(timeNs([&] {
                QEvent change(QEvent::LanguageChange);
                QCoreApplication::sendEvent(handler, &change);
            }));
            retextedDirect.push_back(timeNs([&] {
                for (QAction* action : actions)
                    action->setText(
                        QCoreApplication::translate("Utils::MenuActionStore", action->text().toUtf8().constData()));
            }));
            QCoreApplication::removeTranslator(&translator);
            QCoreApplication::removePostedEvents(nullptr, QEvent::LanguageChange);
            delete handler;
        }
        const qint64 d = median(described);
        const qint64 c = median(direct);
        const qint64 r = median(retranslated);
        const qint64 t = median(retextedDirect);
        const char* name = context == Context::EMainWindow ? "main window" : "communications window";
        std::printf("%s menu bar (%d entries and menus), median of %d runs\n", name, entries, barRuns);
        std::printf("  from the description:    %8.1f us\n", d / 1000.0);
        std::printf("  the same tree directly:  %8.1f us\n", c / 1000.0);
        std::printf("  ratio: %.2f (at most 2)\n", c > 0 ? double(d) / double(c) : 0.0);
        std::printf("  language change:         %8.1f us\n", r / 1000.0);
        std::printf("  texts set directly:      %8.1f us\n", t / 1000.0);
        std::printf("  ratio: %.2f (at most 2)\n", t > 0 ? double(r) / double(t) : 0.0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv); // the standard keys come from the platform; menus are widgets
    const int runs = std::max(1, argc > 1 ? QByteArray(argv[1]).toInt() : 50);

    // The demo service's values for alice.
    const Vyx::Configuration::Config config(
        "<configuration name=\"Bench\"><value id=\"5\">true</value><value id=\"6\">true</value>"
        "<value id=\"85\">true</value><value id=\"128\">sip:voicemail@demo.tavo</value>"
        "<value id=\"129\">true</value><value id=\"159\">true</value></configuration>",
        QString());
    const Utils::MenuBarLayout reference(Utils::MenuBar::Context::EMainWindow, true);

    // Once at the program's own levels (LoggingSetup::applyLevels: records
    // from information up unless TAVO_LOG_LEVEL says otherwise), once with
    // debug records on for comparison: the shortcut table writes one debug
    // record per entry.
    for (const bool debugRecords : {false, true}) {
        if (debugRecords)
            Hyl::Core::Logging::ApacheLogger::setMinimumLevel(Hyl::Core::Logging::ApacheLogger::EDebug);
        else
            LoggingSetup::applyLevels();
        const bool debugOn = Hyl::Core::Logging::ApacheLogger::isEnabled(Hyl::Core::Logging::ApacheLogger::EDebug);
        std::vector<qint64> described;
        std::vector<qint64> copied;
        std::vector<qint64> filtered;
        int kept = 0;
        int copiedItems = 0;
        for (int i = 0; i < runs; ++i) {
            described.push_back(timeNs([&] {
                Utils::MenuBarLayout layout(Utils::MenuBar::Context::EMainWindow, true);
                Utils::MenuBarLayoutFilter::filter(&config, layout);
                kept = count(layout.getSubItems());
            }));
            copied.push_back(timeNs([&] { copiedItems = count(deepCopy(reference.getSubItems())); }));
            Utils::MenuBarLayout unfiltered(Utils::MenuBar::Context::EMainWindow, true);
            unfiltered.getSubItems() = deepCopy(reference.getSubItems());
            filtered.push_back(timeNs([&] { Utils::MenuBarLayoutFilter::filter(&config, unfiltered); }));
        }
        const qint64 d = median(described);
        const qint64 c = median(copied);
        std::printf("main window menu bar, median of %d runs, %s, debug records %s\n", runs,
                    debugRecords ? "debug level" : "the program's default level", debugOn ? "on" : "off");
        std::printf("  description and filter: %8.1f us (%d records kept)\n", d / 1000.0, kept);
        std::printf("  of which the filter:    %8.1f us\n", median(filtered) / 1000.0);
        std::printf("  deep copy of the tree:  %8.1f us (%d records)\n", c / 1000.0, copiedItems);
        std::printf("  ratio: %.2f (at most 3)\n", c > 0 ? double(d) / double(c) : 0.0);
    }
    LoggingSetup::applyLevels();
    QObject owner;
    benchMenuBars(&owner);
    return 0;
}
