// Conferences in the calls area: a demo conference of the user's with
// scripted participants on the world's schedule, its participants on the
// client's session (call role, mute, talking), and the meet-me verbs mute,
// mute-all, lock and dismiss with their refusals (meet-me errors 0 to 4).
#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Vocabulary/Calls.h>
#include <Vyx/Backend/Vocabulary/MyRoom.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Areas/CallsConference.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace Words = Vyx::Backend::Vocabulary::Calls;
namespace Conf = Vyx::Backend::Vocabulary::Calls::Conference;
using Vyx::Controllers::CommunicationSession;
using Vyx::Data::CommsSessionParticipant;
using Vyx::Service::CallsConference;
using Vyx::Sessions::SessionManagerBase;

namespace {
const QString Alice = QStringLiteral("alice@demo.tavo");
const QString Bob = QStringLiteral("bob@demo.tavo");
const QString Party1 = QStringLiteral("party1@conference.demo.tavo");
const QString Party2 = QStringLiteral("party2@conference.demo.tavo");
const QString Party3 = QStringLiteral("party3@conference.demo.tavo");
} // namespace

// Each test function, and each data row, gets a fresh DemoWorld from init() that cleanup()
// destroys, so no conference, session or captured event carries over from one test to the next.
class TestConference : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void participantsReachTheClient();
    void scriptedParticipantsJoinTalkMuteAndLeave();
    void muteTurnsOneOver();
    void muteAllAndLock_data();
    void muteAllAndLock();
    void dismissNeverTheOwner_data();
    void dismissNeverTheOwner();
    void refusals_data();
    void refusals();
    void badConferenceLines_data();
    void badConferenceLines();

private:
    // alice signed in, hosting a conference with bob calling in and `count` parties, answered.
    bool startConference(int count);
    // Sends a raw request in the calls area through the given session's channel, then runs the
    // world so the reply can arrive; this skips CommunicationSession, so a refusal's reply data
    // can be read directly.
    Vyx::Backend::Reply ask(SessionManagerBase* session, const QString& verb, const QString& target,
                            const QVariantMap& arguments);
    // Gives the `kind` of each MyRoom meet-me error event, in arrival order; it sees only events
    // captured after startConference connected to alice's channel.
    QList<int> meetMeErrors() const;
    // Replies, events and model updates arrive only while the world runs, so tests call this after
    // every request and before any check.
    void settle() { m_World->run(); }

    // Owns everything the tests touch; m_Alice and m_Session point into it, and cleanup() nulls
    // them once it is gone.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    SessionManagerBase* m_Alice = nullptr;
    CommunicationSession* m_Session = nullptr;
    QString m_SessionId;
    // Created only after the call is answered, so it checks the participants model from then on
    // and turns any inconsistency into a test failure.
    std::unique_ptr<QAbstractItemModelTester> m_Tester;
    // Every event received on alice's channel since startConference connected to it;
    // meetMeErrors() filters this list.
    QList<Vyx::Backend::Event> m_Events;
};

void TestConference::init()
{
    // A new world per function and per data row keeps the demo state of one test out of the next.
    m_World = std::make_unique<TestSupport::DemoWorld>();
}

void TestConference::cleanup()
{
    // The tester goes first so it never outlives the world it watches; the pointers into the
    // destroyed world are cleared after it.
    m_Tester.reset();
    m_Events.clear();
    m_World.reset();
    m_Alice = nullptr;
    m_Session = nullptr;
    m_SessionId.clear();
}

bool TestConference::startConference(int count)
{
    m_Alice = m_World->signIn(Alice);
    if (!m_Alice)
        return false;
    // The capture is connected before the script runs, so events from the conference's start are
    // recorded too.
    connect(m_Alice->channel(), &Vyx::Backend::Channel::eventReceived, this,
            [this](const Vyx::Backend::Event& event) { m_Events.append(event); });
    QString made;
    // On success the script writes the new session's id into `made`; a line the script rejects
    // ends setup here with false.
    if (!m_World->script()->run(QStringLiteral("conference bob@demo.tavo %1").arg(count), &made))
        return false;
    // The incoming call reaches alice's client only once the world runs, so the session lookup
    // must wait for this.
    settle();
    m_SessionId = made;
    m_Session = m_Alice->commsSessionController()->findSession(made);
    // Without a call on the session, acceptCall() would have nothing to answer, so setup fails
    // instead.
    if (!m_Session || !m_Session->getCall())
        return false;
    m_Session->acceptCall();
    settle();
    // QtTest reporting mode makes any model-consistency breach fail the current test.
    m_Tester = std::make_unique<QAbstractItemModelTester>(m_Session->getParticipants(),
                                                          QAbstractItemModelTester::FailureReportingMode::QtTest);
    return true;
}

