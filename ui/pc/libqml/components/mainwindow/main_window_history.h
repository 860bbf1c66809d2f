#pragma once

#include "Utils/window_context.h"

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <functional>

class QAbstractItemModel;

namespace Providers {
class Factory;
}
namespace Vyx {
namespace Configuration {
class Config;
}
namespace Models {
class Timeline;
class TimelineFilter;
} // namespace Models
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Models {
class TimeLineTabsModel;
}
namespace Utils {
class MenuHandler;
class TimelineSelectionHandler;
class TimelineUiHelper;
} // namespace Utils

namespace QML {

class ListSelections;

// The main window's history view: the session's timeline, its tabs (and
// the same sorted by position), the filter of the tab in force (kept in the
// setting "timeline/filterFlag"), the selection of its rows, the calls seen
// when the calls are left, and the voice mails' deletion and failures
// (value 126: the account has voice mail).
class MainWindowHistory : public QObject
{
    Q_OBJECT

public:
    // What the construction did, for the window's list of steps.
    using Step = std::function<void(const char*)>;

    // The selection's handler is given to `selections`. The window is the
    // parent.
    MainWindowHistory(Vyx::Sessions::SessionManagerBase* session, const Vyx::Configuration::Config* config,
                      Providers::Factory* factory, ListSelections* selections, const Utils::WindowContext& context,
                      const Step& step, QObject* parent);

    // Null without a session's timeline.
    Vyx::Models::Timeline* timeline() const;
    int filterFlag() const { return m_FilterFlag; }
    Models::TimeLineTabsModel* tabsModel() const { return m_TabsModel; }
    QAbstractItemModel* tabsSorted() const { return m_TabsSorted; }
    Vyx::Models::TimelineFilter* filter() const { return m_Filter; }
    Utils::TimelineUiHelper* uiHelper() const { return m_UiHelper; }
    Utils::TimelineSelectionHandler* selectionHandler() const { return m_SelectionHandler; }

    // The history tabs: the filter of the tab at `index`.
    void setFilterForTab(int index);
    // The filter of that type (leaving the calls: the missed calls until
    // now have been seen).
    void setFilter(int type);
    // History > Show Calls, Show Chats, Show Voicemails name their tab by
    // its filter type (chats 0, calls 1, voice mail 2) when the tab exists.
    void showFilterOf(const QVariant& type);
    // Another view is shown: leaving the history while its calls show,
    // the missed calls until now have been seen.
    void viewChanged(const QString& view);
    // The history menu's clear entries and Delete.
    void connectMenus(Utils::MenuHandler* menus);

    // Asks before deleting the selected entries (voice mails).
    void deleteVoiceMails();
    // Delete in the history list asks to delete the selection.
    void handleDeleteKey(int key);
    // The question of deleteVoiceMails() answered Yes: its entries go.
    void deleteConfirmed(QObject* question);
    void deleteFailed();
    void readStatusFailed();
    void clearMissedCalls();
    void clearMissedChats();
    void clearUnreadVoiceMails();
    void clearMissedHistory();

signals:
    void filterFlagChanged();
    void fetchCallLogs();

private:
    QPointer<Vyx::Models::Timeline> m_Timeline;
    QPointer<Providers::Factory> m_Factory;
    Utils::WindowContext m_Context;
    int m_FilterFlag = 0;
    Models::TimeLineTabsModel* m_TabsModel = nullptr;
    QAbstractItemModel* m_TabsSorted = nullptr;
    Vyx::Models::TimelineFilter* m_Filter = nullptr;
    Utils::TimelineUiHelper* m_UiHelper = nullptr;
    Utils::TimelineSelectionHandler* m_SelectionHandler = nullptr;
};

} // namespace QML
