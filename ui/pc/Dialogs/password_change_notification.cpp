/*
 * Shows a popup that takes a user through a password change as a small state machine: an expiry
 * notice, an entry form, a wait while sending, and success, refusal or network-error outcomes.
 * okClicked moves between modes and, once the form passes its checks, emits sendCredentials; the
 * owner answers through passwordChangeResult or pwdUpdateNetworkError. setMode rebuilds the
 * visible controls, title, button texts and default message for each mode. While a request is
 * under way, closing and deferred deletion are both put off until the answer arrives, and
 * closeEvent reports how the matter ended once.
 */
#include "Dialogs/password_change_notification.h"

#include "Utils/string_helper.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Settings.h>
#include <Vyx/SettingsKeys.h>
#include <Vyx/Utils/Credentials/CredentialsData.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

// Applied to the one field a warning points at; clearWarnings removes it from all three fields.
const char* const kWarningStyle = "QLineEdit {border: 2px solid red}";

} // namespace

// type selects the stored credentials this window checks and updates; days feeds the generated
// expiry prompt.
PasswordChangeNotification::PasswordChangeNotification(const Vyx::Utils::Credentials::UserCredentials& credentials,
                                                       int type, int days, bool sessionOpen, bool alwaysOnTop,
                                                       Utils::WindowOwner parent)
    : Widgets::PopupWindow(alwaysOnTop, parent)
    , m_Credentials(credentials)
    , m_Type(type)
    , m_Days(days)
    , m_SignedIn(sessionOpen)
{
    setObjectName(QStringLiteral("passwordChangeNotification"));
    setMinimumSize(350, 110);
    setAttribute(Qt::WA_DeleteOnClose);
    // Without an open session the window blocks the whole application.
    if (!m_SignedIn)
        setWindowModality(Qt::ApplicationModal);
    setCanMinimize(false);
    setCanMaximize(false);
    setResizable(false);
    setupForm();
    setContent(m_Content, 0);

    // An auto-default button becomes the default when it has focus, so Enter presses it.
    for (QPushButton* button : {okButton(), cancelButton()})
        button->setAutoDefault(true);
    CONNECT4(okButton(), &QPushButton::clicked, this, &PasswordChangeNotification::okClicked);
    CONNECT4(cancelButton(), &QPushButton::clicked, this, &PasswordChangeNotification::onCancelled);
    // Return in each field moves to the next, and Return in the last one submits like OK.
    CONNECT4(m_OldPassEdit, &QLineEdit::returnPressed, m_NewPassEdit, [this] { m_NewPassEdit->setFocus(); });
    CONNECT4(m_NewPassEdit, &QLineEdit::returnPressed, m_NewPassEdit2, [this] { m_NewPassEdit2->setFocus(); });
    CONNECT4(m_NewPassEdit2, &QLineEdit::returnPressed, this, &PasswordChangeNotification::okClicked);
    setMode(ExpiryNotice);
}

PasswordChangeNotification::~PasswordChangeNotification() = default;

