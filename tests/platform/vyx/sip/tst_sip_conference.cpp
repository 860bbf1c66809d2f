// Attended transfers and a conference this side mixes, over SIP, against a
// real registrar (kamailio, started by the test on loopback) with three
// accounts. Alice consults carol beside her call with bob and transfers bob
// to carol: bob's call is replaced by one with carol, alice's two calls end
// "transferred", and every side hears the outcome; a transfer to an unknown
// call, to the call itself or of a call not connected is refused with its
// reason, and one whose target hangs up first fails and leaves the first
// call as it was. Alice joins her calls with bob and carol into one
// conference: the joined call ends "joined", its party is told into the
// session of the call that goes on, bob's sound reaches carol through alice's
// mixing and carol's bob (alice muted or not), and the conference ends as
// its parties leave or as alice hangs up.

#include "sip_parties.h"

using namespace SipTests;
using TestSupport::KamailioFixture;

namespace Conf = CallsWords::Conference;

class TestSipConference : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_P.startOrSkip(); }
    void cleanup() { m_P.cleanup(); }

    // Alice talks to bob, consults carol and transfers bob to her.
    void anAttendedTransferConnectsTheFarParties()
    {
        Calls calls;
        if (!consulting(&calls))
            return;
        const Reply transfer = m_P.alice->ask(CallsWords::Verb::TransferToThis, calls.first,
                                              {{CallsWords::Field::Consultation, calls.second}});
        QVERIFY2(transfer.success, qPrintable(transfer.error));
        // Both of alice's calls hear "done", then end "transferred".
        for (const QString& mine : {calls.first, calls.second}) {
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(mine), CallsWords::Value::TransferredAway, StepMs);
            const QList<Event> told = m_P.alice->of(CallsWords::Event::Transfer, mine);
            QCOMPARE(told.size(), 1);
            QCOMPARE(told.first().data.value(CallsWords::Field::Result).toString(), CallsWords::Value::Done);
            QVERIFY(!told.first().data.contains(CallsWords::Field::Remote));
            QVERIFY(indexOf(*m_P.alice, CallsWords::Event::Transfer, mine)
                    < indexOf(*m_P.alice, CallsWords::Event::Ended, mine));
        }
        // Bob and carol each hear whom they reach now, and go on together.
        struct Far
        {
            Side* side;
            QString call;
            QString now;
            QString session;
        };
        for (const Far& far :
             {Far{m_P.bob.get(), calls.bobs, "sip:carol@tavo.test", "sip-session:alice@tavo.test"},
              Far{m_P.carol.get(), calls.carols, "sip:bob@tavo.test", "sip-session:alice@tavo.test"}}) {
            QTRY_VERIFY_WITH_TIMEOUT(far.side->has(CallsWords::Event::Transfer, far.call), StepMs);
            const Event outcome = far.side->of(CallsWords::Event::Transfer, far.call).last();
            QCOMPARE(outcome.data.value(CallsWords::Field::Result).toString(), CallsWords::Value::Done);
            QCOMPARE(outcome.data.value(CallsWords::Field::Remote), QVariant(true));
            QCOMPARE(outcome.data.value(CallsWords::Field::To).toString(), far.now);
            QCOMPARE(outcome.data.value(Vyx::Backend::Keys::Session).toString(), far.session);
            const QList<Event> moved = far.side->of(CallsWords::Event::Transferred, far.call);
            QCOMPARE(moved.size(), 1);
            QCOMPARE(moved.first().data.value(CallsWords::Field::To).toString(), far.now);
            QCOMPARE(moved.first().data.value(CallsWords::Field::Remote), QVariant(true));
            QTRY_VERIFY_WITH_TIMEOUT(far.side->isActive(far.call), StepMs);
            QVERIFY(!far.side->has(CallsWords::Event::Ended, far.call));
            // No second call appeared in place of the first.
            QCOMPARE(
                far.side->of(CallsWords::Event::Incoming).size() + far.side->of(CallsWords::Event::Outgoing).size(), 1);
        }
        // They are connected to each other: one hangs up, the other's call ends.
        QVERIFY(m_P.bob->ask(CallsWords::Verb::HangUp, calls.bobs).success);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.carol->endReason(calls.carols), CallsWords::Value::Remote, StepMs);
        QCOMPARE(m_P.bob->endReason(calls.bobs), CallsWords::Value::HungUp);
    }

    void anAttendedTransferIsRefusedWithItsReason()
    {
        Calls calls;
        if (!consulting(&calls))
            return;
        struct Case
        {
            QString call;
            QVariant consultation;
            QString reason;
        };
        const QList<Case> cases{
            {calls.first, "sip-call-999", "no consultation call \"sip-call-999\""},
            {calls.first, calls.first, "cannot be transferred to itself"},
            {calls.first, QString(), "no consultation call \"\""},
            {calls.first, QVariant(), "no consultation call \"\""},
            {calls.first, QString(5000, QLatin1Char('x')), "no consultation call"},
            {calls.first, QStringLiteral("sip-call-1\n<b>x</b>\u202e"), "no consultation call"},
            {QStringLiteral("sip-call-999"), calls.second, "no call \"sip-call-999\""},
            {QString(), calls.second, "no call \"\""},
        };
        for (const Case& one : cases) {
            const Reply refused = m_P.alice->ask(CallsWords::Verb::TransferToThis, one.call,
                                                 {{CallsWords::Field::Consultation, one.consultation}});
            QVERIFY(!refused.success);
            QVERIFY2(refused.error.contains(one.reason), qPrintable(refused.error));
            QVERIFY(refused.error.size() < 200);
        }
        // Nothing moved: both calls go on as they were.
        QCOMPARE(m_P.alice->stateOf(calls.first), CallsWords::Value::Held);
        QVERIFY(m_P.alice->isActive(calls.second));
        QVERIFY(!m_P.alice->has(CallsWords::Event::Transfer) && !m_P.alice->has(CallsWords::Event::Ended));
        QVERIFY(!m_P.bob->has(CallsWords::Event::Transferred) && !m_P.carol->has(CallsWords::Event::Transferred));

        // A consultation that still rings is no target yet.
        m_P.carol->ask(CallsWords::Verb::HangUp, calls.carols);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Ended, calls.second), StepMs);
        const Reply ringing
            = m_P.alice->ask(CallsWords::Verb::Consult, calls.first, {{CallsWords::Field::To, "carol"}});
        QVERIFY2(ringing.success, qPrintable(ringing.error));
        const QString third = ringing.data.value(CallsWords::Field::Call).toString();
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(third), CallsWords::Value::Ringing, StepMs);
        const Reply early
            = m_P.alice->ask(CallsWords::Verb::TransferToThis, calls.first, {{CallsWords::Field::Consultation, third}});
        QVERIFY(!early.success);
        QVERIFY2(early.error.contains(QStringLiteral("not connected")), qPrintable(early.error));
    }

    void aConsultationIsPairedWithItsFirstCall()
    {
        Calls calls;
        if (!consulting(&calls))
            return;
        // The consultation's first state names the first call, once.
        const QList<Event> states = m_P.alice->of(CallsWords::Event::State, calls.second);
        QVERIFY(!states.isEmpty());
        QCOMPARE(states.first().data.value(CallsWords::Field::ConsultationOf).toString(), calls.first);
        for (int i = 1; i < states.size(); ++i)
            QVERIFY(!states.at(i).data.contains(CallsWords::Field::ConsultationOf));
        for (const Event& state : m_P.alice->of(CallsWords::Event::State, calls.first))
            QVERIFY(!state.data.contains(CallsWords::Field::ConsultationOf));
        // One consultation at a time, and none from a consultation.
        for (const QString& from : {calls.first, calls.second}) {
            const Reply again = m_P.alice->ask(CallsWords::Verb::Consult, from, {{CallsWords::Field::To, "carol"}});
            QVERIFY(!again.success);
            QVERIFY2(again.error.contains(QStringLiteral("consultation")), qPrintable(again.error));
        }
        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, calls.second).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Ended, calls.second), StepMs);
        // With the consultation over, the first call may consult again, but
        // not nowhere.
        for (const QString& nowhere : {QString(), QStringLiteral("  "), QString(2000, QLatin1Char('x'))}) {
            const Reply refused
                = m_P.alice->ask(CallsWords::Verb::Consult, calls.first, {{CallsWords::Field::To, nowhere}});
            QVERIFY(!refused.success);
            QVERIFY2(refused.error.contains(QStringLiteral("no address")), qPrintable(refused.error));
        }
        const Reply unknown
            = m_P.alice->ask(CallsWords::Verb::Consult, "sip-call-999", {{CallsWords::Field::To, "carol"}});
        QVERIFY(!unknown.success);
        QVERIFY2(unknown.error.contains(QStringLiteral("no call")), qPrintable(unknown.error));
    }

    // Carol hangs up while alice transfers bob to her: bob's call replaces
    // nothing at hers and rings as a new call, which she declines; the
    // transfer fails, alice's first call stays held and bob's call with her
    // goes on.
    void aTransferFailsWhenTheTargetHangsUpFirst()
    {
        Calls calls;
        if (!consulting(&calls))
            return;
        Reply transfer;
        bool answered = false;
        m_P.alice->channel->request(CallsWords::Area, CallsWords::Verb::TransferToThis, calls.first,
                                    {{CallsWords::Field::Consultation, calls.second}}, m_P.alice->channel,
                                    [&](const Reply& reply) {
                                        transfer = reply;
                                        answered = true;
                                    });
        // In the same turn of the event loop: before any of it went out.
        m_P.carol->channel->request(CallsWords::Area, CallsWords::Verb::HangUp, calls.carols);
        QTRY_VERIFY_WITH_TIMEOUT(answered, StepMs);
        QVERIFY2(transfer.success, qPrintable(transfer.error));
        QTRY_COMPARE_WITH_TIMEOUT(m_P.carol->of(CallsWords::Event::Incoming).size(), 2, StepMs);
        const Event fresh = m_P.carol->of(CallsWords::Event::Incoming).last();
        QCOMPARE(fresh.data.value(Vyx::Backend::Keys::Peer).toString(), QStringLiteral("sip:bob@tavo.test"));
        QVERIFY(m_P.carol->ask(CallsWords::Verb::Decline, fresh.objectId).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Transfer, calls.first), StepMs);
        const Event outcome = m_P.alice->of(CallsWords::Event::Transfer, calls.first).first();
        QCOMPARE(outcome.data.value(CallsWords::Field::Result).toString(), CallsWords::Value::Failed);
        QVERIFY(outcome.data.contains(CallsWords::Field::Code));
        QCOMPARE(m_P.alice->endReason(calls.second), CallsWords::Value::Remote);
        QVERIFY(!m_P.alice->has(CallsWords::Event::Ended, calls.first));
        QCOMPARE(m_P.alice->stateOf(calls.first), CallsWords::Value::Held);
        QCOMPARE(m_P.carol->endReason(calls.carols), CallsWords::Value::HungUp);
        // Bob's call with alice goes on, held by her, and she resumes it.
        QVERIFY(!m_P.bob->has(CallsWords::Event::Ended, calls.bobs));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Transfer, calls.bobs), StepMs);
        const Event heard = m_P.bob->of(CallsWords::Event::Transfer, calls.bobs).last();
        QCOMPARE(heard.data.value(CallsWords::Field::Result).toString(), CallsWords::Value::Failed);
        QCOMPARE(heard.data.value(CallsWords::Field::Code).toInt(), 603);
        // His side held the call to follow the transfer and takes it back.
        QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->stateOf(calls.bobs), CallsWords::Value::HeldByPeer, StepMs);
        const Reply resumed = m_P.alice->ask(CallsWords::Verb::Resume, calls.first);
        QVERIFY2(resumed.success, qPrintable(resumed.error));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(calls.first), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(calls.bobs), StepMs);
        m_P.aliceHangsUp(calls.first, calls.bobs);
        QCOMPARE(m_P.bob->endReason(calls.bobs), CallsWords::Value::Remote);
    }

    // Alice joins her call with carol into her call with bob; bob's tone
    // reaches carol, and carol's bob, through alice's mixing.
    void twoCallsJoinIntoAConference()
    {
        m_P.playsTone(QStringLiteral("bob"), 60);
        m_P.playsTone(QStringLiteral("carol"), 60);
        Calls calls;
        if (!twoCalls(&calls))
            return;
        const Reply joined = m_P.alice->ask(CallsWords::Verb::Join, calls.first,
                                            {{CallsWords::Field::Originator, "sip-session:bob@tavo.test"},
                                             {CallsWords::Field::Destination, "sip-session:carol@tavo.test"}});
        QVERIFY2(joined.success, qPrintable(joined.error));
        const QString conference = joined.data.value(CallsWords::Field::Conference).toString();
        QVERIFY(!conference.isEmpty());
        // The joined call ends "joined"; the first is the conference, with
        // carol beside bob.
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(calls.second), CallsWords::Value::Joined, StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(conferenceOf(calls.first) == conference, StepMs);
        const Event state = lastWith(*m_P.alice, CallsWords::Event::State, calls.first, CallsWords::Field::Conference);
        QCOMPARE(state.data.value(CallsWords::Field::Identities).toStringList(), QStringList{"sip:carol@tavo.test"});
        QCOMPARE(state.data.value(Vyx::Backend::Keys::Session).toString(), QStringLiteral("sip-session:bob@tavo.test"));
        const QList<Event> invited = m_P.alice->of(CallsWords::Event::Invited);
        QCOMPARE(invited.size(), 1);
        QCOMPARE(invited.first().objectId, QStringLiteral("sip-session:bob@tavo.test"));
        QCOMPARE(invited.first().data.value(Vyx::Backend::Keys::Session).toString(),
                 QStringLiteral("sip-session:bob@tavo.test"));
        const QVariantList parties = invited.first().data.value(CallsWords::Field::Parties).toList();
        QCOMPARE(parties.size(), 1);
        QCOMPARE(parties.first().toMap().value(CallsWords::Field::Address).toString(),
                 QStringLiteral("sip:carol@tavo.test"));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(calls.first), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(calls.bobs), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.carol->isActive(calls.carols), StepMs);
        // Bob and carol are told their calls are in alice's conference.
        QTRY_VERIFY_WITH_TIMEOUT(!conferenceOf(calls.bobs, m_P.bob.get()).isEmpty(), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!conferenceOf(calls.carols, m_P.carol.get()).isEmpty(), StepMs);
        QVERIFY2(conferenceOf(calls.bobs, m_P.bob.get()).startsWith(QLatin1String("sip:alice@")),
                 qPrintable(conferenceOf(calls.bobs, m_P.bob.get())));
        // A conference is neither held nor transferred alone.
        for (const QString& verb : {CallsWords::Verb::Hold, CallsWords::Verb::Transfer, CallsWords::Verb::Consult}) {
            const Reply refused = m_P.alice->ask(verb, calls.first, {{CallsWords::Field::To, "bob"}});
            QVERIFY(!refused.success);
            QVERIFY2(refused.error.contains(QStringLiteral("conference")), qPrintable(refused.error));
        }
        // Each hears the other: two seconds of their recordings from now
        // hold the tone; and so do two more once alice muted her own
        // microphone (which silences her, not the others).
        const QStringList files{m_P.recordFiles.value(QStringLiteral("bob")),
                                m_P.recordFiles.value(QStringLiteral("carol"))};
        const auto grown = [&files](const QList<qint64>& from) {
            for (int i = 0; i < files.size(); ++i)
                if (QFileInfo(files.at(i)).size() - from.at(i) <= RecordedSecond * 2)
                    return false;
            return true;
        };
        const QList<qint64> from{QFileInfo(files.at(0)).size(), QFileInfo(files.at(1)).size()};
        QTRY_VERIFY_WITH_TIMEOUT(grown(from), 2 * StepMs);
        const Reply muted = m_P.alice->ask(CallsWords::Verb::Mute, calls.first);
        QVERIFY2(muted.success, qPrintable(muted.error));
        const QList<qint64> mutedFrom{QFileInfo(files.at(0)).size() + RecordedSecond / 2,
                                      QFileInfo(files.at(1)).size() + RecordedSecond / 2};
        QTRY_VERIFY_WITH_TIMEOUT(grown(mutedFrom), 2 * StepMs);
        // The recordings are whole once the calls are over.
        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, calls.first).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->has(CallsWords::Event::Ended, calls.bobs)
                                     && m_P.carol->has(CallsWords::Event::Ended, calls.carols),
                                 StepMs);
        for (int i = 0; i < files.size(); ++i) {
            QVERIFY2(toneBetween(files.at(i), from.at(i), mutedFrom.at(i) - RecordedSecond / 2),
                     qPrintable(files.at(i)));
            QVERIFY2(toneBetween(files.at(i), mutedFrom.at(i), -1), qPrintable(files.at(i)));
        }
    }

    void aConferenceEndsAsItsPartiesLeave_data()
    {
        QTest::addColumn<QString>("leaving");
        QTest::newRow("alice hangs up: it ends for all") << "alice";
        QTest::newRow("bob (the first call's party) leaves") << "bob";
        QTest::newRow("carol (the joined party) leaves") << "carol";
    }
    void aConferenceEndsAsItsPartiesLeave()
    {
        QFETCH(QString, leaving);
        Calls calls;
        if (!twoCalls(&calls))
            return;
        const Reply joined = m_P.alice->ask(CallsWords::Verb::Join, calls.first,
                                            {{CallsWords::Field::Destination, "sip-session:carol@tavo.test"}});
        QVERIFY2(joined.success, qPrintable(joined.error));
        QTRY_VERIFY_WITH_TIMEOUT(!conferenceOf(calls.first).isEmpty(), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(calls.first), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.bob->isActive(calls.bobs) && m_P.carol->isActive(calls.carols), StepMs);
        if (leaving == QLatin1String("alice")) {
            QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, calls.first).success);
            QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->endReason(calls.bobs), CallsWords::Value::Remote, StepMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_P.carol->endReason(calls.carols), CallsWords::Value::Remote, StepMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(calls.first), CallsWords::Value::HungUp, StepMs);
            QCOMPARE(m_P.alice->of(CallsWords::Event::Ended, calls.first).size(), 1);
            QVERIFY(!m_P.alice->has(Conf::ParticipantLeft));
            return;
        }
        Side& gone = leaving == QLatin1String("bob") ? *m_P.bob : *m_P.carol;
        Side& stays = leaving == QLatin1String("bob") ? *m_P.carol : *m_P.bob;
        const QString goneCall = leaving == QLatin1String("bob") ? calls.bobs : calls.carols;
        const QString staysCall = leaving == QLatin1String("bob") ? calls.carols : calls.bobs;
        QVERIFY(gone.ask(CallsWords::Verb::HangUp, goneCall).success);
        // Alice hears who left, in the first call's session; the call goes
        // on with the one who stayed, a plain call again.
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(Conf::ParticipantLeft), StepMs);
        const Event left = m_P.alice->of(Conf::ParticipantLeft).first();
        QCOMPARE(left.data.value(Conf::Jid).toString(), QStringLiteral("sip:%1@tavo.test").arg(leaving));
        QCOMPARE(left.data.value(Conf::Reason).toString(), Conf::Left);
        QCOMPARE(left.objectId, QStringLiteral("sip-session:bob@tavo.test"));
        QTRY_VERIFY_WITH_TIMEOUT(conferenceOf(calls.first).isEmpty(), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(conferenceOf(staysCall, &stays).isEmpty(), StepMs);
        QVERIFY(!m_P.alice->has(CallsWords::Event::Ended, calls.first));
        QVERIFY(!stays.has(CallsWords::Event::Ended, staysCall));
        QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->isActive(calls.first), StepMs);
        QTRY_VERIFY_WITH_TIMEOUT(stays.isActive(staysCall), StepMs);
        // Alice hangs the call up: the one who stayed hears it end.
        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, calls.first).success);
        QTRY_COMPARE_WITH_TIMEOUT(stays.endReason(staysCall), CallsWords::Value::Remote, StepMs);
        QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->endReason(calls.first), CallsWords::Value::HungUp, StepMs);
    }

    void aJoinIsRefusedWithItsReason()
    {
        Calls calls;
        if (!twoCalls(&calls))
            return;
        struct Case
        {
            QString call;
            QVariant destination;
            QString reason;
        };
        const QList<Case> cases{
            {calls.first, "sip-session:dave@tavo.test", "no call in session"},
            {calls.first, "sip-session:bob@tavo.test", "no call in session"},
            {calls.first, QString(), "no call in session"},
            {calls.first, QVariant(), "no call in session"},
            {calls.first, "carol@tavo.test", "no call in session"},
            {calls.first, calls.second, "no call in session"},
            {calls.first, "sip-session:" + QString(3000, QLatin1Char('c')), "no call in session"},
            {calls.first, "sip-session:carol@tavo.test\n<script>", "no call in session"},
            {"sip-call-999", "sip-session:carol@tavo.test", "no call \"sip-call-999\""},
        };
        for (const Case& one : cases) {
            const Reply refused
                = m_P.alice->ask(CallsWords::Verb::Join, one.call, {{CallsWords::Field::Destination, one.destination}});
            QVERIFY(!refused.success);
            QVERIFY2(refused.error.contains(one.reason), qPrintable(refused.error));
            QVERIFY(refused.error.size() < 200);
        }
        QVERIFY(!m_P.alice->has(CallsWords::Event::Ended) && !m_P.alice->has(CallsWords::Event::Invited));
        // A call that still rings is not joined.
        QVERIFY(m_P.alice->ask(CallsWords::Verb::HangUp, calls.second).success);
        QTRY_VERIFY_WITH_TIMEOUT(m_P.carol->has(CallsWords::Event::Ended, calls.carols), StepMs);
        QString ringing;
        QString carols;
        Parties::ring(*m_P.alice, QStringLiteral("alice"), *m_P.carol, QStringLiteral("carol"), &ringing, &carols);
        const Reply early = m_P.alice->ask(CallsWords::Verb::Join, calls.first,
                                           {{CallsWords::Field::Destination, "sip-session:carol@tavo.test"}});
        QVERIFY(!early.success);
        QVERIFY2(early.error.contains(QStringLiteral("not connected")), qPrintable(early.error));
    }

