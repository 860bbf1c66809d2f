// The loopback XMPP server the back end's tests stand on: it comes up on
// its ports with its own authority, takes new users, restarts on the same
// ports, refuses clients once stopped, and leaves no folder behind.

#include "prosody_fixture.h"

#include <QDir>
#include <QFile>
#include <QSslCertificate>
#include <QTcpSocket>
#include <QtTest>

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

private slots:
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
