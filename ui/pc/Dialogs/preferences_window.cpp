/*
 * Builds the Preferences window around a Widgets::PreferencesWidget and reports finished saves to
 * a Preferences::Watcher. create() makes the window, puts the widget in as its content and ties
 * the editor's save signals to the watcher. The window itself only sets its frame and title, and
 * it answers help requests with the current tab's text.
 */
#include "Dialogs/preferences_window.h"

#include "Preferences/preferences_watcher.h"
#include "Widgets/Preferences/preferences_widget.h"

#include <Hyl/Core/Logging/Log.h>
#include <QEvent>
#include <QTabWidget>

namespace Dialogs {

PreferencesWindow* PreferencesWindow::create(Preferences::Watcher* watcher, Vyx::Sessions::SessionManagerBase* session,
                                             Utils::ApplicationShell* shell, const QMap<int, QTranslator*>& translators,
                                             int page, QAbstractItemModel* addinsModel, bool alwaysOnTop,
                                             Utils::WindowOwner parent)
{
    auto* window = new PreferencesWindow(alwaysOnTop, parent);
    auto* widget = new Widgets::PreferencesWidget(session, shell, translators, page, addinsModel, window);
    // The widget's size at construction, before it is placed in the window, becomes the window's
    // minimum.
    window->setMinimumSize(widget->size());
    window->setContent(widget, 0);
    // Without a watcher the window still saves, but nobody hears of it.
    if (watcher) {
        // Only a save that wrote something is announced.
        CONNECT4(window, &SettingsEditor::settingsWritten, watcher, &Preferences::Watcher::changed);
        CONNECT4(window, &SettingsEditor::qualityDetectionEnabled, watcher,
                 &Preferences::Watcher::qualityDetectionEnabled);
    }
    return window;
}

PreferencesWindow::PreferencesWindow(bool alwaysOnTop, Utils::WindowOwner parent)
    : SettingsEditor(parent, alwaysOnTop)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("preferencesWindow"));
    setTitle(tr("Preferences"));
    setCanMinimize(true);
    setCanMaximize(true);
}

QString PreferencesWindow::helpContext() const
{
    // Both are found by object name; a content without those names, or with no tab selected (index
    // -1), gives an empty context.
    auto* widget = findChild<QWidget*>(QStringLiteral("preferencesWidget"));
    auto* tabs = widget ? widget->findChild<QTabWidget*>(QStringLiteral("preferencesTabs")) : nullptr;
    return tabs && tabs->currentIndex() >= 0 ? tabs->tabText(tabs->currentIndex()) : QString();
}

void PreferencesWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setTitle(tr("Preferences"));
    SettingsEditor::changeEvent(event);
}

} // namespace Dialogs
