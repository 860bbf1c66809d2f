/*
 * Recomputes the enabled votes of the four mark entries from the timeline's counts, once at
 * construction and again on each countsChanged.
 */
#include "Utils/Menu/history_mark_entries.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"
#include "Utils/Menu/menu_bar.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Models/Timeline.h>

#include <QAction>

namespace Utils {

HistoryMarkEntries::HistoryMarkEntries(MenuActionStore* store, Vyx::Models::Timeline* timeline)
    : QObject(store)
    , m_Store(store)
    , m_Timeline(timeline)
{
    if (timeline)
        CONNECT4(timeline, &Vyx::Models::Timeline::countsChanged, this, &HistoryMarkEntries::apply);
    apply();
}

// Without a store nothing is voted. Without a timeline all counts stay zero, so every entry is
// voted disabled. Example: calls 0, chats 2, voice mails 0 enables Mark All and Mark Chats only.
void HistoryMarkEntries::apply()
{
    if (!m_Store)
        return;
    Counts counts;
    if (m_Timeline) {
        counts.calls = m_Timeline->missedCallsCount();
        counts.chats = m_Timeline->missedChatCount();
        counts.voiceMails = m_Timeline->unreadVoiceMailsCount();
    }
    using MenuBar::ActionId;
    const QList<QPair<int, bool>> entries{{ActionId::EMarkAllMessagesAsViewed, offersAll(counts)},
                                          {ActionId::EMarkCallAsViewed, counts.calls > 0},
                                          {ActionId::EMarkChatAsViewed, counts.chats > 0},
                                          {ActionId::EMarkVoiceMailAsViewed, counts.voiceMails > 0}};
    for (const auto& entry : entries) {
        QAction* action = m_Store->getAction(entry.first);
        // The vote is keyed by this object, so it replaces its own earlier vote and leaves other
        // voters' votes alone.
        if (AggregationEnabler* aggregator = action ? MenuActionStore::getCreateAggregator(action) : nullptr)
            aggregator->setEnabled(entry.second, this);
    }
}

} // namespace Utils
