// Calls over SIP with a user agent that is not ours: baresip (started by the
// test, registered at the same loopback kamailio as "dave") answers a call
// the calls back end places, and calls it; each side hears the other's tone
// (1000 Hz from ours, 440 Hz from baresip's) with each codec baresip is
// given, and the call ends on either side with the reason the calls area
// tells. Telephone events travel both ways in their order; a hold from
// either side shows as held or held-by-peer and the resumed call carries
// sound again; a call baresip rejects, ours declines or baresip gives up
// while it rings ends as such on both sides; a transfer from baresip (a
// REFER) hands ours on to a third party. Skipped, with the reason, where
// kamailio or baresip cannot start.

#include "baresip_peer.h"
#include "sip_parties.h"

#include <Vyx/Sip/SipCore.h>

using namespace SipTests;
using TestSupport::BaresipPeer;
using TestSupport::KamailioFixture;

namespace {

// The tone baresip plays (ours plays ToneHz).
constexpr int PeerToneHz = 440;
// Two seconds of what our side records at the lowest rate a call has (the
// codec's rate: 8 kHz for G.711, one channel of 16 bits).
constexpr qint64 TwoSecondsRecorded = 2 * 8000 * 2;

} // namespace

class TestSipBaresip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QString why;
        if (!BaresipPeer::isAvailable(&why))
            QSKIP(qPrintable(why));
        QMap<QString, QString> users = KamailioFixture::defaultUsers();
        users.insert(QStringLiteral("dave"), QStringLiteral("dave-secret"));
        m_Registrar.setUsers(users);
        m_P.startOrSkip();
    }
    void cleanup()
    {
        if (QTest::currentTestFailed() && m_Peer)
            qWarning().noquote() << m_Peer->logText().right(6000);
        m_Peer.reset();
        m_P.cleanup();
    }

    void codecs_data()
    {
        QTest::addColumn<QStringList>("codecs");
        QTest::addColumn<QString>("encoder");
        QTest::newRow("G.711 mu-law") << QStringList{QStringLiteral("pcmu")} << "PCMU 8000Hz";
        QTest::newRow("G.711 A-law") << QStringList{QStringLiteral("pcma")} << "PCMA 8000Hz";
        QTest::newRow("Opus") << QStringList{QStringLiteral("opus/48000/2")} << "opus 48000Hz";
    }

    void ourCallIsAnsweredByBaresip_data() { codecs_data(); }
    void ourCallIsAnsweredByBaresip()
    {
        QFETCH(QStringList, codecs);
        QFETCH(QString, encoder);
        QString outgoing;
        if (!bothStarted(codecs, true) || !callBaresip(&outgoing))
            return;
        const BaresipPeer::Event answered = m_Peer->events(QStringLiteral("CALL_ESTABLISHED")).first();
        QCOMPARE(answered.direction, QStringLiteral("incoming"));
        QCOMPARE(answered.peer, QStringLiteral("sip:alice@tavo.test"));
        QVERIFY2(m_Peer->logText().contains(QStringLiteral("Set audio encoder: ") + encoder),
                 qPrintable(m_Peer->logText().right(2000)));
        waitForSound();

        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, outgoing).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_CLOSED")), StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(outgoing), CallsWords::Value::HungUp, StepMs);
        checkEachHeardTheOther();
    }

    void baresipsCallIsAnsweredHere_data() { codecs_data(); }
    void baresipsCallIsAnsweredHere()
    {
        QFETCH(QStringList, codecs);
        QFETCH(QString, encoder);
        if (!bothStarted(codecs, true))
            return;
        QString why;
        QVERIFY2(m_Peer->command(QStringLiteral("dial"), QStringLiteral("sip:alice@tavo.test"), &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Incoming), StepMs);
        const Event offer = m_P.alice->of(CallsWords::Event::Incoming).first();
        const QString incoming = offer.objectId;
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Peer).toString(), m_Peer->address());
        QCOMPARE(offer.data.value(CallsWords::Field::Name).toString(), QStringLiteral("dave"));
        // It rings at baresip's until ours answers.
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_RINGING")), StepMs);
        QVERIFY(!m_Peer->has(QStringLiteral("CALL_ESTABLISHED")));

        const Reply answered = m_P.alice->ask(CallsWords::Verb::Answer, incoming);
        QVERIFY2(answered.success, qPrintable(answered.error));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(incoming), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_ESTABLISHED")), StepMs);
        QCOMPARE(m_Peer->events(QStringLiteral("CALL_ESTABLISHED")).first().direction, QStringLiteral("outgoing"));
        QVERIFY2(m_Peer->logText().contains(QStringLiteral("Set audio encoder: ") + encoder),
                 qPrintable(m_Peer->logText().right(2000)));
        waitForSound();

        QVERIFY2(m_Peer->command(QStringLiteral("hangup"), QString(), &why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(incoming), CallsWords::Value::Remote, StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_CLOSED")), StepMs);
        checkEachHeardTheOther();
    }

    void ourTonesArriveAtBaresip_data()
    {
        QTest::addColumn<QString>("tones");
        QTest::addColumn<QString>("received");
        QTest::newRow("the dial pad's keys") << "1234567890*#"
                                             << "1234567890*#";
        QTest::newRow("a dial string's pause and plus") << "9,8+7"
                                                        << "987";
    }
    void ourTonesArriveAtBaresip()
    {
        QFETCH(QString, tones);
        QFETCH(QString, received);
        QString outgoing;
        if (!bothStarted({}, true) || !callBaresip(&outgoing))
            return;
        const Reply sent = m_P.alice->ask(CallsWords::Verb::Dtmf, outgoing, {{CallsWords::Field::Tones, tones}});
        QVERIFY2(sent.success, qPrintable(sent.error));
        const auto heard = [this] {
            QString out;
            for (const BaresipPeer::Event& event : m_Peer->events(QStringLiteral("CALL_DTMF_START")))
                out += event.param;
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(heard(), received, StepMs);
        // Each tone ends before the next begins.
        QTRY_COMPARE_WITH_TIMEOUT(m_Peer->events(QStringLiteral("CALL_DTMF_END")).size(), received.size(), StepMs);
    }

    void baresipsTonesArriveHere()
    {
        QString outgoing;
        if (!bothStarted({}, true) || !callBaresip(&outgoing))
            return;
        QString why;
        for (const QString& key : {QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("9"), QStringLiteral("#"),
                                   QStringLiteral("*"), QStringLiteral("0")})
            QVERIFY2(m_Peer->command(QStringLiteral("sndcode"), key, &why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->channel->core()->receivedTones(outgoing), QStringLiteral("159#*0"),
                                  StepMs);
        QVERIFY(m_P.alice->isActive(outgoing));
    }

    void eitherSideHolds_data()
    {
        QTest::addColumn<bool>("baresipHolds");
        QTest::newRow("baresip holds") << true;
        QTest::newRow("ours holds") << false;
    }
    void eitherSideHolds()
    {
        QFETCH(bool, baresipHolds);
        QString outgoing;
        // G.711 (8 kHz), which TwoSecondsRecorded measures.
        if (!bothStarted({QStringLiteral("pcmu")}, true) || !callBaresip(&outgoing))
            return;
        QString why;
        if (baresipHolds) {
            QVERIFY2(m_Peer->command(QStringLiteral("hold"), QString(), &why), qPrintable(why));
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(outgoing), CallsWords::Value::HeldByPeer, StepMs);
            // Ours cannot resume what the far side holds.
            QVERIFY(!m_P.alice->ask(CallsWords::Verb::Resume, outgoing).success);
            QVERIFY2(m_Peer->command(QStringLiteral("resume"), QString(), &why), qPrintable(why));
        } else {
            const int offers = m_Peer->events(QStringLiteral("CALL_REMOTE_SDP")).size();
            const Reply held = m_P.alice->ask(CallsWords::Verb::Hold, outgoing);
            QVERIFY2(held.success, qPrintable(held.error));
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(outgoing), CallsWords::Value::Held, StepMs);
            // Baresip took the re-INVITE.
            QVERIFY(m_Peer->events(QStringLiteral("CALL_REMOTE_SDP")).size() > offers);
            const Reply resumed = m_P.alice->ask(CallsWords::Verb::Resume, outgoing);
            QVERIFY2(resumed.success, qPrintable(resumed.error));
        }
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(outgoing), StepMs);
        const QString heldState = baresipHolds ? CallsWords::Value::HeldByPeer : CallsWords::Value::Held;
        QCOMPARE(states(outgoing), (QStringList{CallsWords::Value::Active, heldState, CallsWords::Value::Active}));
        QVERIFY(!m_P.alice->has(CallsWords::Event::Ended));
        QVERIFY(!m_Peer->has(QStringLiteral("CALL_CLOSED")));

        // The resumed call carries baresip's tone again: the last second of
        // what ours recorded, two seconds or more after the resume (the
        // recorder may start its file anew with the resumed stream).
        const QString heard = m_P.recordFiles.value(QStringLiteral("alice"));
        const qint64 atResume = QFileInfo(heard).size();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(heard).size() > atResume + TwoSecondsRecorded, 2 * StepMs);
        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, outgoing).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_CLOSED")), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(toneAtTheEnd(heard, PeerToneHz), StepMs);
    }

    // A call that rings at one side and is turned down there ends on both.
    void aCallTurnedDownEndsOnBothSides_data()
    {
        QTest::addColumn<bool>("baresipRejects");
        QTest::newRow("baresip rejects ours") << true;
        QTest::newRow("ours declines baresip's") << false;
    }
    void aCallTurnedDownEndsOnBothSides()
    {
        QFETCH(bool, baresipRejects);
        if (!bothStarted({}, false))
            return;
        QString why;
        if (baresipRejects) {
            const Reply placed
                = m_P.alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, QStringLiteral("dave")}});
            QVERIFY2(placed.success, qPrintable(placed.error));
            const QString outgoing = placed.data.value(CallsWords::Field::Call).toString();
            QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_INCOMING")), StepMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(outgoing), CallsWords::Value::Ringing, StepMs);
            QVERIFY2(m_Peer->command(QStringLiteral("hangup"), QString(), &why), qPrintable(why));
            // Baresip turns a call down as busy (486).
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(outgoing), CallsWords::Value::Busy, StepMs);
            QVERIFY(!m_P.alice->of(CallsWords::Event::State, outgoing).isEmpty());
            QVERIFY(!m_P.alice->isActive(outgoing));
        } else {
            QVERIFY2(m_Peer->command(QStringLiteral("dial"), QStringLiteral("sip:alice@tavo.test"), &why),
                     qPrintable(why));
            QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Incoming), StepMs);
            const QString incoming = m_P.alice->of(CallsWords::Event::Incoming).first().objectId;
            const Reply declined = m_P.alice->ask(CallsWords::Verb::Decline, incoming);
            QVERIFY2(declined.success, qPrintable(declined.error));
            QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_CLOSED")), StepMs);
            const QString reason = m_Peer->events(QStringLiteral("CALL_CLOSED")).first().param;
            QVERIFY2(reason.contains(QStringLiteral("603")), qPrintable(reason));
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(incoming), CallsWords::Value::Declined, StepMs);
        }
        QVERIFY(!m_Peer->has(QStringLiteral("CALL_ESTABLISHED")));
    }

    // Baresip transfers ours to a third party (a REFER from a user agent
    // not ours): ours calls bob, and its call goes on with him.
    void baresipTransfersOursOn()
    {
        QString outgoing;
        if (!bothStarted({}, true) || !callBaresip(&outgoing))
            return;
        m_P.openRegistered(*m_P.bob, QStringLiteral("bob"));
        QString why;
        QVERIFY2(m_Peer->command(QStringLiteral("transfer"), QStringLiteral("sip:bob@tavo.test"), &why),
                 qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Incoming), StepMs);
        const Event offer = m_P.bob->of(CallsWords::Event::Incoming).first();
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Peer).toString(), QStringLiteral("sip:alice@tavo.test"));
        const Reply answered = m_P.bob->ask(CallsWords::Verb::Answer, offer.objectId);
        QVERIFY2(answered.success, qPrintable(answered.error));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(offer.objectId), StepMs);

        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->of(CallsWords::Event::Transferred, outgoing).size(), 1, StepMs);
        const Event told = m_P.alice->of(CallsWords::Event::Transferred, outgoing).first();
        QCOMPARE(told.data.value(CallsWords::Field::To).toString(), QStringLiteral("sip:bob@tavo.test"));
        QCOMPARE(told.data.value(CallsWords::Field::Remote), true);
        // Ours goes on with bob under the same call; baresip is out of it.
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(outgoing), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_CLOSED")), StepMs);
        QVERIFY(!m_P.alice->has(CallsWords::Event::Ended, outgoing));
        QVERIFY(m_P.bob->ask(CallsWords::Verb::HangUp, offer.objectId).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(outgoing), CallsWords::Value::Remote, StepMs);
    }

    // Baresip gives up its call while it rings here: a missed call.
    void baresipGivesUpWhileItRings()
    {
        if (!bothStarted({}, false))
            return;
        QString why;
        QVERIFY2(m_Peer->command(QStringLiteral("dial"), QStringLiteral("sip:alice@tavo.test"), &why), qPrintable(why));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Incoming), StepMs);
        const QString incoming = m_P.alice->of(CallsWords::Event::Incoming).first().objectId;
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_RINGING")), StepMs);
        QVERIFY2(m_Peer->command(QStringLiteral("hangup"), QString(), &why), qPrintable(why));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(incoming), CallsWords::Value::Remote, StepMs);
        QVERIFY(!m_P.alice->isActive(incoming));
        // It can no longer be answered.
        QVERIFY(!m_P.alice->ask(CallsWords::Verb::Answer, incoming).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_CLOSED")), StepMs);
    }

