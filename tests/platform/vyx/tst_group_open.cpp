// The contact list's groups keep their open state per account: a group the
// user closes stays closed in every session of the account and after
// signing in again; requests that name no group of the account, or say
// nothing clear about the state, change nothing.

#include "demo_credentials.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Contacts::GroupPtr;
using Vyx::Sessions::SessionManagerBase;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

// Checks that a contact group's open state is stored per account and shared by every session of
// that account. Each test function gets a new Service on a ManualClock; clients from newClient are
// kept in m_Clients and freed in cleanup before the service. signIn, and every later step, runs
// the scheduler until idle, so requests, replies and the events they cause have landed before
// anything is compared. openStates snapshots a session's groups by id, and the tests compare these
// maps between sessions, accounts and fresh sign-ins.
class TestGroupOpen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void closedGroupStaysClosedEverywhere_data();
    void closedGroupStaysClosedEverywhere();
    void quickChangesDoNotComeBack_data();
    void quickChangesDoNotComeBack();
    void nonsenseChangesNothing_data();
    void nonsenseChangesNothing();

private:
    // Returns null if signin is refused or the session is not signed in once the scheduler is
    // idle.
    SessionManagerBase* signIn(Vyx::Client* client, const QString& user);
    Vyx::Client* newClient();
    // The open state of every group the session knows, by id.
    static QMap<int, bool> openStates(SessionManagerBase* session);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    // Owned here; cleanup deletes them before m_Service.
    QList<Vyx::Client*> m_Clients;
};

void TestGroupOpen::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    // A new service per test function means every test starts from the built-in demo data with all
    // groups open.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
}

void TestGroupOpen::cleanup()
{
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
}

Vyx::Client* TestGroupOpen::newClient()
{
    // Every client shares m_Service, which is how two sessions of one account see each other's
    // changes.
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    m_Clients.append(client);
    return client;
}

