// Server configurations cutting the menu descriptions: whatever the
// document holds, the cut keeps every separator, section and core action,
// never keeps more of an entry than the description has, never keeps the
// sharing window's entry, and depends on nothing but the document.
#include "fuzz_support.h"

#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/Menu/menu_bar_layout_filter.h"

#include <Vyx/Configuration/Config.h>

namespace {

using Utils::MenuBarLayoutItem;
using Utils::MenuBar::ItemType;

// The cut is the description with entries left out, in the same order;
// separators, sections, labels and core and window actions are never left
// out of a menu that stays.
void checkCut(const QList<MenuBarLayoutItem>& description, const QList<MenuBarLayoutItem>& cut)
{
    int j = 0;
    for (const MenuBarLayoutItem& item : description) {
        if (j < cut.size() && cut.at(j).getType() == item.getType() && cut.at(j).getId() == item.getId()) {
            if (item.getType() == ItemType::EMenu)
                checkCut(item.getSubItems(), cut.at(j).getSubItems());
            ++j;
            continue;
        }
        const int type = item.getType();
        QVERIFY(type != ItemType::ESeparator && type != ItemType::ELayout && type != ItemType::EVyxAction
                && type != ItemType::ECommsWindowAction && type != ItemType::EText);
    }
    QVERIFY(j == cut.size());
}

} // namespace

void FuzzSupport::check(const uint8_t* data, size_t size)
{
    FuzzSupport::ensureApplication();
    FuzzSupport::quietLog();
    const QByteArray input = FuzzSupport::bytes(data, size);
    const Vyx::Configuration::Config config(input, QString());
    for (int c = Utils::MenuBar::Context::EMainWindow; c <= Utils::MenuBar::Context::EProfile; ++c) {
        const auto context = static_cast<Utils::MenuBar::Context::Value>(c);
        // Without shortcuts: the standard keys need a platform, the cut does not.
        const Utils::MenuBarLayout description(context, false);
        Utils::MenuBarLayout cut(context, false);
        Utils::MenuBarLayoutFilter::filter(&config, cut);
        Utils::MenuBarLayout again(context, false);
        Utils::MenuBarLayoutFilter::filter(&config, again);

        checkCut(description.getSubItems(), cut.getSubItems());
        checkCut(cut.getSubItems(), again.getSubItems());
        checkCut(again.getSubItems(), cut.getSubItems());
        QVERIFY(cut.countItems(ItemType::EMenuBarAction, Utils::MenuBar::ActionId::EShowAppWhenSharing) == 0);
    }
}
