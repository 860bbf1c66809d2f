/*
 * Builds the prompt shown when the server's certificate is not trusted, and reports the user's
 * answer. The constructor lays out a plain-text warning, a form of read-only, selectable rows with
 * the certificate's details, and the Trust and Cancel buttons; message() and value() read that
 * content back from the labels by object name. Trust sets m_Trusted before closing, while Cancel
 * only closes. canClose() runs on every close and emits answered() the first time with whatever
 * m_Trusted holds, so closing by the frame reports false.
 */
#include "Dialogs/certificate_trust_dialog.h"

#include <Hyl/Core/Logging/Log.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace Dialogs {

namespace {

// Formats a time in UTC with a fixed pattern and a " UTC" suffix, so every user sees the same
// clock; an invalid time shows the translated "unknown" instead.
QString dateText(const QDateTime& when)
{
    if (!when.isValid())
        return CertificateTrustDialog::tr("unknown");
    return QLocale().toString(when.toUTC(), QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC");
}

} // namespace

CertificateTrustDialog::CertificateTrustDialog(const Vyx::Backend::ServerCertificate& certificate,
                                               Utils::WindowOwner parent)
    : Widgets::PopupWindow(false, parent)
{
    setObjectName(QStringLiteral("certificateTrustDialog"));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    // The window deletes itself once closed, so a pointer to it must not be kept past the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setCanMinimize(false);
    setCanMaximize(false);
    setResizable(false);
    setTitle(tr("Certificate Not Trusted"));

    m_Content = new QWidget;
    m_Content->setObjectName(QStringLiteral("certificateContent"));
    m_Content->setMinimumWidth(460);
    auto* layout = new QVBoxLayout(m_Content);
    layout->setSpacing(8);
    layout->setContentsMargins(12, 12, 12, 12);

    // certificate.changed chooses only the opening sentence; the warning about impersonation is
    // appended in both cases.
    QString text = certificate.changed
                       ? tr("The server's certificate has changed since you trusted it, and no authority this "
                            "computer trusts has issued the new one.")
                       : tr("The server's certificate is not trusted: no authority this computer trusts has issued "
                            "it.");
    text += QLatin1Char(' ')
            + tr("Someone may be pretending to be the server. Trust it only if you know that this is your server's "
                 "certificate, for example by comparing its fingerprint with the one your service provider gives.");
    m_Message = new QLabel(text, m_Content);
    m_Message->setObjectName(QStringLiteral("certificateMessage"));
    m_Message->setTextFormat(Qt::PlainText);
    m_Message->setWordWrap(true);
    layout->addWidget(m_Message);

    auto* rows = new QFormLayout;
    rows->setObjectName(QStringLiteral("certificateRows"));
    const auto addRow = [this, rows](const QString& name, const QString& label, const QString& value) {
        auto* shown = new QLabel(value, m_Content);
        shown->setObjectName(name);
        // What comes from the server is shown as it is, never as markup.
        shown->setTextFormat(Qt::PlainText);
        shown->setWordWrap(true);
        shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
        rows->addRow(label, shown);
    };
    addRow(QStringLiteral("server"), tr("Server:"), certificate.server);
    addRow(QStringLiteral("subject"), tr("Issued to:"), certificate.subject);
    addRow(QStringLiteral("issuer"), tr("Issued by:"), certificate.issuer);
    addRow(QStringLiteral("validFrom"), tr("Valid from:"), dateText(certificate.validFrom));
    addRow(QStringLiteral("validUntil"), tr("Valid until:"), dateText(certificate.validUntil));
    // The fingerprint in two lines of 16 pairs, easier to compare.
    QString fingerprint = certificate.sha256;
    // A SHA-256 fingerprint written as 32 colon-separated hex pairs is 95 characters long:
    // left(47) takes the first 16 pairs with their 15 colons, and mid(48) skips the colon at index
    // 47, so the newline takes that colon's place. A fingerprint of any other length is shown
    // unchanged.
    if (fingerprint.size() == 95)
        fingerprint = fingerprint.left(47) + QLatin1Char('\n') + fingerprint.mid(48);
    addRow(QStringLiteral("fingerprint"), tr("SHA-256 fingerprint:"), fingerprint);
    layout->addLayout(rows);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_TrustButton = new QPushButton(tr("Trust this certificate"), m_Content);
    m_TrustButton->setObjectName(QStringLiteral("trustButton"));
    m_TrustButton->setAutoDefault(false);
    m_CancelButton = new QPushButton(tr("Cancel"), m_Content);
    m_CancelButton->setObjectName(QStringLiteral("cancelButton"));
    // Return and Escape take the safe answer.
    m_CancelButton->setDefault(true);
    buttons->addWidget(m_TrustButton);
    buttons->addWidget(m_CancelButton);
    layout->addLayout(buttons);
    setContent(m_Content, 0);

    CONNECT4(m_TrustButton, &QPushButton::clicked, this, [this] {
        m_Trusted = true;
        close();
    });
    CONNECT4(m_CancelButton, &QPushButton::clicked, this, [this] { close(); });
    adjustSize();
    resizeUpdate();
    // Initial focus goes to Cancel, so a key pressed before the user reads the form does not trust
    // the certificate.
    m_CancelButton->setFocus(Qt::OtherFocusReason);
}

CertificateTrustDialog::~CertificateTrustDialog() = default;

QString CertificateTrustDialog::message() const
{
    return m_Message->text();
}

QString CertificateTrustDialog::value(const QString& row) const
{
    // Rows are found by object name among the content's children. The message label is also a
    // QLabel there, so its name is excluded to keep value() to the detail rows.
    auto* label = m_Content->findChild<QLabel*>(row);
    return label && row != QLatin1String("certificateMessage") ? label->text() : QString();
}

bool CertificateTrustDialog::canClose()
{
    // m_Answered makes the signal fire only once, even if a close is attempted again; returning
    // true means the close is never blocked.
    if (!m_Answered) {
        m_Answered = true;
        emit answered(m_Trusted);
    }
    return true;
}

} // namespace Dialogs
