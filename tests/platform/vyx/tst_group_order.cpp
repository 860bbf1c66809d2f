// The order of the user's groups is kept per account as each group's q
// value: the move verbs number the groups afresh and every session of the
// account (and the next sign-in) sees the new order; another account keeps
// its own. Values from the service that are repeated, far off or no number
// at all are ordered stably and never break the list.

#include "demo_credentials.h"

#include <Vyx/Backend/Channel.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Models/ContactListModel.h>
#include <Vyx/Service/Areas/ContactsArea.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Script.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using Vyx::Contacts::GroupPtr;
using Vyx::Contacts::IGroup;
using Vyx::Sessions::SessionManagerBase;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

// Checks the order of an account's own groups, stored as each group's qValue on the service and
// shared by the account's sessions. Each test function gets a new Service on a ManualClock; signIn
// and request run the scheduler until idle, so replies and events have landed before comparing.
// order reads the groups() order and listOrder the group rows of the contact list model, both
// without AllContactsId and FavoritesId, so only the user's groups count. The order is changed
// through the group's move slots, raw verbs, ContactsArea calls, crafted events and Script lines,
// then the sessions and accounts are compared.
class TestGroupOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void movesReachEverySession_data();
    void movesReachEverySession();
    void refusedMovesChangeNothing_data();
    void refusedMovesChangeNothing();
    void serviceValuesOrderStably_data();
    void serviceValuesOrderStably();
    void hostileOrderEventsKeepTheList_data();
    void hostileOrderEventsKeepTheList();
    void newGroupGoesLast();
    void scriptGivesQValues_data();
    void scriptGivesQValues();

private:
    // Returns null if signin is refused or the session is not signed in once the scheduler is
    // idle.
    SessionManagerBase* signIn(Vyx::Client* client, const QString& user);
    Vyx::Client* newClient();
    // The user's own groups' ids, in the session's order.
    static QList<int> order(SessionManagerBase* session);
    // The group ids of the contact list's group rows, in row order.
    static QList<int> listOrder(SessionManagerBase* session);
    // Sends verb with no arguments on the session's channel and is true only for exactly one
    // reply, a successful one.
    bool request(SessionManagerBase* session, const QString& verb, const QString& target);

    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    // Owned here; cleanup deletes them before m_Service.
    QList<Vyx::Client*> m_Clients;
};

void TestGroupOrder::init()
{
    m_Clock = new Vyx::Service::ManualClock(this);
    // A new service per test function restarts alice's groups at 1, 2, 3 with q values equal to
    // their ids.
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), this,
                                          m_Clock);
}

void TestGroupOrder::cleanup()
{
    qDeleteAll(m_Clients);
    m_Clients.clear();
    delete m_Service;
    delete m_Clock;
}

Vyx::Client* TestGroupOrder::newClient()
{
    auto* client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    // Every client shares m_Service, so sessions of one account see each other's changes.
    m_Clients.append(client);
    return client;
}

SessionManagerBase* TestGroupOrder::signIn(Vyx::Client* client, const QString& user)
{
    if (!client->signin(TestSupport::credentialsFor(user), nullptr, QStringLiteral("demo.tavo"), nullptr))
        return nullptr;
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* session = client->currentSession();
    return session && session->isSignedIn() ? session : nullptr;
}

QList<int> TestGroupOrder::order(SessionManagerBase* session)
{
    QList<int> ids;
    for (const GroupPtr& group : session->contactsManager()->groups()) {
        // The two built-in ids are skipped, so the lists hold only ids 1, 2, 3 and any group added
        // later.
        if (group->getId() != IGroup::AllContactsId && group->getId() != IGroup::FavoritesId)
            ids << group->getId();
    }
    return ids;
}

