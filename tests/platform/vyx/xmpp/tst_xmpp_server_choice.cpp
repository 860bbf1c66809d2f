// Where an XMPP sign-in connects and what it trusts: the domain's service
// record when no host is given (through a look-up the test answers), then
// the domain itself; the system's certificate authorities loaded once, on a
// worker thread, the sign-in waiting for them without holding the event
// loop; and the file of extra authorities a user names, hostile ones
// refused with their reason. Against a real server (prosody on loopback).

#include "answered_lookup.h"
#include "loop_watch.h"
#include "prosody_fixture.h"
#include "xmpp_test_user.h"

#include <Hyl/Core/Logging/ApacheLogger.h>
#include <Vyx/Backend/AuthorityFile.h>
#include <Vyx/Backend/Protocol.h>
#include <Vyx/Backend/Session.h>
#include <Vyx/Xmpp/ServiceLookup.h>
#include <Vyx/Xmpp/SystemAuthorities.h>
#include <Vyx/Utils/ConfigurationIds.h>
#include <Vyx/Xmpp/XmppSession.h>

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>

#include "log_capture.h"

#include <algorithm>

#include <unistd.h>

using TestSupport::AnsweredLookup;
using Vyx::Backend::AuthorityFile;
using Vyx::Backend::SignIn;
using Vyx::Xmpp::ServiceLookup;
using Vyx::Xmpp::ServiceTarget;
using Vyx::Xmpp::SystemAuthorities;
using Vyx::Xmpp::XmppSession;

Q_DECLARE_METATYPE(ServiceTarget)

namespace {

// A loopback port where nothing listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

QString hosts(const QList<ServiceTarget>& targets)
{
    QStringList out;
    for (const ServiceTarget& target : targets)
        out << QStringLiteral("%1:%2").arg(target.host).arg(target.port);
    return out.join(QLatin1Char(' '));
}

} // namespace

class TestXmppServerChoice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void orderedTargets_data();
    void orderedTargets();
    void serviceRecordChosen_data();
    void serviceRecordChosen();
    void noRecordMeansTheDomain();
    void authoritiesLoadedOnceOffTheLoop();
    void authoritiesGoneBeforeReady();
    void authorityFileRead_data();
    void authorityFileRead();

private:
    SignIn signInFor(const QString& host, int port) const
    {
        SignIn signIn = TestSupport::xmppSignIn(m_Server, QStringLiteral("anna"), QStringLiteral("anna-pw"));
        signIn.serverHost = host;
        signIn.serverPort = port;
        return signIn;
    }

    TestSupport::ProsodyFixture m_Server;
    bool m_Running = false;
    // The system's authorities and the server's, as a loader hands them.
    QList<QSslCertificate> m_Authorities;
};

void TestXmppServerChoice::initTestCase()
{
    QString why;
    m_Running = m_Server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")}}, &why);
    if (!m_Running)
        qWarning() << "prosody cannot be started:" << why;
    else
        m_Authorities = QSslCertificate::fromPath(m_Server.caFile());
}

void TestXmppServerChoice::cleanupTestCase()
{
    m_Server.stop();
}

void TestXmppServerChoice::orderedTargets_data()
{
    QTest::addColumn<QList<ServiceTarget>>("records");
    QTest::addColumn<QString>("expected");
    QTest::newRow("none") << QList<ServiceTarget>{} << "";
    QTest::newRow("one, its trailing dot gone")
        << QList<ServiceTarget>{{QStringLiteral("xmpp.example.org."), 5222, 0, 0}} << "xmpp.example.org:5222";
    QTest::newRow("lower priority first, then heavier") << QList<ServiceTarget>{{QStringLiteral("c"), 3, 20, 100},
                                                                                {QStringLiteral("b"), 2, 10, 1},
                                                                                {QStringLiteral("a"), 1, 10, 50}}
                                                        << "a:1 b:2 c:3";
    QTest::newRow("\".\": no service") << QList<ServiceTarget>{{QStringLiteral("."), 5222, 0, 0}} << "";
    QTest::newRow("hostile targets left out") << QList<ServiceTarget>{{QString(), 5222, 0, 0},
                                                                      {QStringLiteral("port0"), 0, 0, 0},
                                                                      {QStringLiteral("port70000"), 70000, 0, 0},
                                                                      {QStringLiteral("neg"), -1, 0, 0},
                                                                      {QStringLiteral("a b"), 5222, 0, 0},
                                                                      {QStringLiteral("ctl\x01host"), 5222, 0, 0},
                                                                      {QStringLiteral("bidi\u202Ehost"), 5222, 0, 0},
                                                                      {QString(254, QLatin1Char('h')), 5222, 0, 0},
                                                                      {QStringLiteral("good"), 5269, 5, 0}}
                                              << "good:5269";
}

