/*
 * Presents a chat room's configuration form as a small set of controls and turns those controls
 * back into a submit form. The constructor builds the widgets; in edit mode it then fills them
 * from the form's fields, while create mode starts with history on and the members list hidden.
 * Edits to the name and the XMPP session state decide whether Create and Save are enabled, and the
 * members list drives the Remove button through an event filter. accepted() emits the filled form
 * once and closes the window; closeEvent() reports a cancel only when no accept came first.
 */
#include "Dialogs/configure_room.h"
#include "Dialogs/message_window.h"
#include "Models/Chat/room_members_model.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Dialogs {

namespace {
using Field = Vyx::Controllers::DataForm::Field;

// Keys of the form fields that this dialog reads or writes; when the form lacks one of them, that
// control's value is simply not read or written.
const QString RoomNameKey = QStringLiteral("muc#roomconfig_roomname");
const QString MembersOnlyKey = QStringLiteral("muc#roomconfig_membersonly");
const QString HistoryKey = QStringLiteral("muc#maxhistoryfetch");
const QString PublicRoomKey = QStringLiteral("muc#roomconfig_publicroom");
const QString PersistentKey = QStringLiteral("muc#roomconfig_persistentroom");
const QString PasswordProtectedKey = QStringLiteral("muc#roomconfig_passwordprotectedroom");

QString translate(const char* text)
{
    return QCoreApplication::translate("ConfigureRoomDialog", text);
}

const Field* findField(const Vyx::Controllers::DataForm& form, const QString& key)
{
    // The const_cast selects the const overload of fields(). The returned pointer points into the
    // form's own list and stays valid only while that form is left unchanged.
    const QList<Field>& fields = const_cast<const Vyx::Controllers::DataForm&>(form).fields();
    for (const Field& field : fields)
        if (field.key() == key)
            return &field;
    return nullptr;
}

// Sets the value of the form's field with the key; a field the form does
// not have stays absent.
void writeField(Vyx::Controllers::DataForm& form, const QString& key, const QVariant& value)
{
    for (Field& field : form.fields()) {
        if (field.key() == key) {
            field.setValue(value);
            return;
        }
    }
}

// A Bool variant gives its own value. Anything else counts as true only when its trimmed text is
// exactly "1" or "true", so "0", "false" or "TRUE" all read as false.
bool isTrue(const QVariant& value)
{
    const QString text = value.toString().trimmed();
    return value.type() == QVariant::Bool ? value.toBool()
                                          : text == QLatin1String("1") || text == QLatin1String("true");
}
} // namespace

