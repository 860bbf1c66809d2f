#pragma once

#include <QObject>

namespace Preferences {

// Announces that the user's preferences were saved. One lives for the whole
// run; the login window, the main window and the session's objects listen.
// Bursts are coalesced: however many changed() calls come while the event
// loop is busy, listeners hear one preferencesChanged() once control returns
// to the event loop, after the saving code has finished.
class Watcher : public QObject
{
    Q_OBJECT

public:
    static Watcher* create(QObject* parent);

signals:
    void preferencesChanged();
    void dynamicProfileEnabled();

public slots:
    // Preferences were saved.
    virtual void changed() = 0;
    // Relayed from the preferences window; emits dynamicProfileEnabled() at
    // once, without coalescing.
    virtual void qualityDetectionEnabled() = 0;

protected:
    explicit Watcher(QObject* parent);
};

// The watcher of this program: changed() queues one scheduledChange() per
// call; the first that runs announces, the others find nothing pending.
class WatcherImpl : public Watcher
{
    Q_OBJECT

public:
    explicit WatcherImpl(QObject* parent);

signals:
    void scheduleChanged();

public slots:
    void qualityDetectionEnabled() override;
    void changed() override;
    void scheduledChange();

private:
    bool m_Pending = true;
};

} // namespace Preferences
