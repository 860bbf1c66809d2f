#pragma once

#include <QObject>

namespace Preferences {

// Announces that the user's preferences were saved. One lives for the whole
// run; the login window, the main window and the session's objects listen.
class Watcher : public QObject
{
    Q_OBJECT

public:
    static Watcher* create(QObject* parent);

signals:
    void preferencesChanged();

protected:
    explicit Watcher(QObject* parent);
};

// The watcher of this program: the preferences window calls notify() after it
// saved the user's choices.
class WatcherImpl : public Watcher
{
    Q_OBJECT

public:
    explicit WatcherImpl(QObject* parent);

public slots:
    void notify();
};

} // namespace Preferences