void PasswordChangeNotification::setupForm()
{
    m_Content = new QWidget;
    m_Content->setObjectName(QStringLiteral("passwordChange"));
    m_Content->setMinimumSize(333, 110);
    auto* layout = new QVBoxLayout(m_Content);
    layout->setObjectName(QStringLiteral("verticalLayout"));

    m_TextLabel = new QLabel(m_Content);
    m_TextLabel->setObjectName(QStringLiteral("textLabel"));
    m_TextLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_TextLabel->setWordWrap(true);
    // The service's error texts are shown as they are, never as markup.
    m_TextLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_TextLabel);
    layout->addSpacing(10);

    m_InputWidget = new QWidget(m_Content);
    m_InputWidget->setObjectName(QStringLiteral("inputWidget"));
    // Labels in one column, so that the fields line up.
    auto* inputs = new QGridLayout(m_InputWidget);
    inputs->setObjectName(QStringLiteral("verticalLayout_2"));
    inputs->setContentsMargins(0, 0, 0, 0);
    // Each call appends a label and a password field below the rows already in the grid, with the
    // label in column 0 and the field in column 1.
    auto addRow = [this, inputs](const char* labelName, const char* editName, QLabel** label, QLineEdit** edit) {
        const int row = inputs->rowCount();
        *label = new QLabel(m_InputWidget);
        (*label)->setObjectName(QLatin1String(labelName));
        *edit = new QLineEdit(m_InputWidget);
        (*edit)->setObjectName(QLatin1String(editName));
        (*edit)->setEchoMode(QLineEdit::Password);
        (*edit)->setMinimumHeight(20);
        inputs->addWidget(*label, row, 0);
        inputs->addWidget(*edit, row, 1);
    };
    addRow("oldPassLabel", "oldPassEdit", &m_OldPassLabel, &m_OldPassEdit);
    addRow("newPassLabel2", "newPassEdit", &m_NewPassLabel, &m_NewPassEdit);
    addRow("newPassLabel3", "newPassEdit2", &m_NewPassLabel2, &m_NewPassEdit2);
    layout->addWidget(m_InputWidget);

    m_WarningLabel = new QLabel(m_Content);
    m_WarningLabel->setObjectName(QStringLiteral("warningLabel"));
    m_WarningLabel->setWordWrap(true);
    m_WarningLabel->setTextFormat(Qt::PlainText);
    // Red text whether the window is active or inactive, grey when disabled.
    QPalette palette = m_WarningLabel->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, QColor(255, 0, 0));
    palette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(255, 0, 0));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    m_WarningLabel->setPalette(palette);
    m_WarningLabel->hide();
    layout->addWidget(m_WarningLabel);

    m_RememberCheckBox = new QCheckBox(m_Content);
    m_RememberCheckBox->setObjectName(QStringLiteral("rememberPwdcheckBox"));
    m_RememberCheckBox->hide();
    layout->addWidget(m_RememberCheckBox);
    m_ForgotLink = new QLabel(m_Content);
    m_ForgotLink->setObjectName(QStringLiteral("forgotPwdLink"));
    // Rich text with external links enabled, so a click opens the link outside the program;
    // showForgotLink fills it.
    m_ForgotLink->setTextFormat(Qt::RichText);
    m_ForgotLink->setOpenExternalLinks(true);
    m_ForgotLink->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                          | Qt::LinksAccessibleByKeyboard);
    m_ForgotLink->hide();
    layout->addWidget(m_ForgotLink);
    layout->addSpacing(5);

    m_Buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, m_Content);
    m_Buttons->setObjectName(QStringLiteral("buttons"));
    m_Buttons->setCenterButtons(true);
    layout->addWidget(m_Buttons);

    m_OldPassLabel->setText(tr("Current Password"));
    m_NewPassLabel->setText(tr("New Password"));
    m_NewPassLabel2->setText(tr("Verify New Password"));
}

QPushButton* PasswordChangeNotification::okButton() const
{
    return m_Buttons->button(QDialogButtonBox::Ok);
}

QPushButton* PasswordChangeNotification::cancelButton() const
{
    return m_Buttons->button(QDialogButtonBox::Cancel);
}

void PasswordChangeNotification::setUserInitiated(bool userInitiated)
{
    m_UserInitiated = userInitiated;
    // The generated prompt depends on m_UserInitiated, so it is rebuilt; a message the caller set
    // is left unchanged.
    if (m_Message.isNull())
        setMessage(QString());
}

void PasswordChangeNotification::showUpdateForm()
{
    setMessage(QString());
    setMode(UpdateForm);
    showAndActivate();
}

void PasswordChangeNotification::showExpiryNotice()
{
    setMessage(QString());
    setMode(ExpiryNotice);
    showAndActivate();
}

QString PasswordChangeNotification::message() const
{
    // Returns the shown text, which for a null m_Message is the generated expiry prompt.
    return m_TextLabel->text();
}

void PasswordChangeNotification::setMessage(const QString& text)
{
    // A null text stands for the prompt that fits the days to expiry.
    m_Message = text;
    // Only a null text selects the generated prompt; an empty but non-null text leaves the label
    // empty.
    m_TextLabel->setText(text.isNull() ? Utils::StringHelper::passwordExpiryText(m_Days, m_UserInitiated) : text);
    adjustSize();
}

void PasswordChangeNotification::setMode(Mode mode)
{
    // The common reset runs first, so each case below changes only what differs, and a warning
    // from an earlier attempt is always cleared.
    m_Mode = mode;
    m_InputWidget->setVisible(mode == UpdateForm);
    setTitle(mode == Failed || mode == NetworkError ? tr("Password update failed") : tr("Update Password"));
    applyButtonTexts();
    okButton()->setEnabled(true);
    cancelButton()->setEnabled(true);
    cancelButton()->show();
    m_RememberCheckBox->hide();
    m_ForgotLink->hide();
    clearWarnings();

    switch (mode) {
    case UpdateForm:
        // The form always starts empty under the generated prompt, and the remember box mirrors
        // the stored LoginSavePassword setting, or false when it is unset.
        setMessage(QString());
        m_OldPassEdit->clear();
        m_NewPassEdit->clear();
        m_NewPassEdit2->clear();
        m_OldPassEdit->setFocus();
        m_RememberCheckBox->setText(tr("Remember Password"));
        m_RememberCheckBox->setCheckable(true);
        m_RememberCheckBox->setChecked(Vyx::Settings(Vyx::Settings::Application)
                                           .value(QString(Vyx::SettingsKey::LoginSavePassword), false)
                                           .toBool());
        m_RememberCheckBox->show();
        showForgotLink();
        break;
    case Sending:
        setMessage(tr("Sending request, please wait..."));
        // Both buttons are disabled while waiting, so only the frame's close can act, and
        // closeEvent puts that off.
        okButton()->setEnabled(false);
        cancelButton()->setEnabled(false);
        break;
    // NetworkError sets its own text and then, like Succeeded and Failed, hides Cancel; those two
    // keep whatever message the caller set before setMode.
    case NetworkError: setMessage(tr("Password update failed. Please check your network connection.")); Q_FALLTHROUGH();
    case Succeeded:
    case Failed:
        cancelButton()->hide();
        okButton()->setFocus();
        break;
    case ExpiryNotice: break;
    }
    adjustSize();
}