QList<int> TestGroupOrder::listOrder(SessionManagerBase* session)
{
    QList<int> ids;
    QAbstractItemModel* model = session->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel);
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex index = model->index(row, 0);
        // Contact rows are skipped; only group rows are read, in row order.
        if (index.data(Vyx::Models::ContactListModel::ItemTypeRole).toInt() != Vyx::Models::ContactListModel::GroupItem)
            continue;
        // A row whose group role holds no IGroup is skipped, not failed.
        auto* group = qobject_cast<IGroup*>(index.data(Vyx::Models::ContactListModel::GroupRole).value<QObject*>());
        if (group && group->getId() != IGroup::AllContactsId && group->getId() != IGroup::FavoritesId)
            ids << group->getId();
    }
    return ids;
}

bool TestGroupOrder::request(SessionManagerBase* session, const QString& verb, const QString& target)
{
    bool success = false;
    // Counting replies makes a missing or doubled reply count as failure, not only an unsuccessful
    // one.
    int answers = 0;
    session->channel()->request(ContactsWords::Area, verb, target, QVariantMap(), this,
                                [&](const Vyx::Backend::Reply& reply) {
                                    success = reply.success;
                                    ++answers;
                                });
    // The reply arrives only while the scheduler runs, so success and answers are read afterwards.
    m_Service->scheduler()->runUntilIdle();
    return answers == 1 && success;
}

void TestGroupOrder::movesReachEverySession_data()
{
    // alice's groups: 1 Team, 2 Friends, 3 External.
    QTest::addColumn<QString>("verb");
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<bool>("numbered"); // the groups numbered 1, 2, 3 by an earlier move
    QTest::addColumn<int>("changes");   // qValueChanged() in the other session
    // changes counts the groups whose q differs after renumbering: 1, 2, 3 to 2, 1, 3 changes
    // groups 1 and 2, so 2.
    QTest::newRow("up: the middle") << ContactsWords::Verb::MoveUp << 2 << QList<int>{2, 1, 3} << true << 2;
    QTest::newRow("up: the last") << ContactsWords::Verb::MoveUp << 3 << QList<int>{1, 3, 2} << true << 2;
    // 3, 1, 2 gives all three groups new values (3 to 1, 1 to 2, 2 to 3), so 3.
    QTest::newRow("first: the last") << ContactsWords::Verb::MoveFirst << 3 << QList<int>{3, 1, 2} << true << 3;
    QTest::newRow("down: the first") << ContactsWords::Verb::MoveDown << 1 << QList<int>{2, 1, 3} << true << 2;
    QTest::newRow("last: the first") << ContactsWords::Verb::MoveLast << 1 << QList<int>{2, 3, 1} << true << 3;
    // Moving the first up, or the last down to last, keeps every value, so no change and no
    // groupsReordered.
    QTest::newRow("up: the first") << ContactsWords::Verb::MoveUp << 1 << QList<int>{1, 2, 3} << true << 0;
    QTest::newRow("last: the last") << ContactsWords::Verb::MoveLast << 3 << QList<int>{1, 2, 3} << true << 0;
    // At sign-in the groups stand numbered as the directory lists them.
    QTest::newRow("first move: up the middle") << ContactsWords::Verb::MoveUp << 2 << QList<int>{2, 1, 3} << false << 2;
    // Without the earlier move the results are the same, since the groups already hold 1, 2, 3 at
    // sign-in.
    QTest::newRow("first move: up the first") << ContactsWords::Verb::MoveUp << 1 << QList<int>{1, 2, 3} << false << 0;
}

