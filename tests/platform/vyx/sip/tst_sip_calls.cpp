// A call over SIP in progress, against a real registrar (kamailio, started
// by the test on loopback): either side holds it and resumes it (a re-INVITE
// that sends only, then both ways again), each side hearing the state the
// calls area reports (held here, held-by-peer there); a second call answered
// or placed holds the first; a peer that holds and resumes twenty times in a
// row leaves both sides agreeing. The microphone is muted and unmuted, and
// telephone events travel in their order, hostile tone requests refused. A
// resumed call carries sound again (a tone alice plays is in what bob
// records after the resume). A blind transfer hands a call on to a third
// party.

#include "sip_parties.h"

#include <Vyx/Sip/SipCore.h>

using namespace SipTests;
using TestSupport::KamailioFixture;

namespace {

// A second of recording at the highest rate a call has (48 kHz, two
// channels of 16 bits).
constexpr qint64 RecordedSecond = 48000 * 2 * 2;

} // namespace

class TestSipCalls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_P.startOrSkip(); }
    void cleanup() { m_P.cleanup(); }

    void eitherSideHoldsAndResumes_data()
    {
        QTest::addColumn<bool>("aliceHolds");
        QTest::newRow("alice (the caller) holds") << true;
        QTest::newRow("bob (the callee) holds") << false;
    }
    void eitherSideHoldsAndResumes()
    {
        QFETCH(bool, aliceHolds);
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        Side& holder = aliceHolds ? *m_P.alice : *m_P.bob;
        Side& other = aliceHolds ? *m_P.bob : *m_P.alice;
        const QString held = aliceHolds ? outgoing : incoming;
        const QString heldThere = aliceHolds ? incoming : outgoing;

        const Reply holding = holder.ask(CallsWords::Verb::Hold, held);
        QVERIFY2(holding.success, qPrintable(holding.error));
        QTRY_COMPARE_WITH_TIMEOUT(holder.stateOf(held), CallsWords::Value::Held, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(other.stateOf(heldThere), CallsWords::Value::HeldByPeer, StepMs);
        // A held call is not held again, and the far side cannot resume it.
        QVERIFY(!holder.ask(CallsWords::Verb::Hold, held).success);
        const Reply notTheirs = other.ask(CallsWords::Verb::Resume, heldThere);
        QVERIFY(!notTheirs.success);
        QVERIFY2(notTheirs.error.contains(QStringLiteral("not held")), qPrintable(notTheirs.error));

        const Reply resuming = holder.ask(CallsWords::Verb::Resume, held);
        QVERIFY2(resuming.success, qPrintable(resuming.error));
        QTRY_VERIFY_WITH_TIMEOUT(holder.isActive(held), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(other.isActive(heldThere), StepMs);
        // The states came in the calls area's order on both sides.
        QCOMPARE(states(holder, held),
                 (QStringList{CallsWords::Value::Active, CallsWords::Value::Held, CallsWords::Value::Active}));
        QCOMPARE(states(other, heldThere),
                 (QStringList{CallsWords::Value::Active, CallsWords::Value::HeldByPeer, CallsWords::Value::Active}));
        QVERIFY(!holder.has(CallsWords::Event::Ended) && !other.has(CallsWords::Event::Ended));
    }

    void aResumedCallCarriesSoundAgain()
    {
        m_P.alicePlaysTone(30);
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        QVERIFY(m_P.alice->ask(CallsWords::Verb::Hold, outgoing).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(outgoing), CallsWords::Value::Held, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->stateOf(incoming), CallsWords::Value::HeldByPeer, StepMs);
        QVERIFY(m_P.alice->ask(CallsWords::Verb::Resume, outgoing).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(incoming), StepMs);
        // What bob hears from the resume on holds the tone.
        const QString heard = m_P.recordFiles.value(QStringLiteral("bob"));
        const qint64 from = QFileInfo(heard).size();
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(heard).size() - from > RecordedSecond * 2, 2 * StepMs);
        m_P.aliceHangsUp(outgoing, incoming);
        QVERIFY(toneBetween(heard, from, -1));
    }

    void aSecondCallHoldsTheFirst_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("a second call answered") << true;
        QTest::newRow("a second call placed") << false;
    }
    void aSecondCallHoldsTheFirst()
    {
        QFETCH(bool, answered);
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        m_P.openRegistered(*m_P.carol, QStringLiteral("carol"));
        QString second;
        QString carols;
        if (answered)
            Parties::ring(*m_P.carol, QStringLiteral("carol"), *m_P.alice, QStringLiteral("alice"), &carols, &second);
        else
            Parties::ring(*m_P.alice, QStringLiteral("alice"), *m_P.carol, QStringLiteral("carol"), &second, &carols);
        if (QTest::currentTestFailed())
            return;
        // A call that rings here holds nothing; one placed holds the first
        // at once (the library frees the sound for it), as the windows hold
        // it before they place one.
        if (answered)
            QVERIFY(m_P.alice->isActive(outgoing));
        else
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(outgoing), CallsWords::Value::Held, StepMs);
        if (answered)
            Parties::answer(*m_P.carol, carols, *m_P.alice, second);
        else
            Parties::answer(*m_P.alice, second, *m_P.carol, carols);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(outgoing), CallsWords::Value::Held, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->stateOf(incoming), CallsWords::Value::HeldByPeer, StepMs);
        QVERIFY(m_P.alice->isActive(second));
        QVERIFY(m_P.carol->isActive(carols));
        // The first call comes back when the second is over.
        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, second).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.carol->endReason(carols), CallsWords::Value::Remote, StepMs);
        QVERIFY(m_P.alice->ask(CallsWords::Verb::Resume, outgoing).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(outgoing), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(incoming), StepMs);
    }

    // Hostile: the peer holds and resumes twenty times in a row, each as soon
    // as the last was answered; requests the call's state does not allow
    // are refused, and both sides end agreeing.
    void aStormOfHoldsFromThePeerEndsRight()
    {
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        int refused = 0;
        QString last;
        for (int i = 0; i < 20; ++i) {
            const QString verb = i % 2 == 0 ? CallsWords::Verb::Hold : CallsWords::Verb::Resume;
            const Reply reply = m_P.bob->ask(verb, incoming);
            QVERIFY2(reply.success || !reply.error.isEmpty(), "a refusal says why");
            refused += reply.success ? 0 : 1;
            if (reply.success)
                last = verb;
        }
        QVERIFY(!last.isEmpty());
        // The last request taken decides bob's state; alice's follows it.
        const QString expected = last == CallsWords::Verb::Hold ? CallsWords::Value::Held : CallsWords::Value::Active;
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->stateOf(incoming), expected, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            m_P.alice->stateOf(outgoing),
            expected == CallsWords::Value::Held ? CallsWords::Value::HeldByPeer : CallsWords::Value::Active, StepMs);
        if (m_P.bob->stateOf(incoming) == CallsWords::Value::Held)
            QVERIFY(m_P.bob->ask(CallsWords::Verb::Resume, incoming).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(incoming), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(outgoing), StepMs);
        QVERIFY(states(*m_P.alice, outgoing).contains(CallsWords::Value::HeldByPeer));
        QVERIFY(!m_P.alice->has(CallsWords::Event::Ended) && !m_P.bob->has(CallsWords::Event::Ended));
        qInfo("%d of 20 refused while the call changed", refused);
        // The call still carries requests.
        QVERIFY(m_P.alice->ask(CallsWords::Verb::Hold, outgoing).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->stateOf(incoming), CallsWords::Value::HeldByPeer, StepMs);
    }

    void muteSilencesTheMicrophone_data()
    {
        QTest::addColumn<bool>("whileRinging");
        QTest::newRow("muted while it rings") << true;
        QTest::newRow("muted in the call") << false;
    }
    void muteSilencesTheMicrophone()
    {
        QFETCH(bool, whileRinging);
        QString outgoing;
        QString incoming;
        if (!m_P.callRinging(&outgoing, &incoming))
            return;
        if (!whileRinging)
            Parties::answer(*m_P.alice, outgoing, *m_P.bob, incoming);
        Vyx::Sip::SipCore* alices = m_P.alice->channel->core();
        const Reply muted = m_P.alice->ask(CallsWords::Verb::Mute, outgoing);
        QVERIFY2(muted.success, qPrintable(muted.error));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Muted, outgoing), StepMs);
        QCOMPARE(m_P.alice->of(CallsWords::Event::Muted, outgoing).last().data.value(CallsWords::Field::On), true);
        if (whileRinging)
            Parties::answer(*m_P.alice, outgoing, *m_P.bob, incoming);
        // The call's streams, new or running, keep the microphone muted.
        QVERIFY(alices->isMuted(outgoing));
        QVERIFY(!m_P.bob->channel->core()->isMuted(incoming));

        QVERIFY(m_P.alice->ask(CallsWords::Verb::Unmute, outgoing).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->of(CallsWords::Event::Muted, outgoing).size(), 2, StepMs);
        QCOMPARE(m_P.alice->of(CallsWords::Event::Muted, outgoing).last().data.value(CallsWords::Field::On), false);
        QVERIFY(!alices->isMuted(outgoing));
        // SIP has no word for a muted microphone: the far side is told
        // nothing.
        QVERIFY(!m_P.bob->has(CallsWords::Event::Muted));
        QVERIFY(!m_P.alice->ask(CallsWords::Verb::Mute, QStringLiteral("sip-call-999")).success);
    }

    void tonesArriveInTheirOrder_data()
    {
        QTest::addColumn<QString>("tones");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("received");
        QTest::newRow("the dial pad's keys") << "1234#*" << true << "1234#*";
        QTest::newRow("a dial string's pause and plus") << "1,2+3" << true << "123";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("letters") << "12a4" << false << "";
        QTest::newRow("markup") << "<b>1</b>" << false << "";
        QTest::newRow("control characters") << QStringLiteral("1\x01\x1b") << false << "";
        QTest::newRow("10,000 digits") << QString(10000, QLatin1Char('5')) << false << "";
    }
    void tonesArriveInTheirOrder()
    {
        QFETCH(QString, tones);
        QFETCH(bool, sent);
        QFETCH(QString, received);
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        const Reply reply = m_P.alice->ask(CallsWords::Verb::Dtmf, outgoing, {{CallsWords::Field::Tones, tones}});
        QCOMPARE(reply.success, sent);
        if (!sent) {
            QVERIFY2(reply.error.startsWith(QStringLiteral("no tones to send")), qPrintable(reply.error));
            // A tone that does go after the refusal arrives alone.
            QVERIFY(m_P.alice->ask(CallsWords::Verb::Dtmf, outgoing, {{CallsWords::Field::Tones, "9"}}).success);
            received = QStringLiteral("9");
        }
        Vyx::Sip::SipCore* bobs = m_P.bob->channel->core();
        QTRY_COMPARE_WITH_TIMEOUT(bobs->receivedTones(incoming), received, StepMs);
        // A held call sends none.
        QVERIFY(m_P.alice->ask(CallsWords::Verb::Hold, outgoing).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(outgoing), CallsWords::Value::Held, StepMs);
        QVERIFY(!m_P.alice->ask(CallsWords::Verb::Dtmf, outgoing, {{CallsWords::Field::Tones, "1"}}).success);
    }

    // Keys pressed faster than their tones go out (each a request of its
    // own, none waiting for the one before) all arrive, in their order.
    void tonesAskedForInQuickSuccessionFollowEachOther()
    {
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        QList<Reply> replies;
        for (const QString& key : {QStringLiteral("1"), QStringLiteral("#"), QStringLiteral("9"), QStringLiteral("*")})
            m_P.alice->channel->request(CallsWords::Area, CallsWords::Verb::Dtmf, outgoing,
                                        {{CallsWords::Field::Tones, key}}, m_P.alice->channel,
                                        [&replies](const Reply& reply) { replies.append(reply); });
        QTRY_COMPARE_WITH_TIMEOUT(replies.size(), 4, StepMs);
        for (const Reply& reply : qAsConst(replies))
            QVERIFY2(reply.success, qPrintable(reply.error));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->channel->core()->receivedTones(incoming), QStringLiteral("1#9*"), StepMs);
    }

    // Alice transfers her call with bob to carol (a REFER): bob calls carol,
    // carol answers, alice's call ends "transferred" and bob's goes on with
    // carol.
    void aBlindTransferHandsTheCallOn()
    {
        QString outgoing;
        QString incoming;
        if (!m_P.callConnected(&outgoing, &incoming))
            return;
        m_P.openRegistered(*m_P.carol, QStringLiteral("carol"));
        for (const QString& nowhere : {QString(), QString(2000, QLatin1Char('x'))}) {
            const Reply refused
                = m_P.alice->ask(CallsWords::Verb::Transfer, outgoing, {{CallsWords::Field::To, nowhere}});
            QVERIFY(!refused.success);
            QVERIFY2(refused.error.contains(QStringLiteral("no address")), qPrintable(refused.error));
        }
        const Reply transfer = m_P.alice->ask(CallsWords::Verb::Transfer, outgoing, {{CallsWords::Field::To, "carol"}});
        QVERIFY2(transfer.success, qPrintable(transfer.error));
        QVERIFY(!m_P.alice->ask(CallsWords::Verb::Transfer, outgoing, {{CallsWords::Field::To, "carol"}}).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.carol->has(CallsWords::Event::Incoming), StepMs);
        const Event offer = m_P.carol->of(CallsWords::Event::Incoming).first();
        QCOMPARE(offer.data.value(Vyx::Backend::Keys::Peer).toString(), QStringLiteral("sip:bob@tavo.test"));
        const Reply answered = m_P.carol->ask(CallsWords::Verb::Answer, offer.objectId);
        QVERIFY2(answered.success, qPrintable(answered.error));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.carol->isActive(offer.objectId), StepMs);

        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(outgoing), CallsWords::Value::TransferredAway, StepMs);
        const QList<Event> told = m_P.alice->of(CallsWords::Event::Transferred, outgoing);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().data.value(CallsWords::Field::To).toString(), QStringLiteral("sip:carol@tavo.test"));
        QVERIFY(!told.first().data.contains(CallsWords::Field::Remote));
        const QList<Event> heard = m_P.bob->of(CallsWords::Event::Transferred, incoming);
        QCOMPARE(heard.size(), 1);
        QCOMPARE(heard.first().data.value(CallsWords::Field::To).toString(), QStringLiteral("sip:carol@tavo.test"));
        QCOMPARE(heard.first().data.value(CallsWords::Field::Remote), true);
        // Bob's call goes on, now with carol, and ends when she hangs up.
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(incoming), StepMs);
        QVERIFY(!m_P.bob->has(CallsWords::Event::Ended, incoming));
        for (const Event& state : m_P.bob->of(CallsWords::Event::State, incoming))
            QVERIFY(state.data.value(CallsWords::Field::State) != CallsWords::Value::Ringing);
        QVERIFY(m_P.carol->ask(CallsWords::Verb::HangUp, offer.objectId).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->endReason(incoming), CallsWords::Value::Remote, StepMs);
    }

private:
    // Whether a finished recording holds the tone between two of the sizes
    // its file had while it was written (-1: its end).
    static bool toneBetween(const QString& path, qint64 fromSize, qint64 toSize)
    {
        int rate = 0;
        int channels = 1;
        const QVector<qint16> samples = readWave(path, &rate, &channels);
        const auto sampleAt = [channels](qint64 size) { return int(qMax<qint64>(0, size - 44) / (2 * channels)); };
        const int from = sampleAt(fromSize);
        const int to = toSize < 0 ? samples.size() : qMin(samples.size(), sampleAt(toSize));
        return from < to && hasTone(samples.mid(from, to - from), rate, ToneHz);
    }
    // The states the calls area told of `call` once it was connected, in
    // their order.
    static QStringList states(const Side& side, const QString& call)
    {
        QStringList out;
        for (const Event& event : side.of(CallsWords::Event::State, call))
            out << event.data.value(CallsWords::Field::State).toString();
        out.removeAll(CallsWords::Value::Ringing);
        return out;
    }
    KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
};

QTEST_GUILESS_MAIN(TestSipCalls)
#include "tst_sip_calls.moc"