void PasswordChangeNotification::applyButtonTexts()
{
    cancelButton()->setText(tr("Cancel"));
    switch (m_Mode) {
    case ExpiryNotice: okButton()->setText(tr("Update Now")); break;
    case UpdateForm:
    case Sending: okButton()->setText(tr("Update")); break;
    // Succeeded, Failed and NetworkError show OK.
    default: okButton()->setText(tr("OK")); break;
    }
}

void PasswordChangeNotification::clearWarnings()
{
    for (QLineEdit* edit : {m_OldPassEdit, m_NewPassEdit, m_NewPassEdit2})
        edit->setStyleSheet(QString());
    m_WarningLabel->clear();
    m_WarningLabel->hide();
}

void PasswordChangeNotification::showWarning(QLineEdit* field, const QString& text)
{
    clearWarnings();
    m_WarningLabel->setText(text);
    m_WarningLabel->show();
    field->setStyleSheet(QLatin1String(kWarningStyle));
    field->setFocus();
    adjustSize();
}

void PasswordChangeNotification::okClicked()
{
    switch (m_Mode) {
    case ExpiryNotice:
    // From the notice, or after a refusal, OK opens the empty form for a new try.
    case Failed: setMode(UpdateForm); return;
    case UpdateForm: {
        // A stored password is checked here; without one the service judges.
        const QString stored = m_Credentials.getCredentials(m_Type).getPassword();
        // The checks run in order and stop at the first failure; for example, a correct current
        // password with an empty new one warns on the new field only.
        if (!stored.isEmpty() && m_OldPassEdit->text() != stored) {
            showWarning(m_OldPassEdit, tr("Check Password"));
            return;
        }
        if (m_NewPassEdit->text().isEmpty()) {
            showWarning(m_NewPassEdit, tr("Cannot be Empty"));
            return;
        }
        if (m_NewPassEdit->text() != m_NewPassEdit2->text()) {
            showWarning(m_NewPassEdit2, tr("Check Password"));
            return;
        }
        // The remember choice is stored before the request goes out, whatever its outcome.
        clearWarnings();
        setMode(Sending);
        Vyx::Settings(Vyx::Settings::Application)
            .setValue(QString(Vyx::SettingsKey::LoginSavePassword), m_RememberCheckBox->isChecked());
        LOG_INFO() << "Sending the password change";
        // The second field is sent; it equals the first after the check above.
        emit sendCredentials(m_OldPassEdit->text(), m_NewPassEdit2->text());
        return;
    }
    case Sending:
    case Succeeded:
    // From Sending this only hides the window through closeEvent; after an outcome it closes and
    // reports.
    case NetworkError: onCancelled(); return;
    }
}

void PasswordChangeNotification::passwordChangeResult(bool succeeded, const Vyx::Dapi::DapiErrorInfo& error)
{
    // Only the answer to this window's own request counts.
    if (m_Mode != Sending)
        return;
    // On success the new password replaces the stored one for m_Type, and the whole credentials
    // set is handed on through saveCredentials.
    if (succeeded) {
        LOG_INFO() << "The password was changed";
        Vyx::Utils::Credentials::CredentialsData data = m_Credentials.getCredentials(m_Type);
        data.setPassword(m_NewPassEdit2->text());
        m_Credentials.setCredentials(m_Type, data);
        emit saveCredentials(m_Credentials);
        setMessage(tr("The password has been changed successfully."));
        setMode(Succeeded);
    } else {
        LOG_WARNING() << "The password change was refused (" << error.code << ")";
        // The message is the service's text, a line break, then the label and the code with no
        // space between them, e.g. code 3 gives "Error Code:3".
        setMessage(error.text + QLatin1Char('\n') + tr("Error Code:") + QString::number(error.code));
        setMode(Failed);
    }
    // Runs after the mode has left Sending, so a close or deletion requested while waiting now
    // goes ahead.
    finishPendingClose();
}

