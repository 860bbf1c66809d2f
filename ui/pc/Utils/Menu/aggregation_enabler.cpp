/*
 * Combines the enabled and visible votes of many voters into one state per enabler. A voter votes
 * through setEnabled or setVisible, either naming itself or as the sender of a signal. Each vote
 * updates a hash and a count of false votes. recompute turns those counts into the enabler's
 * state, sets it directly on the bound target action, and emits signals that aggregated actions
 * and chained enablers follow. followEntries makes a menu a voter whose votes are recounted from
 * its entries through an event filter, and AggregationVoter lets QML vote through properties.
 */
#include "Utils/Menu/aggregation_enabler.h"

#include <Hyl/Core/Logging/Log.h>

#include "Utils/Menu/menu_label.h"

#include <QAction>
#include <QEvent>
#include <QMenu>

namespace Utils {

AggregationEnabler::AggregationEnabler(QObject* target, bool requireAllEnabled)
    : QObject(target)
    , m_RequireAllEnabled(requireAllEnabled)
{
    // Any other kind of target leaves m_Target null, and the enabler then only emits its signals.
    if (QAction* action = qobject_cast<QAction*>(target))
        m_Target = action;
    else if (QMenu* menu = qobject_cast<QMenu*>(target))
        m_Target = menu->menuAction();
    // Both states start true, so a bound target is shown and enabled until some voter votes
    // otherwise.
    if (m_Target) {
        m_Target->setVisible(m_Visible);
        m_Target->setEnabled(m_Enabled);
    }
}

void AggregationEnabler::watchVoter(QObject* voter)
{
    // A voter that already has a vote is already connected. The callers must therefore run this
    // before vote() inserts the first vote, or that voter would never be watched.
    if (m_EnabledVotes.contains(voter) || m_VisibleVotes.contains(voter))
        return;
    // A voter that owns the enabler (the menu it follows, the bar of a
    // top-level menu) takes the enabler with it: nothing to count out.
    for (const QObject* owner = parent(); owner; owner = owner->parent())
        if (owner == voter)
            return;
    // This connection is what makes a destroyed voter's votes stop counting.
    CONNECT4(voter, &QObject::destroyed, this, &AggregationEnabler::onVoterDestroyed);
}

bool AggregationEnabler::vote(QHash<QObject*, bool>& votes, QObject* voter, bool value, int* falseVotes)
{
    auto it = votes.find(voter);
    if (it != votes.end()) {
        if (it.value() == value)
            return false;
        // Flipping to true removes one false vote and flipping to false adds one. For example,
        // with 2 false votes out of 3, one voter turning true leaves 1.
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
    // A null voter is stopped here. That happens when the one-argument slot is called directly
    // rather than from a signal, because sender() is then null.
    CHECK_RETURN(sender);
    // The same vote again (the usual case while states are re-read) costs
    // one lookup.
    auto known = m_EnabledVotes.constFind(sender);
    if (known != m_EnabledVotes.cend() && known.value() == value)
        return;
    watchVoter(sender);
    // The same vote again changes nothing.
    if (vote(m_EnabledVotes, sender, value, &m_FalseEnabledVotes))
        recompute();
}

void AggregationEnabler::setVisible(bool value, QObject* sender)
{
    CHECK_RETURN(sender);
    auto known = m_VisibleVotes.constFind(sender);
    if (known != m_VisibleVotes.cend() && known.value() == value)
        return;
    watchVoter(sender);
    if (vote(m_VisibleVotes, sender, value, &m_FalseVisibleVotes))
        recompute();
}

// The sender of the signal is the voter, so each connected object counts separately.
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

// No destroyed connection is made here. The voter must call forgetVoter itself before it goes, or
// its vote keeps counting.
void AggregationEnabler::setVisibleUnwatched(bool value, QObject* voter)
{
    CHECK_RETURN(voter);
    if (vote(m_VisibleVotes, voter, value, &m_FalseVisibleVotes))
        recompute();
}

void AggregationEnabler::onVoterDestroyed()
{
    // The voter is being destroyed. Its pointer serves only as a hash key and is never
    // dereferenced.
    forgetVoter(sender());
}

void AggregationEnabler::forgetVoter(QObject* voter)
{
    bool removed = false;
    auto visible = m_VisibleVotes.find(voter);
    if (visible != m_VisibleVotes.end()) {
        // Removing a false vote lowers its count, so the counts keep matching the hashes.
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
    // With no enabled votes at all, the state is enabled. Example with 3 votes, 1 false: requiring
    // all gives disabled, while otherwise the 2 true votes give enabled.
    if (!m_EnabledVotes.isEmpty()) {
        const int trueVotes = m_EnabledVotes.size() - m_FalseEnabledVotes;
        newEnabled = m_RequireAllEnabled ? m_FalseEnabledVotes == 0 : trueVotes > 0;
    }
    if (newEnabled != m_Enabled) {
        m_Enabled = newEnabled;
        if (m_Target)
            m_Target->setEnabled(newEnabled);
        emit enabled(newEnabled);
        emit disabled(!newEnabled);
    }

    // Visibility always needs every voter. One false vote hides the target, and no votes at all
    // show it.
    const bool newVisible = m_FalseVisibleVotes == 0;
    if (newVisible != m_Visible) {
        m_Visible = newVisible;
        if (m_Target)
            m_Target->setVisible(newVisible);
        emit visible(newVisible);
        emit hidden(!newVisible);
    }
}

void AggregationEnabler::aggregate(QAction* action)
{
    CHECK_RETURN(action);
    // Only the visible and enabled signals are bound. The action takes the current state at once,
    // because those signals fire only on later changes.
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
    // This enabler becomes a single voter in `ae`. The first votes name `this` explicitly, and
    // later ones arrive as signals whose sender is `this`, so both count as the same voter.
    CONNECT4(this, &AggregationEnabler::visible, ae, qOverload<bool>(&AggregationEnabler::setVisible));
    ae->setVisible(m_Visible, this);
    CONNECT4(this, &AggregationEnabler::enabled, ae, qOverload<bool>(&AggregationEnabler::setEnabled));
    ae->setEnabled(m_Enabled, this);
}

void AggregationEnabler::followEntries(QMenu* menu, bool visibleToo)
{
    CHECK_RETURN(menu);
    // Only the first menu and its visibility rule are kept. A later call, whatever menu it passes,
    // just recounts the first one.
    if (!m_FollowedMenu) {
        m_FollowedMenu = menu;
        m_FollowVisible = visibleToo;
        // One filter per menu instead of connections per entry.
        menu->installEventFilter(this);
    }
    countEntries();
}

bool AggregationEnabler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_FollowedMenu) {
        switch (event->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged: countEntries(); break;
        case QEvent::ActionRemoved:
            // The entry is still in the menu (it may be being destroyed):
            // counted out on the next pass of the event loop.
            QMetaObject::invokeMethod(this, &AggregationEnabler::countEntries, Qt::QueuedConnection);
            break;
        default: break;
        }
    }
    // Events are only observed, never consumed.
    return QObject::eventFilter(watched, event);
}

void AggregationEnabler::countEntries()
{
    if (!m_FollowedMenu)
        return;
    bool anyEnabled = false;
    bool anyVisible = false;
    const QList<QAction*> entries = m_FollowedMenu->actions();
    for (const QAction* action : entries) {
        // The loop stops once the result can no longer change: an enabled entry has been found,
        // plus a visible one when visibility is followed.
        if (action->isSeparator() || qobject_cast<const MenuLabel*>(action))
            continue;
        anyEnabled = anyEnabled || action->isEnabled();
        anyVisible = anyVisible || action->isVisible();
        if (anyEnabled && (anyVisible || !m_FollowVisible))
            break;
    }
    // The menu itself is the voter. An empty menu, or one holding only separators and labels,
    // votes disabled and, with visibleToo, hidden.
    setEnabled(anyEnabled, m_FollowedMenu);
    if (m_FollowVisible)
        setVisible(anyVisible, m_FollowedMenu);
}

// The voter is a child of its enabler and votes enabled and visible at once, so it counts in both
// hashes from creation. Its stored values still change without an enabler, so QML reads back what
// it wrote.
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
