// Room occupants in the service: who is in a room with which affiliation
// and role, told to everyone in it; dismissing (kick) and affiliations
// (set-affiliation) for owners and administrators only; a private chat
// with an occupant through the room (private-chat); scripted occupants
// and their conditions. Two clients (alice owns lobby, bob) on one service;
// requests go down the session's channel as the client sends them.
#include "demo_world.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Vocabulary/Chats.h>
#include <Vyx/Client.h>
#include <Vyx/Controllers/CommsSessionController.h>
#include <Vyx/Controllers/CommunicationSession.h>
#include <Vyx/Controllers/XmppChat.h>
#include <Vyx/Controllers/XmppChatController.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Service/Areas/ChatsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scenario.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

namespace ChatsWords = Vyx::Backend::Vocabulary::Chats;
using Vyx::Service::ChatsArea;
using Vyx::Service::Service;
using Vyx::Sessions::SessionManagerBase;

namespace {
// The room every test works in: ask() sends each request to it as the object id, events() keeps
// only events whose object id it is, and occupant addresses are built from it as "<room>/<nick>".
const QString Lobby = QStringLiteral("lobby@conference.demo.tavo");
// Alice joins the room first in every test, and the checks expect her to hold the owner's
// affiliation, 7. The checks compare these addresses exactly, except where a row lowercases a jid
// first.
const QString Alice = QStringLiteral("alice@demo.tavo");
const QString Bob = QStringLiteral("bob@demo.tavo");
} // namespace

// QtTest runs each private slot as a test function. It runs each row of a matching _data function
// separately, with init() before it and cleanup() after it, so no row sees another row's world,
// sessions or events.
class TestRoomOccupants : public QObject
{
    Q_OBJECT

private slots:
    // Builds a new world and caches its service, so each row starts with no users signed in and an
    // empty room.
    void init();
    // Clears the recorded events first, then drops the world, then nulls both session pointers.
    // The next init() makes a new world, and the old pointers would otherwise refer to the
    // previous one.
    void cleanup();
    void occupantsToldOnEntryAndLeave();
    void clientsFollowTheOccupants();
    void setAffiliation_data();
    void setAffiliation();
    void kick_data();
    void kick();
    void scriptedOccupants_data();
    void scriptedOccupants();
    void hostileScriptedNicks_data();
    void hostileScriptedNicks();
    void badOccupantLines_data();
    void badOccupantLines();
    void invite_data();
    void invite();
    void privateChat_data();
    void privateChat();
    void privateMessagesBothWays();
    void privateMessageRouting_data();
    void privateMessageRouting();

private:
    // Signs the account in through the world and records every event its channel delivers into
    // m_Events. It returns null if the world refuses the sign-in, and callers check for that with
    // QVERIFY.
    SessionManagerBase* signIn(const QString& user);
    // Both in lobby; bob made an administrator when asked.
    bool enterBoth(bool bobAdmin);
    // Sends one chats-area request about the room as the given session, then runs the world so the
    // reply can arrive before it returns. If no reply came, the returned reply carries the error
    // "no reply".
    Vyx::Backend::Reply ask(SessionManagerBase* session, const QString& verb, const QVariantMap& arguments);
    // The events of `kind` a session received so far.
    QList<QVariantMap> events(SessionManagerBase* session, const QString& kind) const;
    // The one-to-one messages a session received so far (any chat).
    QList<QVariantMap> chatMessages(SessionManagerBase* session) const;
    // Every helper and test calls this after acting, so that replies, events and signals have
    // arrived before anything is asserted.
    void settle() { m_World->run(); }

    // Owns the world for one row; cleanup() resets it.
    std::unique_ptr<TestSupport::DemoWorld> m_World;
    // The world's service.
    Service* m_Service = nullptr;
    // Set by signIn() or enterBoth(). Tests that sign in only alice leave m_Bob null.
    SessionManagerBase* m_Alice = nullptr;
    SessionManagerBase* m_Bob = nullptr;
    // Events per session, in arrival order, appended by the connection made in signIn(). Tests
    // clear it just before the action under test, so that only what that action caused is counted.
    QHash<SessionManagerBase*, QList<Vyx::Backend::Event>> m_Events;
};

void TestRoomOccupants::init()
{
    // A new world per row, so occupants, affiliations and chats never leak between rows.
    m_World = std::make_unique<TestSupport::DemoWorld>();
    m_Service = m_World->service();
}

void TestRoomOccupants::cleanup()
{
    m_Events.clear();
    m_World.reset();
    m_Alice = m_Bob = nullptr;
}

SessionManagerBase* TestRoomOccupants::signIn(const QString& user)
{
    SessionManagerBase* session = m_World->signIn(user);
    // A failed sign-in gets no event connection.
    if (!session)
        return nullptr;
    // The lambda captures the session pointer itself as the hash key. The connection's context is
    // this test object, so the recording runs on the test's thread.
    connect(session->channel(), &Vyx::Backend::Channel::eventReceived, this,
            [this, session](const Vyx::Backend::Event& event) { m_Events[session].append(event); });
    return session;
}

// Sign-in order and the settle() between the two joins matter. Alice is alone when she enters and
// ends up the owner; bob enters second, so he receives the room's listing and alice is told of
// him. It returns false on a failed sign-in or a refused promotion.
bool TestRoomOccupants::enterBoth(bool bobAdmin)
{
    m_Alice = signIn(Alice);
    m_Bob = signIn(Bob);
    if (!m_Alice || !m_Bob)
        return false;
    // The join is sent through alice's chat controller, as her client would do.
    m_Alice->xmppChatController()->joinRoom(Lobby);
    settle();
    m_Bob->xmppChatController()->joinRoom(Lobby);
    settle();
    // Value 6 is the affiliation the setAffiliation rows expect after "owner promotes". It is
    // asked by alice, the only one allowed to grant it.
    if (bobAdmin
        && !ask(m_Alice, ChatsWords::Verb::SetAffiliation,
                {{ChatsWords::Field::Jid, Bob}, {ChatsWords::Field::Affiliation, 6}})
                .success)
        return false;
    return true;
}

