#include "slapd_fixture.h"

#include "server_process.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <csignal>

#include <sys/types.h>

namespace TestSupport {

namespace {

// Empty when the program is not installed.
QString program(const QString& name)
{
    return ServerProcess::findProgram(name);
}

// A folder name in slapd.conf: quoted, its quotes and backslashes escaped.
QByteArray quoted(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // Backslashes first, so that those added before quotes are not doubled again: a"b\c becomes
    // "a\"b\\c".
    bytes.replace('\\', "\\\\").replace('"', "\\\"");
    return '"' + bytes + '"';
}

// Base64 text that samplePhoto() decodes for the photo attributes of the sample people.
const char* const PhotoBase64
    = "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAYEBQYFBAYGBQYHBwYIChAKCgkJChQODwwQFxQYGBcUFhYaHSUfGhsjHBYWICwgIyYnKSopGR8t"
      "MC0oMCUoKSj/2wBDAQcHBwoIChMKChMoGhYaKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCgoKCj/wAAR"
      "CAAIAAgDASIAAhEBAxEB/8QAFQABAQAAAAAAAAAAAAAAAAAAAAb/xAAUEAEAAAAAAAAAAAAAAAAAAAAA/8QAFQEBAQAAAAAAAAAAAAAAAAAABgf/"
      "xAAUEQEAAAAAAAAAAAAAAAAAAAAA/9oADAMBAAIRAxEAPwCXAUUYf//Z";

} // namespace

SlapdFixture::SlapdFixture() = default;

SlapdFixture::~SlapdFixture()
{
    // stop() ends the server before the members are destroyed, so the QTemporaryDir removes a
    // folder nothing uses any more.
    stop();
}

QString SlapdFixture::path(const QString& name) const
{
    // Empty before the first start(), as are the files named from it.
    return m_Dir ? QDir(m_Dir->path()).filePath(name) : QString();
}

QString SlapdFixture::folder() const
{
    return m_Dir ? m_Dir->path() : QString();
}

QString SlapdFixture::url() const
{
    return QStringLiteral("ldap://127.0.0.1:%1").arg(m_Port);
}

QString SlapdFixture::tlsUrl() const
{
    return m_TlsPort ? QStringLiteral("ldaps://127.0.0.1:%1").arg(m_TlsPort) : QString();
}

QString SlapdFixture::authorityFile() const
{
    // Only when TLS was set up; otherwise the file may not exist and an empty name is returned.
    return m_TlsPort ? path(QStringLiteral("authority.pem")) : QString();
}

bool SlapdFixture::makeCertificates()
{
    const QString openssl = program(QStringLiteral("openssl"));
    if (openssl.isEmpty()) {
        m_TlsProblem = QStringLiteral("openssl is not installed");
        return false;
    }
    // Every key here is an EC key on the prime256v1 curve, without a passphrase.
    const QStringList key{QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                          QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
    QString why;
    if (!writeFile(QStringLiteral("server.ext"),
                   "subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                   "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n",
                   &why)
        || !run(openssl,
                QStringList{QStringLiteral("req"), QStringLiteral("-x509")} + key
                    + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("authority.key")),
                                  QStringLiteral("-out"), path(QStringLiteral("authority.pem")),
                                  QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                                  QStringLiteral("/CN=Tavo Test Authority"), QStringLiteral("-addext"),
                                  QStringLiteral("basicConstraints=critical,CA:TRUE"), QStringLiteral("-addext"),
                                  QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")},
                &why)
        || !run(openssl,
                QStringList{QStringLiteral("req")} + key
                    + QStringList{QStringLiteral("-keyout"), path(QStringLiteral("server.key")), QStringLiteral("-out"),
                                  path(QStringLiteral("server.csr")), QStringLiteral("-subj"),
                                  QStringLiteral("/CN=127.0.0.1")},
                &why)
        || !run(openssl,
                {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                 path(QStringLiteral("server.csr")), QStringLiteral("-CA"), path(QStringLiteral("authority.pem")),
                 QStringLiteral("-CAkey"), path(QStringLiteral("authority.key")), QStringLiteral("-CAcreateserial"),
                 QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                 path(QStringLiteral("server.ext")), QStringLiteral("-out"), path(QStringLiteral("server.pem"))},
                &why)) {
        // The reason is kept for the test to read; start() goes on without TLS, since m_TlsPort
        // stays 0.
        m_TlsProblem = QStringLiteral("no certificate for slapd: %1").arg(why);
        return false;
    }
    m_TlsPort = ServerProcess::freePort();
    // m_Port's probe was already closed, so freePort() may hand back the same number; that case
    // counts as having no second port.
    if (!m_TlsPort || m_TlsPort == m_Port) {
        m_TlsPort = 0;
        m_TlsProblem = QStringLiteral("no second free port on 127.0.0.1 for slapd");
        return false;
    }
    return true;
}

bool SlapdFixture::run(const QString& name, const QStringList& arguments, QString* why, int timeoutMs) const
{
    return ServerProcess::run(name, arguments, why, timeoutMs);
}

bool SlapdFixture::writeFile(const QString& name, const QByteArray& bytes, QString* why) const
{
    QFile file(path(name));
    // A short write counts as a failure too; the reason names the file and QFile's error.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush()) {
        *why = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

// slapd.conf: schemas from /etc/ldap/schema, the global settings, TLS only when certificates were
// made, access rules, then the mdb database section, which has to come after the global settings.
bool SlapdFixture::writeConfiguration(QString* why)
{
    const QByteArray schema = "/etc/ldap/schema/";
    QByteArray conf;
    for (const char* name : {"core", "cosine", "inetorgperson", "nis"})
        conf += "include " + schema + name + ".schema\n";
    // The attribute names enterprise directories use beside inetOrgPerson's.
    conf += "attributetype ( 1.3.6.1.4.1.4203.666.11.99.1 NAME 'department' SUP name )\n"
            "attributetype ( 1.3.6.1.4.1.4203.666.11.99.2 NAME 'thumbnailPhoto' "
            "SYNTAX 1.3.6.1.4.1.1466.115.121.1.40 SINGLE-VALUE )\n"
            "objectclass ( 1.3.6.1.4.1.4203.666.11.99.3 NAME 'tavoEnterprise' SUP top AUXILIARY "
            "MAY ( department $ thumbnailPhoto ) )\n";
    conf += "pidfile " + quoted(path(QStringLiteral("slapd.pid"))) + "\n";
    conf += "argsfile " + quoted(path(QStringLiteral("slapd.args"))) + "\n";
    conf += "modulepath /usr/lib/ldap\nmoduleload back_mdb\n";
    // Every operation and its filter in the log.
    conf += "loglevel stats\n";
    conf += "sizelimit unlimited\ntimelimit unlimited\n";
    if (m_TlsPort) {
        conf += "TLSCACertificateFile " + quoted(path(QStringLiteral("authority.pem"))) + "\n";
        conf += "TLSCertificateFile " + quoted(path(QStringLiteral("server.pem"))) + "\n";
        conf += "TLSCertificateKeyFile " + quoted(path(QStringLiteral("server.key"))) + "\n";
    }
    // A password can be changed by its own entry and used by anyone to bind, but nobody else reads
    // it; every other attribute is readable by anyone, anonymous included.
    conf += "access to attrs=userPassword by self write by anonymous auth by * none\n"
            "access to * by * read\n";
    // maxsize is in bytes: 1 GiB for the database map.
    conf += "database mdb\nmaxsize 1073741824\n";
    conf += "suffix " + quoted(base()) + "\n";
    conf += "rootdn " + quoted(rootDn()) + "\n";
    conf += "rootpw " + rootPassword().toUtf8() + "\n";
    conf += "directory " + quoted(path(QStringLiteral("db"))) + "\n";
    // Substring indexes serve searches such as cn=*nna*.
    conf += "index objectClass eq\nindex cn,sn,givenName,mail,uid eq,sub\n";
    return writeFile(QStringLiteral("slapd.conf"), conf, why);
}

bool SlapdFixture::waitUntilListening(int timeoutMs) const
{
    // Only the plain LDAP port is probed; the ldaps port is taken to come up with it.
    return ServerProcess::waitUntilListening(m_Process.get(), host(), m_Port, timeoutMs);
}

bool SlapdFixture::launch(QString* why)
{
    // A fresh process object for every launch, in its own group and tied to the test's life.
    m_Process = std::make_unique<ServerProcess::ChildProcess>();
    // -d keeps it in the foreground, writing its log to the standard error.
    if (!ServerProcess::launch(
            m_Process.get(), program(QStringLiteral("slapd")),
            {QStringLiteral("-d"), QStringLiteral("stats"), QStringLiteral("-f"), path(QStringLiteral("slapd.conf")),
             QStringLiteral("-h"),
             m_TlsPort ? url() + QStringLiteral("/ ") + tlsUrl() + QLatin1Char('/') : url() + QLatin1Char('/')},
            path(QStringLiteral("slapd.log")), m_Port, why)) {
        // A failed launch leaves no process object, so isRunning() is false afterwards.
        m_Process.reset();
        return false;
    }
    return true;
}

bool SlapdFixture::start(QString* why)
{
    // `why` is optional; a local string takes the reason when the caller gave none.
    QString ignored;
    if (!why)
        why = &ignored;
    for (const QString& name : {QStringLiteral("slapd"), QStringLiteral("slapadd"), QStringLiteral("ldapadd")}) {
        if (program(name).isEmpty()) {
            *why = QStringLiteral("%1 is not installed (Debian packages \"slapd\" and \"ldap-utils\")").arg(name);
            return false;
        }
    }
    // Any earlier server stops first; replacing m_Dir then removes its folder, so each start
    // begins with empty data.
    stop();
    // In the test's private home, which the isolation gives every test.
    m_Dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("slapd-XXXXXX")));
    if (!m_Dir->isValid()) {
        *why = QStringLiteral("no folder for slapd: %1").arg(m_Dir->errorString());
        return false;
    }
    // slapadd and slapd need the database folder the configuration names.
    QDir().mkpath(path(QStringLiteral("db")));
    // The port is chosen before the certificates because makeCertificates() compares its own port
    // with this one.
    m_Port = ServerProcess::freePort();
    if (!m_Port) {
        *why = QStringLiteral("no free port on 127.0.0.1 for slapd");
        return false;
    }
    m_TlsPort = 0;
    m_TlsProblem.clear();
    // Its result is ignored on purpose of the flow here: a failure only leaves m_TlsPort at 0,
    // which writeConfiguration() and launch() read.
    makeCertificates();
    if (!writeConfiguration(why))
        return false;
    // The base entries: the suffix itself, the people branch, and a reader account with a password
    // so that a client can bind as it.
    Entry root{base(),
               {{QStringLiteral("objectClass"), "dcObject"},
                {QStringLiteral("objectClass"), "organization"},
                {QStringLiteral("dc"), "tavo"},
                {QStringLiteral("o"), "Tavo test"}}};
    Entry people{peopleBase(),
                 {{QStringLiteral("objectClass"), "organizationalUnit"}, {QStringLiteral("ou"), "people"}}};
    Entry reader{readerDn(),
                 {{QStringLiteral("objectClass"), "account"},
                  {QStringLiteral("objectClass"), "simpleSecurityObject"},
                  {QStringLiteral("uid"), "reader"},
                  {QStringLiteral("userPassword"), readerPassword().toUtf8()}}};
    if (!writeFile(QStringLiteral("base.ldif"), ldif({root, people, reader}), why))
        return false;
    // slapadd writes the database files directly, before the server runs; -q skips its consistency
    // checks to go faster.
    if (!run(program(QStringLiteral("slapadd")),
             {QStringLiteral("-q"), QStringLiteral("-f"), path(QStringLiteral("slapd.conf")), QStringLiteral("-l"),
              path(QStringLiteral("base.ldif"))},
             why))
        return false;
    return launch(why);
}

