/*
 * Runs a prosody XMPP server as a test fixture. start() checks that prosody and prosodyctl are
 * installed, stops any earlier run, creates a temporary folder in the home directory, picks free
 * ports, issues certificates for the domain and its conference. and proxy. hosts, writes
 * prosody.cfg.lua, registers the users through prosodyctl, and then launches prosody, trying new
 * ports up to three times. writeRoster() writes a user's roster straight into prosody's file
 * storage as a Lua table, using storageName() for the path and luaBytes() for the literals.
 * reissueCertificate() replaces the server certificate in place, and restart() relaunches on the
 * existing folder and configuration.
 */
#include "prosody_fixture.h"

#include "server_process.h"
#include "test_authority.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTextStream>

namespace TestSupport {

namespace {

QString luaString(const QString& text)
{
    QString quoted = text;
    // Backslashes are doubled before quotes are escaped; the other order would double the
    // backslashes just added. Example: a"b\c becomes "a\"b\\c". Control characters pass unchanged,
    // unlike in luaBytes().
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// A Lua string literal of any text: its UTF-8 bytes, with quotes,
// backslashes and control characters as decimal escapes.
QByteArray luaBytes(const QString& text)
{
    QByteArray quoted("\"");
    // Works on UTF-8 bytes, so non-ASCII characters pass as their raw bytes. Each escape is padded
    // to three decimal digits, e.g. a newline (10) becomes \010 and a quote \034, so a digit
    // following it cannot join the escape.
    for (const char c : text.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f || c == '"' || c == '\\')
            quoted += '\\' + QByteArray::number(byte).rightJustified(3, '0');
        else
            quoted += c;
    }
    return quoted + '"';
}

// A name as prosody's file storage writes it into a path: every character
// but letters and digits as %xx.
QString storageName(const QString& name)
{
    QString encoded;
    // Example: "user.name" becomes "user%2ename", the hex digits lowercase as arg() writes them
    // with base 16.
    for (const char c : name.toUtf8()) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z'))
            encoded += QLatin1Char(c);
        else
            encoded += QStringLiteral("%%1").arg(byte, 2, 16, QLatin1Char('0'));
    }
    return encoded;
}

} // namespace

ProsodyFixture::ProsodyFixture(const QString& domain)
    : m_Domain(domain)
{}

ProsodyFixture::~ProsodyFixture()
{
    // Only the process is stopped here; the folder goes when m_Dir, a QTemporaryDir, is destroyed
    // with the fixture.
    stop();
}

QString ProsodyFixture::path(const QString& name) const
{
    // Empty before start() has made the folder, so the certificate and log paths built on it are
    // empty then too.
    return m_Dir ? QDir(m_Dir->path()).filePath(name) : QString();
}

QString ProsodyFixture::caFile() const
{
    // No TLS check as in the kamailio fixture: start() always makes certificates, so this is empty
    // only before start().
    return path(QStringLiteral("certs/ca.pem"));
}

QString ProsodyFixture::otherCaFile() const
{
    return path(QStringLiteral("certs/other-ca.pem"));
}

QString ProsodyFixture::folder() const
{
    return m_Dir ? m_Dir->path() : QString();
}

bool ProsodyFixture::run(const QString& program, const QStringList& arguments, QString* why, int timeoutMs) const
{
    return ServerProcess::run(program, arguments, why, timeoutMs);
}

bool ProsodyFixture::makeCertificates(QString* why)
{
    // The authority and the server certificate go under certs/, issued for all names from
    // serverNames(m_Domain).
    return TestAuthority::make(path(QStringLiteral("certs")), serverNames(m_Domain), why);
}

// The server's names in its certificate: `name` and its "conference." and
// "proxy." hosts.
QStringList ProsodyFixture::serverNames(const QString& name)
{
    return {name, QStringLiteral("conference.") + name, QStringLiteral("proxy.") + name};
}

