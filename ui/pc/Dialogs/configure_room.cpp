#include "Dialogs/configure_room.h"
#include "Models/Chat/room_members_model.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Contacts/IContact.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QEvent>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dialogs {

namespace {
using Field = QXmppDataForm::Field;
constexpr int LongestText = 1024;

bool isMulti(Field::Type type)
{
    return type == Field::TextMultiField || type == Field::JidMultiField || type == Field::ListMultiField;
}
} // namespace

ConfigureRoom::ConfigureRoom(const QString& roomJid, const QXmppDataForm& configuration, bool createMode, int maximum,
                             Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts, QWidget* parent)
    : Widgets::Window(parent, false, true)
    , m_RoomJid(roomJid)
    , m_Form(configuration)
    , m_CreateMode(createMode)
    , m_Contacts(contacts)
{
    setObjectName(QStringLiteral("configureRoom"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle((createMode ? tr("Create Room") : tr("Room Settings")) + QStringLiteral(" - ") + roomJid.left(200));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    layout->addLayout(form);

    for (const Field& field : configuration.fields()) {
        const QString key = field.key();
        QWidget* control = nullptr;
        const QString label = field.label().isEmpty() ? key : field.label();
        switch (field.type()) {
        case Field::HiddenField: continue;
        case Field::FixedField: {
            auto* text = new QLabel(field.value().toString().left(LongestText), this);
            text->setTextFormat(Qt::PlainText);
            text->setWordWrap(true);
            form->addRow(text);
            continue;
        }
        case Field::BooleanField: {
            auto* box = new QCheckBox(label, this);
            box->setChecked(field.value().toBool());
            form->addRow(box);
            control = box;
            break;
        }
        case Field::ListSingleField: {
            auto* list = new QComboBox(this);
            const bool sizes = key == QLatin1String("muc#roomconfig_maxusers");
            for (const auto& option : field.options()) {
                bool number = false;
                const int size = option.second.toInt(&number);
                if (sizes && maximum > 0 && number && size > maximum)
                    continue;
                list->addItem(option.first.left(LongestText), option.second);
            }
            const int current = list->findData(field.value().toString());
            list->setCurrentIndex(current >= 0 ? current : list->count() - 1);
            form->addRow(label, list);
            control = list;
            break;
        }
        default:
            if (isMulti(field.type())) {
                auto* lines = new QPlainTextEdit(this);
                lines->setPlainText(field.value().toStringList().join(QLatin1Char('\n')));
                form->addRow(label, lines);
                control = lines;
            } else {
                auto* line = new QLineEdit(this);
                line->setMaxLength(LongestText);
                line->setText(field.value().toString());
                if (field.type() == Field::TextPrivateField)
                    line->setEchoMode(QLineEdit::Password);
                form->addRow(label, line);
                control = line;
            }
            break;
        }
        control->setObjectName(QStringLiteral("field:") + key);
        m_Controls.insert(key, control);
    }

    if (!createMode) {
        auto* title = new QLabel(tr("Members"), this);
        layout->addWidget(title);
        m_MemberModel = new Models::Chat::RoomMembersModel(contacts, this);
        m_Members = new QListView(this);
        m_Members->setObjectName(QStringLiteral("memberList"));
        m_Members->setModel(m_MemberModel);
        m_Members->setSelectionMode(QAbstractItemView::SingleSelection);
        m_Members->setTextElideMode(Qt::ElideRight);
        // A check mark changes no data signal: the button follows the
        // clicks and keys of the list once the view has handled them.
        m_Members->viewport()->installEventFilter(this);
        m_Members->installEventFilter(this);
        layout->addWidget(m_Members);
        m_RemoveMembers = new QPushButton(tr("Remove"), this);
        m_RemoveMembers->setObjectName(QStringLiteral("removeMembersButton"));
        m_RemoveMembers->setEnabled(false);
        layout->addWidget(m_RemoveMembers, 0, Qt::AlignRight);
        CONNECT4(m_RemoveMembers, &QPushButton::clicked, this, &ConfigureRoom::removeSelectedMembers);
    }

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    m_Ok = buttons->addButton(createMode ? tr("Create") : tr("OK"), QDialogButtonBox::AcceptRole);
    m_Ok->setObjectName(QStringLiteral("okButton"));
    m_Ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    CONNECT4(buttons, &QDialogButtonBox::accepted, this, &ConfigureRoom::accept);
    CONNECT4(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
}

QXmppDataForm ConfigureRoom::filledForm() const
{
    QXmppDataForm filled(QXmppDataForm::Submit);
    QList<Field> fields;
    for (Field field : m_Form.fields()) {
        QWidget* control = m_Controls.value(field.key());
        if (auto* box = qobject_cast<QCheckBox*>(control))
            field.setValue(box->isChecked());
        else if (auto* list = qobject_cast<QComboBox*>(control))
            field.setValue(list->currentData().toString());
        else if (auto* lines = qobject_cast<QPlainTextEdit*>(control))
            field.setValue(lines->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts));
        else if (auto* line = qobject_cast<QLineEdit*>(control))
            field.setValue(line->text());
        fields.append(field);
    }
    filled.setFields(fields);
    return filled;
}

void ConfigureRoom::setMembers(const QStringList& members)
{
    if (!m_MemberModel)
        return;
    m_MemberModel->addMembers(members);
    updateRemoveButton();
}

Models::Chat::RoomMembersModel* ConfigureRoom::memberModel() const
{
    return m_MemberModel;
}

void ConfigureRoom::removeSelectedMembers()
{
    const QStringList gone = m_MemberModel->getCheckedMembers();
    if (!gone.isEmpty())
        emit removeParticipants(m_RoomJid, gone);
    m_MemberModel->removeCheckedMembers();
    updateRemoveButton();
}

void ConfigureRoom::updateRemoveButton()
{
    if (m_RemoveMembers && m_MemberModel)
        m_RemoveMembers->setEnabled(!m_MemberModel->getCheckedMembers().isEmpty());
}

bool ConfigureRoom::eventFilter(QObject* watched, QEvent* event)
{
    if (m_Members && (watched == m_Members || watched == m_Members->viewport())) {
        switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            QMetaObject::invokeMethod(this, &ConfigureRoom::updateRemoveButton, Qt::QueuedConnection);
            break;
        default: break;
        }
    }
    return Widgets::Window::eventFilter(watched, event);
}

void ConfigureRoom::onXmppSessionStateChanged(const Vyx::Sessions::SubSession* session,
                                              Vyx::Sessions::SubSession::State state)
{
    Q_UNUSED(session);
    const bool connected = state == Vyx::Sessions::SubSession::Connected;
    m_Ok->setEnabled(connected);
    if (connected)
        setStatus(QString(), QString());
    else
        setStatus(QStringLiteral("red"), tr("The connection to the chat service is lost."));
}

void ConfigureRoom::accept()
{
    if (m_Answered || !m_Ok->isEnabled())
        return;
    m_Answered = true;
    emit roomConfigAccepted(m_RoomJid, filledForm(), m_CreateMode);
    close();
}

void ConfigureRoom::closeEvent(QCloseEvent* event)
{
    if (!m_Answered) {
        m_Answered = true;
        emit roomConfigCanceled(m_RoomJid);
    }
    Widgets::Window::closeEvent(event);
}

} // namespace Dialogs
