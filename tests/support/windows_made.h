#pragma once

// Notes every communications window made while it lives, with the id of
// its session, in the order they were made, whether the window lives on or
// goes in the same pass. A window receives events from its construction on
// (its panes are added to it there): the first one that reaches it as a
// whole window is when it is noted.
//
//   TestSupport::WindowsMade made;
//   ...
//   QCOMPARE(made.sessionIds(), (QStringList{"session-1"}));

#include "libqml/components/communicationswindow/communications_window.h"

#include <Vyx/Controllers/CommunicationSession.h>

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

namespace TestSupport {

class WindowsMade : public QObject
{
public:
    WindowsMade() { QCoreApplication::instance()->installEventFilter(this); }
    ~WindowsMade() override { QCoreApplication::instance()->removeEventFilter(this); }

    int count() const { return m_SessionIds.size(); }
    QStringList sessionIds() const { return m_SessionIds; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        Q_UNUSED(event)
        if (!watched->isWidgetType() || m_Live.contains(watched))
            return false;
        auto* window = qobject_cast<QML::CommunicationsWindow*>(watched);
        if (!window)
            return false;
        m_Live.insert(watched);
        m_SessionIds.append(window->getSession() ? window->getSession()->getId() : QString());
        connect(watched, &QObject::destroyed, this, [this](QObject* gone) { m_Live.remove(gone); });
        return false;
    }

private:
    QSet<QObject*> m_Live;
    QStringList m_SessionIds;
};

} // namespace TestSupport
