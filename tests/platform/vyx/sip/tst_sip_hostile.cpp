// Hostile input from the network to a SIP account: a peer that writes its own
// SIP straight to the account's port (markup, script, direction marks and
// control characters in 10 KB names and user parts; a flood of INVITEs; a
// storm of re-INVITEs in a call; a BYE of no dialog; offers without a common
// codec, with absurd ports, a thousand media lines or a damaged body), junk
// and strangers' RTP on a call's media port, and registrars that never let
// the account in (a 401 with a new nonce each time, a 503 to come back in a
// year, silence). Each case leaves a log line, no control characters or
// direction marks in the calls area's events, at most eight calls ringing
// at once (the refused neither told nor in the call history), and a core
// that goes on working: it answers the next request, and after the flood a
// real call between two accounts of the loopback registrar still connects.
// A From header of 1 KB and more ends the process inside the SIP library:
// those rows run in a child process, their failure expected.

#include "loop_watch.h"
#include "log_capture.h"
#include "raw_sip.h"
#include "sip_parties.h"

#include <Vyx/Sip/SipCore.h>

#include <QElapsedTimer>
#include <QProcess>

#include <linphone++/linphone.hh>

using namespace SipTests;
using Level = Hyl::Core::Logging::ApacheLogger;
using TestSupport::KamailioFixture;
using TestSupport::LogCapture;

namespace {

// The most characters of a name or an address the events may carry.
constexpr int LongestName = 256;
constexpr int LongestAddress = 512;
// The most calls that may ring at once; beyond them callers hear busy.
constexpr int MostRinging = 8;
// The longest an event loop pass may take while the network floods it.
constexpr qint64 LongestPassMs = 1000;

// Control characters and marks that turn text around: none may reach an
// event.
bool isPlain(const QString& text)
{
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (c.category() == QChar::Other_Control || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069)
            || u == 0x200E || u == 0x200F || u == 0x061C)
            return false;
    }
    return true;
}

QByteArray repeated(const QByteArray& piece, int length)
{
    QByteArray out;
    while (out.size() < length)
        out += piece;
    return out.left(length);
}

} // namespace