bool SlapdFixture::restart(QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!m_Dir) {
        *why = QStringLiteral("slapd was never started");
        return false;
    }
    // Same folder, configuration and ports, so the data added so far is kept.
    stop();
    return launch(why);
}

bool SlapdFixture::isRunning() const
{
    return m_Process && m_Process->state() != QProcess::NotRunning;
}

bool SlapdFixture::pause()
{
    // SIGSTOP freezes the server while QProcess still reports it running, so clients connect but
    // get no answer.
    return isRunning() && ::kill(pid_t(m_Process->processId()), SIGSTOP) == 0;
}

void SlapdFixture::stop()
{
    // A stopped process would leave SIGTERM pending and be killed only after the 10 s grace;
    // SIGCONT lets it handle the SIGTERM at once.
    if (isRunning())
        ::kill(pid_t(m_Process->processId()), SIGCONT);
    ServerProcess::stop(m_Process.get(), 10000);
    m_Process.reset();
}

bool SlapdFixture::add(const QList<Entry>& entries, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!isRunning()) {
        *why = QStringLiteral("slapd is not running");
        return false;
    }
    if (!writeFile(QStringLiteral("add.ldif"), ldif(entries), why))
        return false;
    // Added over plain LDAP, bound as the root DN with a simple bind (-x); fails when an entry
    // already exists.
    return run(program(QStringLiteral("ldapadd")),
               {QStringLiteral("-x"), QStringLiteral("-H"), url(), QStringLiteral("-D"), rootDn(), QStringLiteral("-w"),
                rootPassword(), QStringLiteral("-f"), path(QStringLiteral("add.ldif"))},
               why);
}