Vyx::Backend::Reply TestRoomOccupants::ask(SessionManagerBase* session, const QString& verb,
                                           const QVariantMap& arguments)
{
    // The flag tells an unanswered request apart from a reply that failed.
    Vyx::Backend::Reply answer;
    bool answered = false;
    // The lambda captures the locals by reference. It is only meant to run inside the settle()
    // below, before the function returns.
    session->channel()->request(ChatsWords::Area, verb, Lobby, arguments, this, [&](const Vyx::Backend::Reply& reply) {
        answer = reply;
        answered = true;
    });
    settle();
    // A missing reply becomes a non-empty error, so checks that need reply.error to be non-empty
    // still hold.
    if (!answered)
        answer.error = QStringLiteral("no reply");
    return answer;
}

QList<QVariantMap> TestRoomOccupants::events(SessionManagerBase* session, const QString& kind) const
{
    QList<QVariantMap> list;
    // Keeps only chats-area events of the given kind about the room and returns their data maps in
    // arrival order. Events about other rooms or private chats are skipped.
    for (const Vyx::Backend::Event& event : m_Events.value(session)) {
        if (event.area == ChatsWords::Area && event.kind == kind && event.objectId == Lobby)
            list.append(event.data);
    }
    return list;
}

QList<QVariantMap> TestRoomOccupants::chatMessages(SessionManagerBase* session) const
{
    QList<QVariantMap> list;
    for (const Vyx::Backend::Event& event : m_Events.value(session)) {
        // No object-id filter here, so message events for any chat object are counted.
        if (event.area == ChatsWords::Area && event.kind == ChatsWords::Event::Message)
            list.append(event.data);
    }
    return list;
}

void TestRoomOccupants::occupantsToldOnEntryAndLeave()
{
    // Bob is left as a plain member.
    QVERIFY(enterBoth(false));
    // Bob entering gets the room's occupants: alice the owner, himself a member.
    const QList<QVariantMap> listed = events(m_Bob, ChatsWords::Event::RoomOccupants);
    // Bob gets exactly one listing, at his entry.
    QCOMPARE(listed.size(), 1);
    const QVariantList occupants = listed.first().value(ChatsWords::Field::Occupants).toList();
    QCOMPARE(occupants.size(), 2);
    // The listing's order is not asserted, so occupants are indexed by jid before checking.
    QMap<QString, QVariantMap> byJid;
    for (const QVariant& item : occupants)
        byJid.insert(item.toMap().value(ChatsWords::Field::Jid).toString(), item.toMap());
    // The owner is listed with affiliation 7 and role "moderator". Bob, a member, is listed with
    // affiliation 5 and role "participant".
    QCOMPARE(byJid.value(Alice).value(ChatsWords::Field::Affiliation).toInt(), 7);
    QCOMPARE(byJid.value(Alice).value(ChatsWords::Field::Role).toString(), QStringLiteral("moderator"));
    QCOMPARE(byJid.value(Alice).value(ChatsWords::Field::Nick).toString(), QStringLiteral("alice"));
    QCOMPARE(byJid.value(Bob).value(ChatsWords::Field::Affiliation).toInt(), 5);
    QCOMPARE(byJid.value(Bob).value(ChatsWords::Field::Role).toString(), QStringLiteral("participant"));
    // Alice, already in, is told of bob.
    const QList<QVariantMap> changed = events(m_Alice, ChatsWords::Event::OccupantChanged);
    // Alice gets one change event, for bob's entry.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first().value(ChatsWords::Field::Jid).toString(), Bob);

    // A leave needs no arguments; the room comes from the object id that ask() sends.
    QVERIFY(ask(m_Bob, ChatsWords::Verb::Leave, {}).success);
    const QList<QVariantMap> left = events(m_Alice, ChatsWords::Event::OccupantLeft);
    QCOMPARE(left.size(), 1);
    QCOMPARE(left.first().value(ChatsWords::Field::Jid).toString(), Bob);
    // A voluntary leave carries the reason "left"; kick() expects "dismissed" instead.
    QCOMPARE(left.first().value(ChatsWords::Field::Reason).toString(), QStringLiteral("left"));
    // The service's own list drops from two occupants to one.
    QCOMPARE(ChatsArea::occupantsOf(m_Service, Lobby).size(), 1);
}

