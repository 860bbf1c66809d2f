#pragma once

#include <QObject>

class Ui_preferencesForm;

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The Log In group of the General tab: automatic sign-in ("login/autologin",
// application settings) and starting the program with the desktop session
// (Preferences::AutostartEntry). An entry installed for all users shows the
// box checked and disabled; nothing is written for it.
class GeneralSettingsHandler : public QObject
{
    Q_OBJECT

public:
    GeneralSettingsHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent);

signals:
    void enableSave(bool enable);

public slots:
    void saveSettings();
    void changed();

private:
    void load();

    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
    // The box's state as loaded: the entry is written only when the user
    // changed it.
    bool m_AutoStartLoaded = false;
};

} // namespace Preferences