bool SlapdFixture::import(const QList<Entry>& entries, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!m_Dir) {
        *why = QStringLiteral("slapd was never started");
        return false;
    }
    const bool wasRunning = isRunning();
    // slapadd works on the database files, so the server is stopped first and launched again only
    // if it ran before.
    stop();
    const bool written = writeFile(QStringLiteral("import.ldif"), ldif(entries), why)
                         && run(program(QStringLiteral("slapadd")),
                                {QStringLiteral("-q"), QStringLiteral("-f"), path(QStringLiteral("slapd.conf")),
                                 QStringLiteral("-l"), path(QStringLiteral("import.ldif"))},
                                why);
    QString relaunched;
    if (wasRunning && !launch(&relaunched)) {
        *why = written ? relaunched : *why + QLatin1Char('\n') + relaunched;
        return false;
    }
    return written;
}

bool SlapdFixture::setPassword(const QString& dn, const QString& password, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (!isRunning()) {
        *why = QStringLiteral("slapd is not running");
        return false;
    }
    // -s sets the given password for `dn` rather than letting the server generate one.
    return run(program(QStringLiteral("ldappasswd")),
               {QStringLiteral("-x"), QStringLiteral("-H"), url(), QStringLiteral("-D"), rootDn(), QStringLiteral("-w"),
                rootPassword(), QStringLiteral("-s"), password, dn},
               why);
}