SessionManagerBase* TestGroupOpen::signIn(Vyx::Client* client, const QString& user)
{
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

QMap<int, bool> TestGroupOpen::openStates(SessionManagerBase* session)
{
    // QMap keeps ids sorted, so two snapshots compare equal whatever order groups() yields.
    QMap<int, bool> states;
    for (const GroupPtr& group : session->contactsManager()->groups())
        states.insert(group->getId(), group->isOpen());
    return states;
}

void TestGroupOpen::closedGroupStaysClosedEverywhere_data()
{
    QTest::addColumn<int>("group");
    // Besides one of the user's groups, two ids the rows name as built-in groups are covered; each
    // must be among the session's groups.
    QTest::newRow("a group of the user's") << 2;
    QTest::newRow("all contacts in no group") << 16777203;
    QTest::newRow("favourites") << 16777204;
}

void TestGroupOpen::closedGroupStaysClosedEverywhere()
{
    QFETCH(int, group);
    Vyx::Client* first = newClient();
    SessionManagerBase* alice = signIn(first, QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* second = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(newClient(), QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && second && bob);
    // The tester checks the list model's consistency through all the changes below and reports any
    // breach as a test failure.
    QAbstractItemModelTester tester(alice->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Taken before any change, to show later that alice's close never reaches another account.
    const QMap<int, bool> bobsBefore = openStates(bob);

    // Every group starts open.
    const QMap<int, bool> before = openStates(alice);
    // The chosen id must be one of alice's groups, or getGroup below would have nothing to close.
    QVERIFY(before.contains(group));
    for (bool open : before)
        QVERIFY(open);

    GroupPtr mine = alice->contactsManager()->getGroup(group);
    GroupPtr theirs = second->contactsManager()->getGroup(group);
    QVERIFY(mine && theirs);
    // Spies on the second session's copy, which must change once, only after the service passes
    // the change on.
    QSignalSpy changed(theirs.data(), &Vyx::Contacts::IGroup::openChanged);
    mine->setProperty("open", false); // as the list's document writes it
    QVERIFY(!mine->isOpen());         // shown at once
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(changed.count(), 1);
    QVERIFY(!theirs->isOpen());
    // The starting map with only the chosen group closed; every other group must stay open.
    QMap<int, bool> expected = before;
    expected.insert(group, false);
    QCOMPARE(openStates(second), expected);
    QCOMPARE(openStates(bob), bobsBefore); // another account keeps its own

    // Signed out and in again: still closed.
    first->signout();
    m_Service->scheduler()->runUntilIdle();
    // The new session reads its states from the service, so this shows the close was stored, not
    // only held in the old session.
    SessionManagerBase* again = signIn(first, QStringLiteral("alice@demo.tavo"));
    QVERIFY(again);
    QCOMPARE(openStates(again), expected);

    // Opened again from the second session: open in both, and after the next sign-in.
    second->contactsManager()->getGroup(group)->setOpen(true);
    // The reopen comes from the second session and must reach again, the first client's new
    // session.
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(openStates(again), before);
    first->signout();
    m_Service->scheduler()->runUntilIdle();
    // A further sign-in shows the reopen was stored as well.
    SessionManagerBase* third = signIn(first, QStringLiteral("alice@demo.tavo"));
    QVERIFY(third);
    QCOMPARE(openStates(third), before);
}

void TestGroupOpen::quickChangesDoNotComeBack_data()
{
    QTest::addColumn<QList<bool>>("clicks"); // the states the user sets, in turn
    QTest::newRow("close and open") << QList<bool>{false, true};
    QTest::newRow("close, open, close") << QList<bool>{false, true, false};
    QTest::newRow("five changes") << QList<bool>{false, true, false, true, false};
}

// The user closes and opens a group faster than the service answers: the
// list shows each choice once and ends with the last one; the service's
// word on the older ones does not come back to this session (it would close
// what the user opened meanwhile), only to the account's other sessions.
void TestGroupOpen::quickChangesDoNotComeBack()
{
    QFETCH(QList<bool>, clicks);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* second = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice && second);
    GroupPtr mine = alice->contactsManager()->getGroup(1);
    GroupPtr theirs = second->contactsManager()->getGroup(1);
    QVERIFY(mine && theirs);
    QList<bool> shown;
    // Records isOpen at each openChanged, so shown lists every state the session showed, in order.
    connect(mine.data(), &Vyx::Contacts::IGroup::openChanged, this, [&shown, mine] { shown << mine->isOpen(); });
    // All clicks go in before the scheduler runs, so each request is still unanswered when the
    // next is made.
    for (bool open : clicks)
        mine->setOpen(open);
    // Only now do the service's answers and events arrive; one that reapplied an older state would
    // add to shown.
    m_Service->scheduler()->runUntilIdle();
    // Equal lists mean one openChanged per click and none from the answers: {false, true} must not
    // grow into {false, true, false}.
    QCOMPARE(shown, clicks);
    QCOMPARE(mine->isOpen(), clicks.last());
    QCOMPARE(theirs->isOpen(), clicks.last());
}

void TestGroupOpen::nonsenseChangesNothing_data()
{
    QTest::addColumn<QVariantMap>("arguments");
    QTest::newRow("no arguments") << QVariantMap();
    // Each row leaves out or garbles group or open; the rows expect open only as a real bool and
    // group only as an id of the account.
    QTest::newRow("no group") << QVariantMap{{"open", false}};
    QTest::newRow("no state") << QVariantMap{{"group", 1}};
    QTest::newRow("unknown group") << QVariantMap{{"group", 99}, {"open", false}};
    QTest::newRow("negative group") << QVariantMap{{"group", -1}, {"open", false}};
    QTest::newRow("huge group") << QVariantMap{{"group", "99999999999999999999"}, {"open", false}};
    QTest::newRow("markup group") << QVariantMap{{"group", "<b>1</b>\n\x01"}, {"open", false}};
    QTest::newRow("group by name") << QVariantMap{{"group", "Team"}, {"open", false}};
    // The text "false" and the number 0 are refused as well, though either could be read as
    // closed.
    QTest::newRow("state as text") << QVariantMap{{"group", 1}, {"open", "false"}};
    QTest::newRow("state as number") << QVariantMap{{"group", 1}, {"open", 0}};
    QTest::newRow("state as list") << QVariantMap{{"group", 1}, {"open", QVariantList{false}}};
}

void TestGroupOpen::nonsenseChangesNothing()
{
    QFETCH(QVariantMap, arguments);
    Vyx::Client* client = newClient();
    SessionManagerBase* alice = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    const QMap<int, bool> before = openStates(alice);
    // Counts events on alice's channel; a refused request must cause none.
    QSignalSpy events(alice->channel(), &Vyx::Backend::Channel::eventReceived);
    QList<Vyx::Backend::Reply> replies;
    alice->channel()->request(ContactsWords::Area, ContactsWords::Verb::SetGroupOpen, QString(), arguments, this,
                              [&replies](const Vyx::Backend::Reply& reply) { replies.append(reply); });
    m_Service->scheduler()->runUntilIdle();
    // Exactly one reply, a failure carrying a non-empty error.
    QCOMPARE(replies.size(), 1);
    QVERIFY(!replies.first().success);
    QVERIFY(!replies.first().error.isEmpty());
    QCOMPARE(events.count(), 0);

    client->signout();
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* again = signIn(client, QStringLiteral("alice@demo.tavo"));
    QVERIFY(again);
    // After signing out and in, the states equal those before the request, so the service stored
    // nothing.
    QCOMPARE(openStates(again), before);
}

QTEST_MAIN(TestGroupOpen)
#include "tst_group_open.moc"
