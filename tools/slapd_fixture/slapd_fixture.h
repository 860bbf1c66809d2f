#pragma once

// A real LDAP directory for tests: Debian's slapd on 127.0.0.1, with its own
// configuration (slapd.conf), mdb database and log in a folder of the test's
// private home, on a free port. People are added with ldapadd while it runs,
// or by the thousand with slapadd while it is stopped.
//
//     TestSupport::SlapdFixture directory;
//     QString why;
//     if (!directory.start(&why))
//         QSKIP(qPrintable(why));
//     directory.add(TestSupport::SlapdFixture::samplePeople(), &why);
//
// The tree: the base "dc=tavo,dc=test", people under "ou=people" of it, the
// administrator rootDn() with rootPassword(), and a reader "uid=reader" with
// readerPassword() who may bind and search. Besides inetOrgPerson the schema
// knows "department" and "thumbnailPhoto" (object class "tavoEnterprise"), as
// enterprise directories name them. The log has every search's filter
// (logText()). The destructor stops the server (by its process id) and removes
// the folder, also when the test failed; a killed test takes the server with
// it (the server gets SIGTERM when its parent dies).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class QProcess;

namespace TestSupport {

class SlapdFixture
{
public:
    // One entry: its name and its attributes (a name may come several times).
    struct Entry
    {
        QString dn;
        QList<QPair<QString, QByteArray>> attributes;
    };

    SlapdFixture();
    ~SlapdFixture();
    SlapdFixture(const SlapdFixture&) = delete;
    SlapdFixture& operator=(const SlapdFixture&) = delete;

    // Writes the configuration, makes the database with the base, the
    // people's unit and the reader, and starts the server; true once it
    // answers. False with the reason in `why` where slapd cannot be started.
    bool start(QString* why);
    // Stops the server (SIGTERM, then SIGKILL) and waits for it; a paused
    // one is let go on first.
    void stop();
    // Holds the server still (SIGSTOP): connections are taken by the
    // system and nothing answers, until stop().
    bool pause();
    // Starts the stopped server again on the same port with the same data.
    bool restart(QString* why);
    bool isRunning() const;

    // Adds entries to the running server with ldapadd (as the administrator).
    bool add(const QList<Entry>& entries, QString* why);
    // Adds entries with slapadd, the server stopped meanwhile and started
    // again: thousands in a moment.
    bool import(const QList<Entry>& entries, QString* why);

    // Sets the password of `dn` on the running server (ldappasswd, as the
    // administrator).
    bool setPassword(const QString& dn, const QString& password, QString* why);

    // An inetOrgPerson under ou=people: uid, cn, sn, givenName and the
    // attributes given.
    static Entry person(const QString& uid, const QString& givenName, const QString& surname,
                        const QList<QPair<QString, QByteArray>>& more = {});
    // A small tree of people: names with accents and markup, a very long
    // value, a JPEG photo, a thumbnailPhoto and a department.
    static QList<Entry> samplePeople();
    // `count` people "Bulk Person <n>" (uid bulk<n>), each with a number and mail.
    static QList<Entry> bulkPeople(int count, const QString& prefix = QStringLiteral("bulk"));
    // A small JPEG picture (a real one, 8 by 8 pixels).
    static QByteArray samplePhoto();
    // The LDIF text of the entries, every value base64-encoded.
    static QByteArray ldif(const QList<Entry>& entries);

    QString url() const;
    // The same server over TLS from the first byte (ldaps://); StartTLS is
    // offered on url() too. Both use a certificate for 127.0.0.1 made at
    // start() with openssl and signed by authorityFile() (a PEM file);
    // empty where openssl is missing (tlsProblem() says so).
    QString tlsUrl() const;
    QString authorityFile() const;
    QString tlsProblem() const { return m_TlsProblem; }
    QString host() const { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_Port; }
    static QString base() { return QStringLiteral("dc=tavo,dc=test"); }
    static QString peopleBase() { return QStringLiteral("ou=people,dc=tavo,dc=test"); }
    static QString rootDn() { return QStringLiteral("cn=admin,dc=tavo,dc=test"); }
    static QString rootPassword() { return QStringLiteral("admin-secret"); }
    static QString readerDn() { return QStringLiteral("uid=reader,dc=tavo,dc=test"); }
    static QString readerPassword() { return QStringLiteral("reader-secret"); }
    QString folder() const;
    // Everything the server logged so far (its filters among it).
    QString logText() const;

private:
    bool writeConfiguration(QString* why);
    // The authority and the server's certificate; false, with the reason in
    // m_TlsProblem, when they cannot be made.
    bool makeCertificates();
    bool launch(QString* why);
    bool waitUntilListening(int timeoutMs) const;
    bool run(const QString& program, const QStringList& arguments, QString* why, int timeoutMs = 60000) const;
    bool writeFile(const QString& name, const QByteArray& bytes, QString* why) const;
    QString path(const QString& name) const;

    std::unique_ptr<QTemporaryDir> m_Dir;
    std::unique_ptr<QProcess> m_Process;
    quint16 m_Port = 0;
    quint16 m_TlsPort = 0;
    QString m_TlsProblem;
};

} // namespace TestSupport