class TestSipHostile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_P.startOrSkip(); }
    void cleanup()
    {
        m_Peer.reset();
        m_P.cleanup();
    }

    void hostileNamesArePlainText_data()
    {
        QTest::addColumn<QByteArray>("from");
        // Whether the SIP library ends the process on it (see below).
        QTest::addColumn<bool>("libraryEnds");
        const QByteArray bidi = "\xE2\x80\xAE"
                                "evil"
                                "\xE2\x81\xA6"
                                "x"
                                "\xE2\x80\x8F";
        QTest::newRow("markup") << QByteArray("\"<b>Boss</b><img src=x onerror=alert(1)>\" <sip:m@127.0.0.1>") << false;
        QTest::newRow("script") << QByteArray("\"<script>alert('x')</script>\" <sip:s@127.0.0.1>") << false;
        QTest::newRow("direction marks") << QByteArray("\"" + bidi + "\" <sip:d@127.0.0.1>") << false;
        QTest::newRow("control characters escaped")
            << QByteArray("\"a\\\x01\\\x07\\\x1b[31mred\\\x7f\" <sip:c@127.0.0.1>") << false;
        QTest::newRow("control characters raw") << QByteArray("\"a\x01\x07\x1b[31mred\" <sip:c@127.0.0.1>") << false;
        QTest::newRow("10 KB display name")
            << QByteArray("\"" + repeated("<i>" + bidi + "&amp;\\\x02", 10240) + "\" <sip:long@127.0.0.1>") << true;
        QTest::newRow("10 KB plain display name")
            << QByteArray("\"" + repeated("abcdefgh ", 10240) + "\" <sip:plain@127.0.0.1>") << true;
        QTest::newRow("1 KB display name")
            << QByteArray("\"" + repeated("<i>&amp;", 1024) + "\" <sip:kb@127.0.0.1>") << true;
        QTest::newRow("markup user part") << QByteArray("<sip:%3Cb%3Ex%3C%2Fb%3E%0D%0A%01@127.0.0.1>") << false;
        QTest::newRow("10 KB user part") << QByteArray("<sip:" + repeated("%3Cscript%3E%E2%80%AE%01", 10240)
                                                       + "@127.0.0.1>")
                                         << false;
        QTest::newRow("10 KB markup user part")
            << QByteArray("\"x\" <sip:" + repeated("abc%3Cb%3E", 10240) + "@127.0.0.1>") << true;
    }
    void hostileNamesArePlainText()
    {
        QFETCH(QByteArray, from);
        QFETCH(bool, libraryEnds);
        // The SIP library (5.1) reads a From header of about 1 KB and more
        // into no address, and then uses that address: the process ends
        // (SIGSEGV in MediaSessionPrivate::makeLocalMediaDescription, while
        // it makes the incoming call). Nothing before the library sees the
        // request, so such rows run in a child process of this test; the
        // failure is expected until the library reads them.
        if (libraryEnds && !qEnvironmentVariableIsSet("TAVO_SIP_HOSTILE_CHILD")) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("TAVO_SIP_HOSTILE_CHILD"), QStringLiteral("1"));
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("hostileNamesArePlainText:") + QString::fromUtf8(QTest::currentDataTag())});
            QVERIFY(child.waitForStarted());
            QTRY_VERIFY_WITH_TIMEOUT(child.state() == QProcess::NotRunning, 4 * StepMs);
            const QByteArray output = child.readAll();
            QVERIFY2(output.contains("PASS   : TestSipHostile::initTestCase()"), output.right(2000).constData());
            QEXPECT_FAIL("", "the SIP library ends the process on a From header of 1 KB and more", Continue);
            QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0,
                     output.right(600).constData());
            return;
        }
        if (!openBob())
            return;
        const QByteArray callId = "names-" + QByteArray::number(qHash(from));
        m_Peer->invite(callId, from, audioOffer(40000));
        QVERIFY(answersPromptly());
        // Either the call rings (its name and party plain and bounded) or
        // the core refused the request.
        const QList<Event> offers = m_P.bob->of(CallsWords::Event::Incoming);
        if (offers.isEmpty()) {
            QTRY_VERIFY_WITH_TIMEOUT(m_Peer->hasFinal(callId), StepMs);
            QVERIFY(m_Peer->dialog(callId).finalStatus >= 400);
            return;
        }
        QCOMPARE(offers.size(), 1);
        const Event offer = offers.first();
        const QString name = offer.data.value(CallsWords::Field::Name).toString();
        const QString peer = offer.data.value(Vyx::Backend::Keys::Peer).toString();
        const QString fromField = offer.data.value(Vyx::Backend::Keys::From).toString();
        for (const QString& text : {name, peer, fromField}) {
            QVERIFY2(isPlain(text), qPrintable(text.left(200)));
            QVERIFY2(text.size() <= LongestAddress + LongestName + 16, qPrintable(QString::number(text.size())));
        }
        QVERIFY(name.size() <= LongestName);
        QVERIFY(peer.size() <= LongestAddress);
        // A long or unsafe name leaves a line saying what became of it.
        if (from.size() > 1024 || !isPlain(QString::fromUtf8(from.left(from.indexOf('<')))))
            QVERIFY(m_Log.countAtLeast(Level::EWarning, QStringLiteral("plain text")) >= 1);
        QVERIFY(m_Log.countAtLeast(Level::EInfo, QStringLiteral("SIP: call ") + offer.objectId) >= 1);
        const Reply declined = m_P.bob->ask(CallsWords::Verb::Decline, offer.objectId);
        QVERIFY2(declined.success, qPrintable(declined.error));
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->dialog(callId).finalStatus == 603, StepMs);
    }

    void hostileOffersAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<bool>("mayRing");
        const QByteArray head = "v=0\r\no=raw 1 1 IN IP4 127.0.0.1\r\ns=-\r\nc=IN IP4 127.0.0.1\r\nt=0 0\r\n";
        QTest::newRow("no common codec") << QByteArray(head + "m=audio 40000 RTP/AVP 99\r\na=rtpmap:99 NOSUCH/8000\r\n")
                                         << QByteArray("application/sdp") << false;
        QTest::newRow("port 0") << QByteArray(head + "m=audio 0 RTP/AVP 0\r\n") << QByteArray("application/sdp")
                                << false;
        QTest::newRow("port 65536") << QByteArray(head + "m=audio 65536 RTP/AVP 0\r\n") << QByteArray("application/sdp")
                                    << true;
        QTest::newRow("negative port") << QByteArray(head + "m=audio -5 RTP/AVP 0\r\n") << QByteArray("application/sdp")
                                       << true;
        QTest::newRow("1,000 media lines")
            << QByteArray(head + repeated("m=audio 40000 RTP/AVP 0\r\na=rtpmap:0 PCMU/8000\r\n", 1000 * 44))
            << QByteArray("application/sdp") << true;
        QTest::newRow("damaged body") << QByteArray("v=0\r\no=\x01\x02\r\nm=audio\r\nm=\r\n\xff\xfe garbage")
                                      << QByteArray("application/sdp") << true;
        QTest::newRow("not an offer at all")
            << QByteArray("<html><script>alert(1)</script></html>") << QByteArray("text/html") << true;
    }
    void hostileOffersAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(bool, mayRing);
        if (!openBob())
            return;
        const QByteArray callId = "offer-" + QByteArray::number(qHash(body));
        m_Peer->invite(callId, "\"Offer\" <sip:offer@127.0.0.1>", body, contentType);
        QVERIFY(answersPromptly());
        const QList<Event> offers = m_P.bob->of(CallsWords::Event::Incoming);
        if (!offers.isEmpty()) {
            QVERIFY2(mayRing, "an offer the core cannot take rang");
            // Answering it fails or ends the call with a reason; it never
            // sits there connected without media.
            m_P.bob->ask(CallsWords::Verb::Answer, offers.first().objectId);
            QTRY_VERIFY_WITH_TIMEOUT(m_Peer->hasFinal(callId), StepMs);
            if (m_Peer->dialog(callId).finalStatus < 300)
                m_P.bob->ask(CallsWords::Verb::HangUp, offers.first().objectId);
            QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Ended, offers.first().objectId), StepMs);
            QVERIFY(!m_P.bob->endReason(offers.first().objectId).isEmpty());
            QVERIFY(m_Log.countAtLeast(Level::EInfo, QStringLiteral("SIP: call %1 ended").arg(offers.first().objectId))
                    >= 1);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_Peer->hasFinal(callId), StepMs);
            QVERIFY2(m_Peer->dialog(callId).finalStatus >= 400,
                     qPrintable(QString::number(m_Peer->dialog(callId).finalStatus)));
            QTRY_VERIFY_WITH_TIMEOUT(m_Log.countAtLeast(Level::EWarning, QStringLiteral("was refused")) >= 1, StepMs);
            // Never told, so no missed call either.
            QTRY_COMPARE_WITH_TIMEOUT(callLogSize(), 0, StepMs);
        }
        QVERIFY(answersPromptly());
    }

    void anInviteFloodIsHeldOff()
    {
        if (!openBob(true))
            return;
        TestSupport::LoopWatch loop;
        QList<QByteArray> sent;
        QTimer sender;
        sender.setInterval(10);
        connect(&sender, &QTimer::timeout, this, [&] {
            // A hundred a second for ten seconds, each its own call.
            if (sent.size() >= 1000) {
                sender.stop();
                return;
            }
            const QByteArray callId = "flood-" + QByteArray::number(sent.size());
            m_Peer->invite(callId,
                           "\"Flood <b>" + QByteArray::number(sent.size()) + "</b>\" <sip:flood"
                               + QByteArray::number(sent.size()) + "@127.0.0.1>",
                           audioOffer(40000));
            sent.append(callId);
        });
        sender.start();
        QTRY_VERIFY_WITH_TIMEOUT(!sender.isActive(), 60000);
        QVERIFY(answersPromptly());
        QVERIFY2(loop.longestMs() <= TestSupport::LoopWatch::allowedMs(LongestPassMs),
                 qPrintable(QString::number(loop.longestMs())));
        const QList<Event> offers = m_P.bob->of(CallsWords::Event::Incoming);
        QCOMPARE(offers.size(), MostRinging);
        for (const Event& offer : offers)
            QVERIFY(isPlain(offer.data.value(CallsWords::Field::Name).toString()));
        // The others the core read heard busy (over UDP, a flood faster than
        // the core reads loses datagrams), and a line says so now and then,
        // not once per call.
        int busy = 0;
        for (const QByteArray& callId : qAsConst(sent)) {
            const int status = m_Peer->dialog(callId).finalStatus;
            QVERIFY2(status == 0 || status == 486, qPrintable(QString::number(status)));
            busy += status == 486 ? 1 : 0;
        }
        QVERIFY2(busy >= 100, qPrintable(QString::number(busy)));
        const int lines = m_Log.countAtLeast(Level::EWarning, QStringLiteral("busy"));
        QVERIFY(lines >= 1);
        QVERIFY2(lines <= 20, qPrintable(QString::number(lines)));

        // The flood gives up; the ringing calls end, and a real call
        // connects.
        for (const QByteArray& callId : qAsConst(sent))
            if (!m_Peer->hasFinal(callId) && !m_Peer->dialog(callId).statuses.isEmpty())
                m_Peer->cancel(callId);
        // (A CANCEL lost on a loaded machine's UDP is sent again after 0.5,
        // 1, 2 and 4 s, and so on.)
        for (const Event& offer : offers)
            QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Ended, offer.objectId), 3 * StepMs);
        // The history holds the calls that rang (missed), not the refused.
        QTRY_COMPARE_WITH_TIMEOUT(callLogSize(), MostRinging, StepMs);
        realCallConnects();
    }

    void aStormInACallLeavesItStanding()
    {
        if (!openBob())
            return;
        QByteArray callId;
        QString call;
        QVERIFY(connectRawCall(&callId, &call));
        const int states = m_P.bob->of(CallsWords::Event::State, call).size();
        // Fifty re-INVITEs without waiting for the answers.
        for (int i = 0; i < 50; ++i)
            m_Peer->reinvite(callId, audioOffer(40000, 2 + i));
        QVERIFY(answersPromptly());
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->statusesOf(callId, "INVITE").size() >= 51, StepMs);
        QVERIFY(m_P.bob->isActive(call));
        QVERIFY(!m_P.bob->has(CallsWords::Event::Ended, call));
        QVERIFY(m_P.bob->of(CallsWords::Event::State, call).size() <= states + 50);

        // A BYE of a dialog that does not exist: 481, and the call goes on.
        m_Peer->lone("BYE", "no-such-dialog");
        QTRY_COMPARE_WITH_TIMEOUT(m_Peer->statusesOf("no-such-dialog", "BYE"), QList<int>{481}, StepMs);
        QVERIFY(answersPromptly());
        QVERIFY(m_P.bob->isActive(call));
        QVERIFY(!m_P.bob->has(CallsWords::Event::Ended));
        hangUpRawCall(call);
    }

    void junkOnTheMediaPortLeavesTheCallStanding_data()
    {
        QTest::addColumn<bool>("rtp");
        QTest::newRow("RTP from a stranger") << true;
        QTest::newRow("garbage datagrams") << false;
    }
    void junkOnTheMediaPortLeavesTheCallStanding()
    {
        QFETCH(bool, rtp);
        if (!openBob())
            return;
        QByteArray callId;
        QString call;
        QVERIFY(connectRawCall(&callId, &call));
        const QByteArray answer = m_Peer->dialog(callId).answer;
        const int at = answer.indexOf("m=audio ");
        QVERIFY2(at >= 0, answer.constData());
        const quint16 media = quint16(word(answer.mid(at + 8), ' ', 0).toUInt());
        QVERIFY(media > 0);
        QUdpSocket stranger;
        QVERIFY(stranger.bind(QHostAddress(QHostAddress::LocalHost), 0));
        QByteArray packet(172, '\0');
        for (int i = 0; i < 2000; ++i) {
            for (char& c : packet)
                c = char(QRandomGenerator::global()->generate());
            if (rtp) {
                // Version 2, µ-law, the stranger's own sequence and source.
                packet[0] = char(0x80);
                packet[1] = char(0x00);
                packet[2] = char(i >> 8);
                packet[3] = char(i);
            } else {
                packet.resize(1 + int(QRandomGenerator::global()->bounded(1400)));
            }
            stranger.writeDatagram(packet, QHostAddress::LocalHost, quint16(media + (i % 2)));
        }
        QVERIFY(answersPromptly());
        const Reply muted = m_P.bob->ask(CallsWords::Verb::Mute, call);
        QVERIFY2(muted.success, qPrintable(muted.error));
        QVERIFY(m_P.bob->isActive(call));
        QVERIFY(!m_P.bob->has(CallsWords::Event::Ended));
        hangUpRawCall(call);
    }

    void registrarsThatNeverLetIn_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("withinMs");
        QTest::addColumn<QString>("reason");
        QTest::newRow("401 with a new nonce each time") << QStringLiteral("401") << 20000 << QStringLiteral("401");
        QTest::newRow("401 stale each time") << QStringLiteral("401-stale") << 20000 << QStringLiteral("");
        QTest::newRow("503 back in a year") << QStringLiteral("503") << 20000 << QStringLiteral("");
        // A request without an answer is given up after 32 s (64 × T1).
        QTest::newRow("no answer") << QStringLiteral("silent") << 45000 << QStringLiteral("");
    }
    void registrarsThatNeverLetIn()
    {
        QFETCH(QString, mode);
        QFETCH(int, withinMs);
        FakeRegistrar registrar([mode](int count) -> QByteArray {
            const QByteArray nonce = "nonce" + QByteArray::number(count) + "x" + QByteArray::number(qrand());
            if (mode.startsWith(QLatin1String("401")))
                return "SIP/2.0 401 Unauthorized\r\nWWW-Authenticate: Digest realm=\"tavo.test\", nonce=\"" + nonce
                       + "\", algorithm=MD5" + (mode == QLatin1String("401-stale") ? ", stale=true" : "") + "\r\n";
            if (mode == QLatin1String("503"))
                return "SIP/2.0 503 Service Unavailable\r\nRetry-After: 31536000\r\n";
            return QByteArray();
        });
        Side side;
        auto holder = std::make_unique<QObject>();
        Vyx::Backend::SipAccount account;
        account.registrar = QStringLiteral("127.0.0.1");
        account.port = registrar.port();
        account.transport = QStringLiteral("udp");
        account.address = QStringLiteral("alice@tavo.test");
        account.password = QStringLiteral("alice-secret");
        account.mediaFiles = true;
        account.dataFolder = QDir::home().filePath(QStringLiteral("sip-fake-") + mode);
        Side* target = &side;
        QElapsedTimer clock;
        clock.start();
        side.channel = SipCallsChannel::open(
            account,
            [target](int state, const QString& why) {
                target->linkStates.append(state);
                if (!why.isEmpty())
                    target->linkReason = why;
            },
            holder.get());
        QVERIFY(side.channel);
        QTRY_VERIFY_WITH_TIMEOUT(side.linkState() == int(Protocol::LinkFailed)
                                     || side.linkState() == int(Protocol::LinkReconnecting),
                                 withinMs);
        QVERIFY2(!side.linkReason.isEmpty(), "a failed registration tells why");
        QVERIFY(m_Log.countAtLeast(Level::EWarning, QStringLiteral("the registration of alice@tavo.test")) >= 1);
        // No busy loop: a handful of REGISTERs (the retransmissions of one
        // request where nothing answers), and no more come soon after.
        const int seen = registrar.registers;
        QVERIFY2(seen >= 1 && seen <= 12, qPrintable(QString::number(seen)));
        // At most a new attempt's retransmissions follow (0, 0.5, 1.5 and
        // 3.5 s after it starts), never a loop.
        QVERIFY(!QTest::qWaitFor([&] { return registrar.registers > seen + 5; }, 5000));
        qInfo() << "REGISTERs:" << seen << "until the failure," << registrar.registers << "after" << clock.elapsed()
                << "ms";
        // The channel answers throughout.
        const Reply refused = side.ask(CallsWords::Verb::HangUp, QStringLiteral("sip-call-none"));
        QVERIFY(!refused.success);
        QVERIFY(refused.error != QLatin1String("no reply"));
    }