void TestXmppServerChoice::orderedTargets()
{
    QFETCH(QList<ServiceTarget>, records);
    QFETCH(QString, expected);
    QCOMPARE(hosts(ServiceLookup::ordered(records)), expected);
}

void TestXmppServerChoice::serviceRecordChosen_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("records"); // "server" the fixture's port, "closed" a port nobody listens on
    QTest::addColumn<bool>("lookedUp");
    QTest::newRow("no host: the record's target") << ""
                                                  << "server" << true;
    QTest::newRow("the better record first") << ""
                                             << "server closed" << true;
    QTest::newRow("a host given: no look-up") << "127.0.0.1"
                                              << "closed" << false;
}

// The session opens where the record points (or where the host given
// points, without a look-up) and says in the log what it chose.
void TestXmppServerChoice::serviceRecordChosen()
{
    if (!m_Running)
        QSKIP("no server");
    QFETCH(QString, host);
    QFETCH(QString, records);
    QFETCH(bool, lookedUp);
    QList<ServiceTarget> answer;
    int priority = 10;
    // Later records are worse (higher priority) than earlier ones.
    for (const QString& kind : records.split(QLatin1Char(' ')))
        answer << ServiceTarget{QStringLiteral("127.0.0.1."),
                                kind == QLatin1String("server") ? int(m_Server.clientPort()) : int(closedPort()),
                                priority++, 0};
    // Given in the reverse order: the look-up's own order counts.
    std::reverse(answer.begin(), answer.end());
    TestSupport::LogCapture log;
    QObject owner;
    AnsweredLookup lookup(answer);
    SystemAuthorities authorities(nullptr, [this] { return m_Authorities; });
    auto* session
        = new XmppSession(signInFor(host, host.isEmpty() ? 0 : m_Server.clientPort()), &owner, &lookup, &authorities);
    QSignalSpy opened(session, &Vyx::Backend::Session::opened);
    QSignalSpy failed(session, &Vyx::Backend::Session::failed);
    QVERIFY2(opened.wait(15000), qPrintable(session->failureText() + QLatin1Char('\n') + m_Server.logTail()));
    QCOMPARE(failed.count(), 0);
    QCOMPARE(session->client()->configuration().host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(session->client()->configuration().port(), int(m_Server.clientPort()));
    QCOMPARE(lookup.asked, lookedUp ? QStringList{m_Server.domain()} : QStringList());
    if (lookedUp) {
        const QString said = QStringLiteral("XMPP: the service record of %1 names 127.0.0.1 port %2")
                                 .arg(m_Server.domain())
                                 .arg(m_Server.clientPort());
        QVERIFY2(log.count([&said](const TestSupport::LogCapture::Record& r) { return r.message == said; }) == 1,
                 qPrintable(said));
    }
    QVERIFY(session->signOut());
    QTRY_VERIFY(session->isFinished());
}

// Without a record the session connects to the domain itself, at the port
// given (5222 when none), and says so.
void TestXmppServerChoice::noRecordMeansTheDomain()
{
    TestSupport::LogCapture log;
    QObject owner;
    AnsweredLookup lookup({{QStringLiteral("."), 5222, 0, 0}});
    SystemAuthorities authorities(nullptr, [] { return QList<QSslCertificate>(); });
    SignIn signIn;
    signIn.user = QStringLiteral("anna@nowhere.invalid");
    signIn.password = QStringLiteral("pw");
    signIn.serverPort = 5299;
    auto* session = new XmppSession(signIn, &owner, &lookup, &authorities);
    QTRY_COMPARE(session->client()->configuration().host(), QStringLiteral("nowhere.invalid"));
    QCOMPARE(session->client()->configuration().port(), 5299);
    QCOMPARE(lookup.asked, QStringList{QStringLiteral("nowhere.invalid")});
    // The session's own configuration: messages and presence, nothing else.
    const QMap<int, QVariant> values = session->configuration();
    QCOMPARE(values.keys(), QList<int>{Vyx::ConfigurationId::ImAndPresence});
    QVERIFY(values.value(Vyx::ConfigurationId::ImAndPresence).toBool());
    QCOMPARE(log.count([](const TestSupport::LogCapture::Record& r) {
        return r.message
               == QLatin1String("XMPP: no service record for nowhere.invalid: connecting to the domain itself");
    }),
             1);
    session->abandon();
}

// The back end loads the system's authorities once, on a thread of their
// own; a sign-in started meanwhile waits for them with the event loop
// running (a load of a second never shows as a long pass), and uses them:
// here they hold the server's authority, and no file names it.
void TestXmppServerChoice::authoritiesLoadedOnceOffTheLoop()
{
    if (!m_Running)
        QSKIP("no server");
    const int loadMs = 1000;
    QAtomicInt loads;
    Qt::HANDLE loadThread = nullptr;
    QObject owner;
    TestSupport::LogCapture log;
    TestSupport::LoopWatch watch;
    SystemAuthorities authorities(nullptr, [&] {
        loads.fetchAndAddOrdered(1);
        loadThread = QThread::currentThreadId();
        QThread::msleep(loadMs); // a slow disk
        return m_Authorities;
    });
    SignIn signIn = signInFor(QStringLiteral("127.0.0.1"), m_Server.clientPort());
    signIn.caCertificatesFile.clear();
    AnsweredLookup lookup({});
    auto* first = new XmppSession(signIn, &owner, &lookup, &authorities);
    QSignalSpy opened(first, &Vyx::Backend::Session::opened);
    QSignalSpy states(first, &Vyx::Backend::Session::stateChanged);
    // Waiting: connecting, yet nothing asked of the server.
    QVERIFY(states.wait(5000));
    QCOMPARE(states.first().first().toInt(), int(Vyx::Backend::Protocol::Connecting));
    QVERIFY(!authorities.isReady());
    QCOMPARE(first->client()->state(), QXmppClient::DisconnectedState);
    QVERIFY2(opened.wait(15000), qPrintable(first->failureText()));
    QVERIFY(authorities.isReady());
    QVERIFY(loadThread != QThread::currentThreadId());
    QVERIFY2(watch.longestMs() < TestSupport::LoopWatch::allowedMs(loadMs / 4),
             qPrintable(QStringLiteral("a pass of %1 ms").arg(watch.longestMs())));

    QCOMPARE(first->client()->configuration().caCertificates(), m_Authorities);
    // One resource of one account: the first goes before the second comes.
    QVERIFY(first->signOut());
    QTRY_VERIFY(first->isFinished());

    // A second sign-in takes what was loaded.
    auto* second = new XmppSession(signIn, &owner, &lookup, &authorities);
    QSignalSpy secondOpened(second, &Vyx::Backend::Session::opened);
    QVERIFY2(secondOpened.wait(15000), qPrintable(second->failureText()));
    QCOMPARE(loads.loadAcquire(), 1);
    QCOMPARE(second->client()->configuration().caCertificates(), m_Authorities);
    QVERIFY(second->signOut());
    QTRY_VERIFY(second->isFinished());
}

// Authorities that go while a sign-in waits for them (their back end went
// first): the sign-in loads its own and goes on.
void TestXmppServerChoice::authoritiesGoneBeforeReady()
{
    if (!m_Running)
        QSKIP("no server");
    QObject owner;
    AnsweredLookup lookup({});
    auto* authorities = new SystemAuthorities(nullptr, [] {
        QThread::msleep(200);
        return QList<QSslCertificate>();
    });
    auto* session
        = new XmppSession(signInFor(QStringLiteral("127.0.0.1"), m_Server.clientPort()), &owner, &lookup, authorities);
    QSignalSpy opened(session, &Vyx::Backend::Session::opened);
    QSignalSpy states(session, &Vyx::Backend::Session::stateChanged);
    QVERIFY(states.wait(5000));
    delete authorities;
    QVERIFY2(opened.wait(15000), qPrintable(session->failureText()));
    QVERIFY(session->signOut());
    QTRY_VERIFY(session->isFinished());
}

void TestXmppServerChoice::authorityFileRead_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("problem");
    QTest::addColumn<int>("certificates");
    QTest::newRow("the server's authority") << "authority" << int(AuthorityFile::NoProblem) << 1;
    QTest::newRow("two authorities, one file") << "two" << int(AuthorityFile::NoProblem) << 2;
    QTest::newRow("garbage") << "garbage" << int(AuthorityFile::NoCertificate) << 0;
    QTest::newRow("empty") << "empty" << int(AuthorityFile::NoCertificate) << 0;
    QTest::newRow("a PEM header over garbage") << "badpem" << int(AuthorityFile::NoCertificate) << 0;
    QTest::newRow("a private key") << "key" << int(AuthorityFile::NoCertificate) << 0;
    QTest::newRow("50 MB") << "huge" << int(AuthorityFile::TooLarge) << 0;
    QTest::newRow("a folder") << "folder" << int(AuthorityFile::Unreadable) << 0;
    QTest::newRow("missing") << "missing" << int(AuthorityFile::Unreadable) << 0;
    QTest::newRow("no permission") << "locked" << int(AuthorityFile::Unreadable) << 0;
    QTest::newRow("a device") << "device" << int(AuthorityFile::Unreadable) << 0;
    QTest::newRow("no name") << "none" << int(AuthorityFile::Unreadable) << 0;
}

