#pragma once

#include <QObject>

class Ui_preferencesForm;

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The Logging group of the General tab: basic and advanced logging
// (application settings "settings/loggingenabled" with
// "settings/xmpploggingenabled", and "settings/advloggingenabled"), Clear All
// Logs and Open Log Folder. The switches reach the application through the
// signals when saved and changed; the two buttons act at once. The
// application connects the signals when it opens the window.
class LoggingHandler : public QObject
{
    Q_OBJECT

public:
    LoggingHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent);

    bool basic() const { return m_Basic; }
    bool advanced() const { return m_Advanced; }

signals:
    void enableSave(bool enable);
    void enableBasicLogging(bool enable);
    void enableAdvancedLogging(bool enable);
    void clearLogs();
    void openLogFolder();

public slots:
    void saveSettings();
    void changed();

private:
    void connectBoxes();
    void disconnectBoxes();

    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
    bool m_Basic = true;
    bool m_Advanced = false;
};

} // namespace Preferences
