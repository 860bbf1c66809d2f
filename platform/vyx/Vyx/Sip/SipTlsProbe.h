#pragma once

#include <QObject>
#include <QString>

class QSslSocket;
class QTimer;

namespace Vyx {
namespace Sip {

// Finds out why a TLS connection to the registrar failed, which the SIP
// library only calls an "io error": connects once more on its own, trusting
// what the library trusts (the system's authorities and those of the
// account's file) and checking the same name, and tells in finished() what
// stood in the way: the certificate's fault in the TLS library's words
// ("The certificate has expired"), or the connection's. An empty text when
// the connection goes through (the fault was elsewhere). Deletes itself
// after finished().
class SipTlsProbe : public QObject
{
    Q_OBJECT

public:
    // How long the probe may take before it calls the registrar silent.
    static constexpr int TimeoutMs = 10000;

    SipTlsProbe(const QString& host, quint16 port, const QString& caFile, QObject* parent);
    void start();

signals:
    void finished(const QString& fault);

private:
    void finish(const QString& fault);

    QString m_Host;
    quint16 m_Port;
    QString m_CaFile;
    QSslSocket* m_Socket;
    QTimer* m_Timeout;
    bool m_Done = false;
};

} // namespace Sip
} // namespace Vyx
