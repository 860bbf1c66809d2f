#pragma once

// Removes from a menu description the entries that the server configuration
// switches off, before anything is built from it. Each decision reads the
// configuration afresh; flags follow the configuration's one rule for flags
// (Vyx::Configuration::Config::isSet). Without a configuration every entry
// that depends on a value is removed (and that is logged once per filter).
// Separators, sections, labels and core actions are always kept; a menu
// stays or goes by its own rule, so a kept menu may be left empty (the
// builder hides it).

#include "Utils/Menu/menu_bar_layout.h"

#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
} // namespace Vyx

namespace Utils {

class MenuBarLayoutFilter
{
public:
    explicit MenuBarLayoutFilter(const Vyx::Configuration::Config* config);

    // Filters the layout's items in place.
    static void filter(const Vyx::Configuration::Config* config, MenuBarLayout& layout);

    bool isEnabled(const MenuBarLayoutItem& item) const;
    bool isActionEnabled(int actionId) const;
    bool isMenuEnabled(int menuId) const;

private:
    void filterItems(QList<MenuBarLayoutItem>& items) const;
    bool flag(int valueId) const;
    QString text(int valueId) const;
    bool atLeastTwo(int a, int b, int c) const;

    const Vyx::Configuration::Config* m_Config;
};

} // namespace Utils
