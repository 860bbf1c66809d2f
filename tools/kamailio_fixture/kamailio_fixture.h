#pragma once

// A real SIP registrar for tests: Debian's kamailio on 127.0.0.1, UDP and
// TCP on one free port, with a configuration of its own in a folder of the
// test's private home. It keeps the registrations in memory (registrar and
// location), asks every REGISTER and every request that starts a dialog for
// digest credentials checked against a small user table, and record-routes
// the dialogs it starts, so that in-dialog requests pass through it too.
//
//     TestSupport::KamailioFixture registrar;
//     QString why;
//     if (!registrar.start(&why))
//         QSKIP(qPrintable(why));
//     // sip:alice@tavo.test with "alice-secret", registered at
//     // registrar.host():registrar.port()
//
// With setTls(true) before start() it takes SIP over TLS too, on tlsPort(),
// showing a certificate for 127.0.0.1 and domain() signed by an authority
// made for the test (caFile(); otherCaFile() signed nothing it shows).
//
// The users are alice, bob and carol (password "<name>-secret") unless the
// test names others with setUsers() before start(). Addresses of the domain
// domain() and of 127.0.0.1 are its own. A call to a known user who is not
// registered is answered 480, to an unknown one 404. The destructor stops
// the server (by its process id) and removes the folder, also when the test
// failed; a killed test takes the server with it (it gets SIGTERM when its
// parent dies).

#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace TestSupport {

class KamailioFixture
{
public:
    KamailioFixture();
    ~KamailioFixture();
    KamailioFixture(const KamailioFixture&) = delete;
    KamailioFixture& operator=(const KamailioFixture&) = delete;

    // The user table (name -> password) from the next start(): names of
    // letters, digits, '.', '_' and '-'; passwords without quotes,
    // backslashes or line breaks.
    void setUsers(const QMap<QString, QString>& users) { m_Users = users; }
    QMap<QString, QString> users() const { return m_Users; }
    static QMap<QString, QString> defaultUsers();

    // SIP over TLS beside UDP and TCP from the next start() (off by default).
    void setTls(bool on) { m_Tls = on; }

    // Writes the configuration and starts kamailio on a free port; true
    // once it takes connections. False with the reason in `why` where
    // kamailio cannot be started.
    bool start(QString* why);
    // Stops the server (SIGTERM, then SIGKILL) and waits for it; the
    // registrations are gone with it, the folder stays until the fixture
    // goes.
    void stop();
    // Starts the stopped server again on the same port and configuration.
    bool restart(QString* why);
    bool isRunning() const;

    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_Port; }
    // The port of SIP over TLS (0 without TLS).
    quint16 tlsPort() const { return m_Tls ? m_TlsPort : 0; }
    // The PEM file of the authority that signed the server's certificate,
    // and of another that signed nothing it shows (empty without TLS).
    QString caFile() const;
    QString otherCaFile() const;
    static QString domain() { return QStringLiteral("tavo.test"); }
    QString folder() const;
    // Everything the server logged so far (refused registrations among it).
    QString logText() const;

private:
    bool writeConfiguration(QString* why) const;
    bool launch(QString* why);
    QString path(const QString& name) const;

    QMap<QString, QString> m_Users = defaultUsers();
    std::unique_ptr<QTemporaryDir> m_Dir;
    std::unique_ptr<QProcess> m_Process;
    quint16 m_Port = 0;
    quint16 m_TlsPort = 0;
    bool m_Tls = false;
};

} // namespace TestSupport