QString ProsodyFixture::certificateFile() const
{
    return path(QStringLiteral("certs/server.pem"));
}

bool ProsodyFixture::reissueCertificate(Certificate kind, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    // Reissuing needs the folder holding the authority from start().
    if (!m_Dir) {
        *why = QStringLiteral("prosody was never started");
        return false;
    }
    // Sound and Expired differ only in the number passed to issueServerCertificate (2 against -1);
    // OtherName issues for names built on other.invalid, so the certificate does not name
    // m_Domain.
    switch (kind) {
    case Certificate::Sound:
        return TestAuthority::issueServerCertificate(path(QStringLiteral("certs")), serverNames(m_Domain), 2, why);
    case Certificate::Expired:
        return TestAuthority::issueServerCertificate(path(QStringLiteral("certs")), serverNames(m_Domain), -1, why);
    case Certificate::OtherName:
        return TestAuthority::issueServerCertificate(path(QStringLiteral("certs")),
                                                     serverNames(QStringLiteral("other.invalid")), 2, why);
    }
    // Reached only when kind holds a value outside the three enumerators.
    return false;
}

bool ProsodyFixture::writeConfiguration(QString* why)
{
    // The whole file is rewritten each time, also by start()'s retries with new ports.
    QFile file(path(QStringLiteral("prosody.cfg.lua")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        *why = QStringLiteral("cannot write %1").arg(file.fileName());
        return false;
    }
    QTextStream out(&file);
    // A test may run as root (containers): the server then stays root
    // instead of switching to a "prosody" user that cannot read this folder.
    out << "run_as_root = true\n"
        << "pidfile = " << luaString(path(QStringLiteral("prosody.pid"))) << "\n"
        << "data_path = " << luaString(path(QStringLiteral("data"))) << "\n"
        << "interfaces = { \"127.0.0.1\" }\n"
        << "local_interfaces = { \"127.0.0.1\" }\n"
        << "c2s_ports = { " << m_ClientPort << " }\n"
        << "component_ports = { " << m_ComponentPort << " }\n"
        << "proxy65_ports = { " << m_ProxyPort << " }\n"
        << "s2s_ports = { }\nhttps_ports = { }\nc2s_direct_tls_ports = { }\n"
        << "http_ports = { " << (m_FileShare ? QString::number(m_HttpPort) : QString()) << " }\n"
        << "http_interfaces = { \"127.0.0.1\" }\n";
    // Without file sharing m_HttpPort is 0 and http_ports was written as an empty list; these HTTP
    // lines only appear with it on.
    if (m_FileShare)
        out << "http_external_url = \"http://127.0.0.1:" << m_HttpPort << "/\"\n"
            << "http_default_host = " << luaString(fileShareDomain()) << "\n";
    // carbons and mam are added only when their flags are set; s2s is disabled and registration is
    // off, so the only accounts are those start() registers through prosodyctl.
    out << "log = { { levels = { min = \"info\" }, to = \"file\", filename = "
        << luaString(path(QStringLiteral("prosody.log"))) << " } }\n"
        << "modules_enabled = { \"roster\", \"saslauth\", \"tls\", \"disco\", \"ping\", "
           "\"vcard_legacy\", \"private\", \"time\", \"version\", \"offline\", \"blocklist\""
        << (m_Carbons ? ", \"carbons\"" : "") << (m_Archive ? ", \"mam\"" : "") << " }\n"
        << "default_archive_policy = true\n"
        << "modules_disabled = { \"s2s\" }\n"
        << "authentication = \"internal_hashed\"\n"
        << "c2s_require_encryption = true\n"
        << "allow_registration = false\n"
        << "ssl = { key = " << luaString(path(QStringLiteral("certs/server.key")))
        << ", certificate = " << luaString(path(QStringLiteral("certs/server.pem"))) << " }\n"
        << "VirtualHost " << luaString(m_Domain) << "\n"
        << "Component " << luaString(mucDomain()) << " \"muc\"\n"
        << "Component " << luaString(proxyDomain()) << " \"proxy65\"\n"
        << "  proxy65_address = \"127.0.0.1\"\n";
    // The file share component and its size limit appear only with file sharing, matching the HTTP
    // port chosen for it.
    if (m_FileShare)
        out << "Component " << luaString(fileShareDomain()) << " \"http_file_share\"\n"
            << "  http_file_share_size_limit = " << m_FileShareLimit << "\n";
    // QTextStream buffers; flushing pushes the text into the file so a write error shows in
    // file.error() below.
    out.flush();
    if (file.error() != QFile::NoError) {
        *why = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool ProsodyFixture::registerUser(const QString& user, const QString& password, QString* why)
{
    QString reason;
    // prosodyctl reads the same configuration file, so writeConfiguration() must have run first;
    // *why is set only on failure.
    const bool ok = run(QStringLiteral("prosodyctl"),
                        {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")),
                         QStringLiteral("register"), user, m_Domain, password},
                        &reason);
    if (!ok && why)
        *why = reason;
    return ok;
}

bool ProsodyFixture::writeRoster(const QString& user, const QList<RosterItem>& items, QString* why) const
{
    // A missing folder is reported before an empty user name, since both checks fail together.
    if (!m_Dir || user.isEmpty()) {
        if (why)
            *why = m_Dir ? QStringLiteral("a roster needs its user") : QStringLiteral("prosody was never started");
        return false;
    }
    // The file is data/<domain>/roster/<user>.dat with both names encoded as the storage encodes
    // them, e.g. a domain example.test gives the folder example%2etest.
    const QString folder = path(QStringLiteral("data/%1/roster").arg(storageName(m_Domain)));
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(storageName(user) + QStringLiteral(".dat")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (why)
            *why = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    // The entry keyed false comes first, with version 1 and an empty pending table; each item
    // follows keyed by its JID.
    QByteArray text("return {\n\t[false] = { version = 1; pending = {}; };\n");
    for (const RosterItem& item : items) {
        text += "\t[" + luaBytes(item.jid) + "] = { subscription = " + luaBytes(item.subscription);
        if (!item.name.isEmpty())
            text += "; name = " + luaBytes(item.name);
        text += "; groups = {";
        // Groups are written as a set: each group name is a key whose value is true.
        for (const QString& group : item.groups)
            text += " [" + luaBytes(group) + "] = true;";
        text += " }; };\n";
    }
    text += "};\n";
    // A short write or failed flush is reported with the file's error text.
    if (file.write(text) != text.size() || !file.flush()) {
        if (why)
            *why = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool ProsodyFixture::waitUntilListening(int timeoutMs) const
{
    // Only the client port is checked as proof that prosody is up.
    return ServerProcess::waitUntilListening(m_Process.get(), host(), m_ClientPort, timeoutMs);
}

bool ProsodyFixture::launch(QString* why)
{
    m_Process = std::make_unique<ServerProcess::ChildProcess>();
    // Merged channels let the readAll() below return standard output and error together.
    m_Process->setProcessChannelMode(QProcess::MergedChannels);
    m_Process->start(QStringLiteral("prosody"),
                     {QStringLiteral("--config"), path(QStringLiteral("prosody.cfg.lua")), QStringLiteral("-F")});
    if (!m_Process->waitForStarted(10000)) {
        *why = QStringLiteral("prosody cannot be started: %1").arg(m_Process->errorString());
        m_Process.reset();
        return false;
    }
    // On timeout the reason holds the last 800 characters of the process output and the tail of
    // prosody.log, and stop() ends the process.
    if (!waitUntilListening(20000)) {
        *why = QStringLiteral("prosody did not accept clients on port %1: %2\n%3")
                   .arg(m_ClientPort)
                   .arg(QString::fromLocal8Bit(m_Process->readAll()).right(800), logTail());
        stop();
        return false;
    }
    return true;
}

bool ProsodyFixture::start(const Users& users, QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    if (QStandardPaths::findExecutable(QStringLiteral("prosody")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("prosodyctl")).isEmpty()) {
        *why = QStringLiteral("prosody is not installed (Debian package \"prosody\")");
        return false;
    }
    // The old QTemporaryDir, and its folder, are destroyed when the new one is assigned to m_Dir.
    stop();
    // In the test's private home, which the isolation gives every test.
    m_Dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("prosody-XXXXXX")));
    if (!m_Dir->isValid()) {
        *why = QStringLiteral("no folder for prosody: %1").arg(m_Dir->errorString());
        return false;
    }
    QDir().mkpath(path(QStringLiteral("data")));
    if (!choosePorts(why))
        return false;
    if (!makeCertificates(why) || !writeConfiguration(why))
        return false;
    for (const auto& user : users) {
        // The first user that cannot be registered ends start(), with that user's name added to
        // prosodyctl's reason.
        if (!registerUser(user.first, user.second, why)) {
            *why = QStringLiteral("prosodyctl cannot register %1: %2").arg(user.first, *why);
            return false;
        }
    }
    // A port found free may be taken by another server starting beside
    // this one before prosody binds it: then other ports are tried.
    for (int attempt = 1;; ++attempt) {
        if (launch(why))
            return true;
        // After a third failed launch start() returns false with launch()'s last reason; after the
        // first two, new ports are taken and the configuration is rewritten.
        if (attempt == 3)
            return false;
        // At most 400 characters of the reason go into the warning.
        qWarning("prosody did not start (%s); trying other ports", qPrintable(why->left(400)));
        // Certificates and registered users are kept; only the ports and the configuration file
        // change.
        if (!choosePorts(why) || !writeConfiguration(why))
            return false;
    }
}

bool ProsodyFixture::choosePorts(QString* why)
{
    // Each port is drawn on its own, so two draws can return the same number; any zero or
    // duplicate counts as failure. Without file sharing the HTTP port stays 0 and is left out of
    // the checks.
    m_ClientPort = ServerProcess::freePort();
    m_ComponentPort = ServerProcess::freePort();
    m_ProxyPort = ServerProcess::freePort();
    m_HttpPort = m_FileShare ? ServerProcess::freePort() : 0;
    if (!m_ClientPort || !m_ComponentPort || !m_ProxyPort || m_ClientPort == m_ComponentPort
        || m_ClientPort == m_ProxyPort || m_ComponentPort == m_ProxyPort
        || (m_FileShare
            && (!m_HttpPort || m_HttpPort == m_ClientPort || m_HttpPort == m_ComponentPort
                || m_HttpPort == m_ProxyPort))) {
        *why = QStringLiteral("no free ports on 127.0.0.1 for prosody");
        return false;
    }
    return true;
}

bool ProsodyFixture::restart(QString* why)
{
    QString ignored;
    if (!why)
        why = &ignored;
    // m_Dir marks a fixture that was started; restart reuses its configuration and ports without
    // rewriting them.
    if (!m_Dir) {
        *why = QStringLiteral("prosody was never started");
        return false;
    }
    stop();
    return launch(why);
}

bool ProsodyFixture::isRunning() const
{
    // Unlike the kamailio fixture, a process still starting counts as running here.
    return m_Process && m_Process->state() != QProcess::NotRunning;
}

void ProsodyFixture::stop()
{
    // Waits up to 5000 ms for the process before dropping the object, leaving m_Process empty for
    // isRunning().
    ServerProcess::stop(m_Process.get(), 5000);
    m_Process.reset();
}

QString ProsodyFixture::logTail(int lines) const
{
    QFile log(path(QStringLiteral("prosody.log")));
    if (!log.open(QIODevice::ReadOnly))
        return QString();
    const QStringList all = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    return all.mid(qMax(0, all.size() - lines)).join(QLatin1Char('\n'));
}

} // namespace TestSupport
