/*
 * Loads the automatic sign-in and autostart boxes of the General tab and writes them back when the
 * parent asks to save. Autostart is written only when its box is enabled and its state differs
 * from m_AutoStartLoaded, which holds the entry's last known state.
 */
#include "Widgets/Preferences/general_settings_handler.h"

#include "Widgets/Preferences/autostart_entry.h"
#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

namespace Preferences {

GeneralSettingsHandler::GeneralSettingsHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
{
    CONNECT4(this, &GeneralSettingsHandler::enableSave, parent, &::Widgets::PreferencesWidget::enableSave);
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &GeneralSettingsHandler::saveSettings);
    load();
}

void GeneralSettingsHandler::load()
{
    m_Form->clientSettingsBox->setEnabled(true);
    {
        const Vyx::Settings settings(Vyx::Settings::Application);
        m_Form->autoSignin->setChecked(settings.value(QString(Vyx::SettingsKey::LoginAutologin), false).toBool());
    }
    // Connected after the box is set, so loading does not enable Save.
    CONNECT4(m_Form->autoSignin, &QCheckBox::stateChanged, this, &GeneralSettingsHandler::changed);

    m_AutoStartLoaded = AutostartEntry::isEnabled();
    m_Form->autoStart->setChecked(m_AutoStartLoaded);
    // An entry installed for all users cannot be switched off here.
    const AutostartEntry::UserState user = AutostartEntry::userState();
    // The box is disabled when the machine-wide entry is on and the user state is neither Ours nor
    // Hidden.
    const bool machine = user != AutostartEntry::UserState::Ours && user != AutostartEntry::UserState::Hidden
                         && AutostartEntry::machineEnabled();
    m_Form->autoStart->setEnabled(!machine);
    CONNECT4(m_Form->autoStart, &QCheckBox::stateChanged, this, &GeneralSettingsHandler::changed);
}

void GeneralSettingsHandler::changed()
{
    emit enableSave(true);
}

void GeneralSettingsHandler::saveSettings()
{
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        // Automatic sign-in is written on every save; autostart below only when it has changed.
        settings.setValue(QString(Vyx::SettingsKey::LoginAutologin), m_Form->autoSignin->isChecked());
        if (!settings.save())
            m_Widget->saveFailed(tr("General"));
    }
    const bool wanted = m_Form->autoStart->isChecked();
    if (!m_Form->autoStart->isEnabled() || wanted == m_AutoStartLoaded)
        return;
    QString error;
    // Updating the loaded state on success makes a second save with the same box do nothing.
    if (AutostartEntry::setEnabled(wanted, &error))
        m_AutoStartLoaded = wanted;
    else
        m_Widget->saveFailed(tr("General (%1)").arg(error));
}

} // namespace Preferences