void PasswordChangeNotification::pwdUpdateNetworkError()
{
    setMode(NetworkError);
    finishPendingClose();
}

void PasswordChangeNotification::finishPendingClose()
{
    // Set only by closeEvent or event() while in Sending; it is cleared before close() so that
    // this work runs once.
    if (!m_CloseWhenAnswered)
        return;
    m_CloseWhenAnswered = false;
    // No longer in Sending, so closeEvent reports the outcome instead of putting the close off.
    close();
    // A postponed deletion is not posted a second time by the close.
    if (m_DeletionPostponed)
        QMetaObject::invokeMethod(
            this, [this] { delete this; }, Qt::QueuedConnection);
}

void PasswordChangeNotification::showForgotLink()
{
    const QUrl url = Utils::StringHelper::forgotPasswordUrl();
    const QString scheme = url.scheme().toLower();
    // Only an http or https URL gets a link; an empty, invalid or other-scheme URL hides it.
    if (url.isEmpty() || !url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        m_ForgotLink->clear();
        m_ForgotLink->hide();
        return;
    }
    // The URL is percent-encoded, and both it and the text are HTML-escaped, so neither can change
    // the link's markup.
    m_ForgotLink->setText(
        QStringLiteral("<a href=\"%1\">%2</a>")
            .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(), tr("Forgot Password?").toHtmlEscaped()));
    m_ForgotLink->show();
}

void PasswordChangeNotification::onCancelled()
{
    // closeEvent() reports how the matter ended.
    close();
}

void PasswordChangeNotification::closeEvent(QCloseEvent* event)
{
    // While the change is under way the window only goes out of sight: a
    // change the service confirms later is still stored, then it closes.
    if (m_Mode == Sending) {
        // finishPendingClose picks up this flag when the answer arrives; until then the window is
        // hidden but still alive.
        m_CloseWhenAnswered = true;
        event->ignore();
        hide();
        return;
    }
    // The frame's close button and the sign-out's closing report too, once.
    if (!m_Reported) {
        m_Reported = true;
        // Without a session, either success or failure-or-cancel is signalled. With a session,
        // expiryNotifyCancelled fires only for a prompt the user did not ask for that ended
        // neither in success nor in a network error, e.g. a refused change while signed in.
        if (!m_SignedIn) {
            if (m_Mode == Succeeded)
                emit pwdUpdateSuccessful();
            else
                emit pwdUpdateFailedOrCancelled(false);
        } else if (!m_UserInitiated && m_Mode != Succeeded && m_Mode != NetworkError) {
            emit expiryNotifyCancelled();
        }
    }
    Widgets::PopupWindow::closeEvent(event);
}

bool PasswordChangeNotification::event(QEvent* event)
{
    // The session's end deletes its windows later: while the change is
    // under way this one waits for the answer (which closes and so deletes
    // it), so that a confirmed change is still stored.
    if (event->type() == QEvent::DeferredDelete && m_Mode == Sending) {
        LOG_INFO() << "The password window stays until the change is answered";
        m_CloseWhenAnswered = true;
        m_DeletionPostponed = true;
        hide();
        // Returning true without calling the base class keeps the object alive; finishPendingClose
        // queues the delete later.
        return true;
    }
    return Widgets::PopupWindow::event(event);
}

void PasswordChangeNotification::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange && m_TextLabel) {
        m_OldPassLabel->setText(tr("Current Password"));
        m_NewPassLabel->setText(tr("New Password"));
        m_NewPassLabel2->setText(tr("Verify New Password"));
        // setMode(m_Mode) below retranslates the title and mode texts, but in UpdateForm it
        // empties the fields and reloads the remember setting, so these are saved first and put
        // back.
        const QString message = m_Message;
        // The typed passwords and the remember choice stay.
        const QString old = m_OldPassEdit->text();
        const QString new1 = m_NewPassEdit->text();
        const QString new2 = m_NewPassEdit2->text();
        const bool remember = m_RememberCheckBox->isChecked();
        setMode(m_Mode);
        if (m_Mode == UpdateForm) {
            m_OldPassEdit->setText(old);
            m_NewPassEdit->setText(new1);
            m_NewPassEdit2->setText(new2);
            m_RememberCheckBox->setChecked(remember);
        }
        // A caller's message is put back outside UpdateForm; the form always shows the generated
        // prompt.
        if (!message.isNull() && m_Mode != UpdateForm)
            setMessage(message);
        // The button box retranslates its standard buttons after this
        // window (children get the event later): the mode's texts go back
        // on afterwards.
        QTimer::singleShot(0, this, &PasswordChangeNotification::applyButtonTexts);
    }
    Widgets::PopupWindow::changeEvent(event);
}

} // namespace Dialogs