private:
    // Alice's calls and their far ends: the first with bob, the second with
    // carol.
    struct Calls
    {
        QString first;
        QString bobs;
        QString second;
        QString carols;
    };

    // Alice calls bob, and then carol; both answer. False when that failed.
    bool twoCalls(Calls* calls)
    {
        if (!m_P.callConnected(&calls->first, &calls->bobs))
            return false;
        m_P.openRegistered(*m_P.carol, QStringLiteral("carol"));
        if (QTest::currentTestFailed())
            return false;
        Parties::ring(*m_P.alice, QStringLiteral("alice"), *m_P.carol, QStringLiteral("carol"), &calls->second,
                      &calls->carols);
        if (QTest::currentTestFailed())
            return false;
        Parties::answer(*m_P.alice, calls->second, *m_P.carol, calls->carols);
        if (QTest::currentTestFailed())
            return false;
        [&] { QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(calls->first), CallsWords::Value::Held, StepMs); }();
        return !QTest::currentTestFailed();
    }

    // Alice calls bob, then consults carol beside that call; both answer.
    bool consulting(Calls* calls)
    {
        if (!m_P.callConnected(&calls->first, &calls->bobs))
            return false;
        m_P.openRegistered(*m_P.carol, QStringLiteral("carol"));
        if (QTest::currentTestFailed())
            return false;
        [&] {
            const Reply consult
                = m_P.alice->ask(CallsWords::Verb::Consult, calls->first, {{CallsWords::Field::To, "carol"}});
            QVERIFY2(consult.success, qPrintable(consult.error));
            calls->second = consult.data.value(CallsWords::Field::Call).toString();
            QCOMPARE(consult.data.value(Vyx::Backend::Keys::Session).toString(),
                     QStringLiteral("sip-session:carol@tavo.test"));
            QTRY_VERIFY_WITH_TIMEOUT(m_P.alice->has(CallsWords::Event::Outgoing, calls->second), StepMs);
            QTRY_VERIFY_WITH_TIMEOUT(m_P.carol->has(CallsWords::Event::Incoming), StepMs);
            calls->carols = m_P.carol->of(CallsWords::Event::Incoming).first().objectId;
            // The first call waits on hold.
            QTRY_COMPARE_WITH_TIMEOUT(m_P.alice->stateOf(calls->first), CallsWords::Value::Held, StepMs);
            QTRY_COMPARE_WITH_TIMEOUT(m_P.bob->stateOf(calls->bobs), CallsWords::Value::HeldByPeer, StepMs);
            Parties::answer(*m_P.alice, calls->second, *m_P.carol, calls->carols);
        }();
        return !QTest::currentTestFailed();
    }

    // The conference alice's (or `side`'s) events last gave `call` (empty:
    // none).
    QString conferenceOf(const QString& call, const Side* side = nullptr) const
    {
        const Event state
            = lastWith(side ? *side : *m_P.alice, CallsWords::Event::State, call, CallsWords::Field::Conference);
        return state.data.value(CallsWords::Field::Conference).toString();
    }
    static Event lastWith(const Side& side, const QString& kind, const QString& call, const QString& field)
    {
        Event found;
        for (const Event& event : side.of(kind, call))
            if (event.data.contains(field))
                found = event;
        return found;
    }
    static int indexOf(const Side& side, const QString& kind, const QString& call)
    {
        for (int i = 0; i < side.events.size(); ++i)
            if (side.events.at(i).kind == kind && side.events.at(i).objectId == call)
                return i;
        return -1;
    }
    // Whether a finished recording holds the tone after the size its file
    // had (-1: its end).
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

    // A second of recording at the highest rate a call has (48 kHz, two
    // channels of 16 bits).
    static constexpr qint64 RecordedSecond = 48000 * 2 * 2;

    KamailioFixture m_Registrar;
    Parties m_P{&m_Registrar};
};

QTEST_GUILESS_MAIN(TestSipConference)
#include "tst_sip_conference.moc"