QByteArray SlapdFixture::ldif(const QList<Entry>& entries)
{
    QByteArray text;
    for (const Entry& entry : entries) {
        // Every value is written base64 with "::", so non-ASCII letters, markup and the binary
        // photo need no escaping; a blank line ends each entry, and an empty list gives empty
        // text.
        text += "dn:: " + entry.dn.toUtf8().toBase64() + '\n';
        for (const auto& attribute : entry.attributes)
            text += attribute.first.toLatin1() + ":: " + attribute.second.toBase64() + '\n';
        text += '\n';
    }
    return text;
}

SlapdFixture::Entry SlapdFixture::person(const QString& uid, const QString& givenName, const QString& surname,
                                         const QList<QPair<QString, QByteArray>>& more)
{
    Entry entry;
    // For example uid "anna" becomes "uid=anna," followed by peopleBase().
    entry.dn = QStringLiteral("uid=%1,%2").arg(uid, peopleBase());
    // The auxiliary class allows the department and thumbnailPhoto attributes defined in the
    // configuration.
    entry.attributes = {{QStringLiteral("objectClass"), "inetOrgPerson"},
                        {QStringLiteral("objectClass"), "tavoEnterprise"},
                        {QStringLiteral("uid"), uid.toUtf8()},
                        {QStringLiteral("cn"), (givenName + QLatin1Char(' ') + surname).trimmed().toUtf8()},
                        {QStringLiteral("sn"), surname.toUtf8()}};
    if (!givenName.isEmpty())
        entry.attributes.append({QStringLiteral("givenName"), givenName.toUtf8()});
    entry.attributes.append(more);
    return entry;
}

