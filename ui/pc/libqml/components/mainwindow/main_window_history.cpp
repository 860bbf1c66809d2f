/*
 * Builds and drives the history view over the session's timeline. It holds a tabs model sorted by
 * position, a TimelineFilter whose type follows the chosen tab, and a selection model over that
 * filter whose handler goes to the shared list selections. Moving the filter off calls, or leaving
 * the history view while calls show, stamps the call logs' visit time and clears the missed calls.
 * Deleting voice mails goes through a confirmation box that carries the entry ids until it is
 * accepted. Without a timeline, most actions quietly do nothing.
 */
#include "libqml/components/mainwindow/main_window_history.h"

#include "Dialogs/message_window.h"
#include "Models/timeline_tabs_model.h"
#include "Providers/Factory/factory.h"
#include "Utils/Windows/menu_handler.h"
#include "Utils/selection_handlers.h"
#include "Utils/Windows/timeline_ui_helper.h"
#include "libqml/components/mainwindow/list_selections.h"
#include "libqml/components/mainwindow/main_window_config_ids.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Configuration/Config.h>
#include <Vyx/MediaEngine/LoadedMedia.h>
#include <Vyx/Models/Timeline.h>
#include <Vyx/Models/TimelineEntry.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Settings.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QItemSelectionModel>
#include <QSortFilterProxyModel>

// The texts shown keep the main window's translation context.

namespace QML {

MainWindowHistory::MainWindowHistory(Vyx::Sessions::SessionManagerBase* session,
                                     const Vyx::Configuration::Config* config, Providers::Factory* factory,
                                     ListSelections* selections, const Utils::WindowContext& context, const Step& step,
                                     QObject* parent)
    : QObject(parent)
    , m_Factory(factory)
    , m_Context(context)
{
    step("timeline");
    // Without a session the timeline stays null, and every later use checks for that.
    m_Timeline = session ? session->timeline() : nullptr;
    m_TabsModel = new Models::TimeLineTabsModel(config, this);
    auto* sorted = new QSortFilterProxyModel(this);
    sorted->setSourceModel(m_TabsModel);
    sorted->setSortRole(Models::TimeLineTabsModel::PositionRole);
    // Sorting once on PositionRole makes tabsSorted() list the tabs in their configured order.
    sorted->sort(0);
    m_TabsSorted = sorted;
    if (m_Timeline) {
        // Voice and video messages play through the media library, loaded with the
        // first.
        m_Timeline->setMediaPlayerFactory(Vyx::MediaEngine::LoadedMedia::playerFactory());
        // Entering the calls tab emits fetchCallLogs from setFilter; this line hands that signal
        // to the timeline.
        CONNECT4(this, &MainWindowHistory::fetchCallLogs, m_Timeline.data(), &Vyx::Models::Timeline::fetchCallLogs);
        // Voice mail's failures (value 126: the account has voice mail).
        if (config && config->isSet(MainWindowConfig::VisualVoiceMail)) {
            // The UI helper exists only with voice mail, so deleteFailed and readStatusFailed show
            // nothing without it.
            m_UiHelper = new Utils::TimelineUiHelper(m_Context, this);
            CONNECT4(m_Timeline.data(), &Vyx::Models::Timeline::voicemailDeleteFailed, this,
                     &MainWindowHistory::deleteFailed);
            CONNECT4(m_Timeline.data(), &Vyx::Models::Timeline::voicemailSetReadStatusFailed, this,
                     &MainWindowHistory::readStatusFailed);
        }
    }
    // Must run before the selection model below, because setFilter is what first creates m_Filter.
    setFilter(m_TabsModel->initialFilterType());
    if (m_Timeline) {
        step("timeline selection handler");
        // The selection is over the filtered rows, so its indexes follow the tab in force.
        auto* timelineSelection = new QItemSelectionModel(m_Filter, this);
        m_SelectionHandler = new Utils::TimelineSelectionHandler(m_Filter, timelineSelection, this);
        // The shared selections ask this handler for the timeline's selected entries.
        selections->setTimelineHandler(m_SelectionHandler);
        CONNECT4(timelineSelection, &QItemSelectionModel::selectionChanged, selections,
                 &ListSelections::timelineSelectionChanged);
    }
}

Vyx::Models::Timeline* MainWindowHistory::timeline() const
{
    return m_Timeline.data();
}

void MainWindowHistory::setFilterForTab(int index)
{
    setFilter(m_TabsModel->filterTypeAt(index));
}

void MainWindowHistory::setFilter(int type)
{
    // Leaving the calls: the missed calls until now have been seen.
    if (type == Vyx::Models::TimelineFilter::Call) {
        // Choosing calls again while already on calls fetches the logs again.
        emit fetchCallLogs();
    } else if (m_FilterFlag == Vyx::Models::TimelineFilter::Call && m_Timeline) {
        m_Timeline->setLastCallLogsVisitedTime(QDateTime::currentDateTime());
        m_Timeline->clearMissedCalls();
    }
    // The flag changes only after the check above, so that check sees the previous type.
    m_FilterFlag = type;
    emit filterFlagChanged();
    // Created on first use, which is the constructor's call.
    if (!m_Filter)
        m_Filter = new Vyx::Models::TimelineFilter(this);
    m_Filter->resetFilter(Vyx::Models::TimelineFilter::Type(type));
    // With no timeline, both sides are null and nothing is set.
    if (m_Filter->sourceModel() != m_Timeline.data())
        m_Filter->setSourceModel(m_Timeline.data());
    // Stores the tab's name, not its number; a type without a tab stores an empty name.
    Vyx::Settings(Vyx::Settings::User).setValue(QStringLiteral("timeline/filterFlag"), m_TabsModel->tabName(type));
}

void MainWindowHistory::showFilterOf(const QVariant& shown)
{
    // A variant that does not convert to an int, such as the text "abc", leaves `known` false and
    // is ignored.
    bool known = false;
    const int filter = shown.toInt(&known);
    if (!shown.isValid() || !known)
        return;
    if ((filter == Vyx::Models::TimelineFilter::Chat || filter == Vyx::Models::TimelineFilter::Call
         || filter == Vyx::Models::TimelineFilter::VoiceMail)
        && !m_TabsModel->tabName(filter).isEmpty())
        setFilter(filter);
}

void MainWindowHistory::viewChanged(const QString& view)
{
    // Leaving the history while its calls show: the missed calls until now
    // have been seen.
    if (view != QLatin1String("historyView") && m_FilterFlag == Vyx::Models::TimelineFilter::Call && m_Timeline) {
        m_Timeline->setLastCallLogsVisitedTime(QDateTime::currentDateTime());
        m_Timeline->clearMissedCalls();
    }
}

void MainWindowHistory::connectMenus(Utils::MenuHandler* menus)
{
    // The history menu's clear entries.
    if (Vyx::Models::Timeline* timeline = m_Timeline.data()) {
        CONNECT4(menus, &Utils::MenuHandler::clearMissedHistory, timeline, &Vyx::Models::Timeline::clearMissedHistory);
        CONNECT4(menus, &Utils::MenuHandler::clearMissedChats, timeline, &Vyx::Models::Timeline::clearMissedChats);
        CONNECT4(menus, &Utils::MenuHandler::clearMissedCalls, timeline, &Vyx::Models::Timeline::clearMissedCalls);
        CONNECT4(menus, &Utils::MenuHandler::clearUnreadVoiceMails, timeline,
                 &Vyx::Models::Timeline::clearUnreadVoiceMails);
        // Delete goes through this object, so it asks before anything is removed.
        CONNECT4(menus, &Utils::MenuHandler::deleteVoiceMails, this, &MainWindowHistory::deleteVoiceMails);
    }
}

void MainWindowHistory::handleDeleteKey(int key)
{
    if (key == Qt::Key_Delete)
        deleteVoiceMails();
}

void MainWindowHistory::deleteVoiceMails()
{
    // Objects in the selection that are not timeline entries are skipped; with no entries, no
    // question is shown.
    const QList<QObject*> selected = m_SelectionHandler ? m_SelectionHandler->selection() : QList<QObject*>();
    QStringList ids;
    for (QObject* object : selected)
        if (auto* entry = qobject_cast<Vyx::Models::TimelineEntry*>(object))
            ids << entry->identifier();
    if (ids.isEmpty())
        return;
    const QString text
        = selected.size() > 1
              ? QCoreApplication::translate("QML::MainWindow", "Are you sure you want to delete these messages?")
              : QCoreApplication::translate("QML::MainWindow", "Are you sure you want to delete this message?");
    Dialogs::MessageWindow* box = Dialogs::MessageWindow::question(
        m_Context, QCoreApplication::translate("QML::MainWindow", "Confirm Deletion"), text,
        m_Factory && m_Factory->isAlwaysOnTop());
    box->setObjectName(QStringLiteral("confirmDeletion"));
    // The ids ride on the box, so the answer can be acted on later without keeping state here.
    box->setProperty("entryIds", ids);
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, ([this, box] { deleteConfirmed(box); }));
}

