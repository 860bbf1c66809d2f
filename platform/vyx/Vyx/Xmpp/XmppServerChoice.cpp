/*
 * Picks the host, port and trust of an XMPP sign-in and hands a QXmppConfiguration to the caller's
 * callback. choose() stores the request, then either connects to the named host or first asks the
 * look-up for the domain's service record. connectTo() waits for the system authorities if needed,
 * builds the configuration once per choice and hands it on. m_Wanted is asked again at each late
 * step.
 */
#include "XmppServerChoice.h"

#include "ServiceLookup.h"
#include "SystemAuthorities.h"

#include <Vyx/Backend/AuthorityFile.h>

#include <Hyl/Core/Logging/Log.h>

#include <QSslCertificate>

#include <QXmppConfiguration.h>
#include <QXmppUtils.h>

namespace Vyx {
namespace Xmpp {

namespace {

const int DefaultPort = 5222;

// Any policy other than the two named ones, TlsRequired included, asks for TLS.
QXmppConfiguration::StreamSecurityMode securityOf(int policy)
{
    switch (policy) {
    case Backend::SignIn::TlsWhenOffered: return QXmppConfiguration::TLSEnabled;
    case Backend::SignIn::TlsDisabled: return QXmppConfiguration::TLSDisabled;
    default: return QXmppConfiguration::TLSRequired;
    }
}

} // namespace

XmppServerChoice::XmppServerChoice(std::function<bool()> wanted, ServiceLookup* lookup, SystemAuthorities* authorities,
                                   QObject* parent)
    : QObject(parent)
    , m_Wanted(std::move(wanted))
    , m_Lookup(lookup ? lookup : new DnsServiceLookup(this))
    , m_Authorities(authorities ? authorities : new SystemAuthorities(this))
{}

int XmppServerChoice::portOf(int port)
{
    // Example: 0 or 70000 gives 5222; 5223 stays.
    return port > 0 && port < 65536 ? port : DefaultPort;
}

void XmppServerChoice::choose(const Backend::SignIn& signIn, const QString& bareJid, Chosen chosen)
{
    m_SignIn = signIn;
    m_Bare = bareJid;
    m_Chosen = std::move(chosen);
    // A new choice (the first, or again once the user trusted the server's
    // certificate) hands its configuration on once more.
    m_Done = false;
    const QString domain = QXmppUtils::jidToDomain(m_Bare);
    const QString host = m_SignIn.serverHost.trimmed();
    const int port = portOf(m_SignIn.serverPort);
    // A named host is used as is; without one and without a look-up, the domain itself is used.
    if (!host.isEmpty() || !m_Lookup) {
        connectTo(host.isEmpty() ? domain : host, port);
        return;
    }
    m_Lookup->lookUp(domain, this, [this, domain, port](const QList<ServiceTarget>& targets) {
        // A look-up that answers after the sign-in stopped waiting chooses nothing.
        if (m_Wanted && !m_Wanted())
            return;
        if (targets.isEmpty()) {
            LOG_INFO() << "XMPP: no service record for " << domain << ": connecting to the domain itself";
            connectTo(domain, port);
            return;
        }
        LOG_INFO() << "XMPP: the service record of " << domain << " names " << targets.first().host << " port "
                   << targets.first().port;
        // Only the first target is tried, at the port its record names rather than the sign-in's.
        connectTo(targets.first().host, targets.first().port);
    });
}

void XmppServerChoice::connectTo(const QString& host, int port)
{
    // m_Done keeps a choice from handing on twice, as when the ready callback and later the
    // destroyed callback below both come back here.
    if ((m_Wanted && !m_Wanted()) || m_Done)
        return;
    if (!m_Authorities)
        m_Authorities = new SystemAuthorities(this);
    // After the authorities are lost, the QPointer is null and the lines above make new ones to
    // wait for.
    if (!m_Authorities->isReady()) {
        // Authorities that go before they are ready (with the back end that
        // made them): the choice loads its own.
        connect(m_Authorities.data(), &QObject::destroyed, this, [this, host, port] { connectTo(host, port); });
        m_Authorities->whenReady(this, [this, host, port] { connectTo(host, port); });
        return;
    }
    // Set before the configuration is built, so any later callback of this choice returns at once.
    m_Done = true;

    QXmppConfiguration config;
    config.setJid(m_Bare);
    config.setPassword(m_SignIn.password);
    config.setResource(QStringLiteral("tavo"));
    config.setHost(host);
    config.setPort(port);
    config.setStreamSecurityMode(securityOf(m_SignIn.tlsPolicy));
    config.setIgnoreSslErrors(false);
    config.setAutoAcceptSubscriptions(false);
    // The client neither accepts subscriptions nor reconnects on its own.
    config.setAutoReconnectionEnabled(false);
    QList<QSslCertificate> authorities = m_Authorities->certificates();
    if (!m_SignIn.caCertificatesFile.isEmpty()) {
        Backend::AuthorityFile::Problem problem = Backend::AuthorityFile::NoProblem;
        const QList<QSslCertificate> extra = Backend::AuthorityFile::read(m_SignIn.caCertificatesFile, &problem);
        if (problem != Backend::AuthorityFile::NoProblem)
            LOG_WARNING() << "XMPP: no certificate authority could be read from \""
                          << m_SignIn.caCertificatesFile.left(1024)
                          << "\": " << Backend::AuthorityFile::describe(problem);
        // The file's certificates are added to the system's; a problem is only logged, with at
        // most 1024 characters of the path.
        authorities += extra;
    }
    config.setCaCertificates(authorities);
    LOG_INFO() << "XMPP: signing in as " << m_Bare << " at " << config.host() << " port " << config.port()
               << (m_SignIn.tlsPolicy == Backend::SignIn::TlsRequired ? " (TLS required)" : "");
    if (m_Chosen)
        m_Chosen(config);
}

} // namespace Xmpp
} // namespace Vyx