QByteArray SlapdFixture::samplePhoto()
{
    return QByteArray::fromBase64(PhotoBase64);
}

QList<SlapdFixture::Entry> SlapdFixture::samplePeople()
{
    using A = QList<QPair<QString, QByteArray>>;
    // "Longname" and 3000 x's: a surname of 3008 characters.
    const QString longName = QStringLiteral("Longname") + QString(3000, QLatin1Char('x'));
    // The sample covers non-ASCII letters, markup in names and title, filter characters such as
    // "*", "(" and backslash, a very long surname, and two uids sharing the prefix "anna".
    return {
        person(QStringLiteral("anna"), QStringLiteral("Anna"), QStringLiteral("Archer"),
               A{{QStringLiteral("mail"), "anna.archer@tavo.test"},
                 {QStringLiteral("telephoneNumber"), "+1 555 0101"},
                 {QStringLiteral("mobile"), "+1 555 0201"},
                 {QStringLiteral("title"), "Engineer"},
                 {QStringLiteral("ou"), "Research"},
                 {QStringLiteral("l"), "Lisbon"},
                 {QStringLiteral("jpegPhoto"), samplePhoto()}}),
        person(QStringLiteral("jose"), QStringLiteral("José"), QStringLiteral("Ñúñez"),
               A{{QStringLiteral("mail"), "jose.nunez@tavo.test"},
                 {QStringLiteral("telephoneNumber"), "+1 555 0102"},
                 {QStringLiteral("department"), "Ventes & Marketing"},
                 {QStringLiteral("thumbnailPhoto"), samplePhoto()}}),
        person(QStringLiteral("bold"), QStringLiteral("<b>Bold</b>"), QStringLiteral("<i>Markup</i>"),
               A{{QStringLiteral("mail"), "bold@tavo.test"}, {QStringLiteral("title"), "<script>alert(1)</script>"}}),
        person(QStringLiteral("star"), QStringLiteral("Star*"), QStringLiteral("(Paren)"),
               A{{QStringLiteral("mail"), "star@tavo.test"}, {QStringLiteral("description"), "a \\ backslash"}}),
        person(QStringLiteral("long"), QStringLiteral("Lena"), longName, A{{QStringLiteral("mail"), "long@tavo.test"}}),
        person(QStringLiteral("annabel"), QStringLiteral("Annabel"), QStringLiteral("Zeller"),
               A{{QStringLiteral("telephoneNumber"), "+1 555 0103"}}),
    };
}

QList<SlapdFixture::Entry> SlapdFixture::bulkPeople(int count, const QString& prefix)
{
    QList<Entry> people;
    people.reserve(count);
    // For count 2 and prefix "u": uids u0 and u1, surnames "Person 0" and "Person 1", telephone
    // numbers "+1 555 90" and "+1 555 91".
    for (int n = 0; n < count; ++n) {
        const QString uid = prefix + QString::number(n);
        people.append(person(uid, QStringLiteral("Bulk"), QStringLiteral("Person %1").arg(n),
                             {{QStringLiteral("mail"), (uid + QStringLiteral("@tavo.test")).toUtf8()},
                              {QStringLiteral("telephoneNumber"), QByteArray("+1 555 9") + QByteArray::number(n)}}));
    }
    return people;
}

QString SlapdFixture::logText() const
{
    // The whole log; empty before start() or when the file cannot be read.
    QFile log(path(QStringLiteral("slapd.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(log.readAll());
}

} // namespace TestSupport