void TestRoomOccupants::clientsFollowTheOccupants()
{
    using Vyx::Data::CommsSessionParticipant;
    m_Alice = signIn(Alice);
    m_Bob = signIn(Bob);
    QVERIFY(m_Alice && m_Bob);
    // joinRoom() returns the client's chat object, which is used to find the matching
    // communication session.
    Vyx::Controllers::XmppChat* atAlice = m_Alice->xmppChatController()->joinRoom(Lobby);
    settle();
    Vyx::Controllers::XmppChat* atBob = m_Bob->xmppChatController()->joinRoom(Lobby);
    settle();
    // The cast on the last return gives both returns the same pointer type. With a bare nullptr,
    // the lambda's return type could not be deduced.
    auto sessionOf = [](SessionManagerBase* manager, Vyx::Controllers::XmppChat* chat) {
        for (Vyx::Controllers::CommunicationSession* session : manager->commsSessionController()->getSessions()) {
            if (session->getChat() == chat)
                return session;
        }
        return static_cast<Vyx::Controllers::CommunicationSession*>(nullptr);
    };
    Vyx::Controllers::CommunicationSession* session = sessionOf(m_Alice, atAlice);
    QVERIFY(session && sessionOf(m_Bob, atBob));
    Vyx::Data::CommsSessionParticipants* participants = session->getParticipants();
    // The tester watches the participant model through the promotion, demotion and kick that
    // follow, and fails the test through QtTest if the model reports inconsistent changes.
    QAbstractItemModelTester tester(participants, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(atAlice->getOwnAffiliation(), 7);
    QCOMPARE(atBob->getOwnAffiliation(), 5);
    QVERIFY(participants->find(Bob));
    QCOMPARE(participants->find(Bob)->getChatAffiliation(), 5);
    QCOMPARE(participants->find(Bob)->name(), QStringLiteral("bob"));
    // The client's participant list holds only the other occupants.
    QVERIFY(!participants->find(Alice)); // the user is not among the others
    // At bob's, alice is the owner.
    QCOMPARE(sessionOf(m_Bob, atBob)->getParticipants()->find(Alice)->getChatAffiliation(), 7);

    // Promotion takes bob from 5 to 6, and demotion returns him to 5. Both bob's own view and
    // alice's model must follow each change.
    m_Alice->xmppChatController()->promoteParticipant(Lobby, Bob);
    settle();
    QCOMPARE(participants->find(Bob)->getChatAffiliation(), 6);
    QCOMPARE(atBob->getOwnAffiliation(), 6);
    m_Alice->xmppChatController()->demoteParticipant(Lobby, Bob);
    settle();
    QCOMPARE(atBob->getOwnAffiliation(), 5);

    // Each removal is recorded as "name:affiliation:reason", so one string comparison checks all
    // three signal arguments.
    QStringList removed;
    connect(participants, &Vyx::Data::CommsSessionParticipants::participantRemoved, this,
            [&removed](const QString& name, CommsSessionParticipant::ChatAffiliation affiliation,
                       CommsSessionParticipant::ParticipantLeaveReason reason) {
                removed.append(QStringLiteral("%1:%2:%3").arg(name).arg(int(affiliation)).arg(int(reason)));
            });
    // Dismissing bob must emit participantRemoved once and drop him from alice's model.
    m_Alice->xmppChatController()->kickParticipant(Lobby, Bob);
    settle();
    QCOMPARE(removed, QStringList{QStringLiteral("bob:5:1")}); // a member, dismissed
    QVERIFY(!participants->find(Bob));
}

void TestRoomOccupants::setAffiliation_data()
{
    QTest::addColumn<bool>("bobAdmin");
    QTest::addColumn<bool>("byBob");
    QTest::addColumn<QVariant>("jid");
    QTest::addColumn<QVariant>("affiliation");
    QTest::addColumn<QString>("refusal"); // "" done, "error" a plain error, else the error kind
    // Bob's affiliation in the service after the request. It is 5 when unchanged, and 6 when bob
    // was made administrator beforehand.
    QTest::addColumn<int>("bobAfter");

    const QVariant bob(Bob);
    QTest::newRow("owner promotes") << false << false << bob << QVariant(6) << "" << 6;
    // A number given as text is accepted. A fraction, a boolean, a list and a word below are all
    // refused.
    QTest::newRow("owner promotes, number as text") << false << false << bob << QVariant("6") << "" << 6;
    QTest::newRow("owner demotes to guest") << false << false << bob << QVariant(4) << "" << 4;
    QTest::newRow("owner demotes an administrator") << true << false << bob << QVariant(5) << "" << 5;
    // Jids match bob without regard to case. The capitalised jid reaches bob, ends at 6, and
    // counts as a change to him in setAffiliation().
    QTest::newRow("jid in capitals") << false << false << QVariant("BOB@Demo.Tavo") << QVariant(6) << "" << 6;
    // Affiliation 7 cannot be granted, even by the owner.
    QTest::newRow("owner cannot give ownership") << false << false << bob << QVariant(7) << "forbidden" << 5;
    QTest::newRow("member may not") << false << true << QVariant(Alice) << QVariant(5) << "forbidden" << 5;
    QTest::newRow("administrator cannot touch the owner")
        << true << true << QVariant(Alice) << QVariant(5) << "forbidden" << 6;
    // The target need not be in the room. An administrator is still refused 6 for an absent jid,
    // but may set 4 for one (next row), which leaves bob at 6 and tells nobody.
    QTest::newRow("administrator cannot make administrators")
        << true << true << QVariant("zed@demo.tavo") << QVariant(6) << "forbidden" << 6;
    QTest::newRow("administrator gives a member's place")
        << true << true << QVariant("zed@demo.tavo") << QVariant(4) << "" << 6;
    // Values 1, 99, -6 and 5.5 lie outside what is accepted and are plain errors, not "forbidden".
    QTest::newRow("below the range") << false << false << bob << QVariant(1) << "error" << 5;
    QTest::newRow("above the range") << false << false << bob << QVariant(99) << "error" << 5;
    QTest::newRow("negative") << false << false << bob << QVariant(-6) << "error" << 5;
    QTest::newRow("a fraction") << false << false << bob << QVariant(5.5) << "error" << 5;
    QTest::newRow("a word") << false << false << bob << QVariant("admin") << "error" << 5;
    QTest::newRow("a boolean") << false << false << bob << QVariant(true) << "error" << 5;
    QTest::newRow("a list") << false << false << bob << QVariant(QVariantList{6}) << "error" << 5;
    // Columns holding an invalid QVariant are left out of the request entirely, to test missing
    // fields.
    QTest::newRow("no affiliation") << false << false << bob << QVariant() << "error" << 5;
    QTest::newRow("no jid") << false << false << QVariant() << QVariant(6) << "error" << 5;
    QTest::newRow("jid not a text") << false << false << QVariant(QVariantMap{{"jid", Bob}}) << QVariant(6) << "error"
                                    << 5;
    QTest::newRow("blank jid") << false << false << QVariant("   ") << QVariant(6) << "error" << 5;
    // A 20000-character jid is refused. Markup and control or bidi jids below are accepted, but
    // they name nobody in the room, so bob stays 5 and no event is sent.
    QTest::newRow("huge jid") << false << false << QVariant(QString(20000, QLatin1Char('b'))) << QVariant(6) << "error"
                              << 5;
    QTest::newRow("markup jid") << false << false << QVariant("<b>bob</b>@demo.tavo") << QVariant(6) << "" << 5;
    QTest::newRow("control and bidi jid")
        << false << false << QVariant(QStringLiteral("b\x01o\u202Eb@demo.tavo")) << QVariant(6) << "" << 5;
}

void TestRoomOccupants::setAffiliation()
{
    QFETCH(bool, bobAdmin);
    QFETCH(bool, byBob);
    QFETCH(QVariant, jid);
    QFETCH(QVariant, affiliation);
    QFETCH(QString, refusal);
    QFETCH(int, bobAfter);
    QVERIFY(enterBoth(bobAdmin));
    // Drops the events from entering and from any promotion, so only this request's events are
    // counted.
    m_Events.clear();

    QVariantMap arguments;
    if (jid.isValid())
        arguments.insert(ChatsWords::Field::Jid, jid);
    if (affiliation.isValid())
        arguments.insert(ChatsWords::Field::Affiliation, affiliation);
    const Vyx::Backend::Reply reply = ask(byBob ? m_Bob : m_Alice, ChatsWords::Verb::SetAffiliation, arguments);
    // Success exactly when no refusal is expected.
    QCOMPARE(reply.success, refusal.isEmpty());
    // The error kind is compared only for named refusals. "error" rows only need a non-empty error
    // text.
    if (refusal != QLatin1String("error") && !refusal.isEmpty())
        QCOMPARE(reply.data.value(ChatsWords::Field::Error).toString(), refusal);
    if (!refusal.isEmpty())
        QVERIFY(!reply.error.isEmpty());

    QVariantMap bobNow;
    // If bob were missing from the list, bobNow would stay empty and its affiliation would read 0,
    // failing the comparison.
    for (const QVariant& item : ChatsArea::occupantsOf(m_Service, Lobby)) {
        if (item.toMap().value(ChatsWords::Field::Jid).toString() == Bob)
            bobNow = item.toMap();
    }
    QCOMPARE(bobNow.value(ChatsWords::Field::Affiliation).toInt(), bobAfter);
    // The owner stays the owner whatever was asked.
    QCOMPARE(ChatsArea::occupantNamed(m_Service, Lobby, QStringLiteral("alice"))
                 .value(ChatsWords::Field::Affiliation)
                 .toInt(),
             7);
    // A change to someone in the room reaches both clients; nothing else is told.
    const bool bobChanged = refusal.isEmpty() && jid.toString().toLower() == Bob;
    for (SessionManagerBase* session : {m_Alice, m_Bob}) {
        const QList<QVariantMap> told = events(session, ChatsWords::Event::OccupantChanged);
        QCOMPARE(told.size(), bobChanged ? 1 : 0);
        if (bobChanged)
            QCOMPARE(told.first().value(ChatsWords::Field::Affiliation).toInt(), bobAfter);
    }
}

void TestRoomOccupants::kick_data()
{
    QTest::addColumn<bool>("bobAdmin");
    QTest::addColumn<bool>("byBob");
    // Kept with the other columns so each row reads as bobAdmin, byBob, script, jid, refusal,
    // stay.
    QTest::addColumn<QString>("script"); // scripted occupants joining first: nick:affiliation
    QTest::addColumn<QVariant>("jid");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("stay"); // the nicks still in the room afterwards

    // The expected nicks are sorted, because the check below sorts what the service lists.
    const QStringList all{QStringLiteral("alice"), QStringLiteral("bob")};
    QTest::newRow("owner dismisses a member")
        << false << false << "" << QVariant(Bob) << "" << QStringList{QStringLiteral("alice")};
    QTest::newRow("owner dismisses an administrator")
        << true << false << "" << QVariant(Bob) << "" << QStringList{QStringLiteral("alice")};
    QTest::newRow("member may not dismiss") << false << true << "" << QVariant(Alice) << "forbidden" << all;
    QTest::newRow("administrator may not dismiss the owner")
        << true << true << "" << QVariant(Alice) << "forbidden" << all;
    // A scripted occupant has no account, so it is addressed as "<room>/<nick>". After the kick it
    // is gone, and alice and bob remain.
    QTest::newRow("administrator dismisses a scripted member")
        << true << true << "Zed:5" << QVariant(Lobby + QStringLiteral("/Zed")) << "" << all;
    // "Zed" sorts before "alice" because QString compares code units, and 'Z' (0x5A) is below 'a'
    // (0x61).
    QTest::newRow("administrator may not dismiss another administrator")
        << true << true << "Zed:6" << QVariant(Lobby + QStringLiteral("/Zed")) << "forbidden"
        << QStringList{QStringLiteral("Zed"), QStringLiteral("alice"), QStringLiteral("bob")};
    // An unknown jid and a markup jid pass validation but match nobody, giving "not-in-room". An
    // absent, numeric or 20000-character jid is a plain error.
    QTest::newRow("nobody of that jid") << false << false << "" << QVariant("nobody@demo.tavo") << "not-in-room" << all;
    QTest::newRow("no jid") << false << false << "" << QVariant() << "error" << all;
    QTest::newRow("jid a number") << false << false << "" << QVariant(7) << "error" << all;
    QTest::newRow("huge jid") << false << false << "" << QVariant(QString(20000, QLatin1Char('z'))) << "error" << all;
    QTest::newRow("markup jid") << false << false << "" << QVariant("<img src=x>@demo.tavo") << "not-in-room" << all;
}

void TestRoomOccupants::kick()
{
    QFETCH(bool, bobAdmin);
    QFETCH(bool, byBob);
    QFETCH(QString, script);
    QFETCH(QVariant, jid);
    QFETCH(QString, refusal);
    QFETCH(QStringList, stay);
    QVERIFY(enterBoth(bobAdmin));
    // "Zed:6" splits into the nick "Zed" (section 0) and the affiliation 6 (everything after the
    // first colon). An empty result from scriptOccupant() means the join was accepted.
    if (!script.isEmpty())
        QCOMPARE(ChatsArea::scriptOccupant(m_Service, Lobby, script.section(QLatin1Char(':'), 0, 0),
                                           QStringLiteral("join"), script.section(QLatin1Char(':'), 1).toInt()),
                 QString());
    // Delivers the scripted join before the event log is cleared, so that join is never mistaken
    // for the kick's events.
    settle();
    m_Events.clear();

    QVariantMap arguments;
    if (jid.isValid())
        arguments.insert(ChatsWords::Field::Jid, jid);
    SessionManagerBase* by = byBob ? m_Bob : m_Alice;
    using Vyx::Controllers::XmppChatController;
    // The spies are created before the request, so they catch a signal emitted during ask()'s
    // settle().
    QSignalSpy aliceSentAway(m_Alice->xmppChatController(), &XmppChatController::dismissedFromRoom);
    QSignalSpy bobSentAway(m_Bob->xmppChatController(), &XmppChatController::dismissedFromRoom);
    const Vyx::Backend::Reply reply = ask(by, ChatsWords::Verb::Kick, arguments);
    QCOMPARE(reply.success, refusal.isEmpty());
    if (refusal != QLatin1String("error") && !refusal.isEmpty())
        QCOMPARE(reply.data.value(ChatsWords::Field::Error).toString(), refusal);

    QStringList nicks;
    // Reads the service's own list, not a client's view.
    for (const QVariant& item : ChatsArea::occupantsOf(m_Service, Lobby))
        nicks.append(item.toMap().value(ChatsWords::Field::Nick).toString());
    nicks.sort();
    QCOMPARE(nicks, stay);
    // Everyone who was in the room, the dismissed one too, hears who went, why and by whom.
    for (SessionManagerBase* session : {m_Alice, m_Bob}) {
        const QList<QVariantMap> left = events(session, ChatsWords::Event::OccupantLeft);
        QCOMPARE(left.size(), refusal.isEmpty() ? 1 : 0);
        if (refusal.isEmpty()) {
            // For scripted rows, the expected jid is the "<room>/<nick>" address exactly as sent.
            QCOMPARE(left.first().value(ChatsWords::Field::Jid).toString(), jid.toString());
            QCOMPARE(left.first().value(ChatsWords::Field::Reason).toString(), QStringLiteral("dismissed"));
            QCOMPARE(left.first().value(ChatsWords::Field::By).toString(), byBob ? Bob : Alice);
        }
    }
    // The dismissed user's own program is told once, with the room and by
    // whom (its window says so); nobody else's.
    settle();
    // Only an account's program can be sent away; a scripted occupant has none. QVariant compares
    // with the QString here by converting it.
    const bool userSentAway = refusal.isEmpty() && (jid == Alice || jid == Bob);
    QCOMPARE(aliceSentAway.count(), userSentAway && jid == Alice ? 1 : 0);
    QCOMPARE(bobSentAway.count(), userSentAway && jid == Bob ? 1 : 0);
    if (userSentAway) {
        // In the signal's arguments, index 1 is the room and index 2 is who dismissed; index 0 is
        // not checked.
        const QList<QVariant> told = (jid == Alice ? aliceSentAway : bobSentAway).first();
        QCOMPARE(told.at(1).toString(), Lobby);
        QCOMPARE(told.at(2).toString(), byBob ? Bob : Alice);
        SessionManagerBase* gone = jid == Alice ? m_Alice : m_Bob;
        // The dismissed client's chat for the room must have moved to the Left state.
        QCOMPARE(gone->xmppChatController()->roomChat(Lobby)->getState(), int(Vyx::Controllers::XmppChat::Left));
    }
}

void TestRoomOccupants::scriptedOccupants_data()
{
    QTest::addColumn<QString>("lines");
    QTest::addColumn<bool>("passes");
    // Filled from alice's events in the test body: the role from the last event naming Zed, or
    // empty if that event was a leave or none came.
    QTest::addColumn<QString>("zedRole"); // Zed's role as alice's client was last told ("" gone)

    const QString room = Lobby;
    auto line = [room](const QString& rest) { return QStringLiteral("occupant %1 %2\n").arg(room, rest); };
    auto expect = [room](const QString& rest) { return QStringLiteral("expect occupant %1 %2\n").arg(room, rest); };
    QTest::newRow("joins as a member") << line("\"Zed\" join") + expect("Zed present") << true << "participant";
    // Joining with 6 gives the role "moderator", and joining with 2 gives "none". A plain join
    // gives "participant", and a mute turns it into "visitor".
    QTest::newRow("joins as an administrator") << line("\"Zed\" join 6") + expect("Zed present") << true << "moderator";
    QTest::newRow("joins pending") << line("\"Zed\" join 2") + expect("Zed present") << true << "none";
    QTest::newRow("muted") << line("\"Zed\" join") + line("\"Zed\" mute") + expect("Zed muted") << true << "visitor";
    QTest::newRow("unmuted") << line("\"Zed\" join") + line("\"Zed\" mute") + line("\"Zed\" unmute")
                                    + expect("Zed present")
                             << true << "participant";
    QTest::newRow("talks") << line("\"Zed\" join") + line("\"Zed\" talk") + expect("Zed present") << true
                           << "participant";
    QTest::newRow("leaves") << line("\"Zed\" join") + line("\"Zed\" leave") + expect("Zed absent") << true << "";
    // A condition that does not hold fails the scenario. The last event alice saw about Zed still
    // sets zedRole.
    QTest::newRow("never came") << expect("Zed present") << false << "";
    QTest::newRow("not muted") << line("\"Zed\" join") + expect("Zed muted") << false << "participant";
    // Leaving when never present satisfies "absent" and sends alice nothing.
    QTest::newRow("a leave of nobody changes nothing") << line("\"Zed\" leave") + expect("Zed absent") << true << "";
}

void TestRoomOccupants::scriptedOccupants()
{
    QFETCH(QString, lines);
    QFETCH(bool, passes);
    QFETCH(QString, zedRole);
    m_Alice = signIn(Alice);
    QVERIFY(m_Alice);
    m_Alice->xmppChatController()->joinRoom(Lobby);
    settle();

    Vyx::Service::Scenario scenario(m_Service);
    QString error;
    // Every row must parse. Only running the scenario decides pass or fail.
    QVERIFY2(scenario.parse(lines, &error), qPrintable(error));
    QSignalSpy finished(&scenario, &Vyx::Service::Scenario::finished);
    QSignalSpy failed(&scenario, &Vyx::Service::Scenario::failed);
    scenario.start();
    settle();
    // Waits until one of the two signals has fired, and requires that exactly one of them did.
    QTRY_COMPARE(finished.size() + failed.size(), 1);
    QCOMPARE(failed.isEmpty(), passes);

    QString role;
    // The event kind is not filtered. Example for "unmuted": participant, then visitor, then
    // participant, so the last one wins.
    for (const Vyx::Backend::Event& event : m_Events.value(m_Alice)) {
        if (event.data.value(ChatsWords::Field::Nick).toString() != QLatin1String("Zed"))
            continue;
        role = event.kind == ChatsWords::Event::OccupantLeft ? QString()
                                                             : event.data.value(ChatsWords::Field::Role).toString();
    }
    QCOMPARE(role, zedRole);
}

void TestRoomOccupants::hostileScriptedNicks_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("kept");
    QTest::newRow("markup") << "<b>Zed</b><script>alert(1)</script>" << true;
    QTest::newRow("control characters") << QStringLiteral("Z\x01\x1b[31med\n") << true;
    QTest::newRow("bidirectional") << QStringLiteral("\u202Edez\u202C & \u200Fother") << true;
    // 10000 characters are kept, but 16385 (16 × 1024 + 1) are refused, as is an empty nick.
    QTest::newRow("10,000 characters") << QString(10000, QChar(0x05D0)) << true;
    QTest::newRow("a slash") << "Zed/other" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("too long") << QString(16 * 1024 + 1, QLatin1Char('z')) << false;
}

