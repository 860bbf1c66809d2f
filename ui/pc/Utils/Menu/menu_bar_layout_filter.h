#pragma once

// Removes from a menu description the entries that the server configuration
// switches off, or that need an area the session's server does not carry
// (calls, voice mail, sharing, the history view... read as switched off:
// Utils::OfferedValues), before anything is built from it. Each decision reads the
// configuration afresh; flags follow the configuration's one rule for flags
// (Vyx::Configuration::Config::isSet). Without a configuration every entry
// that depends on a value is removed (and that is logged once per filter).
// Separators, sections, labels and core actions are always kept; a menu
// stays or goes by its own rule, so a kept menu may be left empty (the
// builder hides it).

#include "Utils/Menu/menu_bar_layout.h"
#include "Utils/offered_values.h"

#include <QString>

namespace Vyx {
namespace Configuration {
class Config;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace Utils {

class MenuBarLayoutFilter
{
public:
    // `session` (may be null: every area offered) tells which areas its
    // server carries.
    explicit MenuBarLayoutFilter(const Vyx::Configuration::Config* config,
                                 const Vyx::Sessions::SessionManagerBase* session = nullptr);

    // Filters the layout's items in place.
    static void filter(const Vyx::Configuration::Config* config, MenuBarLayout& layout,
                       const Vyx::Sessions::SessionManagerBase* session = nullptr);

    bool isEnabled(const MenuBarLayoutItem& item) const;
    bool isActionEnabled(int actionId) const;
    bool isMenuEnabled(int menuId) const;

private:
    void filterItems(QList<MenuBarLayoutItem>& items) const;
    bool flag(int valueId) const;
    QString text(int valueId) const;
    bool atLeastTwo(int a, int b, int c) const;

    const Vyx::Configuration::Config* m_Config;
    OfferedValues m_Values;
};

} // namespace Utils
