/*
 * Relays three questions a sign-in can raise (proxy credentials, trust in a certificate no
 * authority vouches for, the emergency-call disclosure) from a session manager to whoever listens.
 * It carries each answer back to that manager's back-end session. Each ask stores the manager in a
 * slot for that question, and when the listened callback reports no listener for that kind, it
 * answers at once with a fixed choice. Each answer takes and clears the slot first. So only one
 * question of each kind is pending, a later ask replaces an earlier one, and a second answer finds
 * nothing and is dropped.
 */
#include "SignInQuestions.h"

#include <Hyl/Core/Logging/Log.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Sessions/SessionManagerBase.h>
#include <Vyx/Utils/CertificatePins.h>

namespace Vyx {

using Sessions::SessionManagerBase;

SignInQuestions::SignInQuestions(const QString& pinsPath, Listened listened, QObject* parent)
    : QObject(parent)
    , m_PinsPath(pinsPath)
    , m_Listened(std::move(listened))
{}

void SignInQuestions::askProxyCredentials(SessionManagerBase* manager, bool secured)
{
    m_ProxySession = manager;
    emit traced(QStringLiteral("proxy credentials asked"));
    if (!m_Listened || !m_Listened(ProxyCredentials)) {
        LOG_WARNING() << "No one can be asked for the proxy's credentials";
        // With no listener, the proxy gets empty credentials.
        answerProxyCredentials(QString(), QString());
        return;
    }
    emit proxyCredentialsAsked(secured);
}

void SignInQuestions::answerProxyCredentials(const QString& user, const QString& password)
{
    // Read and cleared before anything else, so the slot is free even when the sign-in is gone.
    SessionManagerBase* manager = m_ProxySession.data();
    m_ProxySession.clear();
    Backend::Session* session = manager ? manager->backendSession() : nullptr;
    if (!session) {
        LOG_INFO() << "Proxy credentials arrived for a sign-in that is gone";
        return;
    }
    session->answerProxyCredentials(user, password);
}

void SignInQuestions::askCertificate(SessionManagerBase* manager, const Backend::ServerCertificate& certificate)
{
    m_CertificateSession = manager;
    m_Certificate = certificate;
    // The pins file is loaded afresh for each question, so pins saved by earlier answers are seen.
    Utils::CertificatePins pins(m_PinsPath);
    pins.load();
    const QString before = pins.fingerprintFor(certificate.server);
    // Changed only when a different fingerprint was kept for this server before; a server never
    // pinned counts as unchanged.
    m_Certificate.changed = !before.isEmpty() && before != certificate.sha256;
    emit traced(QStringLiteral("certificate of %1 asked").arg(certificate.server.left(256)));
    LOG_INFO() << "The certificate of " << certificate.server.left(256) << " (SHA-256 " << certificate.sha256
               << ") is issued by no trusted authority"
               << (m_Certificate.changed ? QStringLiteral("; another one was trusted before") : QString());
    if (!m_Listened || !m_Listened(Certificate)) {
        LOG_WARNING() << "No one can be asked whether to trust the certificate";
        answerCertificate(false);
        return;
    }
    emit certificateAsked(m_Certificate);
}

void SignInQuestions::answerCertificate(bool trusted)
{
    SessionManagerBase* manager = m_CertificateSession.data();
    m_CertificateSession.clear();
    const Backend::ServerCertificate certificate = m_Certificate;
    m_Certificate = Backend::ServerCertificate();
    Backend::Session* session = manager ? manager->backendSession() : nullptr;
    // A finished back-end session also counts as gone, and nothing is pinned for it.
    if (!session || session->isFinished()) {
        LOG_INFO() << "A certificate answer arrived for a sign-in that is gone";
        return;
    }
    emit traced(trusted ? QStringLiteral("certificate trusted") : QStringLiteral("certificate not trusted"));
    if (trusted) {
        Utils::CertificatePins pins(m_PinsPath);
        pins.load();
        QString error;
        if (!pins.pin(certificate.server, certificate.sha256))
            LOG_WARNING() << "The certificate of " << certificate.server.left(256) << " cannot be kept";
        else if (!pins.save(&error))
            LOG_WARNING() << "The trusted certificate of " << certificate.server.left(256)
                          << " is not kept for later sign-ins: " << error;
        else
            LOG_INFO() << "The certificate of " << certificate.server.left(256) << " is trusted from now on";
    }
    // The answer reaches the session whether or not the pin was saved.
    session->answerCertificate(trusted);
}

void SignInQuestions::askDisclaimer(SessionManagerBase* manager)
{
    m_DisclaimerSession = manager;
    if (!m_Listened || !m_Listened(Disclaimer)) {
        // Unlike the other two questions, an unheard disclosure is answered in favour, and the
        // "asked" trace is skipped.
        LOG_INFO() << "No one can be shown the emergency-call disclosure; it counts as accepted";
        answerDisclaimer(true);
        return;
    }
    emit traced(QStringLiteral("emergency-call disclosure asked"));
    emit disclaimerAsked();
}

void SignInQuestions::answerDisclaimer(bool accepted)
{
    SessionManagerBase* manager = m_DisclaimerSession.data();
    m_DisclaimerSession.clear();
    if (!manager || !manager->backendSession()) {
        LOG_DEBUG() << "A disclosure answer with no sign-in waiting for it is ignored";
        return;
    }
    emit traced(accepted ? QStringLiteral("disclosure accepted") : QStringLiteral("disclosure refused"));
    manager->backendSession()->answerDisclaimer(accepted);
}

} // namespace Vyx
