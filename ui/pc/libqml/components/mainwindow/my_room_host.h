#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

namespace Vyx {
class Client;
namespace Sessions {
class SessionManagerBase;
}
} // namespace Vyx
namespace Utils {
class MenuActionStore;
class MyRoomHelper;
} // namespace Utils

namespace QML {

// The main window's my room: whether the session has a room and whether it
// is ready, the room's tool tip, the invitations (to the clipboard or as a
// new e-mail) and joining a room (the user's own for an empty id). The
// menu bar's My Room and my-room invitation entries are offered, and do
// this, once the session has a room service.
class MyRoomHost : public QObject
{
    Q_OBJECT

public:
    // `menuBar` holds the entries (may be null).
    MyRoomHost(Vyx::Client* client, Vyx::Sessions::SessionManagerBase* session, Utils::MenuActionStore* menuBar,
               QObject* parent);

    bool hasMyRoom() const;
    bool isMyRoomReady() const { return m_MyRoomReady; }
    QString getMyRoomToolTip() const;

public slots:
    // The room is ready (told once).
    void myRoomReady();
    void copyInvitation();
    void sendInvitation();
    // The my-room area starts the room (the user's own for an empty id) and
    // the session joins it; logged and nothing without the room service.
    void startRoom(const QString& roomId);
    void startMyRoom() { startRoom(QString()); }

signals:
    void myRoomReadyChanged();

private:
    Utils::MyRoomHelper* helper();

    QPointer<Vyx::Client> m_Client;
    QPointer<Vyx::Sessions::SessionManagerBase> m_Session;
    QPointer<Utils::MyRoomHelper> m_MyRoomHelper;
    bool m_MyRoomReady = false;
};

} // namespace QML
