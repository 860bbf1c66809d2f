#pragma once

// A QAction that mirrors another one, so that an entry shown in several
// menus of one window has a single real action behind it.

#include <QAction>
#include <QPointer>

namespace Utils {

class AggregationEnabler;

class ProxyAction : public QAction
{
    Q_OBJECT

public:
    ProxyAction(QAction* source, QObject* parent);

    QAction* sourceAction() const { return m_Action; }
    // The proxy takes the source's shortcut and shortcut context.
    static void copyShortcut(QAction* proxy, const QAction* source);
    // Once the mirror has an enabler of its own, the source's states are
    // its votes there (a mirror without one takes them directly).
    void voteInto(AggregationEnabler* aggregator);

public slots:
    void onActionChanged(const QAction* act);
    void onActionChanged();
    void onActionDestroyed();
    void onMenuAboutToHide();
    void onMenuAboutToShow();

private:
    QPointer<QAction> m_Action;
    bool m_MenuOpen = false;
};

} // namespace Utils
