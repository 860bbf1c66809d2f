// Where an XMPP sign-in connects and what it trusts, without a server: the
// host and port given, else the service record's best target, else the
// domain; ports out of range; the TLS policy; the system's authorities
// waited for without holding the event loop; the extra authority file,
// hostile ones said in the log and left out; a sign-in that no longer waits
// gets nothing.

#include <Vyx/Backend/Session.h>
#include <Vyx/Xmpp/ServiceLookup.h>
#include <Vyx/Xmpp/SystemAuthorities.h>
#include <Vyx/Xmpp/XmppServerChoice.h>

#include "answered_lookup.h"
#include "log_capture.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <QXmppConfiguration.h>

using Vyx::Backend::SignIn;
using Vyx::Xmpp::ServiceTarget;
using Vyx::Xmpp::SystemAuthorities;
using Vyx::Xmpp::XmppServerChoice;

namespace {

// A look-up that answers with the records "host:port" (none for no record),
// each worse than the one before.
TestSupport::AnsweredLookup* lookupOf(const QStringList& records, QObject* parent)
{
    // Priorities start at 10 and drop by one per record, so the second record gets 9. In the "best
    // record" row, the later record, with the lower number, is the one chosen.
    QList<ServiceTarget> targets;
    int priority = 10;
    // The host is everything before the last colon and the port is what follows it, so
    // "srv.example.org.:5269" gives host "srv.example.org." and port 5269. A port that is not a
    // number reads as 0.
    for (const QString& record : records)
        targets << ServiceTarget{record.section(QLatin1Char(':'), 0, -2), record.section(QLatin1Char(':'), -1).toInt(),
                                 priority--, 0};
    // The look-up belongs to the parent and goes when the parent goes, so callers keep a QObject
    // alive for the whole test.
    return new TestSupport::AnsweredLookup(targets, parent);
}

// The policy is a plain int so rows can pass values outside the enum, such as 99 or -7. The
// account and password are the same for every test.
SignIn signIn(const QString& host, int port, int tls = SignIn::TlsRequired)
{
    SignIn in;
    in.user = QStringLiteral("anna@example.org");
    in.password = QStringLiteral("secret");
    in.serverHost = host;
    in.serverPort = port;
    in.tlsPolicy = tls;
    return in;
}

// The first system authorities, as a loader hands them (the test skips when
// the system has too few). Read from the head of the system's bundle: loading
// every authority takes seconds under the sanitizers, each time it is asked.
QList<QSslCertificate> systemAuthorities(int count)
{
    // When this bundle cannot be opened, Qt's full system list is loaded instead, and only its
    // first count entries are kept.
    QFile bundle(QStringLiteral("/etc/ssl/certs/ca-certificates.crt"));
    if (!bundle.open(QIODevice::ReadOnly))
        return QSslConfiguration::systemCaCertificates().mid(0, count);
    // Lines build up in block until a line starting with this marker, and then the block is parsed
    // as one PEM certificate.
    static const QByteArray end("-----END CERTIFICATE-----");
    QList<QSslCertificate> first;
    QByteArray block;
    while (first.size() < count && !bundle.atEnd()) {
        const QByteArray line = bundle.readLine();
        block += line;
        if (!line.startsWith(end))
            continue;
        // A block that does not parse, or parses to a null certificate, is dropped. Either way the
        // block is cleared, so the next certificate starts clean.
        const QList<QSslCertificate> read = QSslCertificate::fromData(block, QSsl::Pem);
        if (!read.isEmpty() && !read.first().isNull())
            first << read.first();
        block.clear();
    }
    // This can hold fewer than count, or nothing, when the bundle runs out; the callers check the
    // size and skip.
    return first;
}

} // namespace

class TestXmppServerConfiguration : public QObject
{
    Q_OBJECT

private slots:
    void chosenServer_data();
    void chosenServer();
    void tlsPolicy_data();
    void tlsPolicy();
    void authoritiesWaitedFor();
    void authoritiesGoneBeforeReady();
    void authorityFile_data();
    void authorityFile();
    void noLongerWanted();
    void chosenAgain();
};