private:
    // Baresip as dave, with `codecs` (all it has when empty), and ours as
    // alice playing its tone, both registered; false when that failed.
    bool bothStarted(const QStringList& codecs, bool autoAnswer)
    {
        m_Peer = std::make_unique<BaresipPeer>();
        m_Peer->setAccount(QStringLiteral("dave"), QStringLiteral("dave-secret"), KamailioFixture::domain(),
                           m_Registrar.host(), m_Registrar.port());
        m_Peer->setToneHz(PeerToneHz);
        m_Peer->setCodecs(codecs);
        m_Peer->setAutoAnswer(autoAnswer);
        QString why;
        if (!m_Peer->start(&why)) {
            QTest::qFail(qPrintable(why), __FILE__, __LINE__);
            return false;
        }
        m_P.alicePlaysTone(60);
        if (QTest::currentTestFailed())
            return false;
        m_P.openRegistered(*m_P.alice, QStringLiteral("alice"));
        return !QTest::currentTestFailed();
    }

    // Ours calls baresip, which answers by itself; both are in the call.
    bool callBaresip(QString* outgoing)
    {
        [&] {
            const Reply placed
                = m_P.alice->ask(CallsWords::Verb::Place, QString(), {{CallsWords::Field::To, QStringLiteral("dave")}});
            QVERIFY2(placed.success, qPrintable(placed.error));
            *outgoing = placed.data.value(CallsWords::Field::Call).toString();
            QVERIFY(!outgoing->isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(m_Peer->has(QStringLiteral("CALL_ESTABLISHED")), StepMs);
            QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(*outgoing), StepMs);
        }();
        return !QTest::currentTestFailed();
    }

    // Both sides have recorded a couple of seconds of the call.
    void waitForSound()
    {
        const QString heard = m_P.recordFiles.value(QStringLiteral("alice"));
        QTRY_VERIFY_WITH_TIMEOUT(m_Peer->heardSeconds() > 2, StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(heard).size() > TwoSecondsRecorded, StepMs);
    }

    // Ours heard baresip's tone and not its own; baresip heard ours and
    // not its own. The recorders complete their files when the call ends.
    void checkEachHeardTheOther()
    {
        const QString ours = m_P.recordFiles.value(QStringLiteral("alice"));
        QTRY_VERIFY_WITH_TIMEOUT(hasTone(ours, PeerToneHz), StepMs);
        QVERIFY(!hasTone(ours, ToneHz));
        const QStringList theirs = m_Peer->heardFiles();
        QCOMPARE(theirs.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(hasTone(theirs.first(), ToneHz), StepMs);
        QVERIFY(!hasTone(theirs.first(), PeerToneHz));
    }

    // Whether the last second of a finished recording holds `hz`.
    static bool toneAtTheEnd(const QString& path, double hz)
    {
        int rate = 0;
        const QVector<qint16> samples = readWave(path, &rate);
        return rate > 0 && samples.size() >= rate && hasTone(samples.mid(samples.size() - rate), rate, hz);
    }

    // The states the calls area told of `call` once it was connected.
    QStringList states(const QString& call) const
    {
        QStringList out;
        for (const Event& event : m_P.alice->of(CallsWords::Event::State, call))
            out << event.data.value(CallsWords::Field::State).toString();
        out.removeAll(CallsWords::Value::Ringing);
        return out;
    }

    KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
    std::unique_ptr<BaresipPeer> m_Peer;
};

QTEST_GUILESS_MAIN(TestSipBaresip)
#include "tst_sip_baresip.moc"
