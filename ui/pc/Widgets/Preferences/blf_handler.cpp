/*
 * Loads the six Team Telephony checkboxes from user settings, each on by default, and writes them
 * back on save. Both directions walk the same key-and-box table, so a switch added there is loaded
 * and saved alike.
 */
#include "Widgets/Preferences/blf_handler.h"

#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Vyx/Settings.h>

#include <QCheckBox>

#include <utility>
#include <vector>

namespace Preferences {

namespace {

// The one list of settings keys paired with the form's checkboxes.
std::vector<std::pair<QLatin1String, QCheckBox*>> switches(const Ui_preferencesForm& f)
{
    return {
        {QLatin1String("settings/showTeamTelephonyWindow"), f.showTeamTelephonyWindow},
        {QLatin1String("settings/teamTelephonyWindowAlwaysOnTop"), f.teamTelephonyWindowAlwaysOnTop},
        {QLatin1String("settings/openTeamTelephonyWindowWhenLineRings"), f.openTeamTelephonyWindowWhenLineRings},
        {QLatin1String("settings/bringTeamTelephonyWindowToFrontWhenRings"),
         f.bringTeamTelephonyWindowToFrontWhenRings},
        {QLatin1String("settings/closeTeamTelephonyWindow"), f.closeTeamTelephonyWindow},
        {QLatin1String("settings/playTeamTelephonyAlert"), f.playTeamTelephonyAlert},
    };
}

} // namespace

BlfHandler::BlfHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
{
    const Vyx::Settings settings(Vyx::Settings::User);
    for (const auto& [key, box] : switches(*m_Form))
        box->setChecked(settings.value(key, true).toBool());
    m_Form->teamTelephonyOptionsBox->setVisible(true);
    m_Form->teamTelephonyOptionsBox->setEnabled(true);
}

void BlfHandler::saveSettings()
{
    Vyx::Settings settings(Vyx::Settings::User);
    for (const auto& [key, box] : switches(*m_Form))
        settings.setValue(key, box->isChecked());
    // A failed store reports the group's name through the widget; the boxes keep their state.
    if (!settings.save())
        m_Widget->saveFailed(tr("Team Telephony"));
}

} // namespace Preferences