Vyx::Backend::Reply TestConference::ask(SessionManagerBase* session, const QString& verb, const QString& target,
                                        const QVariantMap& arguments)
{
    Vyx::Backend::Reply answer;
    bool answered = false;
    // The lambda captures locals by reference; this relies on the reply coming during settle()
    // below, while the frame still exists.
    session->channel()->request(Words::Area, verb, target, arguments, this, [&](const Vyx::Backend::Reply& reply) {
        answer = reply;
        answered = true;
    });
    settle();
    // If nothing answered while the world ran, this text keeps reply.error non-empty, so the
    // caller sees a failure.
    if (!answered)
        answer.error = QStringLiteral("no reply");
    return answer;
}

QList<int> TestConference::meetMeErrors() const
{
    QList<int> kinds;
    // Only meet-me error events of the MyRoom area count; a missing `kind` reads as 0 through
    // QVariant::toInt().
    for (const Vyx::Backend::Event& event : m_Events)
        if (event.area == Vyx::Backend::Vocabulary::MyRoom::Area
            && event.kind == Vyx::Backend::Vocabulary::MyRoom::Event::MeetMeError)
            kinds << event.data.value(QStringLiteral("kind")).toInt();
    return kinds;
}

void TestConference::participantsReachTheClient()
{
    // With no scripted parties, bob, who calls in, is the only other member.
    QVERIFY(startConference(0));
    QVERIFY(m_Session->meetMeConferenceStarted());
    QVERIFY(!m_Session->meetMeConferenceLocked());
    QVERIFY(m_Session->isGroup());
    // bob is the one participant; alice's own record is no row.
    Vyx::Data::CommsSessionParticipants* participants = m_Session->getParticipants();
    QVERIFY(!participants->find(Alice));
    CommsSessionParticipant* bob = participants->find(Bob);
    QVERIFY(bob);
    QCOMPARE(bob->getCallRole(), 3);
    // getState() is a set of flags; only the Call flag is checked.
    QVERIFY(bob->getState() & CommsSessionParticipant::Call);
    QVERIFY(!bob->isMuted());
    QVERIFY(m_World->expect(QStringLiteral("conference %1 present").arg(Bob)));
    QVERIFY(m_World->expect(QStringLiteral("conference %1 unmuted").arg(Bob)));
    // The world reports alice as present even though the client has no row for her.
    QVERIFY(m_World->expect(QStringLiteral("conference %1 present").arg(Alice)));
    QVERIFY(m_World->expect(QStringLiteral("conference unlocked")));
}

void TestConference::scriptedParticipantsJoinTalkMuteAndLeave()
{
    // Three scripted parties; none is present yet at the moment of answering.
    QVERIFY(startConference(3));
    Vyx::Data::CommsSessionParticipants* participants = m_Session->getParticipants();
    QVERIFY(!participants->find(Party1));
    Vyx::Service::Scheduler* scheduler = m_World->service()->scheduler();
    // One joins every half second.
    scheduler->advance(500);
    QVERIFY(participants->find(Party1));
    QVERIFY(!participants->find(Party2));
    // The spy is created as soon as Party1 joins, so its first talker change is counted.
    QSignalSpy talking(participants->find(Party1), &CommsSessionParticipant::activeTalkerChanged);
    // The clock reaches 750 ms, 250 ms after Party1 joined, and Party1 has started talking.
    scheduler->advance(250);
    QCOMPARE(talking.count(), 1);
    QVERIFY(participants->find(Party1)->isActiveTalker());
    // The clock reaches 1750 ms; Party3 joined at 1500 ms, so there are four rows: bob and the
    // three parties.
    scheduler->advance(1000);
    QVERIFY(participants->find(Party3));
    QCOMPARE(participants->rowCount(), 4);
    // Each talks for two seconds; the second one then mutes itself.
    scheduler->advance(2000);
    // The clock reaches 3750 ms, so Party1's two seconds of talking, from 750 to 2750 ms, are
    // over.
    QVERIFY(!participants->find(Party1)->isActiveTalker());
    QVERIFY(participants->find(Party2)->isMuted());
    QVERIFY(!participants->find(Party3)->isMuted());
    QVERIFY(m_World->expect(QStringLiteral("conference %1 muted").arg(Party2)));
    // They stay ten minutes, then leave one by one.
    scheduler->advance(600000 - 3750 + 500);
    QVERIFY(!participants->find(Party1));
    QVERIFY(participants->find(Party2));
    // The clock reaches 601500 ms, ten minutes after Party3 joined at 1500 ms.
    scheduler->advance(1000);
    QVERIFY(!participants->find(Party3));
    // Bob is not scripted, so he stays after every party has left.
    QVERIFY(participants->find(Bob));
    QVERIFY(m_World->expect(QStringLiteral("conference %1 absent").arg(Party3)));
}