void TestRoomOccupants::hostileScriptedNicks()
{
    QFETCH(QString, nick);
    QFETCH(bool, kept);
    m_Alice = signIn(Alice);
    QVERIFY(m_Alice);
    m_Alice->xmppChatController()->joinRoom(Lobby);
    settle();
    m_Events.clear();

    // scriptOccupant() returns empty text on success and a message on refusal.
    QCOMPARE(ChatsArea::scriptOccupant(m_Service, Lobby, nick, QStringLiteral("join"), 5).isEmpty(), kept);
    settle();
    const QList<QVariantMap> told = events(m_Alice, ChatsWords::Event::OccupantChanged);
    QCOMPARE(told.size(), kept ? 1 : 0);
    if (!kept)
        return;
    // The nick travels exactly as given, and the occupant can be found, muted and dismissed by it.
    QCOMPARE(told.first().value(ChatsWords::Field::Nick).toString(), nick);
    // Muting uses the same nick text, and occupantNamed() must find the occupant by it.
    QCOMPARE(ChatsArea::scriptOccupant(m_Service, Lobby, nick, QStringLiteral("mute")), QString());
    QVERIFY(ChatsArea::occupantNamed(m_Service, Lobby, nick).value(ChatsWords::Field::Muted).toBool());
    QVERIFY(ask(m_Alice, ChatsWords::Verb::Kick, {{ChatsWords::Field::Jid, Lobby + QLatin1Char('/') + nick}}).success);
    // An empty map means no occupant by that nick remains.
    QVERIFY(ChatsArea::occupantNamed(m_Service, Lobby, nick).isEmpty());
}

