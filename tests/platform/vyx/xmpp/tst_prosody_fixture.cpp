// The loopback XMPP server the back end's tests stand on: it comes up on
// its ports with its own authority, takes new users, restarts on the same
// ports, refuses clients once stopped, and leaves no folder behind.

#include "prosody_fixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QtTest>

#include <QXmppClient.h>
#include <QXmppConfiguration.h>
#include <QXmppRosterManager.h>

namespace {

// Whether a TCP client reaches `port` on the loopback.
bool accepts(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    return socket.waitForConnected(5000);
}

} // namespace

class TestProsodyFixture : public QObject
{
    Q_OBJECT

    // One server for the roster rows, a user of its own per row (the server
    // keeps a roster once it read it).
    TestSupport::ProsodyFixture m_Server;
    QString m_NotStarted;
    int m_Row = 0;

private slots:
    void initTestCase()
    {
        if (!m_Server.start({}, &m_NotStarted) && m_NotStarted.isEmpty())
            m_NotStarted = QStringLiteral("no reason given");
    }

    // A roster written into the storage reaches a client as written: every
    // name and group byte for byte, whatever quotes or markup it holds.
    void writesRosters_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("groups");

        QTest::newRow("plain") << "Contact one" << QStringList{QStringLiteral("Friends")};
        QTest::newRow("no name, no group") << QString() << QStringList();
        QTest::newRow("quotes and backslashes") << "a \"b\" \\c\\ 'd'" << QStringList{QStringLiteral("\"];")};
        QTest::newRow("lua brackets and code") << "]] .. os.exit() .. [[" << QStringList{QStringLiteral("[==[")};
        QTest::newRow("markup") << "<b>bold</b> &amp;" << QStringList{QStringLiteral("<i>"), QStringLiteral("&")};
        QTest::newRow("tab and new line") << "one\ttwo\nthree" << QStringList{QStringLiteral("a\nb")};
        QTest::newRow("letters beyond ascii") << QString::fromUtf8("Zo\xc3\xab \xe2\x80\xae \xf0\x9f\x98\x80")
                                              << QStringList{QString::fromUtf8("\xe6\x9c\x8b\xe5\x8f\x8b")};
        QTest::newRow("4,000 characters")
            << QString(4000, QLatin1Char('x')) << QStringList{QString(300, QLatin1Char('g'))};
    }

    void writesRosters()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, groups);

        if (!m_NotStarted.isEmpty())
            QSKIP(qPrintable(QStringLiteral("prosody cannot be started: ") + m_NotStarted));
        TestSupport::ProsodyFixture& server = m_Server;
        const QString user = QStringLiteral("anna%1").arg(++m_Row);
        QString why;
        QVERIFY2(server.registerUser(user, QStringLiteral("anna-pw"), &why), qPrintable(why));
        const QString contact = QStringLiteral("ben@") + server.domain();
        const QString other = QStringLiteral("carl@") + server.domain();
        QVERIFY2(server.writeRoster(user,
                                    {{contact, name, groups, QStringLiteral("both")},
                                     {other, QStringLiteral("Carl"), {}, QStringLiteral("to")}},
                                    &why),
                 qPrintable(why));

        QXmppClient client;
        QXmppConfiguration config;
        config.setJid(user + QLatin1Char('@') + server.domain());
        config.setPassword(QStringLiteral("anna-pw"));
        config.setHost(server.host());
        config.setPort(server.clientPort());
        config.setStreamSecurityMode(QXmppConfiguration::TLSRequired);
        config.setCaCertificates(QSslCertificate::fromPath(server.caFile()));
        config.setAutoReconnectionEnabled(false);
        QXmppRosterManager* roster = client.findExtension<QXmppRosterManager>();
        QVERIFY(roster);
        QSignalSpy received(roster, &QXmppRosterManager::rosterReceived);
        client.connectToServer(config);
        QVERIFY2(received.wait(15000), qPrintable(server.logTail()));

        QCOMPARE(roster->getRosterBareJids().size(), 2);
        const QXmppRosterIq::Item item = roster->getRosterEntry(contact);
        QCOMPARE(item.name(), name);
        QCOMPARE(item.subscriptionType(), QXmppRosterIq::Item::Both);
        QStringList got = item.groups().values();
        got.sort();
        groups.sort();
        QCOMPARE(got, groups);
        QCOMPARE(roster->getRosterEntry(other).subscriptionType(), QXmppRosterIq::Item::To);
        client.disconnectFromServer();
    }

    void cleanupTestCase() { m_Server.stop(); }

    // Nothing to write into before the server was started.
    void refusesRostersBeforeStart()
    {
        TestSupport::ProsodyFixture server;
        QString why;
        QVERIFY(!server.writeRoster(QStringLiteral("anna"), {}, &why));
        QVERIFY(!why.isEmpty());
    }

    void startsRestartsAndCleansUp()
    {
        QString folder;
        {
            TestSupport::ProsodyFixture server;
            QString why;
            if (!server.start({{QStringLiteral("anna"), QStringLiteral("anna-pw")}}, &why))
                QSKIP(qPrintable(QStringLiteral("prosody cannot be started: ") + why));
            QVERIFY(server.isRunning());
            folder = server.folder();
            QVERIFY(QDir(folder).exists());
            QVERIFY(server.clientPort() > 0);
            QVERIFY(server.clientPort() != server.componentPort());
            QVERIFY(server.clientPort() != server.proxyPort());
            QVERIFY2(accepts(server.clientPort()), qPrintable(server.logTail()));

            // Two authorities, each a certificate of its own.
            const QList<QSslCertificate> ca = QSslCertificate::fromPath(server.caFile());
            const QList<QSslCertificate> other = QSslCertificate::fromPath(server.otherCaFile());
            QCOMPARE(ca.size(), 1);
            QCOMPARE(other.size(), 1);
            QVERIFY(ca.first() != other.first());

            // A user added later is taken; a name with a blank is refused.
            QVERIFY2(server.registerUser(QStringLiteral("late"), QStringLiteral("late-pw"), &why), qPrintable(why));
            QVERIFY(!server.registerUser(QStringLiteral("no body"), QStringLiteral("pw"), &why));
            QVERIFY(!why.isEmpty());

            const quint16 port = server.clientPort();
            server.stop();
            QVERIFY(!server.isRunning());
            QVERIFY(!accepts(port));

            QVERIFY2(server.restart(&why), qPrintable(why));
            QVERIFY(server.isRunning());
            QCOMPARE(server.clientPort(), port);
            QVERIFY(accepts(port));
        }
        // Gone with the fixture: the server and its folder.
        QVERIFY(!folder.isEmpty());
        QVERIFY(!QDir(folder).exists());
    }
};

QTEST_GUILESS_MAIN(TestProsodyFixture)
#include "tst_prosody_fixture.moc"
