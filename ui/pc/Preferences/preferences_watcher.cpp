#include "Preferences/preferences_watcher.h"

namespace Preferences {

Watcher::Watcher(QObject* parent)
    : QObject(parent)
{
}

Watcher* Watcher::create(QObject* parent)
{
    return new WatcherImpl(parent);
}

WatcherImpl::WatcherImpl(QObject* parent)
    : Watcher(parent)
{
}

void WatcherImpl::notify()
{
    emit preferencesChanged();
}

} // namespace Preferences
