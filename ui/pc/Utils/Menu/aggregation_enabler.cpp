#include "Utils/Menu/aggregation_enabler.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QMenu>

namespace Utils {

AggregationEnabler::AggregationEnabler(QObject* target, bool requireAllEnabled)
    : QObject(target)
    , m_RequireAllEnabled(requireAllEnabled)
{
    if (QAction* action = qobject_cast<QAction*>(target))
        aggregate(action);
    else if (QMenu* menu = qobject_cast<QMenu*>(target))
        aggregate(menu);
}

void AggregationEnabler::watchVoter(QObject* voter)
{
    if (!m_EnabledVotes.contains(voter) && !m_VisibleVotes.contains(voter))
        CONNECT4(voter, &QObject::destroyed, this, &AggregationEnabler::onVoterDestroyed);
}

void AggregationEnabler::setEnabled(bool value, QObject* sender)
{
    CHECK_RETURN(sender);
    watchVoter(sender);
    m_EnabledVotes.insert(sender, value);
    recompute();
}

void AggregationEnabler::setVisible(bool value, QObject* sender)
{
    CHECK_RETURN(sender);
    watchVoter(sender);
    m_VisibleVotes.insert(sender, value);
    recompute();
}

void AggregationEnabler::setEnabled(bool value)
{
    setEnabled(value, sender());
}

void AggregationEnabler::setDisabled(bool value)
{
    setEnabled(!value, sender());
}

void AggregationEnabler::setVisible(bool value)
{
    setVisible(value, sender());
}

void AggregationEnabler::setHidden(bool value)
{
    setVisible(!value, sender());
}

void AggregationEnabler::onVoterDestroyed()
{
    QObject* voter = sender();
    const bool removedVisible = m_VisibleVotes.remove(voter) > 0;
    const bool removedEnabled = m_EnabledVotes.remove(voter) > 0;
    if (removedVisible || removedEnabled)
        recompute();
}

void AggregationEnabler::recompute()
{
    bool newEnabled = true;
    if (!m_EnabledVotes.isEmpty()) {
        const QList<bool> votes = m_EnabledVotes.values();
        newEnabled = m_RequireAllEnabled ? !votes.contains(false) : votes.contains(true);
    }
    if (newEnabled != m_Enabled) {
        m_Enabled = newEnabled;
        emit enabled(newEnabled);
        emit disabled(!newEnabled);
    }

    const bool newVisible = m_VisibleVotes.isEmpty() || !m_VisibleVotes.values().contains(false);
    if (newVisible != m_Visible) {
        m_Visible = newVisible;
        emit visible(newVisible);
        emit hidden(!newVisible);
    }
}

void AggregationEnabler::aggregate(QAction* action)
{
    CHECK_RETURN(action);
    CONNECT4(this, &AggregationEnabler::visible, action, &QAction::setVisible);
    action->setVisible(m_Visible);
    CONNECT4(this, &AggregationEnabler::enabled, action, &QAction::setEnabled);
    action->setEnabled(m_Enabled);
}

void AggregationEnabler::aggregate(QMenu* menu)
{
    CHECK_RETURN(menu);
    aggregate(menu->menuAction());
}

void AggregationEnabler::aggregate(AggregationEnabler* ae)
{
    CHECK_RETURN(this != ae && ae);
    CONNECT4(this, &AggregationEnabler::visible, ae, qOverload<bool>(&AggregationEnabler::setVisible));
    ae->setVisible(m_Visible, this);
    CONNECT4(this, &AggregationEnabler::enabled, ae, qOverload<bool>(&AggregationEnabler::setEnabled));
    ae->setEnabled(m_Enabled, this);
}

AggregationVoter::AggregationVoter(AggregationEnabler* enabler)
    : QObject(enabler)
    , m_Enabler(enabler)
{
    if (m_Enabler) {
        m_Enabler->setEnabled(true, this);
        m_Enabler->setVisible(true, this);
    }
}

void AggregationVoter::setEnabled(bool value)
{
    m_Enabled = value;
    CHECK_RETURN(m_Enabler);
    m_Enabler->setEnabled(value, this);
}

void AggregationVoter::setVisible(bool value)
{
    m_Visible = value;
    CHECK_RETURN(m_Enabler);
    m_Enabler->setVisible(value, this);
}

} // namespace Utils
