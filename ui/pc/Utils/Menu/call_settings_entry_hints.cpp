/*
 * Explains greyed call-settings entries through tool tips. It follows a menu, or each pop-up menu
 * of the toolbar helper, and attaches to every direct sub-menu once, making that sub-menu show
 * tool tips. Each time a sub-menu opens, every disabled plain entry gets a hint chosen by the
 * sub-menu's title. Entries marked as hinted before lose the hint once they no longer qualify.
 */
#include "Utils/Menu/call_settings_entry_hints.h"

#include "Utils/Menu/call_settings_toolbar_helper.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QMenu>

namespace Utils {

CallSettingsEntryHints::CallSettingsEntryHints(QMenu* menu)
    : QObject(menu)
{
    if (!menu)
        return;
    // The sub-menus come with the services, some after the menu was built.
    QPointer<QMenu> guarded(menu);
    // follow skips sub-menus it already has, so repeating it at each opening only adds new ones.
    CONNECT4(menu, &QMenu::aboutToShow, this, ([this, guarded] { follow(guarded); }));
    follow(menu);
}

CallSettingsEntryHints::CallSettingsEntryHints(CallSettingsToolbarHelper* helper)
    : QObject(helper)
{
    if (!helper)
        return;
    // The button's menu is made at each click and is the helper's pop-up
    // menu while it shows.
    QPointer<CallSettingsToolbarHelper> guarded(helper);
    CONNECT4(helper, &CallSettingsToolbarHelper::callSettingsMenuVisibleChanged, this, ([this, guarded](bool shown) {
                 // Only an opening matters, since the pop-up menu is taken from the helper just
                 // then.
                 if (shown && guarded)
                     follow(guarded->popupMenu());
             }));
}

QString CallSettingsEntryHints::hint(const QString& submenuTitle, const QAction* entry)
{
    // Only disabled plain entries get a hint. Separators, sub-menu entries and enabled entries
    // give an empty string, which clears an earlier hint.
    if (!entry || entry->isSeparator() || entry->menu() || entry->isEnabled())
        return QString();
    // The title must equal the helper's translated title exactly, mnemonic included. Any other
    // sub-menu gives no hint.
    if (submenuTitle == CallSettingsToolbarHelper::tr("Call Forwarding"))
        return tr("No number to forward to yet: give one under Configure.");
    if (submenuTitle == CallSettingsToolbarHelper::tr("Remote Office"))
        return tr("No Remote Office number yet: give one under Configure.");
    if (submenuTitle == CallSettingsToolbarHelper::tr("Simultaneous Ring"))
        return tr("No number to ring at the same time yet: add one under Configure.");
    return QString();
}

void CallSettingsEntryHints::follow(QMenu* menu)
{
    if (!menu)
        return;
    // Pointers to destroyed menus are dropped, so the list does not grow as the button's menus
    // come and go.
    m_Followed.removeAll(QPointer<QMenu>());
    for (QAction* action : menu->actions()) {
        QMenu* submenu = action->menu();
        // Each sub-menu is connected once however often follow runs, and only direct sub-menus are
        // followed.
        if (!submenu || m_Followed.contains(submenu))
            continue;
        m_Followed.append(submenu);
        // QMenu shows its entries' tool tips only with this set.
        submenu->setToolTipsVisible(true);
        QPointer<QMenu> guarded(submenu);
        CONNECT4(submenu, &QMenu::aboutToShow, this, ([this, guarded] {
                     if (guarded)
                         explain(guarded);
                 }));
    }
}

void CallSettingsEntryHints::explain(QMenu* submenu)
{
    for (QAction* entry : submenu->actions()) {
        const QString text = hint(submenu->title(), entry);
        // Only the hints of this class are taken back: an entry's own tool
        // tip stays.
        if (!text.isEmpty()) {
            entry->setToolTip(text);
            // The marker records which tool tips this class set, so that only those are cleared
            // later.
            entry->setProperty("callSettingsHint", true);
        } else if (entry->property("callSettingsHint").toBool()) {
            entry->setToolTip(QString());
            entry->setProperty("callSettingsHint", false);
        }
    }
}

} // namespace Utils