void TestRoomOccupants::badOccupantLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("no action") << "occupant lobby@conference.demo.tavo \"Zed\"";
    QTest::newRow("unknown action") << "occupant lobby@conference.demo.tavo \"Zed\" dance";
    QTest::newRow("room without domain") << "occupant lobby \"Zed\" join";
    // Joins with 2, 5 and 6 parse in scriptedOccupants_data, while 1 and 7 are refused here, as is
    // any affiliation on a leave.
    QTest::newRow("affiliation with leave") << "occupant lobby@conference.demo.tavo \"Zed\" leave 5";
    QTest::newRow("affiliation of an owner") << "occupant lobby@conference.demo.tavo \"Zed\" join 7";
    QTest::newRow("affiliation below two") << "occupant lobby@conference.demo.tavo \"Zed\" join 1";
    QTest::newRow("affiliation a word") << "occupant lobby@conference.demo.tavo \"Zed\" join owner";
    QTest::newRow("too many words") << "occupant lobby@conference.demo.tavo \"Zed\" join 5 6";
    QTest::newRow("condition without state") << "expect occupant lobby@conference.demo.tavo Zed";
    QTest::newRow("condition of an unknown state") << "expect occupant lobby@conference.demo.tavo Zed asleep";
}

void TestRoomOccupants::badOccupantLines()
{
    QFETCH(QString, line);
    Vyx::Service::Scenario scenario(m_Service);
    QString error;
    // A newline is added as the good lines have, so the only difference is the content. The error
    // text must mention "occupant".
    QVERIFY(!scenario.parse(line + QLatin1Char('\n'), &error));
    QVERIFY(error.contains(QStringLiteral("occupant")));
}

