/*
 * Asks the user to confirm deleting one chat room and remembers whether to ask again next time.
 * The constructor builds the label, the "always ask" check box and the Delete and Cancel buttons,
 * then wires them. Each button first stores the check box through checkAlwaysAskStatus and then
 * closes the window. Delete then also emits accepted with the room JID given at construction.
 * retranslate fills every visible text and runs again on each language change.
 */
#include "Dialogs/delete_room_dialog.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Dialogs {

namespace {
// Written on every Delete or Cancel press, with the check box state at that moment.
const QString ConfirmKey = QStringLiteral("settings/confirmations/deleteChatRoom");
// A name from the service is shown whole up to this length, then cut.
constexpr int NameShown = 200;

QString roomDeletionText(const char* text)
{
    return QCoreApplication::translate("ConfirmRoomDeletion", text);
}
} // namespace

DeleteRoomDialog::DeleteRoomDialog(const QString& roomJid, const QString& roomName, Utils::WindowOwner parent)
    : Widgets::Window(parent, false, true)
    , m_RoomJid(roomJid)
    , m_RoomName(roomName)
{
    setObjectName(QStringLiteral("deleteRoomDialog"));
    // Closing through any path schedules the widget's deletion, so one instance answers one
    // question.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(292, 83);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    m_Label = new QLabel(this);
    m_Label->setObjectName(QStringLiteral("label"));
    // Plain text, so markup inside a room name is shown literally rather than interpreted.
    m_Label->setTextFormat(Qt::PlainText);
    m_Label->setWordWrap(true);
    layout->addWidget(m_Label);
    m_AlwaysAsk = new QCheckBox(this);
    m_AlwaysAsk->setObjectName(QStringLiteral("alwaysAskCheckBox"));
    m_AlwaysAsk->setChecked(true);
    layout->addWidget(m_AlwaysAsk);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_YesButton = new QPushButton(this);
    m_YesButton->setObjectName(QStringLiteral("yesButton"));
    m_NoButton = new QPushButton(this);
    m_NoButton->setObjectName(QStringLiteral("noButton"));
    buttons->addWidget(m_YesButton);
    buttons->addWidget(m_NoButton);
    setEscapeButton(m_NoButton);
    layout->addLayout(buttons);
    setCanMaximize(false);
    setResizable(false);
    retranslate();

    // Qt calls slots in connection order, so the setting is stored before close, and accepted is
    // emitted after close. The WA_DeleteOnClose deletion is deferred, so that last slot still
    // runs.
    CONNECT4(m_YesButton, &QPushButton::clicked, this, &DeleteRoomDialog::checkAlwaysAskStatus);
    CONNECT4(m_NoButton, &QPushButton::clicked, this, &DeleteRoomDialog::checkAlwaysAskStatus);
    CONNECT4(m_YesButton, &QPushButton::clicked, this, &QWidget::close);
    CONNECT4(m_NoButton, &QPushButton::clicked, this, &QWidget::close);
    CONNECT4(m_YesButton, &QPushButton::clicked, this, QOverload<>::of(&DeleteRoomDialog::accepted));
}

void DeleteRoomDialog::retranslate()
{
    setWindowTitle(roomDeletionText("Delete Room?"));
    // A name longer than the window can show is cut; the window keeps its width.
    QString name = m_RoomName.left(NameShown);
    // Line breaks would make the word-wrapped label taller; for example "Team\nRoom" is shown as
    // "Team Room".
    name.replace(QLatin1Char('\n'), QLatin1Char(' '));
    m_Label->setText(tr("Are you sure you want to delete %1?").arg(name));
    m_AlwaysAsk->setText(roomDeletionText("Always ask before deleting room"));
    m_YesButton->setText(roomDeletionText("Delete"));
    m_NoButton->setText(roomDeletionText("Cancel"));
}

void DeleteRoomDialog::checkAlwaysAskStatus()
{
    Vyx::Settings settings(Vyx::Settings::User);
    // Both true and false are written, so the box state at the press replaces any earlier value.
    settings.setValue(ConfirmKey, m_AlwaysAsk->isChecked());
    settings.sync();
}

void DeleteRoomDialog::accepted()
{
    // Carries the room JID from construction, so listeners learn which room was confirmed.
    emit accepted(m_RoomJid);
}

void DeleteRoomDialog::changeEvent(QEvent* event)
{
    // The texts from retranslate are replaced on a language change; the base class still receives
    // every event.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