void TestXmppServerConfiguration::chosenServer_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("records");
    // The expected value is the configuration's host and port joined as "host:port", so one string
    // checks both.
    QTest::addColumn<QString>("expected"); // host:port
    // This says whether the look-up was asked about the account's domain, "example.org".
    QTest::addColumn<bool>("lookedUp");
    // A given host and port win, and the record is never asked for.
    QTest::newRow("host and port given") << "xmpp.example.net" << 5223 << QStringList{"srv.example.org:5269"}
                                         << "xmpp.example.net:5223" << false;
    // Blanks and tabs around the host are trimmed before it is used.
    QTest::newRow("host with blanks") << "  xmpp.example.net \t" << 5223 << QStringList() << "xmpp.example.net:5223"
                                      << false;
    // Ports 0, -1 and 65536 fall back to 5222, while 65535 is kept, so the accepted range ends at
    // 65535.
    QTest::newRow("port 0: the default") << "h.example.org" << 0 << QStringList() << "h.example.org:5222" << false;
    QTest::newRow("negative port") << "h.example.org" << -1 << QStringList() << "h.example.org:5222" << false;
    QTest::newRow("port 65536") << "h.example.org" << 65536 << QStringList() << "h.example.org:5222" << false;
    QTest::newRow("largest port") << "h.example.org" << 65535 << QStringList() << "h.example.org:65535" << false;
    // The trailing dot of the record's target is dropped.
    QTest::newRow("no host: the record's target")
        << "" << 0 << QStringList{"srv.example.org.:5269"} << "srv.example.org:5269" << true;
    QTest::newRow("no host: the best record")
        << "" << 0 << QStringList{"worse.example.org:1", "best.example.org:2"} << "best.example.org:2" << true;
    QTest::newRow("blank host: a look-up")
        << "   " << 0 << QStringList{"srv.example.org:5269"} << "srv.example.org:5269" << true;
    QTest::newRow("no record: the domain at the port") << "" << 5300 << QStringList() << "example.org:5300" << true;
    QTest::newRow("no record, no port: the domain at 5222") << "" << 0 << QStringList() << "example.org:5222" << true;
    // The records are a lone dot, a name with a space, a control character, a 254-character name,
    // port 0 and port 70000. Each one is passed over, so the domain at 5222 is used.
    QTest::newRow("hostile records only: the domain") << "" << 0
                                                      << QStringList{".:5222",
                                                                     "a b:5222",
                                                                     QStringLiteral("ctl\x01host:5222"),
                                                                     QString(254, QLatin1Char('h')) + ":1",
                                                                     "zero.example.org:0",
                                                                     "big.example.org:70000"}
                                                      << "example.org:5222" << true;
}

// The configuration handed on names the server chosen, the account and the
// password, and nothing reconnects or accepts on its own.
void TestXmppServerConfiguration::chosenServer()
{
    QFETCH(QString, host);
    QFETCH(int, port);
    QFETCH(QStringList, records);
    QFETCH(QString, expected);
    QFETCH(bool, lookedUp);
    // This parents the look-up, so the look-up lives exactly as long as this test function.
    QObject owner;
    TestSupport::AnsweredLookup* lookup = lookupOf(records, &owner);
    // The loader gives no authorities at once, so these rows test only the server.
    SystemAuthorities authorities(nullptr, [] { return QList<QSslCertificate>(); });
    // The first argument is asked whether the sign-in still waits; here it always does.
    XmppServerChoice choice([] { return true; }, lookup, &authorities);
    QList<QXmppConfiguration> chosen;
    choice.choose(signIn(host, port), QStringLiteral("anna@example.org"),
                  [&chosen](const QXmppConfiguration& config) { chosen << config; });
    // This turns the event loop until the callback has run, and checks that it ran exactly once.
    QTRY_COMPARE(chosen.size(), 1);
    const QXmppConfiguration& config = chosen.first();
    QCOMPARE(QStringLiteral("%1:%2").arg(config.host()).arg(config.port()), expected);
    QCOMPARE(lookup->asked, lookedUp ? QStringList{"example.org"} : QStringList());
    QCOMPARE(config.jidBare(), QStringLiteral("anna@example.org"));
    QCOMPARE(config.password(), QStringLiteral("secret"));
    // The resource is fixed, whatever the sign-in holds.
    QCOMPARE(config.resource(), QStringLiteral("tavo"));
    QVERIFY(!config.ignoreSslErrors());
    QVERIFY(!config.autoAcceptSubscriptions());
    QVERIFY(!config.autoReconnectionEnabled());
}

void TestXmppServerConfiguration::tlsPolicy_data()
{
    QTest::addColumn<int>("policy");
    QTest::addColumn<int>("mode");
    QTest::newRow("required") << int(SignIn::TlsRequired) << int(QXmppConfiguration::TLSRequired);
    QTest::newRow("when offered") << int(SignIn::TlsWhenOffered) << int(QXmppConfiguration::TLSEnabled);
    QTest::newRow("disabled") << int(SignIn::TlsDisabled) << int(QXmppConfiguration::TLSDisabled);
    QTest::newRow("unknown: required") << 99 << int(QXmppConfiguration::TLSRequired);
    QTest::newRow("negative: required") << -7 << int(QXmppConfiguration::TLSRequired);
}