// An occupant asks accounts into the room: each signed-in one's program is
// told to enter it; others, the asker and a room's own occupants are not.
void TestRoomOccupants::invite_data()
{
    QTest::addColumn<bool>("byBob");
    QTest::addColumn<QVariant>("jids");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<int>("invited");

    const QString scripted = Lobby + QStringLiteral("/Ann");
    QTest::newRow("bob") << false << QVariant(QStringList{Bob}) << "" << 1;
    // Both entries fold to bob, and he is invited once.
    QTest::newRow("bob in capitals, twice") << false << QVariant(QStringList{"BOB@demo.tavo", Bob}) << "" << 1;
    QTest::newRow("oneself") << false << QVariant(QStringList{Alice}) << "" << 0;
    // A "<room>/<nick>" address is not an account and gets no invitation.
    QTest::newRow("a room's occupant") << false << QVariant(QStringList{scripted}) << "" << 0;
    QTest::newRow("nobody signed in") << false << QVariant(QStringList{"carol@demo.tavo"}) << "" << 0;
    QTest::newRow("markup") << false << QVariant(QStringList{"<b>x</b>@demo.tavo"}) << "" << 0;
    QTest::newRow("huge") << false << QVariant(QStringList{QString(5000, QLatin1Char('x'))}) << "" << 0;
    QTest::newRow("none") << false << QVariant(QStringList{}) << "error" << 0;
    QTest::newRow("not a list") << false << QVariant(42) << "error" << 0;
    // 51 copies of bob are refused outright rather than folded to one, so the list's length is
    // checked before duplicates.
    QTest::newRow("more than 50") << false << QVariant(QStringList(QVector<QString>(51, Bob).toList())) << "error" << 0;
    // In invite() only alice joins, so bob asks from outside the room and gets NotInRoom.
    QTest::newRow("asked by one outside the room")
        << true << QVariant(QStringList{Alice}) << ChatsWords::Value::NotInRoom << 0;
}

void TestRoomOccupants::invite()
{
    QFETCH(bool, byBob);
    QFETCH(QVariant, jids);
    QFETCH(QString, refusal);
    QFETCH(int, invited);
    m_Alice = signIn(Alice);
    m_Bob = signIn(Bob);
    QVERIFY(m_Alice && m_Bob);
    m_Alice->xmppChatController()->joinRoom(Lobby);
    settle();
    // Alice's own join events are dropped, so only invitation events are counted.
    m_Events.clear();
    const Vyx::Backend::Reply reply
        = ask(byBob ? m_Bob : m_Alice, ChatsWords::Verb::Invite, {{ChatsWords::Field::Jids, jids}});
    QCOMPARE(reply.success, refusal.isEmpty());
    if (refusal != QLatin1String("error") && !refusal.isEmpty())
        QCOMPARE(reply.data.value(ChatsWords::Field::Error).toString(), refusal);
    // The invited count is only in a successful reply.
    if (reply.success)
        QCOMPARE(reply.data.value(ChatsWords::Field::Invited).toInt(), invited);
    // EnterRoom events are counted through events(), so only those naming the lobby count. Alice,
    // the asker, must never get one.
    QCOMPARE(events(m_Bob, ChatsWords::Event::EnterRoom).size(), invited);
    QCOMPARE(events(m_Alice, ChatsWords::Event::EnterRoom).size(), 0);
    if (invited > 0) {
        // Bob's client enters the room it was asked into.
        QVERIFY(Vyx::Service::ChatsArea::occupantNamed(m_Service, Lobby, QStringLiteral("bob"))
                    .value(ChatsWords::Field::Jid)
                    .isValid());
    }
}

