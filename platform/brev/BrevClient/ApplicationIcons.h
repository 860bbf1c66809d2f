#pragma once

#include "ScrapingObjectManager.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QObject>

namespace BrevClient {

// The icons of the listed applications by process id. requestIcon() reads
// an icon on a worker thread (the X window's _NET_WM_ICON, or a painted
// letter for a demo application) and reports it with iconLoaded(pid) on
// this object's thread, every time it is asked, so that a document showing
// the icon fetches it again. getApplicationIcon() may be called from any
// thread (image providers run on the scene graph's loader threads).
class ApplicationIcons : public QObject
{
    Q_OBJECT

public:
    // Icons are kept at most this size.
    static constexpr int IconSide = 32;

    explicit ApplicationIcons(QObject* parent = nullptr);

    QImage getApplicationIcon(qint64 pid) const;
    Q_INVOKABLE bool hasIcon(qint64 pid) const { return !getApplicationIcon(pid).isNull(); }
    // Reads the icon of each process again.
    void requestIcons(const QList<qint64>& pids);
    void requestIcon(qint64 pid);

    // The icon of a process, read now (null when it has none).
    static QImage readIcon(qint64 pid);

signals:
    void iconLoaded(qint64 pid);

private:
    void store(qint64 pid, const QImage& icon);

    mutable QMutex m_Mutex;
    QHash<qint64, QImage> m_Icons;
    // Icons being read (user-interface thread only).
    QHash<FutureBase*, ImageFuturePointer> m_Pending;
};

} // namespace BrevClient
