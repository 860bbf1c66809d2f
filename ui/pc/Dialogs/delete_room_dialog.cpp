#include "Dialogs/delete_room_dialog.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dialogs {

namespace {
const QString ConfirmKey = QStringLiteral("settings/confirmations/deleteChatRoom");
}

DeleteRoomDialog::DeleteRoomDialog(const QString& roomJid, const QString& roomName, QWidget* parent)
    : Widgets::Window(parent, false, true)
    , m_RoomJid(roomJid)
{
    setObjectName(QStringLiteral("deleteRoomDialog"));
    setWindowTitle(tr("Delete Room"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    const QString name = roomName.trimmed().isEmpty() ? roomJid : roomName;
    auto* text = new QLabel(tr("Are you sure you want to delete the room \"%1\"? Everyone in it will leave, and "
                               "it cannot be restored.")
                                .arg(name.left(200)),
                            this);
    text->setObjectName(QStringLiteral("questionText"));
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    layout->addWidget(text);
    m_AlwaysAsk = new QCheckBox(tr("Always ask before deleting a chat room"), this);
    m_AlwaysAsk->setObjectName(QStringLiteral("alwaysAsk"));
    m_AlwaysAsk->setChecked(Vyx::Settings(Vyx::Settings::User).value(ConfirmKey, true).toBool());
    layout->addWidget(m_AlwaysAsk);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    QPushButton* remove = buttons->addButton(tr("Delete"), QDialogButtonBox::AcceptRole);
    remove->setObjectName(QStringLiteral("deleteButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
    layout->addWidget(buttons);
    CONNECT4(buttons, &QDialogButtonBox::accepted, this, &DeleteRoomDialog::confirm);
    CONNECT4(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
}

void DeleteRoomDialog::confirm()
{
    Vyx::Settings settings(Vyx::Settings::User);
    settings.setValue(ConfirmKey, m_AlwaysAsk->isChecked());
    emit accepted(m_RoomJid);
    close();
}

} // namespace Dialogs
