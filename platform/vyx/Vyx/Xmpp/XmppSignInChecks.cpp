/*
 * Decides whether a TLS handshake with certificate faults may go on, describes the server's
 * certificate for the user, and keeps the reason a server gave for ending the stream.
 * XmppCertificates::check reaches the live socket through the client's QXmppOutgoingClient child,
 * describes the peer certificate, and judges the faults against the fingerprint the user trusted
 * for this server. It calls ignoreSslErrors only when the verdict is Accepted. trust() changes
 * only the map read by later checks. XmppStreamErrorReader records the condition and text of a
 * stream error element, but never claims the stanza.
 */
#include "XmppSignInChecks.h"

#include "XmppText.h"

#include <Hyl/Core/Logging/Log.h>

#include <QCryptographicHash>
#include <QDomElement>
#include <QRegularExpression>
#include <QSslCertificate>
#include <QSslSocket>

#include <QXmppClient.h>
#include <QXmppOutgoingClient.h>

namespace Vyx {
namespace Xmpp {

namespace {

// Default cut for text from a certificate or a server; stream conditions use a shorter one.
const int LongestText = 256;

// Text from a certificate or a server: one line, cut short, and without
// format characters (a certificate's name could turn its text around in
// the window that shows it).
QString clean(const QString& text, int longest = LongestText)
{
    QString line = Text::oneLine(text, longest);
    // Text::oneLine drops only control characters, so format characters such as direction marks
    // are removed here.
    line.remove(QRegularExpression(QStringLiteral("\\p{Cf}")));
    return line;
}

enum Fault { Trust, Time, Name, Other };

// Sorts a handshake error into the faults judge() weighs; only the Trust group can be overlooked
// because of a pin.
Fault faultOf(QSslError::SslError error)
{
    switch (error) {
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::CertificateUntrusted: return Trust;
    case QSslError::CertificateExpired:
    case QSslError::CertificateNotYetValid: return Time;
    case QSslError::HostNameMismatch: return Name;
    default: return Other;
    }
}

// An element's name without its prefix.
QString nameOf(const QDomElement& element)
{
    return element.localName().isEmpty() ? element.tagName() : element.localName();
}

QString fingerprintOf(const QSslCertificate& certificate)
{
    return QString::fromLatin1(certificate.digest(QCryptographicHash::Sha256).toHex(':').toUpper());
}

} // namespace

XmppCertificates::XmppCertificates(QXmppClient* client, const QString& server, const QMap<QString, QString>& trusted,
                                   QObject* parent)
    : QObject(parent)
    , m_Client(client)
    , m_Server(server.toLower())
    , m_Trusted(trusted)
{}

// Faults rank Time, then Name, then Other; a pin never overrides them. For example,
// SelfSignedCertificate with HostNameMismatch gives OtherName even when pinned. An empty list
// gives Accepted. Only Trust faults give Accepted when pinned, and Ask otherwise.
XmppCertificates::Verdict XmppCertificates::judge(const QList<QSslError>& errors, bool pinned)
{
    bool time = false;
    bool name = false;
    bool other = false;
    for (const QSslError& error : errors) {
        switch (faultOf(error.error())) {
        case Time: time = true; break;
        case Name: name = true; break;
        case Other: other = true; break;
        case Trust: break;
        }
    }
    if (time)
        return Expired;
    if (name)
        return OtherName;
    if (other)
        return Untrusted;
    return pinned || errors.isEmpty() ? Accepted : Ask;
}

Backend::ServerCertificate XmppCertificates::describe(const QSslCertificate& certificate, const QString& server)
{
    Backend::ServerCertificate out;
    out.server = clean(server);
    if (certificate.isNull())
        return out;
    // Several common names are joined with commas; the display name is used only when there is
    // none.
    QString subject = certificate.subjectInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    if (subject.isEmpty())
        subject = certificate.subjectDisplayName();
    QString issuer = certificate.issuerInfo(QSslCertificate::CommonName).join(QStringLiteral(", "));
    const QString organization = certificate.issuerInfo(QSslCertificate::Organization).join(QStringLiteral(", "));
    // The organization is added only next to a common name, as in "CA 1 (Example Org)".
    if (issuer.isEmpty())
        issuer = certificate.issuerDisplayName();
    else if (!organization.isEmpty())
        issuer += QStringLiteral(" (") + organization + QLatin1Char(')');
    out.subject = clean(subject);
    out.issuer = clean(issuer);
    out.validFrom = certificate.effectiveDate().toUTC();
    out.validUntil = certificate.expiryDate().toUTC();
    // Uppercase hex pairs split by colons: 32 bytes become 95 characters, the form pins are
    // compared in.
    out.sha256 = fingerprintOf(certificate);
    return out;
}

bool XmppCertificates::check(const QList<QSslError>& errors)
{
    // With no client, stream or socket, the peer certificate is taken from the errors instead.
    auto* stream = m_Client ? m_Client->findChild<QXmppOutgoingClient*>() : nullptr;
    QSslSocket* socket = stream ? stream->socket() : nullptr;
    QSslCertificate peer = socket ? socket->peerCertificate() : QSslCertificate();
    // The first non-null certificate carried by an error is used when the socket gave none.
    for (const QSslError& error : errors)
        if (peer.isNull() && !error.certificate().isNull())
            peer = error.certificate();
    m_Certificate = describe(peer, m_Server);
    QStringList texts;
    for (const QSslError& error : errors)
        texts << error.errorString();
    m_ErrorText = texts.join(QStringLiteral("; "));
    const QString pinned = m_Trusted.value(m_Server);
    // A null peer, or an empty pin, never counts as pinned, so an empty fingerprint cannot match
    // an empty stored value.
    m_Verdict = judge(errors, !peer.isNull() && !pinned.isEmpty() && pinned == m_Certificate.sha256);
    // Without a socket there is nothing to tell to go on, so even Accepted gives false.
    if (m_Verdict != Accepted || !socket)
        return false;
    LOG_INFO() << "XMPP: the certificate of " << m_Server << " is the one the user trusted (SHA-256 "
               << m_Certificate.sha256 << ")";
    // From the socket's own signal: the handshake goes on.
    socket->ignoreSslErrors();
    return true;
}

void XmppCertificates::trust(const QString& sha256)
{
    // Replaces any earlier pin for this server; the handshake now under way is not affected.
    m_Trusted.insert(m_Server, sha256);
}

bool XmppStreamErrorReader::handleStanza(const QDomElement& stanza)
{
    static const QString streams = QStringLiteral("http://etherx.jabber.org/streams");
    static const QString conditions = QStringLiteral("urn:ietf:params:xml:ns:xmpp-streams");
    // Only stream-level error elements are read; every other stanza is left alone.
    if (nameOf(stanza) != QLatin1String("error") || stanza.namespaceURI() != streams)
        return false;
    QString condition;
    QString text;
    // Children outside the conditions namespace are skipped. The first condition element is kept,
    // and a later text element replaces an earlier one.
    for (QDomElement child = stanza.firstChildElement(); !child.isNull(); child = child.nextSiblingElement()) {
        if (child.namespaceURI() != conditions)
            continue;
        if (nameOf(child) == QLatin1String("text"))
            text = child.text();
        else if (condition.isEmpty())
            condition = nameOf(child);
    }
    condition = clean(condition, 64);
    text = clean(text);
    // For example, "host-unknown" and "No such domain" become "host-unknown: No such domain";
    // either part alone stands by itself.
    m_Reason = condition.isEmpty() ? text : text.isEmpty() ? condition : condition + QStringLiteral(": ") + text;
    if (m_Reason.isEmpty())
        m_Reason = QStringLiteral("undefined-condition");
    // False even for a stream error, so QXmpp still handles it.
    return false;
}

} // namespace Xmpp
} // namespace Vyx
