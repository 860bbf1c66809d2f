#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QDragEnterEvent;
class QDropEvent;

namespace Vyx {
namespace Controllers {
class CommunicationSession;
}
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx

namespace QML {

// What is dropped on a communications window: files (offered to the party
// of a one-to-one session whose session manager carries file transfers)
// and contacts (added to the session while it takes more people). Made by
// the window, its child; the window hands it its drag and drop events.
class CommsDrops : public QObject
{
    Q_OBJECT

public:
    // The most files one drop sends; the rest are left out (logged).
    static constexpr int MaxFiles = 100;

    CommsDrops(Vyx::Sessions::SessionManagerBase* sessionManager, Vyx::Controllers::CommunicationSession* session,
               QObject* parent);

    // Whether dropped files may go to the party.
    bool filesMayBeDropped() const;
    void dragEnter(QDragEnterEvent* event);
    void drop(QDropEvent* event);

signals:
    // A file could not be sent (the transcript says why).
    void fileNotSent(const QString& peer, const QString& fileName, const QString& reason);
    // Files of a forbidden type were left out.
    void filesRejectedByExtension();
    // A drop on a window with its session was taken.
    void dropped();

private:
    void dropFiles(const QList<QUrl>& urls);

    QPointer<Vyx::Sessions::SessionManagerBase> m_SessionManager;
    QPointer<Vyx::Controllers::CommunicationSession> m_Session;
};

} // namespace QML
