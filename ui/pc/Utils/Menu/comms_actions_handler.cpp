/*
 * Keeps the store's menu entries for the layout's core-action items bound to the provider's
 * matching core actions. The constructor connects three session signals to onCheckActions and runs
 * it once, so entries are rebound at creation and after every session change. Each pass looks up
 * an entry's QAction in the store and the core action in the provider by the same id. It then
 * relinks the two and feeds the entry's aggregator the core action's enabled state, plus this
 * handler's own visible and enabled values, which are true only when the provider has that action.
 */
#include "Utils/Menu/comms_actions_handler.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Actions/Action.h>
#include <Vyx/Actions/Provider.h>
#include <Vyx/Controllers/CommunicationSession.h>

#include <QAction>

namespace Utils {

using Vyx::Controllers::CommunicationSession;

CommsActionsHandler::CommsActionsHandler(MenuActionStore* store, const MenuBarLayout& layout,
                                         CommunicationSession* session, Vyx::Actions::Provider* provider,
                                         QObject* parent)
    : QObject(parent)
    , m_Store(store)
    , m_Layout(layout)
    , m_ActionsProvider(provider)
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this);
    if (session) {
        CONNECT3(session, &CommunicationSession::sessionStateChanged, &CommsActionsHandler::onCheckActions);
        CONNECT3(session, &CommunicationSession::videoStateChanged, &CommsActionsHandler::onCheckActions);
        CONNECT3(session, &CommunicationSession::chatActiveChanged, &CommsActionsHandler::onCheckActions);
    }
    // The signals only report later changes, so this first pass binds the entries now. With a null
    // session it is the only pass.
    onCheckActions();
}

CommsActionsHandler::~CommsActionsHandler()
{
    LOG_DEBUG() << "handler: " << static_cast<const void*>(this);
}

void CommsActionsHandler::onCheckActions()
{
    for (const MenuBarLayoutItem& item : m_Layout.getActionItems(true)) {
        if (item.getType() != MenuBar::ItemType::EVyxAction) {
            LOG_ERROR() << "invalid type: " << MenuBar::enumToString(item.getType());
            // Only core-action items are bound here; any other item type is logged, asserted and
            // skipped.
            CHECK_STATEMENT(false);
            continue;
        }
        const int id = item.getId();
        QAction* action = m_Store ? m_Store->getVyxAction(id) : nullptr;
        Vyx::Actions::Action* core = nullptr;
        // Without a provider the entry's links and aggregator are left as they were. Core stays
        // null, so the trace reports the entry as not connected.
        if (action && !m_ActionsProvider) {
            LOG_ERROR() << "m_ActionsProvider"
                        << " failed. Continuing/breaking with failed assertion";
        } else if (action) {
            const QString text = m_Store->getText(id);
            if (!text.isEmpty())
                action->setText(text);
            AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(action);
            core = m_ActionsProvider->getActionById(id);
            if (core && aggregator) {
                // The old links go first, so that passes do not add up.
                QObject::disconnect(action, nullptr, core, nullptr);
                QObject::disconnect(core, nullptr, action, nullptr);
                QObject::disconnect(core, nullptr, aggregator, nullptr);
                core->linkQAction(action, false);
                // Seeds the aggregator with the core action's current state, since the enabled
                // signal connected below only reports later changes.
                aggregator->setEnabled(core->isEnabled(), core);
                CONNECT4(core, &Vyx::Actions::Action::enabled, aggregator,
                         qOverload<bool>(&AggregationEnabler::setEnabled));
            }
            if (aggregator) {
                // Passes this handler as the second argument, apart from the core action's value.
                // A provider lacking this id therefore hides and disables the entry.
                aggregator->setVisible(core != nullptr, this);
                aggregator->setEnabled(core != nullptr, this);
            }
        }
        LOG_TRACE() << "Vyx action: " << Vyx::Actions::Action::enumToString(id)
                    << " has action in store: " << (action != nullptr) << " is connected: " << (core != nullptr)
                    << " is visible: " << (action && action->isVisible())
                    << " is enabled: " << (action && action->isEnabled());
    }
}

} // namespace Utils