void TestGroupOrder::movesReachEverySession()
{
    QFETCH(QString, verb);
    QFETCH(int, group);
    QFETCH(QList<int>, expected);
    QFETCH(bool, numbered);
    QFETCH(int, changes);
    Vyx::Client* first = newClient();
    SessionManagerBase* alice = signIn(first, QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* second = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(newClient(), QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && second && bob);
    QAbstractItemModelTester tester(second->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(order(alice), (QList<int>{1, 2, 3}));
    // Checks that q values start equal to the ids, which the change counts above rely on.
    for (int id : {1, 2, 3})
        QCOMPARE(second->contactsManager()->getGroup(id)->qValue(), id);
    const QList<int> bobsBefore = order(bob);
    if (numbered)
        QVERIFY(request(alice, ContactsWords::Verb::MoveUp, QStringLiteral("g1")));
    // The spy and counters are set up after the earlier move so only the tested move is counted.
    QSignalSpy reordered(second->contactsManager().data(), &Vyx::Contacts::Contacts::groupsReordered);
    int qChanges = 0;
    for (const GroupPtr& each : second->contactsManager()->groups())
        connect(each.data(), &IGroup::qValueChanged, this, [&qChanges] { ++qChanges; });

    // As the menu's command does it: the group's own slot.
    GroupPtr mine = alice->contactsManager()->getGroup(group);
    QVERIFY(mine);
    // The group's slotOfVerb carry the verbs' names in the code's spelling.
    const QHash<QString, QByteArray> slotOfVerb{{ContactsWords::Verb::MoveFirst, "moveFirst"},
                                                {ContactsWords::Verb::MoveUp, "moveUp"},
                                                {ContactsWords::Verb::MoveDown, "moveDown"},
                                                {ContactsWords::Verb::MoveLast, "moveLast"}};
    QVERIFY(slotOfVerb.contains(verb));
    const QByteArray slot = slotOfVerb.value(verb);
    // Calls the slot by name, as the menu does; invokeMethod returns false if the group has no
    // such invokable slot.
    QVERIFY(QMetaObject::invokeMethod(mine.data(), slot.constData()));
    m_Service->scheduler()->runUntilIdle();

    QCOMPARE(order(alice), expected);
    QCOMPARE(order(second), expected);
    QCOMPARE(listOrder(second), expected);
    // groupsReordered fires once for a move that changes anything, never for one that changes
    // nothing.
    QCOMPARE(reordered.count(), changes > 0 ? 1 : 0);
    QCOMPARE(qChanges, changes);
    // After any move the groups are numbered 1 to n in their new order.
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(second->contactsManager()->getGroup(expected.at(i))->qValue(), i + 1);
    QCOMPARE(order(bob), bobsBefore);

    // Kept for the account's next sign-in.
    first->signout();
    m_Service->scheduler()->runUntilIdle();
    SessionManagerBase* again = signIn(first, QStringLiteral("alice@demo.tavo"));
    QVERIFY(again);
    // The next sign-in loads the stored values, so the new order was kept by the service.
    QCOMPARE(order(again), expected);
}

void TestGroupOrder::refusedMovesChangeNothing_data()
{
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("readOnly");
    // Targets must be g followed by an id of one of the account's own groups; every other form is
    // refused.
    QTest::newRow("unknown group") << ContactsWords::Verb::MoveUp << "g99" << false;
    QTest::newRow("no target") << ContactsWords::Verb::MoveFirst << "" << false;
    QTest::newRow("no g") << ContactsWords::Verb::MoveDown << "2" << false;
    QTest::newRow("negative") << ContactsWords::Verb::MoveLast << "g-2" << false;
    QTest::newRow("huge") << ContactsWords::Verb::MoveUp << "g99999999999999999999" << false;
    QTest::newRow("markup") << ContactsWords::Verb::MoveUp << "g<b>2</b>" << false;
    QTest::newRow("10,000 characters") << ContactsWords::Verb::MoveUp << QString(10000, QLatin1Char('2')) << false;
    // An id the row names as built in cannot be moved like the user's groups.
    QTest::newRow("built-in all contacts") << ContactsWords::Verb::MoveFirst << "g16777203" << false;
    // A valid target, refused only because the service holds the roster read-only.
    QTest::newRow("read-only roster") << ContactsWords::Verb::MoveUp << "g2" << true;
}

void TestGroupOrder::refusedMovesChangeNothing()
{
    QFETCH(QString, verb);
    QFETCH(QString, target);
    QFETCH(bool, readOnly);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* second = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice && second);
    if (readOnly) {
        // Made read-only on the service after both sessions signed in; the scheduler then runs so
        // both see it before the move.
        Vyx::Service::ContactsArea::setReadOnly(m_Service, QStringLiteral("alice@demo.tavo"), true);
        m_Service->scheduler()->runUntilIdle();
    }
    QSignalSpy reordered(second->contactsManager().data(), &Vyx::Contacts::Contacts::groupsReordered);
    // A refused move changes no order and sends no reorder to the other session.
    QVERIFY(!request(alice, verb, target));
    QCOMPARE(reordered.count(), 0);
    QCOMPARE(order(alice), (QList<int>{1, 2, 3}));
    QCOMPARE(order(second), (QList<int>{1, 2, 3}));
}

void TestGroupOrder::serviceValuesOrderStably_data()
{
    // q values for the groups 1, 2, 3 (given in that order).
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("expected");
    // Group 1 gets 3, group 2 gets 1, group 3 gets 2, so by value the order is 2, 3, 1.
    QTest::newRow("3, 1, 2") << QList<int>{3, 1, 2} << QList<int>{2, 3, 1};
    // Given one at a time (the groups start at 1, 2, 3): equal values keep
    // the order they stood in before (1 goes after 2 and 3; then 2 after
    // 3 and still before 1 ...).
    QTest::newRow("all equal") << QList<int>{5, 5, 5} << QList<int>{3, 2, 1};
    // Group 1 at 7 sorts 2, 3, 1; group 2 at 7 gives 3, then 2 before 1 as before; group 3 at 1
    // keeps 3, 2, 1.
    QTest::newRow("two equal first") << QList<int>{7, 7, 1} << QList<int>{3, 2, 1};
    QTest::newRow("two equal last") << QList<int>{1, 4, 4} << QList<int>{1, 3, 2};
    // The extreme ints sort like any others: min for group 2, 0 for group 3, max for group 1.
    QTest::newRow("int's ends") << QList<int>{std::numeric_limits<int>::max(), std::numeric_limits<int>::min(), 0}
                                << QList<int>{2, 3, 1};
    QTest::newRow("negative") << QList<int>{-1, -3, -2} << QList<int>{2, 3, 1};
}

// A script (another program of the account) gives the groups any q values:
// the sessions order them by value, equal ones in their earlier order, and
// a move numbers them afresh from there.
void TestGroupOrder::serviceValuesOrderStably()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, expected);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* second = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice && second);
    // This tester watches the groups model rather than the contact list model.
    QAbstractItemModelTester tester(second->contactsManager()->getModel(Vyx::Contacts::Contacts::GroupsModel),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    // Each call changes one group's value on the service; all are made before any session hears of
    // them.
    for (int i = 0; i < values.size(); ++i)
        QVERIFY(
            Vyx::Service::ContactsArea::setGroupQ(m_Service, QStringLiteral("alice@demo.tavo"), i + 1, values.at(i)));
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(order(alice), expected);
    QCOMPARE(order(second), expected);
    QCOMPARE(listOrder(second), expected);

    // Moving the last one first: the others keep their order.
    QVERIFY(request(alice, ContactsWords::Verb::MoveFirst, QStringLiteral("g%1").arg(expected.last())));
    // The last group goes first and the other two keep their order, e.g. 3, 2, 1 becomes 1, 3, 2.
    const QList<int> moved = QList<int>{expected.last(), expected.at(0), expected.at(1)};
    QCOMPARE(order(second), moved);
    // The move renumbers from 1, whatever values the script gave before.
    QCOMPARE(second->contactsManager()->getGroup(moved.first())->qValue(), 1);
    // The account has no group 99, so setGroupQ reports failure.
    QVERIFY(!Vyx::Service::ContactsArea::setGroupQ(m_Service, QStringLiteral("alice@demo.tavo"), 99, 1));
}

