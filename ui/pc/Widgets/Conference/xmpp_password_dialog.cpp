/*
 * Builds the password prompt for a chat room the user could not enter, and reports the outcome
 * once. The constructor lays out a reason label, a masked field and OK/Cancel buttons, with OK
 * enabled only while the field holds text. OK and Enter go through accept(), which emits
 * passwordEntered and closes the dialog. Cancel and any other close reach closeEvent(), which
 * emits passwordEnterCanceled unless accept() already answered. m_Answered is the one flag both
 * paths share, so exactly one of the two signals is emitted per dialog.
 */
#include "Widgets/Conference/xmpp_password_dialog.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Services/Xmpp/XmppJidValidator.h>
#include <Vyx/Utils/Jid.h>

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Widgets {
namespace Conference {

XmppPasswordDialog::XmppPasswordDialog(const QString& roomJid, int error, Utils::WindowOwner parent)
    : Widgets::Window(parent, false, true)
    , m_RoomJid(roomJid)
{
    setObjectName(QStringLiteral("xmppPasswordDialog"));
    setAttribute(Qt::WA_DeleteOnClose);
    Vyx::Services::Xmpp::XmppJidValidator validator;
    // An ad-hoc group chat gets the generic title; any other room type shows the room's JID as the
    // title.
    const bool groupChat = validator.getRoomType(Vyx::Utils::Jid::user(roomJid), nullptr)
                           == Vyx::Services::Xmpp::XmppJidValidator::AdHocGroupChat;
    setWindowTitle(groupChat ? tr("Group Chat") : roomJid);

    auto* layout = new QVBoxLayout(this);
    // Error 2 selects the wrong-password text; every other value, 1 included, gives the
    // password-required text.
    auto* text
        = new QLabel(error == 2 ? tr("Incorrect password") : tr("A password is required to enter this room"), this);
    text->setObjectName(QStringLiteral("reasonText"));
    text->setTextFormat(Qt::PlainText);
    layout->addWidget(text);
    m_Password = new QLineEdit(this);
    m_Password->setObjectName(QStringLiteral("passwordField"));
    m_Password->setEchoMode(QLineEdit::Password);
    m_Password->setPlaceholderText(tr("Password"));
    layout->addWidget(m_Password);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_Ok = buttons->button(QDialogButtonBox::Ok);
    m_Ok->setObjectName(QStringLiteral("okButton"));
    m_Ok->setEnabled(false);
    m_Ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    CONNECT4(m_Password, &QLineEdit::textChanged, m_Ok,
             [this](const QString& text) { m_Ok->setEnabled(!text.isEmpty()); });
    // Enter reaches accept() even while OK is disabled, so accept() itself has to reject an empty
    // field.
    CONNECT4(m_Password, &QLineEdit::returnPressed, this, &XmppPasswordDialog::accept);
    CONNECT4(buttons, &QDialogButtonBox::accepted, this, &XmppPasswordDialog::accept);
    CONNECT4(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    m_Password->setFocus();
}

void XmppPasswordDialog::accept()
{
    if (m_Answered || m_Password->text().isEmpty())
        return;
    m_Answered = true;
    emit passwordEntered(m_RoomJid, m_Password->text());
    // close() runs closeEvent(), which sees m_Answered already set and so emits no cancel.
    close();
}

void XmppPasswordDialog::closeEvent(QCloseEvent* event)
{
    if (!m_Answered) {
        m_Answered = true;
        emit passwordEnterCanceled(m_RoomJid);
    }
    Widgets::Window::closeEvent(event);
}

} // namespace Conference
} // namespace Widgets