void TestConference::muteTurnsOneOver()
{
    // Mute acts as a toggle: the same request first mutes bob, then unmutes him.
    QVERIFY(startConference(0));
    CommsSessionParticipant* bob = m_Session->getParticipants()->find(Bob);
    QVERIFY(bob);
    QSignalSpy muted(bob, &CommsSessionParticipant::participantMuteChanged);
    m_Session->meetMeRequest(Words::Verb::Mute, {{Conf::Jid, Bob}});
    settle();
    QVERIFY(bob->isMuted());
    // The first toggle raises exactly one mute-change signal.
    QCOMPARE(muted.count(), 1);
    QVERIFY(m_World->expect(QStringLiteral("conference %1 muted").arg(Bob)));
    m_Session->meetMeRequest(Words::Verb::Mute, {{Conf::Jid, Bob}});
    settle();
    QVERIFY(!bob->isMuted());
    QVERIFY(m_World->expect(QStringLiteral("conference %1 unmuted").arg(Bob)));
    // Successful toggles raise no meet-me error event.
    QVERIFY(meetMeErrors().isEmpty());
}

void TestConference::muteAllAndLock_data()
{
    // The "off after on" row switches both settings on first, so turning them off has something to
    // undo.
    QTest::addColumn<bool>("on");
    QTest::newRow("on") << true;
    QTest::newRow("off after on") << false;
}

void TestConference::muteAllAndLock()
{
    QFETCH(bool, on);
    QVERIFY(startConference(2));
    // After 1000 ms two parties have joined (at 500 and 1000 ms), so with bob there are three rows
    // besides alice.
    m_World->service()->scheduler()->advance(1000);
    const QList<CommsSessionParticipant*> everyone = m_Session->getParticipants()->getParticipantsExcludeSelf();
    QCOMPARE(everyone.size(), 3);
    // This setup is settled before the spies exist, so its own changes are not counted.
    if (!on) {
        m_Session->meetMeRequest(Conf::MuteAll, {{Conf::On, true}});
        m_Session->meetMeRequest(Conf::Lock, {{Conf::On, true}});
        settle();
    }
    QSignalSpy lockChanged(m_Session, &CommunicationSession::meetMeConferenceChanged);
    // The rows stay what they are: no participant goes and comes back.
    QSignalSpy removed(m_Session->getParticipants(), &QAbstractItemModel::rowsRemoved);
    // Both requests go out before a single settle; the lock signal must still fire exactly once
    // for the pair.
    m_Session->meetMeRequest(Conf::MuteAll, {{Conf::On, on}});
    m_Session->meetMeRequest(Conf::Lock, {{Conf::On, on}});
    settle();
    for (CommsSessionParticipant* participant : everyone)
        QVERIFY2(participant->isMuted() == on, qPrintable(participant->address()));
    QCOMPARE(m_Session->meetMeConferenceLocked(), on);
    QCOMPARE(lockChanged.count(), 1);
    QCOMPARE(removed.count(), 0);
    QVERIFY(m_World->expect(on ? QStringLiteral("conference locked") : QStringLiteral("conference unlocked")));
    QVERIFY(m_World->expect(QStringLiteral("conference %1 %2").arg(Party1, on ? "muted" : "unmuted")));
    // Mute-all leaves the owner unmuted in both rows.
    QVERIFY(m_World->expect(QStringLiteral("conference %1 unmuted").arg(Alice)));
}

void TestConference::dismissNeverTheOwner_data()
{
    // `jids` is sent; `gone` must be absent afterwards; `staying` must still be present.
    QTest::addColumn<QStringList>("jids");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("staying");
    QTest::newRow("one") << QStringList{Party1} << QStringList{Party1} << QStringList{Bob, Party2, Alice};
    QTest::newRow("several") << QStringList{Party1, Bob} << QStringList{Party1, Bob} << QStringList{Party2, Alice};
    // The owner is skipped even when listed with others, and the rest of the list is still
    // dismissed.
    QTest::newRow("the owner among them")
        << QStringList{Alice, Party2} << QStringList{Party2} << QStringList{Alice, Bob, Party1};
    // Dismissing only the owner removes no one and still raises no error event.
    QTest::newRow("only the owner") << QStringList{Alice} << QStringList{} << QStringList{Alice, Bob, Party1, Party2};
    // An upper-case jid still matches Party1's row.
    QTest::newRow("case of the jid") << QStringList{Party1.toUpper()} << QStringList{Party1}
                                     << QStringList{Bob, Party2};
}

