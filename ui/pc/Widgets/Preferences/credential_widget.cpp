/*
 * Builds one credential row (a title, user name and password fields, and Save and Remove account
 * buttons) and turns user actions into the signals changed, saveCredentials and removeAccount. The
 * owner fills the row through setUsername and setPassword, which also record the values that later
 * edits are compared against, so only an edit that differs from them emits changed. Save stays
 * disabled until an edit lets updateSave enable it, and is disabled again once clicked. Removal
 * goes through a warning window unless the user settings say it should not be shown.
 */
#include "Widgets/Preferences/credential_widget.h"

#include "Dialogs/message_window.h"
#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Preferences {
namespace Widgets {

namespace {
const QLatin1String ShowResetWarningKey("security/showResetWarning");
}

CredentialWidget::CredentialWidget(int type, QWidget* parent)
    : QWidget(parent)
    , m_Type(type)
{
    // Each type gets its own object name, e.g. type 3 gives "credentialWidget_3", so rows of
    // different types can be told apart by name.
    setObjectName(QStringLiteral("credentialWidget_%1").arg(type));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    // Keeps the layout's side margins but drops the top and bottom ones, so stacked rows sit
    // without vertical gaps.
    layout->setContentsMargins(layout->contentsMargins().left(), 0, layout->contentsMargins().right(), 0);
    m_Title = new QLabel(this);
    m_Title->setObjectName(QStringLiteral("title"));
    m_Title->setTextFormat(Qt::PlainText);
    layout->addWidget(m_Title);
    m_Username = new QLineEdit(this);
    m_Username->setObjectName(QStringLiteral("username"));
    m_Username->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_Username->setMinimumHeight(22);
    layout->addWidget(m_Username);
    m_Password = new QLineEdit(this);
    m_Password->setObjectName(QStringLiteral("password"));
    m_Password->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    m_Password->setMinimumHeight(22);
    m_Password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_Password);
    auto* row = new QHBoxLayout;
    row->addStretch();
    m_Save = new QPushButton(this);
    m_Save->setObjectName(QStringLiteral("buttonSavePassword"));
    // Both buttons start disabled: Save waits for an edit that updateSave accepts, Remove for a
    // non-empty name given to setUsername.
    m_Save->setEnabled(false);
    row->addWidget(m_Save);
    m_Remove = new QPushButton(this);
    m_Remove->setObjectName(QStringLiteral("buttonRemoveAccount"));
    m_Remove->setEnabled(false);
    row->addWidget(m_Remove);
    layout->addLayout(row);
    // Texts are set here and again on every language change through changeEvent.
    retranslate();

    CONNECT4(m_Username, &QLineEdit::textEdited, this, &CredentialWidget::usernameEdited);
    CONNECT4(m_Password, &QLineEdit::textEdited, this, &CredentialWidget::passwordEdited);
    CONNECT4(m_Save, &QPushButton::clicked, this, &CredentialWidget::onClickedsaveCredentials);
    CONNECT4(m_Remove, &QPushButton::clicked, this, &CredentialWidget::removeAccountWarning);
    // Read-only types show only the name, with the title naming the type; editable types have no
    // title.
    if (!editable()) {
        m_Password->setVisible(false);
        m_Username->setReadOnly(true);
    }
    m_Title->setVisible(!editable());
}

bool CredentialWidget::editable() const
{
    // Only these two types take a password; every other type is shown read-only.
    return m_Type == Vyx::Utils::Credentials::Ldap || m_Type == Vyx::Utils::Credentials::WebCollaboration;
}

void CredentialWidget::retranslate()
{
    if (!editable())
        m_Title->setText(Utils::StringHelper::credentialsTypeName(m_Type));
    m_Username->setPlaceholderText(tr("Username"));
    m_Password->setPlaceholderText(tr("Password"));
    m_Save->setText(tr("Save"));
    m_Remove->setText(tr("Remove account"));
}

void CredentialWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

void CredentialWidget::setUsername(const QString& text)
{
    // The stored value is the baseline that usernameEdited compares against; setText does not emit
    // textEdited, so filling the row never emits changed.
    m_StoredUsername = text;
    m_Username->setText(text);
    // Shows a long name from its start.
    m_Username->setCursorPosition(0);
    // An empty name means there is no account to remove.
    m_Remove->setEnabled(!text.isEmpty());
}

void CredentialWidget::setPassword(const QString& text)
{
    m_StoredPassword = text;
    m_Password->setText(text);
}

void CredentialWidget::hideButtons(bool hidden)
{
    if (!editable())
        m_Save->setVisible(!hidden);
    m_Remove->setVisible(!hidden);
}

QWidget* CredentialWidget::lastFocusWidget() const
{
    if (m_Save)
        return m_Save;
    return editable() ? m_Password : m_Username;
}

void CredentialWidget::updateSave()
{
    // Web collaboration accepts both fields filled or both empty, so a name without a password
    // keeps Save off while clearing both turns it on; other types need both fields filled.
    const bool user = !m_Username->text().isEmpty();
    const bool password = !m_Password->text().isEmpty();
    if (m_Type == Vyx::Utils::Credentials::WebCollaboration)
        m_Save->setEnabled(user == password);
    else
        m_Save->setEnabled(user && password);
}

void CredentialWidget::usernameEdited(const QString& username)
{
    updateSave();
    // Typing back the stored value emits nothing, though updateSave still runs.
    if (username != m_StoredUsername)
        emit changed();
}

void CredentialWidget::passwordEdited(const QString& password)
{
    updateSave();
    if (password != m_StoredPassword)
        emit changed();
}

void CredentialWidget::onClickedsaveCredentials()
{
    Vyx::Utils::Credentials::CredentialsData data(m_Username->text());
    data.setPassword(m_Password->text());
    // Save stays disabled until the next edit, so one click sends one save.
    m_Save->setEnabled(false);
    emit saveCredentials(data);
}

void CredentialWidget::removeAccountWarning()
{
    // The default is true, so the warning shows until the user declines it; with it off, removal
    // follows at once.
    if (!Vyx::Settings(Vyx::Settings::User).value(ShowResetWarningKey, true).toBool()) {
        emit removeAccount();
        return;
    }
    // A window of its own, in the context of the window the page is in.
    Utils::WindowContext context;
    Utils::WindowOwner::contextAbove(this, &context);
    auto* box = new Dialogs::MessageWindow(context, tr("Information"),
                                           tr("To be able to enter new credentials, you'll have to logout and "
                                              "login anew."),
                                           false, Dialogs::MessageWindow::Information,
                                           QDialogButtonBox::Ok | QDialogButtonBox::Cancel, false, true, false);
    box->setObjectName(QStringLiteral("resetWarning"));
    // Only an accept leads on to removal; the window's dontAskAgain flag decides whether the
    // warning shows next time.
    CONNECT4(box, &Dialogs::MessageWindow::messageAccepted, this, &CredentialWidget::removeAccountWarningAccepted);
    box->show();
}

void CredentialWidget::removeAccountWarningAccepted(bool dontAskAgain)
{
    // Stores the inverse: ticking don't-ask-again writes false, which makes removeAccountWarning
    // skip the window from then on.
    Vyx::Settings(Vyx::Settings::User).setValue(ShowResetWarningKey, !dontAskAgain);
    emit removeAccount();
}

} // namespace Widgets
} // namespace Preferences
