/*
 * Keeps an entry's enabled vote equal to whether a window is shown. It filters that window's show
 * and hide events and votes again on each of them and on the window's destruction.
 */
#include "Utils/Menu/window_shown_enabler.h"

#include "Utils/Menu/aggregation_enabler.h"
#include "Utils/Menu/menu_action_store.h"

#include <Hyl/Core/Logging/Log.h>

#include <QAction>
#include <QEvent>
#include <QWidget>

namespace Utils {

WindowShownEnabler::WindowShownEnabler(QAction* action, QWidget* window)
    : QObject(action)
    , m_Action(action)
    , m_Window(window)
{
    if (!action || !window)
        return;
    window->installEventFilter(this);
    CONNECT4(window, &QObject::destroyed, this, &WindowShownEnabler::vote);
    vote();
}

bool WindowShownEnabler::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_Window && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        vote();
    // The event always passes on; the filter only watches.
    return QObject::eventFilter(watched, event);
}

void WindowShownEnabler::vote()
{
    if (!m_Action)
        return;
    // A window being destroyed is no longer shown (the guard reads null).
    const bool shown = m_Window && m_Window->isVisible();
    // The vote goes into the aggregator the action store gives for the entry, under this object as
    // voter.
    if (AggregationEnabler* aggregator = MenuActionStore::getCreateAggregator(m_Action))
        aggregator->setEnabled(shown, this);
}

} // namespace Utils
