/*
 * Builds a small window that asks for one line of text, and the group-name variant of it.
 * InputWidget lays out a plain-text prompt, an edit field and OK/Cancel, and keeps OK enabled only
 * while accepting is allowed and the trimmed text is not empty. OK or Return emits accepted with
 * the trimmed text and closes the window, which deletes itself on close. GroupNameInput starts
 * with an empty title and prompt and fills both in retranslate, with Add or Edit wording chosen by
 * whether the given name was null, and repeats this on each language change.
 */
#include "Widgets/group_name_input.h"

#include <Hyl/Core/Logging/Log.h>
#include <QDialogButtonBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Widgets {

InputWidget::InputWidget(const QString& title, const QString& prompt, const QString& text, bool alwaysOnTop,
                         Utils::WindowOwner parent)
    : Window(parent, alwaysOnTop, true)
{
    setWindowTitle(title);
    // Every close (Cancel, the title bar or a successful accept) destroys the window, so callers
    // must not use it afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    m_Prompt = new QLabel(prompt, this);
    m_Prompt->setObjectName(QStringLiteral("inputPrompt"));
    // Names come from outside (the service, other clients): never markup.
    m_Prompt->setTextFormat(Qt::PlainText);
    layout->addWidget(m_Prompt);
    m_Edit = new QLineEdit(text, this);
    m_Edit->setObjectName(QStringLiteral("inputEdit"));
    m_Edit->setMaxLength(256);
    // The existing name is selected so that typing replaces it.
    m_Edit->selectAll();
    m_Edit->setFocus(Qt::OtherFocusReason);
    layout->addWidget(m_Edit);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_Ok = buttons->button(QDialogButtonBox::Ok);
    m_Ok->setObjectName(QStringLiteral("okButton"));
    m_Ok->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    layout->addWidget(buttons);
    CONNECT4(m_Edit, &QLineEdit::textChanged, this, &InputWidget::updateOk);
    // Return goes through accept(), which checks OK first, so pressing Return on blank text does
    // nothing.
    CONNECT4(m_Edit, &QLineEdit::returnPressed, this, &InputWidget::accept);
    CONNECT4(buttons, &QDialogButtonBox::accepted, this, &InputWidget::accept);
    CONNECT4(buttons, &QDialogButtonBox::rejected, this, &QWidget::close);
    // Sets OK's state for the initial text, since no textChanged has fired yet.
    updateOk();
}

void InputWidget::setTexts(const QString& title, const QString& prompt)
{
    setWindowTitle(title);
    m_Prompt->setText(prompt);
}

QString InputWidget::text() const
{
    return m_Edit->text().trimmed();
}

void InputWidget::setAcceptAllowed(bool allowed)
{
    m_AcceptAllowed = allowed;
    updateOk();
}

void InputWidget::updateOk()
{
    m_Ok->setEnabled(m_AcceptAllowed && !text().isEmpty());
}

void InputWidget::accept()
{
    // Guards both Return and the button box against a disabled OK.
    if (!m_Ok->isEnabled())
        return;
    emit accepted(text());
    close();
}

GroupNameInput::GroupNameInput(const QString& name, bool alwaysOnTop, Utils::WindowOwner parent)
    : InputWidget(QString(), QString(), name, alwaysOnTop, parent)
    , m_AddMode(name.isNull())
{
    setObjectName(QStringLiteral("groupNameInput"));
    retranslate();
}

void GroupNameInput::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    InputWidget::changeEvent(event);
}

void GroupNameInput::retranslate()
{
    if (m_AddMode)
        setTexts(tr("Add Group"), tr("Enter a group name"));
    else
        setTexts(tr("Edit Group"), tr("Edit group name"));
}

} // namespace Widgets
