/*
 * Maps the presence rules window's action numbers and the rules handler's transaction states to
 * translated texts. Each method is a stateless lookup, and an unknown number gives an empty
 * string, so the window then shows no text.
 */
#include "Utils/presence_rules_ui_helper.h"

namespace Utils {

PresenceRulesUiHelper::PresenceRulesUiHelper(QObject* parent)
    : QObject(parent)
{}

QString PresenceRulesUiHelper::getTextForPresnceRulesAction(int action) const
{
    switch (action) {
    case 0: return tr("No rules");
    case 1: return tr("Forward to");
    case 2: return tr("Silent Alert Mode");
    default: return QString();
    }
}

bool PresenceRulesUiHelper::presnceRulesActionHasParam(int action) const
{
    return action == 1;
}

QString PresenceRulesUiHelper::getStatusText(int transactionState) const
{
    switch (transactionState) {
    case 4: return tr("Unable to save set presence rules. Please try again later.");
    case 5: return tr("Unable to load presence rules. Please try again later.");
    default: return QString();
    }
}

} // namespace Utils
