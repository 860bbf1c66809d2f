#pragma once

// One enabled and one visible state made of the votes of several voters.
// An enabler bound to a QAction (or a QMenu's menu action) drives its
// enabled and visible states; chained into another enabler it counts there
// as one voter.

#include <QHash>
#include <QObject>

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

    void aggregate(QAction* action);
    void aggregate(QMenu* menu);
    void aggregate(AggregationEnabler* other);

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

private:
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
