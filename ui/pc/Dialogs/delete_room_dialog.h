#pragma once

#include "Widgets/window.h"

class QCheckBox;
class QLabel;
class QPushButton;

namespace Dialogs {

// "Delete Room?": asks before a chat room is deleted. Delete and Cancel both
// store the "always ask" check box in "settings/confirmations/deleteChatRoom"
// and close; Delete then emits accepted(roomJid). The window's close button
// stores nothing and deletes nothing. Deletes itself when closed.
class DeleteRoomDialog : public Widgets::Window
{
    Q_OBJECT

public:
    DeleteRoomDialog(const QString& roomJid, const QString& roomName, Utils::WindowOwner parent);

signals:
    void accepted(const QString& roomJid);

public slots:
    void checkAlwaysAskStatus();
    void accepted();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();

    QString m_RoomJid;
    QString m_RoomName;
    QLabel* m_Label = nullptr;
    QCheckBox* m_AlwaysAsk = nullptr;
    QPushButton* m_YesButton = nullptr;
    QPushButton* m_NoButton = nullptr;
};

} // namespace Dialogs