void TestConference::dismissNeverTheOwner()
{
    QFETCH(QStringList, jids);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, staying);
    QVERIFY(startConference(2));
    m_World->service()->scheduler()->advance(1000);
    // The spy is created after the join period, so only the dismissals are counted.
    QSignalSpy removed(m_Session->getParticipants(), &QAbstractItemModel::rowsRemoved);
    m_Session->meetMeRequest(Conf::Dismiss, {{Conf::Jids, jids}});
    settle();
    for (const QString& jid : gone) {
        QVERIFY2(!m_Session->getParticipants()->find(jid), qPrintable(jid));
        QVERIFY(m_World->expect(QStringLiteral("conference %1 absent").arg(jid)));
    }
    for (const QString& jid : staying)
        QVERIFY(m_World->expect(QStringLiteral("conference %1 present").arg(jid)));
    // One rowsRemoved signal per dismissed jid: the "several" row expects two separate removals,
    // not one batch.
    QCOMPARE(removed.count(), gone.size());
    QVERIFY(meetMeErrors().isEmpty());
}

void TestConference::refusals_data()
{
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("verb");
    // `kind` is the meet-me error kind expected in the reply and, when alice asks, in her captured
    // events.
    QTest::addColumn<QString>("target"); // "" the conference's session
    QTest::addColumn<QVariantMap>("arguments");
    QTest::addColumn<int>("kind");
    // Control characters and a direction-override character, used below as a malformed jid.
    const QString controls = QStringLiteral("a\x01\x7f") + QChar(0x202e);
    // Every dismiss refusal reports kind 0, whatever its cause.
    QTest::newRow("dismiss by another account")
        << "bob" << Conf::Dismiss << "" << QVariantMap{{Conf::Jids, QStringList{Party1}}} << 0;
    QTest::newRow("dismiss nobody") << "alice" << Conf::Dismiss << "" << QVariantMap{{Conf::Jids, QStringList{}}} << 0;
    QTest::newRow("dismiss not a list") << "alice" << Conf::Dismiss << "" << QVariantMap{{Conf::Jids, 7}} << 0;
    QTest::newRow("dismiss without jids") << "alice" << Conf::Dismiss << "" << QVariantMap{} << 0;
    QTest::newRow("dismiss a stranger") << "alice" << Conf::Dismiss << ""
                                        << QVariantMap{{Conf::Jids, QStringList{"eve@demo.tavo"}}} << 0;
    QTest::newRow("dismiss 51") << "alice" << Conf::Dismiss << ""
                                << QVariantMap{{Conf::Jids, QVariant(QVector<QString>(51, Party1).toList())}} << 0;
    QTest::newRow("dismiss a number") << "alice" << Conf::Dismiss << "" << QVariantMap{{Conf::Jids, QVariantList{42}}}
                                      << 0;
    QTest::newRow("dismiss control characters")
        << "alice" << Conf::Dismiss << "" << QVariantMap{{Conf::Jids, QStringList{controls}}} << 0;
    QTest::newRow("dismiss 10000 characters")
        << "alice" << Conf::Dismiss << "" << QVariantMap{{Conf::Jids, QStringList{QString(10000, 'x')}}} << 0;
    QTest::newRow("dismiss in no session")
        << "alice" << Conf::Dismiss << "session-999" << QVariantMap{{Conf::Jids, QStringList{Party1}}} << 0;
    QTest::newRow("dismiss in markup") << "alice" << Conf::Dismiss << "<b>x</b>"
                                       << QVariantMap{{Conf::Jids, QStringList{Party1}}} << 0;
    // Lock refusals report kind 1, and an unlock by another account reports kind 2.
    QTest::newRow("lock by another account") << "bob" << Conf::Lock << "" << QVariantMap{{Conf::On, true}} << 1;
    // `on` must be a bool: the text "yes" is refused.
    QTest::newRow("lock with a text") << "alice" << Conf::Lock << "" << QVariantMap{{Conf::On, "yes"}} << 1;
    QTest::newRow("unlock by another account") << "bob" << Conf::Lock << "" << QVariantMap{{Conf::On, false}} << 2;
    // Mute and mute-all refusals report kind 3, and unmute-all by another account reports kind 4.
    QTest::newRow("mute by another account")
        << "bob" << Words::Verb::Mute << "" << QVariantMap{{Conf::Jid, Party1}} << 3;
    QTest::newRow("mute a stranger") << "alice" << Words::Verb::Mute << "" << QVariantMap{{Conf::Jid, "eve@demo.tavo"}}
                                     << 3;
    QTest::newRow("mute an empty jid") << "alice" << Words::Verb::Mute << "" << QVariantMap{{Conf::Jid, ""}} << 3;
    QTest::newRow("mute a list") << "alice" << Words::Verb::Mute << "" << QVariantMap{{Conf::Jid, QStringList{Party1}}}
                                 << 3;
    QTest::newRow("mute bidirectional text")
        << "alice" << Words::Verb::Mute << "" << QVariantMap{{Conf::Jid, QString(QChar(0x202e)) + Party1}} << 3;
    // Muting the owner is refused, while a dismiss that lists her just skips her.
    QTest::newRow("mute the owner") << "alice" << Words::Verb::Mute << "" << QVariantMap{{Conf::Jid, Alice}} << 3;
    QTest::newRow("mute-all by another account") << "bob" << Conf::MuteAll << "" << QVariantMap{{Conf::On, true}} << 3;
    QTest::newRow("unmute-all by another account")
        << "bob" << Conf::MuteAll << "" << QVariantMap{{Conf::On, false}} << 4;
    // The number 1 is not taken as true for mute-all.
    QTest::newRow("mute-all with a number") << "alice" << Conf::MuteAll << "" << QVariantMap{{Conf::On, 1}} << 3;
}

