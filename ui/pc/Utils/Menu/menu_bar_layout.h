#pragma once

// The static description of every menu bar and menu section: a tree of
// MenuBarLayoutItem records that the menu store later turns into menus and
// actions. The description depends on nothing but the context and the
// with-shortcuts flag.

#include "Utils/Menu/menu_bar.h"

#include <QKeySequence>
#include <QList>

namespace Utils {

class MenuBarLayoutItem
{
public:
    // Separators carry this id.
    static constexpr int SeparatorId = -2147483647 - 1;

    MenuBarLayoutItem(MenuBar::ItemType::Value type, int id, bool withShortcut,
                      const QKeySequence& keySequence = QKeySequence());

    MenuBar::ItemType::Value getType() const { return m_Type; }
    int getId() const { return m_Id; }
    QList<MenuBarLayoutItem>& getSubItems() { return m_SubItems; }
    const QList<MenuBarLayoutItem>& getSubItems() const { return m_SubItems; }
    bool withShortcut() const { return m_WithShortcut; }
    QKeySequence getKeySequence() const { return m_KeySequence; }
    void appendSubItem(const MenuBarLayoutItem& item) { m_SubItems.append(item); }

private:
    MenuBar::ItemType::Value m_Type;
    int m_Id;
    QList<MenuBarLayoutItem> m_SubItems;
    bool m_WithShortcut;
    QKeySequence m_KeySequence;
};

class MenuBarLayout
{
public:
    MenuBarLayout(MenuBar::Context::Value context, bool withShortcuts);
    MenuBarLayout(MenuBar::MenuId::Value menu, bool withShortcuts);

    MenuBar::Context::Value getContext() const { return m_Context; }
    bool withShortcuts() const { return m_WithShortcuts; }
    QList<MenuBarLayoutItem>& getSubItems() { return m_Items; }
    const QList<MenuBarLayoutItem>& getSubItems() const { return m_Items; }
    void appendItem(const MenuBarLayoutItem& item) { m_Items.append(item); }

    // Matching items at every depth; a matching menu is not looked into.
    int countItems(MenuBar::ItemType::Value type, int id) const;
    // The entries a handler binds, flattened in menu order.
    QList<MenuBarLayoutItem> getActionItems(bool keepEmptyMenus) const;

private:
    void createLayout();
    MenuBarLayoutItem createSubItems(MenuBarLayoutItem parent) const;
    void addSignInOutItems(MenuBarLayoutItem& fileMenu) const;

    // Item builders carrying the layout's with-shortcuts flag.
    MenuBarLayoutItem item(MenuBar::ItemType::Value type, int id, int shortcut = 0) const;
    MenuBarLayoutItem cmd(MenuBar::ActionId::Value id, int shortcut = 0) const;
    MenuBarLayoutItem app(int providerActionId, int shortcut = 0) const;
    MenuBarLayoutItem core(int vyxActionId, int shortcut = 0) const;
    MenuBarLayoutItem comms(int actionType) const;
    MenuBarLayoutItem group(MenuBar::ActionGroupId::Value id) const;
    MenuBarLayoutItem section(MenuBar::Context::Value id, int shortcut = 0) const;
    MenuBarLayoutItem text(MenuBar::TextId::Value id) const;
    MenuBarLayoutItem menu(MenuBar::MenuId::Value id) const;
    MenuBarLayoutItem emptyMenu(MenuBar::MenuId::Value id) const;
    static MenuBarLayoutItem separator();

    MenuBar::Context::Value m_Context;
    bool m_WithShortcuts;
    QList<MenuBarLayoutItem> m_Items;
};

} // namespace Utils