void TestXmppServerConfiguration::tlsPolicy()
{
    QFETCH(int, policy);
    QFETCH(int, mode);
    SystemAuthorities authorities(nullptr, [] { return QList<QSslCertificate>(); });
    // No look-up is needed, because every row names its host.
    XmppServerChoice choice([] { return true; }, nullptr, &authorities);
    QList<QXmppConfiguration> chosen;
    choice.choose(signIn(QStringLiteral("h.example.org"), 5222, policy), QStringLiteral("anna@example.org"),
                  [&chosen](const QXmppConfiguration& config) { chosen << config; });
    QTRY_COMPARE(chosen.size(), 1);
    // Values outside the enum, 99 and -7, come out as TLSRequired.
    QCOMPARE(int(chosen.first().streamSecurityMode()), mode);
}

// The choice waits for the authorities, the event loop running meanwhile,
// and hands on exactly those the loader gave.
void TestXmppServerConfiguration::authoritiesWaitedFor()
{
    const QList<QSslCertificate> system = systemAuthorities(2);
    if (system.isEmpty())
        QSKIP("the system has no certificate authorities");
    QSemaphore release;
    // The loader blocks on the semaphore. Because passEventLoop returns while it is held, the
    // loading cannot run on the test's own thread.
    SystemAuthorities authorities(nullptr, [&release, system] {
        release.acquire();
        return system;
    });
    XmppServerChoice choice([] { return true; }, nullptr, &authorities);
    QList<QXmppConfiguration> chosen;
    choice.choose(signIn(QStringLiteral("h.example.org"), 5222), QStringLiteral("anna@example.org"),
                  [&chosen](const QXmppConfiguration& config) { chosen << config; });
    // The loop turns while the loader is held.
    QVERIFY(TestSupport::passEventLoop());
    // No configuration is handed on before the authorities are ready.
    QVERIFY(chosen.isEmpty());
    release.release();
    QTRY_COMPARE(chosen.size(), 1);
    // The configuration carries exactly the loader's two certificates, with nothing added.
    QCOMPARE(chosen.first().caCertificates(), system);
}

// Authorities gone before they were ready: the choice loads its own and
// still chooses, once.
void TestXmppServerConfiguration::authoritiesGoneBeforeReady()
{
    QSemaphore release;
    // The authorities are made on the heap so they can be deleted while the loader is still held.
    auto* authorities = new SystemAuthorities(nullptr, [&release] {
        release.acquire();
        return QList<QSslCertificate>();
    });
    XmppServerChoice choice([] { return true; }, nullptr, authorities);
    QList<QXmppConfiguration> chosen;
    choice.choose(signIn(QStringLiteral("h.example.org"), 5222), QStringLiteral("anna@example.org"),
                  [&chosen](const QXmppConfiguration& config) { chosen << config; });
    QVERIFY(chosen.isEmpty());
    // The loader is released before the delete. Deleting first would wait on a worker stuck in
    // acquire, which would never return.
    release.release(); // the destructor waits for the worker
    delete authorities;
    // The longer timeout covers the choice loading the whole system list itself, which is slow
    // under the sanitizers.
    QTRY_COMPARE_WITH_TIMEOUT(chosen.size(), 1, 30000);
    QCOMPARE(chosen.first().host(), QStringLiteral("h.example.org"));
    // This is Qt's full system list, not the empty list from the deleted loader.
    QCOMPARE(chosen.first().caCertificates(), QSslConfiguration::systemCaCertificates());
}

void TestXmppServerConfiguration::authorityFile_data()
{
    QTest::addColumn<QString>("kind");
    // Only a file holding one readable authority is taken; every other kind is left out.
    QTest::addColumn<bool>("taken");
    QTest::newRow("an authority") << "good" << true;
    QTest::newRow("missing") << "missing" << false;
    QTest::newRow("a folder") << "folder" << false;
    QTest::newRow("empty") << "empty" << false;
    QTest::newRow("garbage") << "garbage" << false;
    QTest::newRow("a broken PEM") << "broken" << false;
    // This is 5 MiB of 'A'.
    QTest::newRow("over the limit") << "huge" << false;
    QTest::newRow("a device") << "device" << false;
}

