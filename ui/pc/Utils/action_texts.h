#pragma once

// The one table of the core actions' texts. Two families read it: the menus'
// entries (with mnemonics, translated in the menu store's context, the
// communications window's "Add" texts) and the display texts of the context
// pop-ups and of the documents' button tool tips (translated in the actions
// helper's context). Whether the action's communication is running is the
// caller's answer (Utils::ActionsHelper::isActionActive), so this class needs
// nothing but the id.

#include <QString>

namespace Utils {

class ActionTexts
{
public:
    // The menu entry's text of a core action id: the text of ending the
    // medium when `active`, else the text of adding it when `inCommsWindow`,
    // else the plain text. Ids without a menu text give a null string.
    static QString menuText(int coreActionId, bool active, bool inCommsWindow);
    static bool hasMenuText(int coreActionId);

    // The display text of a core action id ("Chat", "Add Chat", "End Chat",
    // "Hang Up"): the active text wins over the add text. Ids without a
    // display text give an empty string.
    static QString displayText(int coreActionId, bool active, bool add);
};

} // namespace Utils