void MainWindowHistory::deleteConfirmed(QObject* question)
{
    auto* box = qobject_cast<Dialogs::MessageWindow*>(question);
    // A box of another kind, or a timeline that has gone, deletes nothing.
    if (!box || !m_Timeline)
        return;
    for (const QString& id : box->property("entryIds").toStringList())
        m_Timeline->deleteVoiceMail(id);
}

void MainWindowHistory::deleteFailed()
{
    if (m_UiHelper)
        m_UiHelper->showDeleteFailed(m_Factory && m_Factory->isAlwaysOnTop());
}

void MainWindowHistory::readStatusFailed()
{
    if (m_UiHelper)
        m_UiHelper->showReadStatusFailed(m_Factory && m_Factory->isAlwaysOnTop());
}

// These four clear actions are no-ops without a timeline.
void MainWindowHistory::clearMissedCalls()
{
    if (m_Timeline)
        m_Timeline->clearMissedCalls();
}

void MainWindowHistory::clearMissedChats()
{
    if (m_Timeline)
        m_Timeline->clearMissedChats();
}

void MainWindowHistory::clearUnreadVoiceMails()
{
    if (m_Timeline)
        m_Timeline->clearUnreadVoiceMails();
}

void MainWindowHistory::clearMissedHistory()
{
    if (m_Timeline)
        m_Timeline->clearMissedHistory();
}

} // namespace QML
