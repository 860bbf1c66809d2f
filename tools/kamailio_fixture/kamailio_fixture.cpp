/*
 * Runs a kamailio SIP server as a test fixture. start() checks that the program is installed,
 * stops any earlier run and drops its folder, creates a fresh temporary folder in the home
 * directory, takes one port free for both TCP and UDP (and, with TLS, a second port and test
 * certificates), writes kamailio.cfg and launches the process with its log file.
 * writeConfiguration() turns the user table, ports and TLS choice into the configuration text and
 * appends the fixed Routing script. restart() relaunches on the same folder, port and
 * configuration; stop() ends the child and waits until its port can be bound again.
 */
#include "kamailio_fixture.h"

#include "server_process.h"
#include "test_authority.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QUdpSocket>

namespace TestSupport {

namespace {

// An empty result is what makes start() report kamailio as not installed.
QString program()
{
    return ServerProcess::findProgram(QStringLiteral("kamailio"));
}

// The routing: registrations with digest credentials into the location
// table; every other request that starts a dialog authenticated as its
// sender, record-routed and relayed to where the callee registered;
// in-dialog requests along their route.
const char* const Routing = R"cfg(
request_route {
    xlog("L_INFO", "request $rm $ru from $si:$sp over $pr route [$hdr(Route)]\n");
    if (!mf_process_maxfwd_header("10")) {
        sl_send_reply("483", "Too Many Hops");
        exit;
    }
    if (!sanity_check("17895", "7")) {
        xlog("L_WARN", "malformed request from $si:$sp dropped\n");
        exit;
    }
    if (has_totag()) {
        if (loose_route()) {
            route(RELAY);
        }
        if (is_method("ACK")) {
            if (t_check_trans()) {
                route(RELAY);
            }
            exit;
        }
        xlog("L_NOTICE", "in-dialog $rm without a route from $si:$sp\n");
        sl_send_reply("404", "Not here");
        exit;
    }
    if (is_method("CANCEL")) {
        if (t_check_trans()) {
            route(RELAY);
        }
        exit;
    }
    if (is_method("ACK")) {
        exit;
    }
    t_check_trans();
    remove_hf("Route");
    if (is_method("REGISTER")) {
        if (!pv_auth_check("$td", "$sht(users=>$tU)", "0", "1")) {
            xlog("L_NOTICE", "registration of $tu from $si:$sp asked for credentials\n");
            auth_challenge("$td", "0");
            exit;
        }
        consume_credentials();
        if (!save("location")) {
            sl_reply_error();
        }
        exit;
    }
    if (!pv_auth_check("$fd", "$sht(users=>$fU)", "0", "1")) {
        auth_challenge("$fd", "0");
        exit;
    }
    consume_credentials();
    if ($rU == $null) {
        sl_send_reply("484", "Address Incomplete");
        exit;
    }
    if (is_method("INVITE|SUBSCRIBE|REFER")) {
        record_route();
    }
    if (!lookup("location")) {
        if ($sht(users=>$rU) == $null) {
            sl_send_reply("404", "Not Found");
        } else {
            sl_send_reply("480", "Temporarily Unavailable");
        }
        exit;
    }
    route(RELAY);
}

route[RELAY] {
    if (!t_relay()) {
        sl_reply_error();
    }
    exit;
}
)cfg";

} // namespace

KamailioFixture::KamailioFixture() = default;

KamailioFixture::~KamailioFixture()
{
    // Stops the server before its folder, with its configuration, run files and log, is removed.
    stop();
    m_Dir.reset();
}

QMap<QString, QString> KamailioFixture::defaultUsers()
{
    return {{QStringLiteral("alice"), QStringLiteral("alice-secret")},
            {QStringLiteral("bob"), QStringLiteral("bob-secret")},
            {QStringLiteral("carol"), QStringLiteral("carol-secret")}};
}

// Before start() has made the folder this returns an empty string, so every file name built on it
// is empty too.
QString KamailioFixture::path(const QString& name) const
{
    return m_Dir ? QDir(m_Dir->path()).filePath(name) : QString();
}

QString KamailioFixture::folder() const
{
    return m_Dir ? m_Dir->path() : QString();
}

// Empty unless TLS is on and a folder exists; start() only makes certificates when TLS is on.
QString KamailioFixture::caFile() const
{
    return m_Tls && m_Dir ? path(QStringLiteral("certs/ca.pem")) : QString();
}

QString KamailioFixture::otherCaFile() const
{
    return m_Tls && m_Dir ? path(QStringLiteral("certs/other-ca.pem")) : QString();
}

