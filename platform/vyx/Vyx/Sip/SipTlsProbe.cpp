/*
 * Runs one TLS handshake to the registrar and reports what stopped it. The constructor wires four
 * outcomes to finish(): the timeout, a completed handshake (an empty fault), certificate errors
 * and other socket errors. start() then builds the trust list and connects. finish() acts only on
 * the first outcome, whichever fires first, and the object deletes itself after emitting.
 */
#include "SipTlsProbe.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QStringList>
#include <QTimer>

namespace Vyx {
namespace Sip {

SipTlsProbe::SipTlsProbe(const QString& host, quint16 port, const QString& caFile, QObject* parent)
    : QObject(parent)
    , m_Host(host)
    , m_Port(port)
    , m_CaFile(caFile)
    , m_Socket(new QSslSocket(this))
    , m_Timeout(new QTimer(this))
{
    // A single shot started in start(), so the connection and the handshake together share one
    // limit of TimeoutMs.
    m_Timeout->setSingleShot(true);
    m_Timeout->setInterval(TimeoutMs);
    connect(m_Timeout, &QTimer::timeout, this,
            [this] { finish(QStringLiteral("the registrar did not finish the TLS handshake")); });
    connect(m_Socket, &QSslSocket::encrypted, this, [this] { finish(QString()); });
    connect(m_Socket, qOverload<const QList<QSslError>&>(&QSslSocket::sslErrors), this,
            [this](const QList<QSslError>& errors) {
                QStringList words;
                for (const QSslError& error : errors)
                    words << error.errorString();
                // Several certificates of a chain can give the same text; each text is kept once.
                words.removeDuplicates();
                finish(QStringLiteral("its certificate is not trusted: ") + words.join(QStringLiteral("; ")));
            });
    connect(m_Socket, &QAbstractSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // A handshake failure that comes with certificate errors is left to the sslErrors handler;
        // every other socket error is reported here.
        if (error != QAbstractSocket::SslHandshakeFailedError || m_Socket->sslHandshakeErrors().isEmpty())
            finish(m_Socket->errorString());
    });
}

void SipTlsProbe::start()
{
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    // The system's authorities plus those of the account's PEM file when one is named; a file that
    // cannot be read adds no certificates.
    if (!m_CaFile.trimmed().isEmpty())
        authorities += QSslCertificate::fromPath(m_CaFile.trimmed(), QSsl::Pem);
    configuration.setCaCertificates(authorities);
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    m_Socket->setSslConfiguration(configuration);
    // The certificate is checked against the host name as given.
    m_Socket->setPeerVerifyName(m_Host);
    m_Timeout->start();
    m_Socket->connectToHostEncrypted(m_Host, m_Port);
}

void SipTlsProbe::finish(const QString& fault)
{
    // Ignores every outcome after the first, such as a socket error following the certificate
    // errors, or a timeout that fires late.
    if (m_Done)
        return;
    m_Done = true;
    m_Timeout->stop();
    // Drops the connection at once; only the handshake's outcome was needed.
    m_Socket->abort();
    // Caps the text, since many joined certificate errors can be long.
    emit finished(fault.left(512));
    // deleteLater rather than delete, because finish runs inside a handler of the socket or timer
    // this object owns.
    deleteLater();
}

} // namespace Sip
} // namespace Vyx
