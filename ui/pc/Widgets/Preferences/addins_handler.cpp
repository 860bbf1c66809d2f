/*
 * Keeps the Add-in Settings group of the preferences form in step with the application settings,
 * and writes it back when the preferences are saved. AddinsHandler loads three values into members
 * and shows them in the widgets. It updates the members as the user toggles, asks the preferences
 * widget to enable saving on every change, and writes the values on saveSettings, reporting a
 * failed save to the widget. ConnectorChoices collects accept or reject choices for each connector
 * from the connector list and applies them only when the preferences widget saves. Both take their
 * save and cancel cues from the same PreferencesWidget signals.
 */
#include "Widgets/Preferences/addins_handler.h"

#include "Widgets/Preferences/preferences_widget.h"
#include "ui_preferences_form.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/ApiProvider/ConnectorData.h>
#include <Vyx/Settings.h>

namespace Preferences {

namespace {

const QLatin1String AllowConnectorsKey("settings/api_provider_allow_connectors");
const QLatin1String NoConfirmationKey("settings/api_connection_no_confirmation");
const QLatin1String AcceptByDefaultKey("settings/api_connection_accept_by_default");
const QLatin1String AllowAll("all");
const QLatin1String FirstPartyOnly("first-party");

} // namespace

AddinsHandler::AddinsHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent)
    : QObject(parent)
    , m_Form(form)
    , m_Widget(parent)
{
    // The widgets are filled before the toggled signals are connected, so setting them up emits no
    // enableSave.
    load();
    // This snapshot of the loaded value is what saveSettings() compares against to decide whether
    // the key is written at all.
    m_AllowOthersLoaded = m_AllowOthers;
    setWidgetStates();
    m_Form->addinSettingsBox->setEnabled(true);
    CONNECT4(this, &AddinsHandler::enableSave, parent, &::Widgets::PreferencesWidget::enableSave);
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &AddinsHandler::saveSettings);
    CONNECT4(parent, &::Widgets::PreferencesWidget::cancelSettings, this, &AddinsHandler::cancelSettings);
    CONNECT4(m_Form->enableAPIProvider, &QCheckBox::toggled, this, &AddinsHandler::allowThirdPartyChanged);
    CONNECT4(m_Form->apiAccessConfirmation, &QCheckBox::toggled, this,
             &AddinsHandler::automaticallyAcceptIncomingChanged);
    CONNECT4(m_Form->apiAcceptByDefault, &QRadioButton::toggled, this, &AddinsHandler::acceptIncomingByDefaultChanged);
}

void AddinsHandler::load()
{
    const Vyx::Settings settings(Vyx::Settings::Application);
    // Only "all" exactly allows others; "ALL" or any other text does not.
    m_AllowOthers = settings.value(AllowConnectorsKey).toString() == AllowAll;
    // A missing key reads as false for both answers.
    m_NoConfirmation = settings.value(NoConfirmationKey, false).toBool();
    m_AcceptByDefault = settings.value(AcceptByDefaultKey, false).toBool();
}

void AddinsHandler::setWidgetStates()
{
    Ui_preferencesForm& f = *m_Form;
    f.enableAPIProvider->setChecked(m_AllowOthers);
    f.apiAccessConfirmation->setChecked(m_NoConfirmation);
    f.apiAcceptByDefault->setChecked(m_AcceptByDefault);
    f.apiRejectByDefault->setChecked(!m_AcceptByDefault);
    // The accept and reject choices only matter when requests are answered without asking, so they
    // can be edited only then.
    f.apiAcceptByDefault->setEnabled(m_NoConfirmation);
    f.apiRejectByDefault->setEnabled(m_NoConfirmation);
}

void AddinsHandler::changed()
{
    emit enableSave(true);
}

void AddinsHandler::allowThirdPartyChanged(bool state)
{
    if (state != m_AllowOthers)
        m_AllowOthers = state;
    changed();
}

void AddinsHandler::automaticallyAcceptIncomingChanged(bool state)
{
    if (state != m_NoConfirmation)
        m_NoConfirmation = state;
    m_Form->apiAcceptByDefault->setEnabled(state);
    m_Form->apiRejectByDefault->setEnabled(state);
    changed();
}

void AddinsHandler::acceptIncomingByDefaultChanged(bool state)
{
    if (state != m_AcceptByDefault)
        m_AcceptByDefault = state;
    changed();
}

void AddinsHandler::saveSettings()
{
    Vyx::Settings settings(Vyx::Settings::Application);
    // A stored text the user did not change stays as it is.
    if (m_AllowOthers != m_AllowOthersLoaded) {
        // For example, a stored "ALL" loads as not allowed; if the box is left alone the key is
        // never rewritten, and toggling it on and back off also writes nothing.
        settings.setValue(AllowConnectorsKey, m_AllowOthers ? QString(AllowAll) : QString(FirstPartyOnly));
        m_AllowOthersLoaded = m_AllowOthers;
    }
    // These two keys are written on every save, changed or not.
    settings.setValue(NoConfirmationKey, m_NoConfirmation);
    settings.setValue(AcceptByDefaultKey, m_AcceptByDefault);
    if (!settings.save())
        m_Widget->saveFailed(tr("Add-ins"));
}

void AddinsHandler::cancelSettings()
{
    // Only the members and the snapshot are reloaded from storage; the widgets change only through
    // setWidgetStates().
    load();
    m_AllowOthersLoaded = m_AllowOthers;
}

ConnectorChoices::ConnectorChoices(::Widgets::PreferencesWidget* parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("connectorChoices"));
    CONNECT4(parent, &::Widgets::PreferencesWidget::saveSettings, this, &ConnectorChoices::apply);
}

void ConnectorChoices::choose(QObject* connector, int state)
{
    if (!qobject_cast<Vyx::ApiProvider::ConnectorData*>(connector)
        || (state != Vyx::ApiProvider::ConnectorData::Accepted && state != Vyx::ApiProvider::ConnectorData::Rejected))
        return;
    // Choices are keyed by the object, so a second choice for the same connector replaces the
    // first; the QPointer tells apply() when the connector has since been destroyed.
    m_Choices.insert(connector, {QPointer<QObject>(connector), state});
}

void ConnectorChoices::apply()
{
    // The hash is copied and cleared first, so a choose() reached while setState() runs lands in a
    // fresh set rather than the one being walked, and pending() reads 0 afterwards.
    const auto choices = m_Choices;
    m_Choices.clear();
    for (const auto& [connector, state] : choices) {
        // An add-in that went away meanwhile is skipped.
        if (auto* data = qobject_cast<Vyx::ApiProvider::ConnectorData*>(connector.data()))
            data->setState(state);
    }
}

} // namespace Preferences
