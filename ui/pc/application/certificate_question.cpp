/*
 * Shows the certificate trust dialog when the client asks about a server certificate, and sends
 * the user's answer back to the client. At most one dialog is open at a time. ask dismisses any
 * earlier dialog, and the client's session error, close and open signals dismiss it too. The
 * answer is queued so it runs after the dialog has closed. A refusal cancels the sign-in through
 * the window's Sign Out action when it is enabled, and otherwise calls signout on the client.
 */
#include "application/certificate_question.h"

#include "Dialogs/certificate_trust_dialog.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Client.h>

#include <QAction>
#include <QTimer>

CertificateQuestion::CertificateQuestion(Vyx::Client* client, const Utils::WindowContext& windows, QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Windows(windows)
{
    // With a null client the object connects nothing and never asks.
    if (!client)
        return;
    CONNECT4(client, &Vyx::Client::certificateTrustRequested, this, &CertificateQuestion::ask);
    CONNECT4(client, &Vyx::Client::sessionError, this, [this] { dismiss(); });
    CONNECT4(client, &Vyx::Client::sessionClosed, this, [this] { dismiss(); });
    CONNECT4(client, &Vyx::Client::sessionOpened, this, [this] { dismiss(); });
}

CertificateQuestion::~CertificateQuestion()
{
    dismiss();
}

Dialogs::CertificateTrustDialog* CertificateQuestion::dialog() const
{
    return m_Dialog.data();
}

void CertificateQuestion::ask(const Vyx::Backend::ServerCertificate& certificate)
{
    // A new request replaces any open dialog, so only one answer can be pending.
    dismiss();
    auto* dialog = new Dialogs::CertificateTrustDialog(certificate, m_Windows);
    // The QPointer becomes null on its own if the dialog is destroyed.
    m_Dialog = dialog;
    CONNECT4(dialog, &Dialogs::CertificateTrustDialog::answered, this, [this](bool trusted) {
        // After the window's own close has run.
        QTimer::singleShot(0, this, [this, trusted] { answer(trusted); });
    });
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

void CertificateQuestion::answer(bool trusted)
{
    // If the client has gone, the answer is dropped.
    if (!m_Client)
        return;
    if (trusted) {
        m_Client->certificateAnswered(true);
        return;
    }
    LOG_INFO() << "The user did not trust the server's certificate: the sign-in is cancelled";
    QAction* signOut = m_Windows.windowAction(Utils::ApplicationShell::WindowAction::SignOut);
    // The enabled action takes the login window's Cancel path. A disabled or missing action falls
    // back to a direct sign-out.
    if (signOut && signOut->isEnabled())
        signOut->trigger();
    else
        m_Client->signout();
}

void CertificateQuestion::dismiss()
{
    if (!m_Dialog)
        return;
    Dialogs::CertificateTrustDialog* dialog = m_Dialog.data();
    // Cleared before closing, so that anything re-entering through close finds no open dialog.
    m_Dialog.clear();
    // Closed without an answer: the question is gone with its sign-in.
    QObject::disconnect(dialog, &Dialogs::CertificateTrustDialog::answered, this, nullptr);
    dialog->close();
}
