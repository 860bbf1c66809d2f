/*
 * Builds a fixed-size, application-modal prompt for a user name and a password and turns the way
 * it closes into a credentialsProvided() answer. The buttons only record acceptance and close the
 * window. canClose() then sends the answer once, from that recorded state, guarded by m_Answered.
 */
#include "Dialogs/simple_credentials_dialog.h"

#include <Hyl/Core/Logging/Log.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dialogs {

namespace {
// Longer titles keep this many characters and gain an ellipsis, so a 100-character title shows 81.
constexpr int LongestTitle = 80;
}

SimpleCredentialsDialog::SimpleCredentialsDialog(const QString& title, const QString& message, const QString& username,
                                                 const QString& password, Utils::WindowOwner parent)
    : Widgets::PopupWindow(false, parent)
{
    setObjectName(QStringLiteral("simpleCredentialsDialog"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setCanMinimize(false);
    setCanMaximize(false);
    setResizable(false);
    // A title made from outside text (a proxy's realm or host) stays on one
    // short line.
    setTitle(title.size() > LongestTitle ? title.left(LongestTitle) + QChar(0x2026) : title);

    m_Content = new QWidget;
    m_Content->setObjectName(QStringLiteral("credentialsDialog"));
    m_Content->setMinimumSize(333, 220);
    m_Content->setMaximumSize(400, 300);
    m_Content->resize(333, 241);
    auto* layout = new QVBoxLayout(m_Content);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(5);
    layout->setContentsMargins(10, 10, 10, 10);
    m_TitleLabel = new QLabel(message, m_Content);
    m_TitleLabel->setObjectName(QStringLiteral("titleLabel"));
    // The message can carry outside text too; plain text keeps it from being read as markup.
    m_TitleLabel->setTextFormat(Qt::PlainText);
    m_TitleLabel->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    m_TitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_TitleLabel->setWordWrap(true);
    layout->addWidget(m_TitleLabel, 1);
    auto* usernameLabel = new QLabel(tr("Username"), m_Content);
    usernameLabel->setObjectName(QStringLiteral("usernameLabel"));
    layout->addWidget(usernameLabel);
    m_UsernameEdit = new QLineEdit(username, m_Content);
    m_UsernameEdit->setObjectName(QStringLiteral("usernameEdit"));
    layout->addWidget(m_UsernameEdit);
    auto* passwordLabel = new QLabel(tr("Password"), m_Content);
    passwordLabel->setObjectName(QStringLiteral("passwordLabel"));
    layout->addWidget(passwordLabel);
    m_PasswordEdit = new QLineEdit(password, m_Content);
    m_PasswordEdit->setObjectName(QStringLiteral("passwordEdit"));
    m_PasswordEdit->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_PasswordEdit);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    buttons->addStretch();
    m_OkButton = new QPushButton(tr("OK"), m_Content);
    m_OkButton->setObjectName(QStringLiteral("okButton"));
    m_CancelButton = new QPushButton(tr("Cancel"), m_Content);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    buttons->addWidget(m_OkButton);
    buttons->addWidget(m_CancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    setContent(m_Content, 0);

    // Connected before onClicked: slots run in connection order, so m_Accepted is set before
    // close() reaches canClose().
    CONNECT4(m_OkButton, &QPushButton::clicked, this, [this] { m_Accepted = true; });
    CONNECT4(m_OkButton, &QPushButton::clicked, this, &SimpleCredentialsDialog::onClicked);
    CONNECT4(m_CancelButton, &QPushButton::clicked, this, &SimpleCredentialsDialog::onClicked);
    // Return in the user name moves on to the password instead of submitting.
    CONNECT4(m_UsernameEdit, &QLineEdit::returnPressed, m_PasswordEdit,
             [this] { m_PasswordEdit->setFocus(Qt::OtherFocusReason); });
    // Return in the password field acts as OK, acceptance included.
    CONNECT4(m_PasswordEdit, &QLineEdit::returnPressed, m_OkButton, &QPushButton::click);
    adjustSize();
    resizeUpdate();
}

SimpleCredentialsDialog::~SimpleCredentialsDialog() = default;

QString SimpleCredentialsDialog::username() const
{
    return m_UsernameEdit->text();
}

QString SimpleCredentialsDialog::password() const
{
    return m_PasswordEdit->text();
}

QString SimpleCredentialsDialog::message() const
{
    return m_TitleLabel->text();
}

void SimpleCredentialsDialog::onClicked()
{
    close();
}

bool SimpleCredentialsDialog::canClose()
{
    if (!m_Answered) {
        // Set first, so a later close of the same dialog emits nothing.
        m_Answered = true;
        // Anything but OK answers with two empty strings.
        if (m_Accepted)
            emit credentialsProvided(m_UsernameEdit->text(), m_PasswordEdit->text());
        else
            emit credentialsProvided(QString(), QString());
    }
    // Always true: the answer never holds the window open.
    return true;
}

} // namespace Dialogs
