#pragma once

#include "Widgets/popup_window.h"

#include <Vyx/Backend/ServerCertificate.h>

class QLabel;
class QPushButton;

namespace Dialogs {

// Tells the user that the server's certificate comes from no authority the
// program trusts, and shows what identifies it: the server's name, whom it
// was issued to, the issuer, the validity and the SHA-256 fingerprint (a
// certificate that changed since the user trusted another says so).
// "Trust this certificate" or "Cancel" answer once through answered();
// closing the window by its frame counts as Cancel. Deletes itself when
// closed.
class CertificateTrustDialog : public Widgets::PopupWindow
{
    Q_OBJECT

public:
    CertificateTrustDialog(const Vyx::Backend::ServerCertificate& certificate, Utils::WindowOwner parent);
    ~CertificateTrustDialog() override;

    QString message() const;
    // The value shown for a row: "server", "subject", "issuer", "validFrom",
    // "validUntil", "fingerprint" (empty for another name).
    QString value(const QString& row) const;
    QPushButton* trustButton() const { return m_TrustButton; }
    QPushButton* cancelButton() const { return m_CancelButton; }

    bool canClose() override;

signals:
    void answered(bool trusted);

private:
    QLabel* m_Message = nullptr;
    QWidget* m_Content = nullptr;
    QPushButton* m_TrustButton = nullptr;
    QPushButton* m_CancelButton = nullptr;
    bool m_Trusted = false;
    bool m_Answered = false;
};

} // namespace Dialogs
