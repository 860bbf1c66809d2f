// The independent SIP user agent the calls tests talk to: two of them
// register at the loopback registrar and call each other, each hearing the
// other's tone with every codec it offers, telephone events and the call's
// end reported in their order; a wrong password or an account that cannot
// be written fails start() with the reason and leaves nothing running; a
// command baresip does not know is refused; what its control port sends is
// read as netstrings, anything else dropped; and the peer leaves no folder
// and no port behind.

#include "baresip_peer.h"
#include "kamailio_fixture.h"
#include "tone_check.h"

#include <QDir>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtTest>

using TestSupport::BaresipPeer;
using TestSupport::KamailioFixture;

namespace {

constexpr int StepMs = 15000;

} // namespace

class TestBaresipPeer : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each test function and starts the registrar with its default users plus dave and
    // erin. The test is skipped rather than failed when baresip is missing or the registrar cannot
    // start, and the reason is passed to QSKIP.
    void init()
    {
        // The reading of the control port needs no server.
        if (QTest::currentTestFunction() == QLatin1String("readsNetstringsAndDropsTheRest"))
            return;
        // Dave's and erin's passwords follow the pattern of user name plus "-secret", which the
        // start helper below builds from the name.
        QMap<QString, QString> users = KamailioFixture::defaultUsers();
        users.insert(QStringLiteral("dave"), QStringLiteral("dave-secret"));
        users.insert(QStringLiteral("erin"), QStringLiteral("erin-secret"));
        m_Registrar.setUsers(users);
        QString why;
        // Availability is checked first, so the registrar is not started at all when baresip is
        // missing.
        if (!BaresipPeer::isAvailable(&why) || !m_Registrar.start(&why))
            QSKIP(qPrintable(why));
    }
    void cleanup()
    {
        // Only a failed test prints the last 4000 characters of the registrar's log, and they are
        // taken before the registrar is stopped.
        if (QTest::currentTestFailed())
            qWarning().noquote() << m_Registrar.logText().right(4000);
        m_Registrar.stop();
    }

    // Each row gives both peers the same single codec and the text their log must show when that
    // codec becomes the encoder. For Opus, the codec string carries rate and channels, but the log
    // text carries only the rate.
    void twoPeersCallAndHearEachOther_data()
    {
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("G.711 mu-law") << QStringList{QStringLiteral("pcmu")} << "PCMU 8000Hz";
        QTest::newRow("G.711 A-law") << QStringList{QStringLiteral("pcma")} << "PCMA 8000Hz";
        QTest::newRow("Opus") << QStringList{QStringLiteral("opus/48000/2")} << "opus 48000Hz";
    }
    // Dave sends a 440 Hz tone and erin 880 Hz, so the two recordings can be told apart: dave must
    // hear 880 Hz and must not hear 440 Hz.
    void twoPeersCallAndHearEachOther()
    {
        QFETCH(QStringList, codecs);
        QFETCH(QString, encoder);
        BaresipPeer dave;
        BaresipPeer erin;
        start(dave, QStringLiteral("dave"), 440, codecs);
        start(erin, QStringLiteral("erin"), 880, codecs);
        // A failed QVERIFY2 inside the start helper returns only from that helper, so the failure
        // is checked here before anything else runs.
        if (QTest::currentTestFailed())
            return;
        QVERIFY(dave.isRegistered());
        QString why;
        QVERIFY2(dave.command(QStringLiteral("dial"), erin.address(), &why), qPrintable(why));
        // Both sides must report the call established. Erin's event must then be incoming, name
        // dave's address as the peer and carry the same call id as dave's event.
        QTRY_VERIFY_WITH_TIMEOUT(dave.has(QStringLiteral("CALL_ESTABLISHED")), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(erin.has(QStringLiteral("CALL_ESTABLISHED")), StepMs);
        const BaresipPeer::Event established = erin.events(QStringLiteral("CALL_ESTABLISHED")).first();
        QCOMPARE(established.direction, QStringLiteral("incoming"));
        QCOMPARE(established.peer, dave.address());
        QCOMPARE(established.callId, dave.events(QStringLiteral("CALL_ESTABLISHED")).first().callId);
        // Each sends with the one codec it was given.
        for (const BaresipPeer* peer : {&dave, &erin})
            QTRY_VERIFY2_WITH_TIMEOUT(peer->logText().contains(QStringLiteral("Set audio encoder: ") + encoder),
                                      qPrintable(peer->logText().right(2000)), StepMs);

        // A digit and a non-digit are sent in turn, and they must reach erin as exactly two DTMF
        // starts in the same order.
        QVERIFY(dave.command(QStringLiteral("sndcode"), QStringLiteral("7"), &why));
        QVERIFY(dave.command(QStringLiteral("sndcode"), QStringLiteral("#"), &why));
        QTRY_COMPARE_WITH_TIMEOUT(erin.events(QStringLiteral("CALL_DTMF_START")).size(), 2, StepMs);
        QCOMPARE(erin.events(QStringLiteral("CALL_DTMF_START")).at(0).param, QStringLiteral("7"));
        QCOMPARE(erin.events(QStringLiteral("CALL_DTMF_START")).at(1).param, QStringLiteral("#"));

        // Each side must have heard more than 2 s before the hangup, so each recording holds
        // enough of the other's tone to detect.
        QTRY_VERIFY_WITH_TIMEOUT(dave.heardSeconds() > 2 && erin.heardSeconds() > 2, StepMs);
        // Dave hangs up; erin must then see the call closed, and dave must have seen it already.
        QVERIFY2(dave.command(QStringLiteral("hangup"), QString(), &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(erin.has(QStringLiteral("CALL_CLOSED")), StepMs);
        QVERIFY(dave.has(QStringLiteral("CALL_CLOSED")));
        // Each side must have exactly one recording for the one call.
        QCOMPARE(dave.heardFiles().size(), 1);
        QCOMPARE(erin.heardFiles().size(), 1);
        // The recorder completes each file when its call is gone.
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::Tones::hasTone(dave.heardFiles().first(), 880), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::Tones::hasTone(erin.heardFiles().first(), 440), StepMs);
        QVERIFY(!TestSupport::Tones::hasTone(dave.heardFiles().first(), 440));
    }

    // Dave's account is given erin's password. start() must fail with a reason that shows the
    // registrar refused it (a "(refused)" or a 401), and no process may be left running.
    void aWrongPasswordFailsToStart()
    {
        BaresipPeer dave;
        dave.setAccount(QStringLiteral("dave"), QStringLiteral("erin-secret"), KamailioFixture::domain(),
                        m_Registrar.host(), m_Registrar.port());
        QString why;
        QVERIFY(!dave.start(&why));
        QVERIFY2(why.contains(QStringLiteral("did not register")), qPrintable(why));
        // At the registrar's refusal, not after a time limit.
        QVERIFY2(why.contains(QStringLiteral("(refused)")) || why.contains(QStringLiteral("401")), qPrintable(why));
        QVERIFY(!dave.isRunning());
    }

    // Each row holds one value that start() must refuse: markup in the name or an empty name; a
    // semicolon, quote or line break in the password; a parameter or a control character in a
    // codec.
    void refusesAccountsItCannotWrite_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("codec");
        QTest::newRow("markup in the name") << "<dave>"
                                            << "x"
                                            << "pcmu";
        QTest::newRow("empty name") << ""
                                    << "x"
                                    << "pcmu";
        QTest::newRow("a semicolon in the password") << "dave"
                                                     << "a;answermode=auto"
                                                     << "pcmu";
        QTest::newRow("a quote in the password") << "dave"
                                                 << "a\"b"
                                                 << "pcmu";
        QTest::newRow("a line break in the password") << "dave"
                                                      << "a\n<sip:x@y>"
                                                      << "pcmu";
        QTest::newRow("a parameter in a codec") << "dave"
                                                << "dave-secret"
                                                << "pcmu;regint=1";
        QTest::newRow("a control character in a codec") << "dave"
                                                        << "dave-secret"
                                                        << "pcmu\x01";
    }
    // Whichever field holds the bad value, start() must fail with the accounts reason, and no
    // process may run.
    void refusesAccountsItCannotWrite()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, codec);
        BaresipPeer peer;
        peer.setAccount(user, password, KamailioFixture::domain(), m_Registrar.host(), m_Registrar.port());
        peer.setCodecs({codec});
        QString why;
        QVERIFY(!peer.start(&why));
        QVERIFY2(why.contains(QStringLiteral("cannot go into baresip's accounts")), qPrintable(why));
        QVERIFY(!peer.isRunning());
    }

    void refusesUnknownCommands()
    {
        BaresipPeer dave;
        start(dave, QStringLiteral("dave"), 440, {});
        if (QTest::currentTestFailed())
            return;
        QString why;
        // A command baresip does not know must return false, with a reason that mentions the
        // refusal.
        QVERIFY(!dave.command(QStringLiteral("no-such-command"), QString(), &why));
        QVERIFY2(why.contains(QStringLiteral("refused")), qPrintable(why));
        // Nothing to hang up is no call closed.
        dave.command(QStringLiteral("hangup"), QString(), &why);
        QVERIFY(dave.command(QStringLiteral("listcalls"), QString(), &why));
        QVERIFY(!dave.has(QStringLiteral("CALL_CLOSED")));
        QVERIFY(dave.isRegistered());
    }

    // What baresip's control port sends is read as netstrings; anything
    // else is dropped, never read past.
    void readsNetstringsAndDropsTheRest_data()
    {
        // The columns are the bytes received, the messages expected from them, what must stay in
        // the buffer and whether the stream counts as broken.
        QTest::addColumn<QByteArray>("received");
        QTest::addColumn<QList<QByteArray>>("messages");
        QTest::addColumn<QByteArray>("left");
        QTest::addColumn<bool>("broken");
        using Messages = QList<QByteArray>;
        QTest::newRow("one") << QByteArray("5:hello,") << Messages{"hello"} << QByteArray() << false;
        QTest::newRow("two at once") << QByteArray("1:a,2:bc,") << Messages{"a", "bc"} << QByteArray() << false;
        QTest::newRow("empty") << QByteArray("0:,") << Messages{""} << QByteArray() << false;
        QTest::newRow("a colon and a comma inside") << QByteArray("3:a:,,") << Messages{"a:,"} << QByteArray() << false;
        // A netstring cut short is left whole in the buffer, to be completed by later reads, and
        // is not counted as broken.
        QTest::newRow("cut in its length") << QByteArray("1") << Messages{} << QByteArray("1") << false;
        QTest::newRow("cut in its bytes") << QByteArray("5:hel") << Messages{} << QByteArray("5:hel") << false;
        QTest::newRow("one and the start of the next")
            << QByteArray("1:a,3:b") << Messages{"a"} << QByteArray("3:b") << false;
        QTest::newRow("nothing yet") << QByteArray() << Messages{} << QByteArray() << false;
        // In every broken row the buffer ends up empty, whatever bytes were read past.
        QTest::newRow("no comma after it") << QByteArray("1:ab") << Messages{} << QByteArray() << true;
        QTest::newRow("letters for a length") << QByteArray("x:abc,") << Messages{} << QByteArray() << true;
        QTest::newRow("a negative length") << QByteArray("-1:,") << Messages{} << QByteArray() << true;
        QTest::newRow("no length") << QByteArray(":a,") << Messages{} << QByteArray() << true;
        // 2000000 is over 1 MiB (1048576), so the length alone is refused before any of its bytes
        // arrive.
        QTest::newRow("a length over 1 MiB") << QByteArray("2000000:") << Messages{} << QByteArray() << true;
        // As a length, 123456789 is already over 1 MiB. Unlike the lone "1" above, it is therefore
        // broken rather than waited on.
        QTest::newRow("digits without end") << QByteArray("123456789") << Messages{} << QByteArray() << true;
        QTest::newRow("control characters") << QByteArray("\x01\x1b:x,") << Messages{} << QByteArray() << true;
        QTest::newRow("markup") << QByteArray("<b>1</b>:x,") << Messages{} << QByteArray() << true;
        // The message before the garbage is still returned, but everything after it is dropped,
        // including the valid "1:b,".
        QTest::newRow("one, then garbage") << QByteArray("1:a,zz:y,1:b,") << Messages{"a"} << QByteArray() << true;
    }
    void readsNetstringsAndDropsTheRest()
    {
        QFETCH(QByteArray, received);
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QByteArray, left);
        QFETCH(bool, broken);
        QByteArray buffer = received;
        // The flag starts as the opposite of the expected value, so the comparison proves
        // takeNetstrings set it either way rather than leaving it untouched.
        bool wasBroken = !broken;
        QCOMPARE(BaresipPeer::takeNetstrings(&buffer, &wasBroken), messages);
        QCOMPARE(buffer, left);
        QCOMPARE(wasBroken, broken);
    }

    // The folder and both ports are read while dave lives inside the block. Once he is destroyed
    // at its end, the folder must be gone, the SIP port free to bind and the control port closed.
    void leavesNoFolderAndNoPortBehind()
    {
        QString folder;
        quint16 sipPort = 0;
        quint16 controlPort = 0;
        {
            BaresipPeer dave;
            start(dave, QStringLiteral("dave"), 440, {});
            if (QTest::currentTestFailed())
                return;
            folder = dave.folder();
            sipPort = dave.sipPort();
            controlPort = dave.controlPort();
            // The folder must lie under the home directory and hold the config, accounts and
            // contacts files.
            QVERIFY(folder.startsWith(QDir::homePath()));
            for (const char* file : {"config", "accounts", "contacts"})
                QVERIFY(QFileInfo(QDir(folder).filePath(QLatin1String(file))).isFile());
            // A connection here shows the control port is listening while the peer lives.
            QTcpSocket control;
            control.connectToHost(QStringLiteral("127.0.0.1"), controlPort);
            QVERIFY(control.waitForConnected(5000));
        }
        QVERIFY(!QFileInfo::exists(folder));
        QUdpSocket sip;
        // Binding the same UDP port succeeds only if the peer's socket has let it go.
        QVERIFY(sip.bind(QHostAddress::LocalHost, sipPort));
        QTcpSocket control;
        control.connectToHost(QStringLiteral("127.0.0.1"), controlPort);
        QVERIFY(!control.waitForConnected(2000));
    }

private:
    // Sets the account with the password user plus "-secret", matching the users added in init,
    // then the tone in Hz and the codecs, and starts the peer. A failure is recorded on the test
    // but returns only from this helper, so callers check currentTestFailed().
    void start(BaresipPeer& peer, const QString& user, int hz, const QStringList& codecs)
    {
        peer.setAccount(user, user + QStringLiteral("-secret"), KamailioFixture::domain(), m_Registrar.host(),
                        m_Registrar.port());
        peer.setToneHz(hz);
        peer.setCodecs(codecs);
        QString why;
        QVERIFY2(peer.start(&why), qPrintable(why));
    }

    // One registrar serves each test function: init starts it and cleanup stops it.
    KamailioFixture m_Registrar;
};

QTEST_GUILESS_MAIN(TestBaresipPeer)
#include "tst_baresip_peer.moc"