void TestRoomOccupants::privateChat_data()
{
    QTest::addColumn<QString>("asker");  // alice, bob, or carol (not in the room)
    QTest::addColumn<QString>("script"); // a scripted occupant's nick joining first ("" none)
    QTest::addColumn<QVariant>("nick");
    QTest::addColumn<QString>("refusal"); // "" done, "error" a plain error, else the error kind

    QTest::newRow("member with the owner") << "bob"
                                           << "" << QVariant("alice") << "";
    QTest::newRow("owner with a member") << "alice"
                                         << "" << QVariant("bob") << "";
    QTest::newRow("with a scripted occupant") << "bob"
                                              << "Zed" << QVariant("Zed") << "";
    const QString markup = QStringLiteral("<b>Zed</b><img src=x>");
    QTest::newRow("markup nick") << "alice" << markup << QVariant(markup) << "";
    const QString bidi = QStringLiteral("Z\u202Eed\x01\t");
    QTest::newRow("control and bidi nick") << "alice" << bidi << QVariant(bidi) << "";
    const QString longNick(10000, QLatin1Char('z'));
    QTest::newRow("10,000 characters") << "alice" << longNick << QVariant(longNick) << "";
    // Nick lookup is case-sensitive: "ALICE" is not found, whereas jids elsewhere match regardless
    // of case.
    QTest::newRow("nick in other capitals") << "bob"
                                            << "" << QVariant("ALICE") << "not-found";
    QTest::newRow("with oneself") << "bob"
                                  << "" << QVariant("bob") << "forbidden";
    QTest::newRow("nobody of that nick") << "alice"
                                         << "" << QVariant("nobody") << "not-found";
    // Carol is signed in for this row only and never joins.
    QTest::newRow("not in the room") << "carol"
                                     << "" << QVariant("alice") << "not-in-room";
    QTest::newRow("no nick") << "alice"
                             << "" << QVariant() << "error";
    QTest::newRow("blank nick") << "alice"
                                << "" << QVariant("   ") << "error";
    QTest::newRow("nick a number") << "alice"
                                   << "" << QVariant(5) << "error";
    QTest::newRow("nick a list") << "alice"
                                 << "" << QVariant(QVariantList{QStringLiteral("bob")}) << "error";
    QTest::newRow("nick a map") << "alice"
                                << "" << QVariant(QVariantMap{{"nick", QStringLiteral("bob")}}) << "error";
    // 16385 characters are a plain error, while the 10000-character nick above succeeds.
    QTest::newRow("nick past 16 Ki characters") << "alice"
                                                << "" << QVariant(QString(16 * 1024 + 1, QLatin1Char('b'))) << "error";
}

void TestRoomOccupants::privateChat()
{
    QFETCH(QString, asker);
    QFETCH(QString, script);
    QFETCH(QVariant, nick);
    QFETCH(QString, refusal);
    QVERIFY(enterBoth(false));
    if (!script.isEmpty())
        QCOMPARE(ChatsArea::scriptOccupant(m_Service, Lobby, script, QStringLiteral("join"), 0), QString());
    settle();
    // Carol is signed in only when asked for, so other rows keep two sessions.
    SessionManagerBase* session = asker == QLatin1String("alice") ? m_Alice
                                  : asker == QLatin1String("bob") ? m_Bob
                                                                  : signIn(QStringLiteral("carol@demo.tavo"));
    QVERIFY(session);
    // Compared at the end: opening a private chat must not change who is in the room.
    const int occupantsBefore = ChatsArea::occupantsOf(m_Service, Lobby).size();
    m_Events.clear();

    QVariantMap arguments;
    if (nick.isValid())
        arguments.insert(ChatsWords::Field::Nick, nick);
    const Vyx::Backend::Reply reply = ask(session, ChatsWords::Verb::PrivateChat, arguments);
    QCOMPARE(reply.success, refusal.isEmpty());
    // The asker's account address, under which the service keeps the private chat.
    const QString account = asker + QStringLiteral("@demo.tavo");
    if (!refusal.isEmpty()) {
        QVERIFY(!reply.error.isEmpty());
        if (refusal != QLatin1String("error"))
            QCOMPARE(reply.data.value(ChatsWords::Field::Error).toString(), refusal);
        // No chat was made for the asker with anybody in the room.
        for (const QVariant& item : ChatsArea::occupantsOf(m_Service, Lobby)) {
            const QString to = Lobby + QLatin1Char('/') + item.toMap().value(ChatsWords::Field::Nick).toString();
            QVERIFY(ChatsArea::findChat(m_Service, account, to).isEmpty());
        }
    } else {
        // The chat is the asker's, with the occupant as the room shows it.
        const QString to = Lobby + QLatin1Char('/') + nick.toString();
        // The reply names the occupant as "<room>/<nick>" with the nick exactly as given, markup
        // and control characters included.
        QCOMPARE(reply.data.value(ChatsWords::Field::To).toString(), to);
        const QString chat = reply.data.value(ChatsWords::Field::Chat).toString();
        QVERIFY(!chat.isEmpty());
        // The service's lookup by account and address must give the chat id the reply returned.
        QCOMPARE(ChatsArea::findChat(m_Service, account, to), chat);
        QVERIFY(!reply.data.value(QStringLiteral("session")).toString().isEmpty());
        // Asking again gives the same chat.
        const Vyx::Backend::Reply again = ask(session, ChatsWords::Verb::PrivateChat, arguments);
        QVERIFY(again.success);
        QCOMPARE(again.data.value(ChatsWords::Field::Chat).toString(), chat);
    }
    // The room itself is as it was, and nobody in it was told anything.
    QCOMPARE(ChatsArea::occupantsOf(m_Service, Lobby).size(), occupantsBefore);
    // Private chats must produce no occupant change or leave events for either client.
    for (SessionManagerBase* inRoom : {m_Alice, m_Bob}) {
        QVERIFY(events(inRoom, ChatsWords::Event::OccupantChanged).isEmpty());
        QVERIFY(events(inRoom, ChatsWords::Event::OccupantLeft).isEmpty());
    }
}

