#pragma once

// A real XMPP server for tests: Debian's prosody on 127.0.0.1, with its own
// configuration and data folder in the test's private home, free ports for
// clients, components and the SOCKS5 proxy, and a certificate authority made
// here so that TLS is verified (the server's certificate names the domain and
// its "conference." and "proxy." hosts). Users are registered with
// prosodyctl. The multi-user chat component and the proxy are enabled; the
// HTTP file share when the test asks for it.
//
//     TestSupport::ProsodyFixture server;
//     QString why;
//     if (!server.start({{"anna", "anna-pw"}, {"ben", "ben-pw"}}, &why))
//         QSKIP(qPrintable(why));
//
// One server per test binary is enough: start it in initTestCase and stop it
// in cleanupTestCase. The destructor stops the server (by its process id)
// and removes the folder, also when the test failed; a killed test takes the
// server with it (the server gets SIGTERM when its parent dies).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace TestSupport {

class ProsodyFixture
{
public:
    using Users = QList<QPair<QString, QString>>; // user, password

    explicit ProsodyFixture(const QString& domain = QStringLiteral("tavo.test"));
    ~ProsodyFixture();
    ProsodyFixture(const ProsodyFixture&) = delete;
    ProsodyFixture& operator=(const ProsodyFixture&) = delete;

    // Makes the folder, the CA, the server's certificate and the
    // configuration, registers the users and starts the server; true once
    // it accepts clients. False with the reason in `why` where prosody
    // cannot be started (not installed, no free port, it did not come up).
    bool start(const Users& users, QString* why);
    // Stops the server (SIGTERM, then SIGKILL after a while) and waits for it.
    void stop();
    // Starts the stopped server again on the same ports with the same data.
    bool restart(QString* why);
    bool isRunning() const;

    // Which optional features the server offers, set before start():
    // message carbons (on by default) and the archive of chats (off).
    void setCarbons(bool on) { m_Carbons = on; }
    void setArchive(bool on) { m_Archive = on; }
    // The HTTP file share (off by default): a component "upload." of the
    // domain whose files are put and served over plain HTTP on httpPort(),
    // at most `sizeLimit` bytes each.
    void setFileShare(bool on, qint64 sizeLimit = 10 * 1024 * 1024)
    {
        m_FileShare = on;
        m_FileShareLimit = sizeLimit;
    }

    bool registerUser(const QString& user, const QString& password, QString* why = nullptr);

    // One entry of a roster written straight into the server's storage.
    struct RosterItem
    {
        QString jid;
        QString name;
        QStringList groups;
        QString subscription = QStringLiteral("both"); // none, to, from or both
    };
    // Replaces the stored roster of `user` (of this domain; the user needs
    // no account) with `items`, without the server: thousands of entries in
    // a moment. The server reads a roster when its user first needs it and
    // keeps it then, so write it before that user signs in or is probed.
    bool writeRoster(const QString& user, const QList<RosterItem>& items, QString* why = nullptr) const;

    QString domain() const { return m_Domain; }
    QString mucDomain() const { return QStringLiteral("conference.") + m_Domain; }
    QString proxyDomain() const { return QStringLiteral("proxy.") + m_Domain; }
    QString fileShareDomain() const { return QStringLiteral("upload.") + m_Domain; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 clientPort() const { return m_ClientPort; }
    quint16 componentPort() const { return m_ComponentPort; }
    quint16 proxyPort() const { return m_ProxyPort; }
    // The file share's HTTP port (0 without the file share).
    quint16 httpPort() const { return m_HttpPort; }
    // The PEM file of the authority that signed the server's certificate.
    QString caFile() const;
    // The PEM file of another authority, which signed nothing the server
    // shows (a client trusting only it must refuse the server).
    QString otherCaFile() const;
    // The PEM file of the certificate the server shows.
    QString certificateFile() const;
    // A new certificate for the server, signed by the same authority
    // (caFile()), with a new key: sound, already expired, or for another
    // name ("other.invalid"). Taken when the server starts again
    // (restart()).
    enum class Certificate { Sound, Expired, OtherName };
    bool reissueCertificate(Certificate kind, QString* why);
    QString folder() const;
    // The end of the server's log, for a failing test's message.
    QString logTail(int lines = 30) const;

private:
    bool makeCertificates(QString* why);
    static QStringList serverNames(const QString& name);
    bool writeConfiguration(QString* why);
    bool launch(QString* why);
    // Picks the server's ports among those free now.
    bool choosePorts(QString* why);
    bool waitUntilListening(int timeoutMs) const;
    bool run(const QString& program, const QStringList& arguments, QString* why, int timeoutMs = 30000) const;
    QString path(const QString& name) const;

    QString m_Domain;
    std::unique_ptr<QTemporaryDir> m_Dir;
    std::unique_ptr<QProcess> m_Process;
    quint16 m_ClientPort = 0;
    quint16 m_ComponentPort = 0;
    quint16 m_ProxyPort = 0;
    quint16 m_HttpPort = 0;
    bool m_Carbons = true;
    bool m_Archive = false;
    bool m_FileShare = false;
    qint64 m_FileShareLimit = 0;
};

} // namespace TestSupport
