#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

class Ui_preferencesForm;

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The Add-in Settings group of the Add-ins tab (application settings):
// whether applications of other makers may connect
// ("settings/api_provider_allow_connectors": allowed only when it is "all"
// exactly; written "all" or "first-party", and only when the user changed
// it), whether incoming requests are answered without asking
// ("settings/api_connection_no_confirmation") and then accepted or rejected
// ("settings/api_connection_accept_by_default"). The add-in controller
// re-reads them when the watcher announces the save.
class AddinsHandler : public QObject
{
    Q_OBJECT

public:
    AddinsHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent);

    bool allowOthers() const { return m_AllowOthers; }
    bool noConfirmation() const { return m_NoConfirmation; }
    bool acceptByDefault() const { return m_AcceptByDefault; }

signals:
    void enableSave(bool save);

public slots:
    void changed();
    void saveSettings();
    void cancelSettings();
    void allowThirdPartyChanged(bool state);
    void automaticallyAcceptIncomingChanged(bool state);
    void acceptIncomingByDefaultChanged(bool state);
    void setWidgetStates();

private:
    void load();

    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
    bool m_AllowOthers = false;
    bool m_AllowOthersLoaded = false;
    bool m_NoConfirmation = false;
    bool m_AcceptByDefault = false;
};

// The choices made with the "Enabled" boxes of the connector list: kept
// until OK (which applies them, after the other pages) and dropped by
// Cancel, like every other page's edits. The list reaches it as
// "connectorChoices".
class ConnectorChoices : public QObject
{
    Q_OBJECT

public:
    explicit ConnectorChoices(::Widgets::PreferencesWidget* parent);

    // A connector (Vyx::ApiProvider::ConnectorData) is to become `state`
    // (accepted 1, rejected 2) at OK. Anything else is ignored.
    Q_INVOKABLE void choose(QObject* connector, int state);
    int pending() const { return m_Choices.size(); }

public slots:
    void apply();

private:
    QHash<QObject*, std::pair<QPointer<QObject>, int>> m_Choices;
};

} // namespace Preferences
