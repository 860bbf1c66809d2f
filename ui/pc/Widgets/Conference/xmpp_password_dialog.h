#pragma once

#include "Widgets/window.h"

class QLineEdit;
class QPushButton;

namespace Widgets {
namespace Conference {

// Asks for a chat room's password after the room refused the user: "A
// password is required to enter this room" (error 1) or "Incorrect
// password" (error 2). OK sends the password, Cancel (or closing the
// window) gives up; either is told once. Deletes itself when closed.
class XmppPasswordDialog : public Widgets::Window
{
    Q_OBJECT

public:
    XmppPasswordDialog(const QString& roomJid, int error, Utils::WindowOwner parent);

    QString roomJid() const { return m_RoomJid; }

signals:
    void passwordEntered(const QString& roomJid, const QString& password);
    void passwordEnterCanceled(const QString& roomJid);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void accept();

    QString m_RoomJid;
    QLineEdit* m_Password;
    QPushButton* m_Ok;
    bool m_Answered = false;
};

} // namespace Conference
} // namespace Widgets
