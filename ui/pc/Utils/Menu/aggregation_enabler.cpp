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

bool AggregationEnabler::vote(QHash<QObject*, bool>& votes, QObject* voter, bool value, int* falseVotes)
{
    auto it = votes.find(voter);
    if (it != votes.end()) {
        if (it.value() == value)
            return false;
        it.value() = value;
        *falseVotes += value ? -1 : 1;
        return true;
    }
    votes.insert(voter, value);
    if (!value)
        ++*falseVotes;
    return true;
}

void AggregationEnabler::setEnabled(bool value, QObject* sender)
{
    CHECK_RETURN(sender);
    watchVoter(sender);
    // The same vote again changes nothing.
    if (vote(m_EnabledVotes, sender, value, &m_FalseEnabledVotes))
        recompute();
}

void AggregationEnabler::setVisible(bool value, QObject* sender)
{
    CHECK_RETURN(sender);
    watchVoter(sender);
    if (vote(m_VisibleVotes, sender, value, &m_FalseVisibleVotes))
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
    bool removed = false;
    auto visible = m_VisibleVotes.find(voter);
    if (visible != m_VisibleVotes.end()) {
        m_FalseVisibleVotes -= visible.value() ? 0 : 1;
        m_VisibleVotes.erase(visible);
        removed = true;
    }
    auto enabled = m_EnabledVotes.find(voter);
    if (enabled != m_EnabledVotes.end()) {
        m_FalseEnabledVotes -= enabled.value() ? 0 : 1;
        m_EnabledVotes.erase(enabled);
        removed = true;
    }
    if (removed)
        recompute();
}

void AggregationEnabler::recompute()
{
    bool newEnabled = true;
    if (!m_EnabledVotes.isEmpty()) {
        const int trueVotes = m_EnabledVotes.size() - m_FalseEnabledVotes;
        newEnabled = m_RequireAllEnabled ? m_FalseEnabledVotes == 0 : trueVotes > 0;
    }
    if (newEnabled != m_Enabled) {
        m_Enabled = newEnabled;
        emit enabled(newEnabled);
        emit disabled(!newEnabled);
    }

    const bool newVisible = m_FalseVisibleVotes == 0;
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