void TestConference::refusals()
{
    QFETCH(QString, who);
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(QVariantMap, arguments);
    QFETCH(int, kind);
    QVERIFY(startConference(2));
    m_World->service()->scheduler()->advance(1000);
    // Bob's session is signed in only for rows that ask as him; his events are not captured, so
    // the event list is checked only when alice asks.
    SessionManagerBase* asker = m_Alice;
    if (who == QLatin1String("bob")) {
        asker = m_World->signIn(Bob);
        QVERIFY(asker);
    }
    // An empty target in the row stands for the conference's own session id.
    const Vyx::Backend::Reply reply = ask(asker, verb, target.isEmpty() ? m_SessionId : target, arguments);
    QVERIFY(!reply.success);
    QVERIFY(!reply.error.isEmpty());
    QCOMPARE(reply.data.value(Conf::Kind).toInt(), kind);
    if (asker == m_Alice)
        QCOMPARE(meetMeErrors(), QList<int>{kind});
    // Nothing changed.
    for (const QString& jid : {Alice, Bob, Party1, Party2})
        QVERIFY(m_World->expect(QStringLiteral("conference %1 unmuted").arg(jid)));
    QVERIFY(m_World->expect(QStringLiteral("conference unlocked")));
    // Three rows, bob and both parties, show that nothing was dismissed.
    QCOMPARE(m_Session->getParticipants()->rowCount(), 3);
}

void TestConference::badConferenceLines_data()
{
    QTest::addColumn<QString>("line");
    // Each line must be rejected by the conference script command.
    QTest::newRow("no count") << "conference bob@demo.tavo";
    QTest::newRow("nothing") << "conference";
    QTest::newRow("51 participants") << "conference bob@demo.tavo 51";
    QTest::newRow("negative") << "conference bob@demo.tavo -1";
    QTest::newRow("a word") << "conference bob@demo.tavo many";
    QTest::newRow("three arguments") << "conference bob@demo.tavo 2 3";
    QTest::newRow("long caller") << QStringLiteral("conference %1 2").arg(QString(300, 'x'));
}

void TestConference::badConferenceLines()
{
    QFETCH(QString, line);
    // Alice signs in first, so the emptiness check below has a client to look at.
    m_Alice = m_World->signIn(Alice);
    QVERIFY(m_Alice);
    QString error;
    // No session id is wanted, but the error text must be filled.
    QVERIFY(!m_World->script()->run(line, nullptr, &error));
    QVERIFY(!error.isEmpty());
    // Runs the world so that anything a rejected line had queued would arrive before the checks.
    settle();
    QVERIFY(m_Alice->commsSessionController()->getSessions().isEmpty());
    // Neither the client nor the service side may hold a conference for alice.
    QVERIFY(CallsConference::sessionOf(m_World->service(), Alice).isEmpty());
}

QTEST_GUILESS_MAIN(TestConference)
#include "tst_conference.moc"