namespace {
// Returns the session of this client whose peer address equals peer exactly, or null if none.
Vyx::Controllers::CommunicationSession* sessionWith(SessionManagerBase* session, const QString& peer)
{
    for (Vyx::Controllers::CommunicationSession* candidate : session->commsSessionController()->getSessions()) {
        if (candidate->getPeerAddress() == peer)
            return candidate;
    }
    return nullptr;
}
} // namespace

// A private chat opened from the room reaches the occupant's program, which
// reads it from the sender's place in the room, and the answer comes back
// into the same chat.
void TestRoomOccupants::privateMessagesBothWays()
{
    QVERIFY(enterBoth(false));
    settle();
    // Opens the chat by the room and bob's nick, from alice's side only.
    m_Alice->xmppChatController()->privateChat(Lobby, QStringLiteral("bob"));
    settle();
    Vyx::Controllers::CommunicationSession* alices = sessionWith(m_Alice, Lobby + QStringLiteral("/bob"));
    QVERIFY(alices && alices->getChat());
    // Opened, nothing written, nothing told.
    QVERIFY(!sessionWith(m_Bob, Lobby + QStringLiteral("/alice")));
    // The text carries markup and must arrive unchanged.
    m_Alice->commsSessionController()->sendChatMessage(alices, QStringLiteral("psst <b>bob</b>"));
    settle();
    // Bob's session exists only after the first message, and it is keyed by alice's place in the
    // room.
    Vyx::Controllers::CommunicationSession* bobs = sessionWith(m_Bob, Lobby + QStringLiteral("/alice"));
    QVERIFY(bobs && bobs->getChat());
    QCOMPARE(bobs->getChat()->getLastMessage(), QStringLiteral("psst <b>bob</b>"));
    // Each side's session goes by the other's nick in the room.
    QCOMPARE(alices->privateChatNick(), QStringLiteral("bob"));
    QCOMPARE(bobs->privateChatNick(), QStringLiteral("alice"));
    // Nobody else in the room heard it: no room message, and bob's own
    // address never met alice's chat.
    QVERIFY(events(m_Bob, ChatsWords::Event::RoomMessage).isEmpty());
    // The message must not have made a session on alice's account address.
    QVERIFY(!sessionWith(m_Bob, QStringLiteral("sip:alice@demo.tavo")));
    m_Bob->commsSessionController()->sendChatMessage(bobs, QStringLiteral("yes?"));
    settle();
    QCOMPARE(alices->getChat()->getLastMessage(), QStringLiteral("yes?"));
    // The reply lands in alice's existing session; a second session for the same peer would make
    // this count differ.
    QCOMPARE(m_Alice->commsSessionController()->getSessions().count(alices), 1);
    // Alice received exactly one message, bob's reply, sent from bob's place in the room.
    const QList<QVariantMap> received = chatMessages(m_Alice);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().value(QStringLiteral("from")).toString(), Lobby + QStringLiteral("/bob"));
}

// Only "<room>/<nick>" of a room the sender is in reaches an occupant, and
// only an account's program: anything else is no private message.
void TestRoomOccupants::privateMessageRouting_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("bobReads");

    QTest::newRow("alice to bob's nick") << "alice" << Lobby + "/bob" << true;
    // The room part matches regardless of case, but the nick must match exactly ("BOB" is not
    // read).
    QTest::newRow("the room's address in capitals") << "alice"
                                                    << "LOBBY@conference.demo.tavo/bob" << true;
    QTest::newRow("nick in other capitals") << "alice" << Lobby + "/BOB" << false;
    // Zed exists but is not bob. Every row expects the send itself to be accepted; only delivery
    // to bob differs.
    QTest::newRow("a scripted occupant") << "alice" << Lobby + "/Zed" << false;
    QTest::newRow("nobody of that nick") << "alice" << Lobby + "/nobody" << false;
    QTest::newRow("no nick") << "alice" << Lobby + "/" << false;
    QTest::newRow("no room") << "alice"
                             << "/bob" << false;
    QTest::newRow("a room that is not") << "alice"
                                        << "nowhere@conference.demo.tavo/bob" << false;
    // Carol is not in the room, so her message to bob's nick does not reach him.
    QTest::newRow("carol, not in the room") << "carol" << Lobby + "/bob" << false;
    QTest::newRow("markup nick") << "alice" << Lobby + "/<b>bob</b>" << false;
    QTest::newRow("line break in the nick") << "alice" << Lobby + "/bob\nbob" << false;
    QTest::newRow("10,000 characters") << "alice" << Lobby + "/" + QString(10000, QLatin1Char('b')) << false;
}

void TestRoomOccupants::privateMessageRouting()
{
    QFETCH(QString, sender);
    QFETCH(QString, to);
    QFETCH(bool, bobReads);
    QVERIFY(enterBoth(false));
    // Zed joins first so the scripted row addresses a real occupant.
    QCOMPARE(ChatsArea::scriptOccupant(m_Service, Lobby, QStringLiteral("Zed"), QStringLiteral("join"), 0), QString());
    SessionManagerBase* from = sender == QLatin1String("alice") ? m_Alice : signIn(QStringLiteral("carol@demo.tavo"));
    QVERIFY(from);
    settle();
    m_Events.clear();
    bool sent = false;
    // A send names no object, only the To address and the text. The reply's success is recorded.
    from->channel()->request(ChatsWords::Area, ChatsWords::Verb::Send, QString(),
                             {{ChatsWords::Field::To, to}, {QStringLiteral("text"), QStringLiteral("hello")}}, this,
                             [&sent](const Vyx::Backend::Reply& reply) { sent = reply.success; });
    settle();
    // The send is accepted even for rows that reach nobody.
    QVERIFY(sent);
    const QList<QVariantMap> received = chatMessages(m_Bob);
    QCOMPARE(received.size(), bobReads ? 1 : 0);
    if (bobReads)
        QCOMPARE(received.first().value(QStringLiteral("from")).toString(), Lobby + QStringLiteral("/alice"));
    // Never through bob's own address either.
    QVERIFY(
        ChatsArea::findChat(m_Service, Bob, QStringLiteral("sip:") + sender + QStringLiteral("@demo.tavo")).isEmpty());
}

// Generates main() to run every slot. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestRoomOccupants)
#include "tst_room_occupants.moc"