// An authority file is added to the system's; one that cannot be read is
// said in the log, and the sign-in goes on with the system's alone.
void TestXmppServerConfiguration::authorityFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, taken);
    // The first authority stands for the system's, and the second is the one written to the file.
    const QList<QSslCertificate> system = systemAuthorities(2);
    if (system.size() < 2)
        QSKIP("the system has too few certificate authorities");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("ca.pem"));
    QByteArray bytes;
    // Bytes are set only for the kinds that write a file; "missing", "folder" and "device" leave
    // them empty.
    if (kind == QLatin1String("good"))
        bytes = system.at(1).toPem();
    else if (kind == QLatin1String("garbage"))
        bytes = QByteArray(1, '\0') + QByteArray("\xff<script>alert(1)</script>\n");
    else if (kind == QLatin1String("broken"))
        bytes = system.at(1).toPem().left(200);
    else if (kind == QLatin1String("huge"))
        bytes = QByteArray(5 * 1024 * 1024, 'A');
    // For "folder", a directory sits at the path. For "device", the path is /dev/zero. For
    // "missing", nothing is created.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("ca.pem")));
    else if (kind == QLatin1String("device"))
        path = QStringLiteral("/dev/zero");
    else if (kind != QLatin1String("missing")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), qint64(bytes.size()));
    }
    // The loader gives only the first authority, so a file that is taken makes the list first then
    // second, equal to system.
    SystemAuthorities authorities(nullptr, [system] { return system.mid(0, 1); });
    XmppServerChoice choice([] { return true; }, nullptr, &authorities);
    SignIn in = signIn(QStringLiteral("h.example.org"), 5222);
    in.caCertificatesFile = path;
    // The capture starts before choose, so any warning the choice logs is counted.
    TestSupport::LogCapture log;
    QList<QXmppConfiguration> chosen;
    choice.choose(in, QStringLiteral("anna@example.org"),
                  [&chosen](const QXmppConfiguration& config) { chosen << config; });
    QTRY_COMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().caCertificates(), taken ? system : system.mid(0, 1));
    // A file that cannot be read produces exactly one warning, and a good file produces none.
    const int said = log.count(Hyl::Core::Logging::ApacheLogger::EWarning,
                               QStringLiteral("no certificate authority could be read"));
    QCOMPARE(said, taken ? 0 : 1);
}

// A sign-in that no longer waits (failed, signed out) gets no server, even
// when the look-up answers.
void TestXmppServerConfiguration::noLongerWanted()
{
    QObject owner;
    TestSupport::AnsweredLookup* lookup = lookupOf({QStringLiteral("srv.example.org:5269")}, &owner);
    SystemAuthorities authorities(nullptr, [] { return QList<QSslCertificate>(); });
    bool wanted = true;
    // The predicate reads wanted each time it is asked, so the change below is seen later.
    XmppServerChoice choice([&wanted] { return wanted; }, lookup, &authorities);
    int chosen = 0;
    choice.choose(signIn(QString(), 0), QStringLiteral("anna@example.org"),
                  [&chosen](const QXmppConfiguration&) { ++chosen; });
    // The sign-in stops waiting before the test turns the event loop, so the look-up's answer
    // reaches a sign-in that no longer waits.
    wanted = false;
    // This waits until the domain has been asked about, showing that the choice still went ahead
    // with the look-up.
    QTRY_COMPARE(lookup->asked.size(), 1);
    // One more pass of the loop gives any late hand-off a chance to arrive.
    QVERIFY(TestSupport::passEventLoop());
    QCOMPARE(chosen, 0);
}

// Chosen again (the user trusted the certificate): a configuration again,
// each choice once.
void TestXmppServerConfiguration::chosenAgain()
{
    QObject owner;
    TestSupport::AnsweredLookup* lookup = lookupOf({QStringLiteral("srv.example.org:5269")}, &owner);
    SystemAuthorities authorities(nullptr, [] { return QList<QSslCertificate>(); });
    XmppServerChoice choice([] { return true; }, lookup, &authorities);
    QStringList chosen;
    const auto keep = [&chosen](const QXmppConfiguration& config) { chosen << config.host(); };
    // The first choice has no host, so it takes the record's target.
    choice.choose(signIn(QString(), 0), QStringLiteral("anna@example.org"), keep);
    QTRY_COMPARE(chosen.size(), 1);
    // The second choice gives a host, so it needs no look-up.
    choice.choose(signIn(QStringLiteral("other.example.org"), 0), QStringLiteral("anna@example.org"), keep);
    QTRY_COMPARE(chosen.size(), 2);
    // A further pass of the loop shows that neither choice is handed on a second time, and that
    // they arrive in order.
    QVERIFY(TestSupport::passEventLoop());
    QCOMPARE(chosen, (QStringList{"srv.example.org", "other.example.org"}));
}

QTEST_GUILESS_MAIN(TestXmppServerConfiguration)
#include "tst_xmpp_server_configuration.moc"