// m_BadCharacters and the validator share one character class: the first replaces those characters
// as the user types, and the second accepts a name only when it is non-empty and free of them.
ConfigureRoom::ConfigureRoom(const QString& roomJid, const Vyx::Controllers::DataForm& configuration, bool createMode,
                             int historySize, Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts,
                             Utils::WindowOwner parent)
    : Widgets::Window(parent, false, true)
    , m_RoomJid(roomJid)
    , m_Form(configuration)
    , m_CreateMode(createMode)
    , m_HistorySize(historySize)
    , m_BadCharacters(QStringLiteral("[\\f|\\n|\\r|\\t|\\v]"))
    , m_NameValidator(
          new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[^\\f|\\n|\\r|\\t|\\v]+$")), this))
{
    setObjectName(QStringLiteral("configureRoom"));
    setAttribute(Qt::WA_DeleteOnClose);
    buildForm();
    setCanMaximize(false);
    setResizable(false);
    retranslate();

    m_MemberModel = new Models::Chat::RoomMembersModel(contacts, this);
    m_MembersList->setModel(m_MemberModel);
    m_MembersWidget->setContentsMargins(0, 0, 0, 0);

    CONNECT4(m_CreateButton, &QPushButton::clicked, this, &ConfigureRoom::accepted);
    CONNECT4(m_EditButton, &QPushButton::clicked, this, &ConfigureRoom::accepted);
    CONNECT4(m_CancelButton, &QPushButton::clicked, this, &QWidget::close);
    CONNECT4(m_RemoveButton, &QPushButton::clicked, this, &ConfigureRoom::removeClicked);
    CONNECT4(m_PrivateRoom, &QRadioButton::toggled, this, &ConfigureRoom::privateStatusChanged);

    // Create mode starts with history on and no member list, and shrinks the window to the
    // layout's size hint now that the members widget is hidden; edit mode loads the current
    // settings instead.
    if (createMode) {
        m_EditButton->hide();
        m_EnableHistory->setChecked(true);
        m_MembersWidget->hide();
        resize(layout()->sizeHint());
    } else {
        m_CreateButton->hide();
        fillFromForm();
    }

    // Sets both buttons for the starting name before any edit; for example, an empty name in
    // create mode leaves Create disabled.
    enableCreateIfValidName();
    CONNECT4(m_NameEdit, &QLineEdit::textEdited, this, &ConfigureRoom::enableCreateIfValidName);
}

void ConfigureRoom::buildForm()
{
    resize(263, 424);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    setMaximumWidth(270);
    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setObjectName(QStringLiteral("mainLayout"));
    mainLayout->setSizeConstraint(QLayout::SetMinimumSize);

    m_NameLabel = new QLabel(this);
    m_NameLabel->setObjectName(QStringLiteral("nameLabel"));
    mainLayout->addWidget(m_NameLabel);
    m_NameEdit = new QLineEdit(this);
    m_NameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_NameEdit->setMaxLength(NameMaxLength);
    mainLayout->addWidget(m_NameEdit);
    mainLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_PrivateRoom = new QRadioButton(this);
    m_PrivateRoom->setObjectName(QStringLiteral("privateRoomButton"));
    m_PrivateRoom->setChecked(true);
    mainLayout->addWidget(m_PrivateRoom);
    m_PublicRoom = new QRadioButton(this);
    m_PublicRoom->setObjectName(QStringLiteral("publicRoomButton"));
    mainLayout->addWidget(m_PublicRoom);
    mainLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    m_EnableHistory = new QCheckBox(this);
    m_EnableHistory->setObjectName(QStringLiteral("enableHistory"));
    mainLayout->addWidget(m_EnableHistory);

    m_MembersWidget = new QWidget(this);
    m_MembersWidget->setObjectName(QStringLiteral("membersWidget"));
    auto* membersLayout = new QVBoxLayout(m_MembersWidget);
    membersLayout->setObjectName(QStringLiteral("membersLayout"));
    // Zero side margins line the members list up with the controls above it; the top and bottom
    // margins keep their defaults.
    membersLayout->setContentsMargins(0, membersLayout->contentsMargins().top(), 0,
                                      membersLayout->contentsMargins().bottom());
    m_RemoveParticipantsLabel = new QLabel(m_MembersWidget);
    m_RemoveParticipantsLabel->setObjectName(QStringLiteral("removeParticipantsLabel"));
    membersLayout->addWidget(m_RemoveParticipantsLabel);
    m_MembersList = new QListView(m_MembersWidget);
    m_MembersList->setObjectName(QStringLiteral("membersList"));
    m_MembersList->setMaximumSize(250, 130);
    m_MembersList->setTextElideMode(Qt::ElideRight);
    m_MembersList->setSelectionMode(QAbstractItemView::SingleSelection);
    // A check mark changes no data signal: the Remove button follows the
    // clicks and keys of the list once the view has handled them.
    m_MembersList->viewport()->installEventFilter(this);
    // Mouse clicks arrive at the viewport, while key presses arrive at the list itself, so both
    // are filtered.
    m_MembersList->installEventFilter(this);
    membersLayout->addWidget(m_MembersList);
    m_RemoveButton = new QPushButton(m_MembersWidget);
    m_RemoveButton->setObjectName(QStringLiteral("removeButton"));
    m_RemoveButton->setEnabled(false);
    membersLayout->addWidget(m_RemoveButton, 0, Qt::AlignLeft);
    mainLayout->addWidget(m_MembersWidget);

    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_CreateButton = new QPushButton(this);
    m_CreateButton->setObjectName(QStringLiteral("createButton"));
    m_EditButton = new QPushButton(this);
    m_EditButton->setObjectName(QStringLiteral("editButton"));
    m_CancelButton = new QPushButton(this);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_CreateButton);
    buttons->addWidget(m_EditButton);
    buttons->addWidget(m_CancelButton);
    mainLayout->addLayout(buttons);
}