void TestGroupOrder::hostileOrderEventsKeepTheList_data()
{
    QTest::addColumn<QVariant>("groups"); // the event's "groups"
    QTest::addColumn<QList<int>>("expected");
    QTest::addColumn<int>("reorders");
    // Builds one list entry as a map of id and q.
    const auto entry = [](const QVariant& id, const QVariant& q) {
        return QVariant(QVariantMap{{Vyx::Backend::Keys::Id, id}, {ContactsWords::Field::Q, q}});
    };
    QTest::newRow("no list") << QVariant() << QList<int>{1, 2, 3} << 0;
    QTest::newRow("a text for a list") << QVariant("g1") << QList<int>{1, 2, 3} << 0;
    // Entries whose q is a word, a list, NaN or missing are skipped; with nothing left there is no
    // reorder.
    QTest::newRow("q as a word") << QVariant(QVariantList{entry(1, "first")}) << QList<int>{1, 2, 3} << 0;
    QTest::newRow("no q") << QVariant(QVariantList{QVariantMap{{Vyx::Backend::Keys::Id, 1}}}) << QList<int>{1, 2, 3}
                          << 0;
    QTest::newRow("q as a list") << QVariant(QVariantList{entry(1, QVariantList{9})}) << QList<int>{1, 2, 3} << 0;
    QTest::newRow("NaN") << QVariant(QVariantList{entry(1, qQNaN())}) << QList<int>{1, 2, 3} << 0;
    // Entries for unknown groups and built-in ones are skipped the same way.
    QTest::newRow("unknown group") << QVariant(QVariantList{entry(99, 5)}) << QList<int>{1, 2, 3} << 0;
    QTest::newRow("built-in group") << QVariant(QVariantList{entry(IGroup::AllContactsId, -5)}) << QList<int>{1, 2, 3}
                                    << 0;
    // A value far beyond int still sorts group 1 last without breaking the list.
    QTest::newRow("far beyond int") << QVariant(QVariantList{entry(1, 1e300)}) << QList<int>{2, 3, 1} << 1;
    QTest::newRow("far below int") << QVariant(QVariantList{entry(3, -1e300)}) << QList<int>{3, 1, 2} << 1;
    // The expected 2, 3, 1 keeps 2 ahead of 3, so -0.9 is not ordered below -0.5.
    QTest::newRow("fractions") << QVariant(QVariantList{entry(2, -0.5), entry(3, -0.9)}) << QList<int>{2, 3, 1} << 1;
    // Digits in text count as the number 9, unlike the word in the row above.
    QTest::newRow("a number as text") << QVariant(QVariantList{entry(1, "9")}) << QList<int>{2, 3, 1} << 1;
    // Group 1 ends first, as its later value -9 would place it, with one reorder.
    QTest::newRow("repeated group") << QVariant(QVariantList{entry(1, 9), entry(1, -9)}) << QList<int>{1, 2, 3} << 1;
    // Only group 2's -4 is used; the word and the bare number beside it are skipped.
    QTest::newRow("good beside bad") << QVariant(QVariantList{entry(1, "x"), entry(2, -4), QVariant(7)})
                                     << QList<int>{2, 1, 3} << 1;
}

