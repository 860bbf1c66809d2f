#pragma once

// One enabled and one visible state made of the votes of several voters.
// An enabler bound to a QAction (or a QMenu's menu action) drives its
// enabled and visible states; chained into another enabler it counts there
// as one voter.

#include <QHash>
#include <QObject>
#include <QPointer>

class QAction;
class QMenu;

namespace Utils {

class AggregationEnabler : public QObject
{
    Q_OBJECT

public:
    // The target becomes the parent; a QAction or QMenu target is aggregated.
    AggregationEnabler(QObject* target, bool requireAllEnabled);

    void setEnabled(bool enabled, QObject* voter);
    void setVisible(bool visible, QObject* voter);
    // A vote of a voter that takes its votes back itself (forgetVoter)
    // before it goes: it is not watched for its destruction (one voting on
    // many enablers would otherwise get a connection from each).
    void setVisibleUnwatched(bool visible, QObject* voter);
    // The voter's votes no longer count.
    void forgetVoter(QObject* voter);

    void aggregate(QAction* action);
    void aggregate(QMenu* menu);
    void aggregate(AggregationEnabler* other);

    // The enabler of a menu (its target) follows the menu's entries: it
    // votes, as the menu, enabled while one entry is enabled and, with
    // `visibleToo`, visible while one is visible (separators and labels do
    // not count). It hears of every entry added, changed or removed, also
    // later. The first rule stays; a further call counts the entries again.
    void followEntries(QMenu* menu, bool visibleToo);
    bool followsEntries() const { return m_FollowedMenu != nullptr; }

    bool isEnabled() const { return m_Enabled; }
    bool isVisible() const { return m_Visible; }
    bool requiresAllEnabled() const { return m_RequireAllEnabled; }
    // Whether this is the one enabler of its parent that every binder
    // shares (see MenuActionStore::getCreateAggregator).
    bool isObjectAggregator() const { return m_ObjectAggregator; }
    void setObjectAggregator(bool own) { m_ObjectAggregator = own; }

signals:
    void enabled(bool enabled);
    void disabled(bool disabled);
    void visible(bool visible);
    void hidden(bool hidden);

public slots:
    // The sender is the voter.
    void setEnabled(bool enabled);
    void setDisabled(bool disabled);
    void setVisible(bool visible);
    void setHidden(bool hidden);
    void onVoterDestroyed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void countEntries();
    // Records a vote; false when the voter already voted so.
    static bool vote(QHash<QObject*, bool>& votes, QObject* voter, bool value, int* falseVotes);
    void watchVoter(QObject* voter);
    void recompute();

    QHash<QObject*, bool> m_EnabledVotes;
    QHash<QObject*, bool> m_VisibleVotes;
    bool m_Enabled = true;
    bool m_Visible = true;
    // The false votes of each kind, so that a new state needs no pass over
    // all of them.
    int m_FalseEnabledVotes = 0;
    int m_FalseVisibleVotes = 0;
    bool m_RequireAllEnabled;
    bool m_ObjectAggregator = false;
    QMenu* m_FollowedMenu = nullptr;
    bool m_FollowVisible = false;
    // The action of the enabler's own target (the QAction it is a child
    // of, or its QMenu's menu action): set directly instead of through a
    // connection (guarded: a menu's own action goes before the menu's
    // other children).
    QPointer<QAction> m_Target;
};

// A voter for QML: writing its properties votes into its enabler.
class AggregationVoter : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible)

public:
    explicit AggregationVoter(AggregationEnabler* enabler);

    bool isEnabled() const { return m_Enabled; }
    bool isVisible() const { return m_Visible; }
    void setEnabled(bool enabled);
    void setVisible(bool visible);

private:
    AggregationEnabler* m_Enabler;
    bool m_Enabled = true;
    bool m_Visible = true;
};

} // namespace Utils