void ConfigureRoom::retranslate()
{
    m_NameLabel->setText(translate("Name"));
    m_PrivateRoom->setText(translate("Private Room"));
    m_PublicRoom->setText(translate("Public Room"));
    m_EnableHistory->setText(translate("Enable History"));
    m_RemoveParticipantsLabel->setText(translate("Remove participants from room:"));
    m_RemoveButton->setText(translate("Remove"));
    m_CreateButton->setText(translate("Create"));
    m_EditButton->setText(translate("Save"));
    m_CancelButton->setText(translate("Cancel"));
    // A positive history size puts its count in the tooltip, so 20 gives "the last 20 messages"; a
    // size of zero or less clears the tooltip.
    if (m_HistorySize > 0)
        m_EnableHistory->setToolTip(
            tr("If you enable the history anyone joining this room will see the last %1 messages sent")
                .arg(m_HistorySize));
    else
        m_EnableHistory->setToolTip(QString());
    setWindowTitle(m_CreateMode ? tr("Create Room") : tr("Edit Room"));
}

void ConfigureRoom::fillFromForm()
{
    // A field absent from the form leaves its control at the default set by buildForm() or the
    // constructor.
    if (const Field* name = findField(m_Form, RoomNameKey))
        m_NameEdit->setText(name->value().toString());
    if (const Field* membersOnly = findField(m_Form, MembersOnlyKey)) {
        m_WasMembersOnly = isTrue(membersOnly->value());
        if (m_WasMembersOnly)
            m_PrivateRoom->setChecked(true);
        else
            m_PublicRoom->setChecked(true);
    }
    if (const Field* history = findField(m_Form, HistoryKey))
        m_EnableHistory->setChecked(history->value().toString().trimmed().toInt() > 0);
    // Called directly because, when the private button stays checked, no toggled signal is
    // emitted, yet the members list must still get its model and enabled state.
    privateStatusChanged(m_PrivateRoom->isChecked());
}

QString ConfigureRoom::helpContext() const
{
    return m_CreateMode ? QStringLiteral("createRoom") : QStringLiteral("editRoom");
}

Vyx::Controllers::DataForm ConfigureRoom::filledForm() const
{
    // Works on a copy, so m_Form keeps the values it arrived with and filledForm() can be called
    // any number of times.
    Vyx::Controllers::DataForm form = m_Form;
    writeField(form, RoomNameKey, m_NameEdit->text().trimmed());
    writeField(form, MembersOnlyKey, m_PrivateRoom->isChecked());
    // History is sent as a count: on gives m_HistorySize, for example "20", and off gives "0".
    writeField(form, HistoryKey, QString::number(m_EnableHistory->isChecked() ? m_HistorySize : 0));
    // The public, persistent and password-protected fields are fixed values rather than taken from
    // any control.
    writeField(form, PublicRoomKey, true);
    writeField(form, PersistentKey, true);
    writeField(form, PasswordProtectedKey, false);
    form.setType(Vyx::Controllers::DataForm::Submit);
    return form;
}

void ConfigureRoom::setMembers(const QStringList& members)
{
    m_MemberModel->addMembers(members);
    updateRemoveButton();
}

void ConfigureRoom::updateRemoveButton()
{
    // A public room has no model on the list, so Remove stays disabled there even if members are
    // checked in the model.
    m_RemoveButton->setEnabled(m_MembersList->model() && !m_MemberModel->getCheckedMembers().isEmpty());
}

bool ConfigureRoom::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_MembersList || watched == m_MembersList->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            // One click can produce several of these events, each queuing an update; repeated
            // updates just compute the same enabled state again.
            QMetaObject::invokeMethod(this, &ConfigureRoom::updateRemoveButton, Qt::QueuedConnection);
            break;
        default: break;
        }
    }
    // The filter returns the base class's answer, so the event still reaches the view.
    return Widgets::Window::eventFilter(watched, event);
}

