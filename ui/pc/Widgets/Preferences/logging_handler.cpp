/*
 * Reads the logging switches from the application settings and keeps the two boxes consistent
 * while the user changes them. On the widget's saveSettings() it writes the switches, then emits
 * enableBasicLogging() or enableAdvancedLogging() only for a switch whose saved value changed.
 * m_Basic and m_Advanced hold the last value loaded or successfully saved; the comparisons use
 * them, and basic() and advanced() report them.
 */
#include "Widgets/Preferences/logging_handler.h"

#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>

namespace Preferences {

LoggingHandler::LoggingHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
{
    CONNECT4(this, &LoggingHandler::enableSave, parent, &::Widgets::PreferencesWidget::enableSave);
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &LoggingHandler::saveSettings);
    {
        const Vyx::Settings settings(Vyx::Settings::Application);
        // Basic logging counts as on when either the general key or the XMPP key is on.
        // saveSettings() writes both keys with the same value.
        m_Basic = settings.value(QString(Vyx::SettingsKey::LoggingEnabled), true).toBool();
        if (!m_Basic)
            m_Basic = settings.value(QString(Vyx::SettingsKey::XmppLoggingEnabled), false).toBool();
        m_Advanced = settings.value(QString(Vyx::SettingsKey::AdvancedLoggingEnabled), false).toBool();
    }
    // The boxes are filled before connectBoxes(), so loading the stored state neither runs
    // changed() nor enables Save.
    m_Form->loggingBox->setEnabled(true);
    m_Form->enableBasicLogging->setChecked(m_Basic);
    m_Form->enableAdvancedLogging->setChecked(m_Advanced);
    connectBoxes();
    // These are signal-to-signal connections: a click is passed on at once, without waiting for
    // OK.
    CONNECT4(m_Form->clearLogs, &QPushButton::clicked, this, &LoggingHandler::clearLogs);
    CONNECT4(m_Form->openLogFolder, &QPushButton::clicked, this, &LoggingHandler::openLogFolder);
}

void LoggingHandler::connectBoxes()
{
    CONNECT4(m_Form->enableBasicLogging, &QCheckBox::stateChanged, this, &LoggingHandler::changed);
    CONNECT4(m_Form->enableAdvancedLogging, &QCheckBox::stateChanged, this, &LoggingHandler::changed);
}

void LoggingHandler::disconnectBoxes()
{
    disconnect(m_Form->enableBasicLogging, &QCheckBox::stateChanged, this, &LoggingHandler::changed);
    disconnect(m_Form->enableAdvancedLogging, &QCheckBox::stateChanged, this, &LoggingHandler::changed);
}

void LoggingHandler::changed()
{
    // Advanced logging needs basic logging.
    QCheckBox* basic = m_Form->enableBasicLogging;
    QCheckBox* advanced = m_Form->enableAdvancedLogging;
    // Taken first: disconnecting the running connection forgets the sender.
    const QObject* box = sender();
    if (!basic->isChecked() && advanced->isChecked()) {
        // Without the disconnect, the setChecked() below would run changed() again from inside
        // itself.
        disconnectBoxes();
        // The box the user just changed wins: unticking basic unticks advanced, and ticking
        // advanced ticks basic.
        if (box == basic)
            advanced->setChecked(false);
        else if (box == advanced)
            basic->setChecked(true);
        connectBoxes();
    }
    // Any change enables Save, even one that returns a box to its stored state.
    emit enableSave(true);
}

void LoggingHandler::saveSettings()
{
    const bool basic = m_Form->enableBasicLogging->isChecked();
    const bool advanced = m_Form->enableAdvancedLogging->isChecked();
    {
        Vyx::Settings settings(Vyx::Settings::Application);
        settings.setValue(QString(Vyx::SettingsKey::LoggingEnabled), basic);
        settings.setValue(QString(Vyx::SettingsKey::XmppLoggingEnabled), basic);
        settings.setValue(Vyx::SettingsKey::AdvancedLoggingEnabled, advanced);
        // On a failed write m_Basic and m_Advanced keep their old values, so no signal is emitted
        // and the next save compares against the old values again.
        if (!settings.save()) {
            m_Widget->saveFailed(tr("Logging"));
            return;
        }
    }
    if (basic != m_Basic) {
        m_Basic = basic;
        emit enableBasicLogging(basic);
    }
    if (advanced != m_Advanced) {
        m_Advanced = advanced;
        emit enableAdvancedLogging(advanced);
    }
}

} // namespace Preferences