// Only the Running state counts; no process, one still starting, or one that ended gives false.
bool KamailioFixture::isRunning() const
{
    return m_Process && m_Process->state() == QProcess::Running;
}

QString KamailioFixture::logText() const
{
    QFile file(path(QStringLiteral("kamailio.log")));
    // Reads the whole log again on each call; empty when there is no folder or the file cannot be
    // opened.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool KamailioFixture::writeConfiguration(QString* why) const
{
    // Names go unquoted inside $sht(users=>...), so only this character class is allowed;
    // passwords go between double quotes, so a quote, backslash, CR or LF is refused. Example:
    // "bob smith" fails on its space, and the password a"b fails on its quote.
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    static const QRegularExpression password(QStringLiteral("^[^\"\\\\\\r\\n]{0,128}$"));
    QByteArray users;
    for (auto it = m_Users.begin(); it != m_Users.end(); ++it) {
        if (!name.match(it.key()).hasMatch() || !password.match(it.value()).hasMatch()) {
            *why = QStringLiteral("the user \"%1\" or its password cannot go into kamailio's table").arg(it.key());
            return false;
        }
        // Each user becomes one line such as $sht(users=>alice) = "alice-secret"; which the htable
        // init route below runs.
        users += "    $sht(users=>" + it.key().toUtf8() + ") = \"" + it.value().toUtf8() + "\";\n";
    }
    const QByteArray port = QByteArray::number(m_Port);
    QByteArray conf = "#!KAMAILIO\n";
    conf += "debug=2\nlog_stderror=yes\nchildren=2\ntcp_children=2\nauto_aliases=no\n";
    // UDP and TCP listen on the same port, which is why start() asks for one free for both.
    conf += "listen=udp:127.0.0.1:" + port + "\nlisten=tcp:127.0.0.1:" + port + "\n";
    if (m_Tls) {
        conf += "enable_tls=yes\nlisten=tls:127.0.0.1:" + QByteArray::number(m_TlsPort) + "\n";
        // The TLS address and, below, domain() and the main address are aliases, so requests
        // addressed to them are taken as the server's own.
        conf += "alias=\"127.0.0.1:" + QByteArray::number(m_TlsPort) + "\"\n";
    }
    conf += "alias=\"" + domain().toUtf8() + "\"\nalias=\"127.0.0.1:" + port + "\"\n";
    // Each module becomes a loadmodule line for "<name>.so", in this order.
    for (const char* module : {"kex", "corex", "tm", "tmx", "sl", "rr", "pv", "maxfwd", "usrloc", "registrar",
                               "textops", "siputils", "xlog", "sanity", "auth", "htable"})
        conf += "loadmodule \"" + QByteArray(module) + ".so\"\n";
    if (m_Tls) {
        // The TLS module first, as kamailio asks.
        conf.replace("loadmodule \"kex.so\"", "loadmodule \"tls.so\"\nloadmodule \"kex.so\"");
        conf += "modparam(\"tls\", \"config\", \"" + path(QStringLiteral("tls.cfg")).toUtf8() + "\")\n";
    }
    conf += "modparam(\"usrloc\", \"db_mode\", 0)\n"
            "modparam(\"rr\", \"append_fromtag\", 1)\n"
            "modparam(\"registrar\", \"max_expires\", 3600)\n"
            // No GRUU: the user agents' contacts stay their own addresses,
            // which in-dialog requests reach without a lookup.
            "modparam(\"registrar\", \"gruu_enabled\", 0)\n"
            "modparam(\"htable\", \"htable\", \"users=>size=4;\")\n";
    // The users table is filled when the htable module initialises, before any request is routed;
    // pv_auth_check in Routing reads each password from it by user name.
    conf += "event_route[htable:mod-init] {\n" + users + "}\n";
    conf += Routing;
    if (m_Tls) {
        // The server shows its certificate and asks none of its clients.
        const QByteArray tls = "[server:default]\nmethod = TLSv1.2+\nverify_certificate = no\n"
                               "require_certificate = no\nprivate_key = "
                               + path(QStringLiteral("certs/server.key")).toUtf8()
                               + "\ncertificate = " + path(QStringLiteral("certs/server.pem")).toUtf8()
                               + "\n\n[client:default]\nverify_certificate = no\nrequire_certificate = no\n";
        QFile tlsFile(path(QStringLiteral("tls.cfg")));
        // tls.cfg is written before kamailio.cfg, whose tls modparam already names it.
        if (!tlsFile.open(QIODevice::WriteOnly | QIODevice::Truncate) || tlsFile.write(tls) != tls.size()) {
            *why = QStringLiteral("cannot write %1: %2").arg(tlsFile.fileName(), tlsFile.errorString());
            return false;
        }
    }
    QFile file(path(QStringLiteral("kamailio.cfg")));
    // flush() makes a write error show here, with a reason, rather than go unseen when the file
    // closes.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(conf) != conf.size() || !file.flush()) {
        *why = QStringLiteral("cannot write %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool KamailioFixture::launch(QString* why)
{
    // Each launch makes a fresh process object; on failure it is reset so isRunning() and stop()
    // see no process.
    m_Process = std::make_unique<ServerProcess::ChildProcess>();
    // -DD: in the foreground with its worker processes; -E: the log to the
    // standard error; its run-time files in the folder, small memory pools.
    if (!ServerProcess::launch(m_Process.get(), program(),
                               {QStringLiteral("-DD"), QStringLiteral("-E"), QStringLiteral("-f"),
                                path(QStringLiteral("kamailio.cfg")), QStringLiteral("-Y"), path(QStringLiteral("run")),
                                QStringLiteral("-P"), path(QStringLiteral("run/kamailio.pid")), QStringLiteral("-w"),
                                folder(), QStringLiteral("-m"), QStringLiteral("32"), QStringLiteral("-M"),
                                QStringLiteral("4")},
                               path(QStringLiteral("kamailio.log")), m_Port, why)) {
        m_Process.reset();
        return false;
    }
    return true;
}

bool KamailioFixture::start(QString* why)
{
    // A null why is pointed at a local string so every failure path can set the reason without
    // checking.
    QString ignored;
    if (!why)
        why = &ignored;
    if (program().isEmpty()) {
        *why = QStringLiteral("kamailio is not installed (Debian package \"kamailio\")");
        return false;
    }
    // Stopping and dropping the old folder first gives every start() fresh state: no
    // registrations, a new port and newly written files.
    stop();
    m_Dir.reset();
    // In the test's private home, which the isolation gives every test.
    m_Dir = std::make_unique<QTemporaryDir>(QDir::home().filePath(QStringLiteral("kamailio-XXXXXX")));
    if (!m_Dir->isValid()) {
        *why = QStringLiteral("no folder for kamailio: %1").arg(m_Dir->errorString());
        return false;
    }
    QDir().mkpath(path(QStringLiteral("run")));
    // Zero means no port free for both protocols was found.
    m_Port = ServerProcess::freeTcpAndUdpPort();
    if (!m_Port) {
        *why = QStringLiteral("no free port on 127.0.0.1 for kamailio");
        return false;
    }
    if (m_Tls) {
        m_TlsPort = ServerProcess::freePort();
        // A TLS port equal to the main port is refused just like 0, since both would be listened
        // on.
        if (!m_TlsPort || m_TlsPort == m_Port) {
            *why = QStringLiteral("no free port on 127.0.0.1 for kamailio's TLS");
            return false;
        }
        // Certificates for host() and domain() go into certs/, where caFile(), otherCaFile() and
        // the tls.cfg paths expect them.
        if (!TestAuthority::make(path(QStringLiteral("certs")), {host(), domain()}, why))
            return false;
    }
    // The configuration needs the ports and certificate paths set above, and launch() needs the
    // written configuration, hence this order.
    return writeConfiguration(why) && launch(why);
}

bool KamailioFixture::restart(QString* why)
{
    // m_Dir exists only once a start() got past making the folder, so it marks a fixture that was
    // started; the port and files are reused as they are, not rewritten.
    if (m_Dir) {
        stop();
        return launch(why);
    }
    if (why)
        *why = QStringLiteral("kamailio was never started");
    return false;
}

void KamailioFixture::stop()
{
    if (!m_Process)
        return;
    // Waits up to 5000 ms for the child to end before the object is dropped.
    ServerProcess::stop(m_Process.get(), 5000);
    m_Process.reset();
    // The main process ends before its workers, which hold the port a
    // moment longer: stopped means the port is free again.
    QElapsedTimer elapsed;
    elapsed.start();
    // Tries every 50 ms, for up to 5 s, to bind a UDP socket to the port; a successful bind means
    // no worker holds it any more. The probe closes at the end of each pass, leaving the port free
    // for restart(). When time runs out stop() returns anyway.
    while (elapsed.elapsed() < 5000) {
        QUdpSocket probe;
        if (probe.bind(QHostAddress(host()), m_Port))
            break;
        QThread::msleep(50);
    }
}

} // namespace TestSupport