void TestGroupOrder::hostileOrderEventsKeepTheList()
{
    QFETCH(QVariant, groups);
    QFETCH(QList<int>, expected);
    QFETCH(int, reorders);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice);
    QAbstractItemModelTester tester(alice->contactsManager()->getModel(Vyx::Contacts::Contacts::ContactListModel),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reordered(alice->contactsManager().data(), &Vyx::Contacts::Contacts::groupsReordered);
    QVariantMap data;
    // An invalid QVariant leaves the key out of the event entirely, instead of storing it empty.
    if (groups.isValid())
        data.insert(ContactsWords::Field::Groups, groups);
    // The event is handed to the contacts manager directly, as if the service had sent it.
    alice->contactsManager()->handleEvent(
        Vyx::Backend::Event{ContactsWords::Area, ContactsWords::Event::GroupOrder, QString(), data});
    QCOMPARE(reordered.count(), reorders);
    QCOMPARE(order(alice), expected);
    // The model's group rows must follow the same order as groups().
    QCOMPARE(listOrder(alice), expected);
}

void TestGroupOrder::newGroupGoesLast()
{
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* second = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    QVERIFY(alice && second);
    // Leaves the order 3, 1, 2 with q values 1, 2, 3 before the group is added.
    QVERIFY(request(alice, ContactsWords::Verb::MoveFirst, QStringLiteral("g3")));
    alice->contactsManager()->addGroup(QStringLiteral("Newcomers"));
    m_Service->scheduler()->runUntilIdle();
    const QList<int> seen = order(second);
    // The new group's id is not known here, so it is found by position and checked by name.
    QCOMPARE(seen.size(), 4);
    QCOMPARE(seen.mid(0, 3), (QList<int>{3, 1, 2}));
    QCOMPARE(second->contactsManager()->getGroup(seen.last())->getName(), QStringLiteral("Newcomers"));
    // It gets the next value after the highest, 4, so it sorts after the moved groups.
    QCOMPARE(second->contactsManager()->getGroup(seen.last())->qValue(), 4);
    QCOMPARE(order(alice), seen);
}

