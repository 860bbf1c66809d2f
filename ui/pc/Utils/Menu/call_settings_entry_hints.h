#pragma once

// Why a call-settings entry of the Calls menu is greyed. Call Forwarding's
// kinds, Remote Office's and Simultaneous Ring's Enable wait for a number
// the user has not given yet; while they are disabled their tool tip says
// so and where to give it ("Configure" of the same sub-menu), and the
// sub-menus show their entries' tool tips. Read each time a menu of the
// group opens, so that a number given meanwhile takes the hint away. The
// call-settings button's menu, made anew at each click, gets the same.

#include <QList>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace Utils {

class CallSettingsToolbarHelper;

class CallSettingsEntryHints : public QObject
{
    Q_OBJECT

public:
    // Follows the sub-menus that `menu` holds (and holds later); a child of
    // the menu.
    explicit CallSettingsEntryHints(QMenu* menu);
    // Follows every menu the helper pops up from its button; a child of the
    // helper.
    explicit CallSettingsEntryHints(CallSettingsToolbarHelper* helper);

    // The hint of a disabled entry of the sub-menu titled `submenuTitle`
    // (the Calls menu's own title, mnemonic and all); empty when the entry
    // has none.
    static QString hint(const QString& submenuTitle, const QAction* entry);

private:
    void explain(QMenu* submenu);
    void follow(QMenu* menu);

    // The sub-menus this object explains (a sub-menu can stand in several
    // menus, and the button's menus come and go).
    QList<QPointer<QMenu>> m_Followed;
};

} // namespace Utils