void TestXmppServerChoice::authorityFileRead()
{
    QFETCH(QString, kind);
    QFETCH(int, problem);
    QFETCH(int, certificates);
    if (!m_Running && (kind == QLatin1String("authority") || kind == QLatin1String("two")))
        QSKIP("no server, no authority of its own");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString path = dir.filePath(QStringLiteral("authorities.pem"));
    const auto write = [&path](const QByteArray& data) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    };
    const auto contents = [](const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    if (kind == QLatin1String("authority")) {
        path = m_Server.caFile();
    } else if (kind == QLatin1String("two")) {
        QVERIFY(write(contents(m_Server.caFile()) + "\n" + contents(m_Server.otherCaFile())));
    } else if (kind == QLatin1String("garbage")) {
        QByteArray junk;
        for (int i = 0; i < 100000; ++i)
            junk.append(char((i * 131) % 256));
        QVERIFY(write(junk));
    } else if (kind == QLatin1String("empty")) {
        QVERIFY(write(QByteArray()));
    } else if (kind == QLatin1String("badpem")) {
        QVERIFY(write("-----BEGIN CERTIFICATE-----\nnot base64 at all !!!\n-----END CERTIFICATE-----\n"));
    } else if (kind == QLatin1String("key")) {
        QVERIFY(write("-----BEGIN PRIVATE KEY-----\nMC4CAQAwBQYDK2VwBCIEIGbnYcbqFz0dpTL7tdD4CB8zLd9G1L2mSv2t8m1nYpbM\n"
                      "-----END PRIVATE KEY-----\n"));
    } else if (kind == QLatin1String("huge")) {
        // 50 MB (a sparse file): refused by its size, unread.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.resize(50 * 1024 * 1024));
    } else if (kind == QLatin1String("folder")) {
        path = dir.path();
    } else if (kind == QLatin1String("missing")) {
        path = dir.filePath(QStringLiteral("nothing.pem"));
    } else if (kind == QLatin1String("locked")) {
        if (::geteuid() == 0)
            QSKIP("the superuser reads every file");
        QVERIFY(write(contents(m_Server.caFile())));
        QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
    } else if (kind == QLatin1String("device")) {
        path = QStringLiteral("/dev/zero");
    } else if (kind == QLatin1String("none")) {
        path.clear();
    }
    AuthorityFile::Problem found = AuthorityFile::NoProblem;
    const QList<QSslCertificate> read = AuthorityFile::read(path, &found);
    QCOMPARE(int(found), problem);
    QCOMPARE(read.size(), certificates);
    QCOMPARE(AuthorityFile::describe(found).isEmpty(), problem == AuthorityFile::NoProblem);
}

QTEST_MAIN(TestXmppServerChoice)
#include "tst_xmpp_server_choice.moc"