void TestGroupOrder::scriptGivesQValues_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<int>>("expected");
    // "group-q" takes a group id and an int value; -1 on group 3 puts it first.
    QTest::newRow("below all") << "group-q 3 -1" << true << QList<int>{3, 1, 2};
    // A leading account limits the line to that account; group 1 at 9 goes last.
    QTest::newRow("for one account") << "@alice@demo.tavo group-q 1 9" << true << QList<int>{2, 3, 1};
    // Group 3 at 1 ties with group 1, which stood first, so the order becomes 1, 3, 2.
    QTest::newRow("repeated value") << "group-q 3 1" << true << QList<int>{1, 3, 2};
    // An unknown group is accepted as a line yet changes nothing.
    QTest::newRow("unknown group") << "group-q 99 1" << true << QList<int>{1, 2, 3};
    QTest::newRow("no arguments") << "group-q" << false << QList<int>{1, 2, 3};
    QTest::newRow("no value") << "group-q 1" << false << QList<int>{1, 2, 3};
    QTest::newRow("a word for the group") << "group-q Team 1" << false << QList<int>{1, 2, 3};
    QTest::newRow("a word for the value") << "group-q 1 first" << false << QList<int>{1, 2, 3};
    // 99999999999 does not fit an int, so the line is refused.
    QTest::newRow("beyond int") << "group-q 1 99999999999" << false << QList<int>{1, 2, 3};
    QTest::newRow("three arguments") << "group-q 1 2 3" << false << QList<int>{1, 2, 3};
}

void TestGroupOrder::scriptGivesQValues()
{
    QFETCH(QString, line);
    QFETCH(bool, accepted);
    QFETCH(QList<int>, expected);
    SessionManagerBase* alice = signIn(newClient(), QStringLiteral("alice@demo.tavo"));
    SessionManagerBase* bob = signIn(newClient(), QStringLiteral("bob@demo.tavo"));
    QVERIFY(alice && bob);
    const QList<int> bobsBefore = order(bob);
    Vyx::Service::Script script(m_Service);
    QString error;
    // run returns whether the line was accepted and fills error exactly when it was refused.
    QCOMPARE(script.run(line, nullptr, &error), accepted);
    QCOMPARE(error.isEmpty(), accepted);
    m_Service->scheduler()->runUntilIdle();
    QCOMPARE(order(alice), expected);
    // bob's order must not change for any of the lines.
    QCOMPARE(order(bob), bobsBefore);
}

QTEST_MAIN(TestGroupOrder)
#include "tst_group_order.moc"