void ConfigureRoom::enableCreateIfValidName()
{
    QString text = m_NameEdit->text();
    // Each character matched by m_BadCharacters becomes a space. Rewriting the text moves the
    // cursor to the end, so its old position is restored; that position stays valid because the
    // length does not change.
    const QString cleaned = QString(text).replace(m_BadCharacters, QStringLiteral(" "));
    if (cleaned != text) {
        const int cursor = m_NameEdit->cursorPosition();
        m_NameEdit->setText(cleaned);
        m_NameEdit->setCursorPosition(cursor);
        text = cleaned;
    }
    QString trimmed = text.trimmed();
    int position = 0;
    // The validator sees the trimmed name, so a name made only of spaces becomes empty and is not
    // Acceptable; both buttons are then disabled.
    const bool valid = m_NameValidator->validate(trimmed, position) == QValidator::Acceptable;
    // Create also needs a connection, while Save depends on the name alone.
    m_CreateButton->setEnabled(valid && m_XmppConnected);
    m_EditButton->setEnabled(valid);
}

void ConfigureRoom::enableCreate()
{
    m_XmppConnected = true;
    enableCreateIfValidName();
}

void ConfigureRoom::disableCreate()
{
    // Only Create is disabled here; Save keeps whatever the name allows.
    m_XmppConnected = false;
    m_CreateButton->setEnabled(false);
}

void ConfigureRoom::onXmppSessionStateChanged(const Vyx::Sessions::SubSession* session,
                                              Vyx::Sessions::SubSession::State state)
{
    Q_UNUSED(session);
    // Any state other than Connected counts as disconnected.
    if (state == Vyx::Sessions::SubSession::Connected)
        enableCreate();
    else
        disableCreate();
}

void ConfigureRoom::privateStatusChanged(bool isPrivate)
{
    // Create mode hides the members widget and has no members to manage.
    if (m_CreateMode)
        return;
    m_MembersWidget->setEnabled(isPrivate);
    // Detaching the model in a public room empties the list; the model is set again when the room
    // turns private.
    m_MembersList->setModel(isPrivate ? m_MemberModel : nullptr);
    updateRemoveButton();
}

void ConfigureRoom::removeClicked()
{
    const QStringList gone = m_MemberModel->getCheckedMembers();
    // Nothing is emitted when no member is checked, but the checked members are removed from the
    // list locally in every case.
    if (!gone.isEmpty())
        emit removeParticipants(m_RoomJid, gone);
    m_MemberModel->removeCheckedMembers();
    updateRemoveButton();
}

void ConfigureRoom::accepted()
{
    // A second click on a dialog on its way out sends nothing more.
    if (m_Accepted)
        return;
    m_Accepted = true;
    const Vyx::Controllers::DataForm form = filledForm();
    emit roomConfigAccepted(m_RoomJid, form, m_CreateMode);
    // The notice appears only when an edit turns a room that was not members-only when loaded into
    // a private one, since its existing members must then be invited again.
    if (!m_CreateMode && !m_WasMembersOnly && m_PrivateRoom->isChecked())
        MessageWindow::information(windowContext(), tr("Room Changed to Private Room"),
                                   tr("Chat room changed to private room, re-invite members to chat room."), false);
    // m_Accepted is already set, so the close this triggers reports no cancel.
    close();
}

void ConfigureRoom::closeEvent(QCloseEvent* event)
{
    // m_CancelReported stops a second close from reporting a second cancel.
    if (!m_Accepted && !m_CancelReported) {
        m_CancelReported = true;
        emit roomConfigCanceled(m_RoomJid);
    }
    Widgets::Window::closeEvent(event);
}

void ConfigureRoom::changeEvent(QEvent* event)
{
    // All texts are set again when the language changes, including the history tooltip and the
    // window title.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Widgets::Window::changeEvent(event);
}

} // namespace Dialogs
