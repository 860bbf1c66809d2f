#pragma once

#include <Vyx/Backend/ServerCertificate.h>

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>

#include <QXmppClientExtension.h>

class QSslCertificate;
class QXmppClient;

namespace Vyx {
namespace Xmpp {

// Judges the server's certificate when the TLS handshake finds fault with
// it. A certificate whose only fault is that no trusted authority issued
// it (self-signed, an unknown authority) is taken when the user trusted
// exactly that certificate for this server before (its SHA-256
// fingerprint); otherwise the handshake fails and verdict() tells the
// session what to do: ask the user (Ask), or fail (Expired, OtherName,
// Untrusted). An expired certificate, one for another name, or one with
// any other fault is never offered to be trusted.
class XmppCertificates : public QObject
{
    Q_OBJECT

public:
    enum Verdict { Accepted, Ask, Expired, OtherName, Untrusted };
    Q_ENUM(Verdict)

    // `server`: the name the certificate is checked against; `trusted`:
    // fingerprints by server name.
    XmppCertificates(QXmppClient* client, const QString& server, const QMap<QString, QString>& trusted,
                     QObject* parent = nullptr);

    // Checks the faults of the handshake under way; true when they are
    // passed over (the handshake goes on).
    bool check(const QList<QSslError>& errors);
    // The user trusts the certificate with `sha256` for this server from
    // the next attempt on.
    void trust(const QString& sha256);

    Verdict verdict() const { return m_Verdict; }
    // The certificate the last check judged (empty before one).
    Backend::ServerCertificate certificate() const { return m_Certificate; }
    // The faults of the last check, for the log.
    QString errorText() const { return m_ErrorText; }

    // What a handshake with these faults comes to; `pinned`: the user
    // trusted this certificate.
    static Verdict judge(const QList<QSslError>& errors, bool pinned);
    // The certificate as the user is shown it; outside text cut short and
    // without control characters.
    static Backend::ServerCertificate describe(const QSslCertificate& certificate, const QString& server);

private:
    QXmppClient* m_Client;
    QString m_Server;
    QMap<QString, QString> m_Trusted;
    Verdict m_Verdict = Accepted;
    Backend::ServerCertificate m_Certificate;
    QString m_ErrorText;
};

// Keeps what the server said when it ended the stream (RFC 6120 4.9): its
// condition and its text, which QXmpp does not tell. Handles nothing.
class XmppStreamErrorReader : public QXmppClientExtension
{
    Q_OBJECT

public:
    bool handleStanza(const QDomElement& stanza) override;

    // "host-unknown: This server does not serve example.org"; empty when
    // the server ended no stream.
    QString reason() const { return m_Reason; }
    void clear() { m_Reason.clear(); }

private:
    QString m_Reason;
};

} // namespace Xmpp
} // namespace Vyx
