// The main window's menu bar description built and cut by a configuration
// (what every main window does once) against a deep copy of the same tree
// of MenuBarLayoutItem records (every record made anew), both measured in
// the same run: the median of 50 runs of each, and their ratio.
//
//     bench_menus [runs]     (default 50)

#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"
#include "application/logging_setup.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Configuration/Config.h>

#include <QGuiApplication>
#include <QElapsedTimer>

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

qint64 median(std::vector<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

qint64 timeNs(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv); // the standard keys come from the platform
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
    return 0;
}
