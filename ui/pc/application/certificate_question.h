#pragma once

#include "Utils/window_context.h"

#include <Vyx/Backend/ServerCertificate.h>

#include <QObject>
#include <QPointer>

namespace Dialogs {
class CertificateTrustDialog;
}
namespace Vyx {
class Client;
}

// The sign-in's question about a server certificate that no trusted
// authority issued: the client asks, the certificate's window shows it, and
// the user's answer goes back. "Trust this certificate" lets the client
// keep it and sign in again; Cancel cancels the sign-in as the login
// window's Cancel does (the Sign Out action), so the login window comes
// back with no message. A sign-in that ends otherwise closes the window.
class CertificateQuestion : public QObject
{
    Q_OBJECT

public:
    CertificateQuestion(Vyx::Client* client, const Utils::WindowContext& windows, QObject* parent);
    ~CertificateQuestion() override;

    // The open window, or null.
    Dialogs::CertificateTrustDialog* dialog() const;

private:
    void ask(const Vyx::Backend::ServerCertificate& certificate);
    void answer(bool trusted);
    void dismiss();

    QPointer<Vyx::Client> m_Client;
    Utils::WindowContext m_Windows;
    QPointer<Dialogs::CertificateTrustDialog> m_Dialog;
};
