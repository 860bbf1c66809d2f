#pragma once

#include <Vyx/Backend/ServerCertificate.h>

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace Vyx {

namespace Sessions {
class SessionManagerBase;
}

// The questions a sign-in stops on until the user answers: the proxy's
// credentials, whether to trust a server certificate that no trusted
// authority issued, and the emergency-call disclosure. Each question is put
// through its signal when someone listens (`listened` tells); otherwise it
// takes its answer at once: no credentials, not trusted, accepted. An answer
// goes to the back-end session of the sign-in that asked, as long as it runs;
// a late one is logged and dropped.
class SignInQuestions : public QObject
{
    Q_OBJECT

public:
    enum Question { ProxyCredentials, Certificate, Disclaimer };
    using Listened = std::function<bool(Question question)>;

    // `pinsPath` is the store of the certificates the user trusted by hand.
    SignInQuestions(const QString& pinsPath, Listened listened, QObject* parent = nullptr);

    void askProxyCredentials(Sessions::SessionManagerBase* manager, bool secured);
    // Two empty strings: none given.
    void answerProxyCredentials(const QString& user, const QString& password);
    // Tells whether another certificate of that server was trusted before.
    void askCertificate(Sessions::SessionManagerBase* manager, const Backend::ServerCertificate& certificate);
    // Trusted, the certificate is kept for its server before the session hears it.
    void answerCertificate(bool trusted);
    void askDisclaimer(Sessions::SessionManagerBase* manager);
    void answerDisclaimer(bool accepted);

signals:
    void proxyCredentialsAsked(bool secured);
    void certificateAsked(const Vyx::Backend::ServerCertificate& certificate);
    void disclaimerAsked();
    // A line for the client's trace of service events.
    void traced(const QString& event);

private:
    QString m_PinsPath;
    Listened m_Listened;
    QPointer<Sessions::SessionManagerBase> m_ProxySession;
    QPointer<Sessions::SessionManagerBase> m_CertificateSession;
    QPointer<Sessions::SessionManagerBase> m_DisclaimerSession;
    Backend::ServerCertificate m_Certificate;
};

} // namespace Vyx
