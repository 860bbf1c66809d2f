#pragma once

#include "Dialogs/settings_editor.h"

#include <QMap>

class QAbstractItemModel;
class QTranslator;

namespace Preferences {
class Watcher;
}
namespace Vyx::Sessions {
class SessionManagerBase;
}

namespace Utils {
class ApplicationShell;
}

namespace Dialogs {

// The Preferences window: the preferences widget between the title and the
// OK and Cancel buttons. It deletes itself when it closes.
class PreferencesWindow : public SettingsEditor
{
    Q_OBJECT

public:
    // A new window, not yet shown, on `page` (Widgets::PreferencesWidget::
    // Page); the watcher hears every save that wrote settings. session may
    // be null (before sign-in), addinsModel too.
    static PreferencesWindow* create(Preferences::Watcher* watcher, Vyx::Sessions::SessionManagerBase* session,
                                     Utils::ApplicationShell* shell, const QMap<int, QTranslator*>& translators,
                                     int page, QAbstractItemModel* addinsModel, bool alwaysOnTop,
                                     Utils::WindowOwner parent);

    PreferencesWindow(bool alwaysOnTop, Utils::WindowOwner parent);

    // The text of the current tab.
    QString helpContext() const override;

protected:
    void changeEvent(QEvent* event) override;
};

} // namespace Dialogs
