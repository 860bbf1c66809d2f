#pragma once

#include "Widgets/window.h"

class QCheckBox;

namespace Dialogs {

// Asks before a chat room is deleted. "Delete" stores the check box in
// "settings/confirmations/deleteChatRoom", emits accepted(roomJid) and
// closes; "Cancel" only closes. Deletes itself when closed.
class DeleteRoomDialog : public Widgets::Window
{
    Q_OBJECT

public:
    DeleteRoomDialog(const QString& roomJid, const QString& roomName, QWidget* parent = nullptr);

signals:
    void accepted(const QString& roomJid);

private:
    void confirm();

    QString m_RoomJid;
    QCheckBox* m_AlwaysAsk;
};

} // namespace Dialogs