private:
    // Bob registered at the loopback registrar, and the raw peer aimed at
    // his SIP port (with alice too where a real call follows).
    bool openBob(bool withAlice = false)
    {
        if (withAlice)
            m_P.registerBoth();
        else
            m_P.openRegistered(*m_P.bob, QStringLiteral("bob"));
        if (QTest::currentTestFailed())
            return false;
        const auto transports = m_P.bob->channel->core()->library()->getTransportsUsed();
        const int port = transports ? transports->getUdpPort() : 0;
        if (port <= 0) {
            QTest::qFail("bob's core tells no UDP port", __FILE__, __LINE__);
            return false;
        }
        m_Peer = std::make_unique<RawSipPeer>();
        m_Peer->setTarget(quint16(port));
        m_Log.clear();
        return true;
    }

    // The entries of bob's call log.
    int callLogSize() const { return int(m_P.bob->channel->core()->library()->getCallLogs().size()); }

    // The core answers an OPTIONS sent after everything else, and the
    // channel a request: it has read what came before and goes on.
    bool answersPromptly()
    {
        // Sent again now and then, as over UDP a datagram may be lost
        // where the core's socket overflows.
        QList<QByteArray> pings{m_Peer->ping()};
        QElapsedTimer sinceSent;
        sinceSent.start();
        const auto answered = [&] {
            for (const QByteArray& ping : qAsConst(pings))
                if (!m_Peer->statusesOf(ping, "OPTIONS").isEmpty())
                    return true;
            if (sinceSent.elapsed() > 500) {
                pings.append(m_Peer->ping());
                sinceSent.restart();
            }
            return false;
        };
        if (!QTest::qWaitFor(answered, StepMs)) {
            qWarning() << "the core did not answer an OPTIONS";
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        const Reply reply = m_P.bob->ask(CallsWords::Verb::HangUp, QStringLiteral("sip-call-none"));
        if (reply.success || reply.error == QLatin1String("no reply") || clock.elapsed() > LongestPassMs) {
            qWarning() << "the channel did not answer promptly:" << reply.error << clock.elapsed();
            return false;
        }
        return true;
    }

    // The raw peer calls bob, who answers.
    bool connectRawCall(QByteArray* callId, QString* call)
    {
        *callId = "raw-call";
        m_Peer->invite(*callId, "\"Raw\" <sip:raw@127.0.0.1>", audioOffer(40000));
        if (!QTest::qWaitFor([&] { return m_P.bob->has(CallsWords::Event::Incoming); }, StepMs))
            return false;
        *call = m_P.bob->of(CallsWords::Event::Incoming).first().objectId;
        if (!m_P.bob->ask(CallsWords::Verb::Answer, *call).success)
            return false;
        return QTest::qWaitFor([&] { return m_Peer->dialog(*callId).finalStatus == 200 && m_P.bob->isActive(*call); },
                               StepMs);
    }

    void hangUpRawCall(const QString& call)
    {
        const int answered = m_Peer->requestsAnswered;
        QVERIFY(m_P.bob->ask(CallsWords::Verb::HangUp, call).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Ended, call), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->requestsAnswered > answered, StepMs);
    }

    void realCallConnects()
    {
        QString outgoing;
        QString incoming;
        Parties::ring(*m_P.alice, QStringLiteral("alice"), *m_P.bob, QStringLiteral("bob"), &outgoing, &incoming);
        if (QTest::currentTestFailed())
            return;
        Parties::answer(*m_P.alice, outgoing, *m_P.bob, incoming);
        if (QTest::currentTestFailed())
            return;
        m_P.aliceHangsUp(outgoing, incoming);
    }

    KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
    std::unique_ptr<RawSipPeer> m_Peer;
    LogCapture m_Log;
};

QTEST_GUILESS_MAIN(TestSipHostile)
#include "tst_sip_hostile.moc"
