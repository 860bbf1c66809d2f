#include "Utils/Menu/proxy_action.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>

namespace Utils {

ProxyAction::ProxyAction(QAction* source, QObject* parent)
    : QAction(parent)
    , m_Action(source)
{
    if (source) {
        // The source re-emits triggered(bool) with the proxy's checked state;
        // the source's own checked state does not flip.
        CONNECT4(this, &QAction::triggered, source, &QAction::triggered);
        CONNECT4(source, &QAction::changed, this, qOverload<>(&ProxyAction::onActionChanged));
        CONNECT4(source, &QObject::destroyed, this, &ProxyAction::onActionDestroyed);
        setCheckable(source->isCheckable());
    }
    onActionChanged(source);
}

void ProxyAction::copyShortcut(QAction* proxy, const QAction* source)
{
    CHECK_RETURN(proxy && source);
    proxy->setShortcut(source->shortcut());
    proxy->setShortcutContext(source->shortcutContext());
}

void ProxyAction::onActionChanged(const QAction* action)
{
    CHECK_RETURN(action && action == m_Action);
    setChecked(action->isChecked());
    if (!action->text().isEmpty())
        setText(action->text());
    setIcon(action->icon());

    // Most mirrors have no other voter: they take the source's states
    // directly, and only one that was given an enabler votes through it.
    if (AggregationEnabler* aggregator = MenuActionStore::findAggregator(this)) {
        voteInto(aggregator);
        return;
    }
    setEnabled(action->isEnabled());
    setVisible(action->isVisible());
}

void ProxyAction::voteInto(AggregationEnabler* aggregator)
{
    CHECK_RETURN(aggregator);
    if (m_Action) {
        aggregator->setEnabled(m_Action->isEnabled(), m_Action.data());
        aggregator->setVisible(m_Action->isVisible(), m_Action.data());
    } else {
        // The source went while the menu was open: the entry stays, inert.
        aggregator->setEnabled(false, this);
    }
}

void ProxyAction::onActionChanged()
{
    onActionChanged(qobject_cast<const QAction*>(sender()));
}

void ProxyAction::onActionDestroyed()
{
    m_Action = nullptr;
    if (m_MenuOpen) {
        if (AggregationEnabler* aggregator = MenuActionStore::findAggregator(this))
            aggregator->setEnabled(false, this);
        else
            setEnabled(false);
    } else {
        deleteLater();
    }
}

void ProxyAction::onMenuAboutToShow()
{
    m_MenuOpen = true;
}

void ProxyAction::onMenuAboutToHide()
{
    m_MenuOpen = false;
    if (!m_Action)
        QMetaObject::invokeMethod(this, "deleteLater", Qt::QueuedConnection);
}

} // namespace Utils
