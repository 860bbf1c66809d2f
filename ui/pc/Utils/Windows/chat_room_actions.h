#pragma once

// The pop-up menu of one chat room in the main window's room list: "Join
// Room", "Edit Room", a separator and "Delete Room". Each action carries the
// room's address and name as the properties "roomJid" and "roomName"; a
// choice becomes a signal with them, which the constructor connects to the
// object doing the work (the session controller joins, the chats controller
// fetches the configuration, the chat helper asks before deleting). A room
// the service destroys while its menu is open disables that menu's entries;
// a choice that still arrives for it does nothing and is logged.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

class QMenu;

namespace Utils {

class ChatRoomActions : public QObject
{
    Q_OBJECT

public:
    // Each collaborator may be null (its choice then reaches nobody); one of
    // the wrong type is logged and left unconnected.
    ChatRoomActions(QObject* sessionController, QObject* chatController, QObject* chatHelper, QObject* parent);

    // A new parentless menu; the caller owns it.
    Q_INVOKABLE QMenu* createMenu(const QString& roomJid, const QString& roomName);

signals:
    void requestRoomConfig(const QString& roomJid);
    void createGroupChat(const QString& roomJid);
    void deleteRoom(const QString& roomJid, const QString& roomName);

public slots:
    void joinRoom();
    void editRoom();
    void deleteRoom();
    // The service destroyed the room: its open menus' entries disable.
    void roomGone(const QString& roomJid);

private:
    // False (logged) when the entry's room is gone.
    bool stillThere(const QAction* action, const char* choice) const;

    QList<QPointer<QAction>> m_Actions;
};

} // namespace Utils
