#pragma once

#include <QObject>

class Ui_preferencesForm;

namespace Widgets {
class PreferencesWidget;
}

namespace Preferences {

// The six switches of the Team Telephony group (user settings, default
// on): show the window, keep it on top, open it and bring it to the front
// when a watched line rings, ask before closing it, play the alert. It
// exists only while the session's team telephony is ready; the widget
// connects its save.
class BlfHandler : public QObject
{
    Q_OBJECT

public:
    BlfHandler(Ui_preferencesForm* form, ::Widgets::PreferencesWidget* parent);

public slots:
    void saveSettings();

private:
    Ui_preferencesForm* m_Form;
    ::Widgets::PreferencesWidget* m_Widget;
};

} // namespace Preferences
