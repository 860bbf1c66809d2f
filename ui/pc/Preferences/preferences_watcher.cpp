/*
 * Turns save notices into one deferred preferencesChanged(). Each changed() sets a pending flag
 * and queues scheduledChange(), which announces only while the flag is still set.
 * qualityDetectionEnabled() relays its signal at once.
 */
#include "Preferences/preferences_watcher.h"

#include <Hyl/Core/Logging/Log.h>

#include <QDebug>

namespace Preferences {

Watcher::Watcher(QObject* parent)
    : QObject(parent)
{}

Watcher* Watcher::create(QObject* parent)
{
    return new WatcherImpl(parent);
}

WatcherImpl::WatcherImpl(QObject* parent)
    : Watcher(parent)
{
    // Queued: the announcement leaves the saving code and runs from the
    // event loop.
    CONNECT5(this, &WatcherImpl::scheduleChanged, this, &WatcherImpl::scheduledChange, Qt::QueuedConnection);
}

void WatcherImpl::qualityDetectionEnabled()
{
    qDebug() << "Quality Detection Enabled";
    emit dynamicProfileEnabled();
}

void WatcherImpl::changed()
{
    qDebug() << "settings updated";
    m_Pending = true;
    emit scheduleChanged();
}

void WatcherImpl::scheduledChange()
{
    // Later queued calls from the same burst arrive here, after the first has cleared the flag,
    // and announce nothing.
    if (!m_Pending)
        return;
    m_Pending = false;
    emit preferencesChanged();
}

} // namespace Preferences
