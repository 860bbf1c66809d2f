// The user's own groups: the start's groups in q order (equal ones in the
// service's order), a new group after the equal and smaller ones, removal and
// renaming by id, the service's new order with hostile entries left out, the
// open state at the start and later, memberships, and the user's renaming,
// moving and opening sent as commands.

#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IGroup.h>
#include <Vyx/Contacts/RosterCommands.h>
#include <Vyx/Contacts/UserGroups.h>

#include <QJsonDocument>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using Vyx::Contacts::ContactTable;
using Vyx::Contacts::IGroup;
using Vyx::Contacts::RosterCommands;
using Vyx::Contacts::UserGroups;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

namespace {

// Builds one group record as the service sends it, with the member ids under "contacts". An
// invalid q leaves out the "q" key entirely, so rows can test a missing q apart from a present but
// hostile one.
QVariantMap group(int id, const QString& name, const QVariant& q, const QVariantList& members = {})
{
    QVariantMap record{{"id", id}, {"name", name}, {"contacts", members}};
    if (q.isValid())
        record.insert("q", q);
    return record;
}

// Lists the groups in list order as "name:q", so one comparison checks both the order and the q
// each group ended with. For example, A at 10 followed by B at 20 gives {"A:10", "B:20"}.
QStringList namesOf(const UserGroups& groups)
{
    QStringList names;
    for (const IGroup* each : groups.list())
        names << QStringLiteral("%1:%2").arg(each->getName()).arg(each->qValue());
    return names;
}

} // namespace

// Every slot works on a fresh owner, command sender and group list made in init and deleted in
// cleanup, so nothing carries over from one data row to the next.
class TestUserGroups : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startInQOrder_data();
    void startInQOrder();
    void addedAtItsPlace_data();
    void addedAtItsPlace();
    void takenAndRenamed();
    void newOrder_data();
    void newOrder();
    void openState_data();
    void openState();
    void memberships();
    void userChangesAreCommands();

private:
    // Parent of the command sender, the group list and, as startInQOrder checks, every received
    // group. Deleting it in cleanup frees them all at once.
    QObject* m_Owner = nullptr;
    ContactTable m_Table;
    RosterCommands* m_Commands = nullptr;
    UserGroups* m_Groups = nullptr;
    // Holds each command the groups send, flattened to "verb target compact-JSON" in the order
    // sent. userChangesAreCommands compares the whole list, and openState expects it to stay
    // empty.
    QStringList m_Sent;
};

void TestUserGroups::init()
{
    m_Owner = new QObject;
    m_Sent.clear();
    // The send function records instead of sending and ignores the reply handler. No command here
    // is ever answered, so group state changes only through receive, add, rename, take,
    // applyOrder, applyOpen and setGroupsOf.
    m_Commands = new RosterCommands(
        m_Table,
        [this](const QString& verb, const QString& target, const QVariantMap& arguments,
               Vyx::Backend::Channel::ReplyHandler) {
            m_Sent << verb + QLatin1Char(' ') + target + QLatin1Char(' ')
                          + QString::fromUtf8(QJsonDocument::fromVariant(arguments).toJson(QJsonDocument::Compact));
        },
        m_Owner);
    m_Groups = new UserGroups(m_Commands, m_Owner);
}

void TestUserGroups::cleanup()
{
    // Deleting the owner deletes the commands, the groups and their children. m_Table is a plain
    // member and is not reset between slots.
    delete m_Owner;
}

void TestUserGroups::startInQOrder_data()
{
    QTest::addColumn<QVariantList>("records");
    QTest::addColumn<QStringList>("order");
    // Groups are sorted by ascending q, whatever order they arrive in.
    QTest::newRow("by q") << QVariantList{group(1, "C", 30), group(2, "A", 10), group(3, "B", 20)}
                          << QStringList{"A:10", "B:20", "C:30"};
    // The sort is stable. X and Y share q 5, so after Z at 1 they keep the order the service sent
    // them in.
    QTest::newRow("equal q: the service's order")
        << QVariantList{group(1, "X", 5), group(2, "Y", 5), group(3, "Z", 1)} << QStringList{"Z:1", "X:5", "Y:5"};
    // A q given as text, left out or NaN counts as 0, while a negative q is kept. Neg at -2
    // therefore sorts first, and the three zeros keep their received order.
    QTest::newRow("hostile q: 0") << QVariantList{group(1, "Text", "high"), group(2, "None", QVariant()),
                                                  group(3, "NaN", qQNaN()), group(4, "Neg", -2)}
                                  << QStringList{"Neg:-2", "Text:0", "None:0", "NaN:0"};
    // A q beyond int range is clamped to the int limits, and a fraction is dropped, so 2.9 becomes
    // 2.
    QTest::newRow("beyond int, fractions")
        << QVariantList{group(1, "Big", 1e300), group(2, "Small", -1e300), group(3, "Half", 2.9)}
        << QStringList{QStringLiteral("Small:%1").arg(std::numeric_limits<int>::min()), "Half:2",
                       QStringLiteral("Big:%1").arg(std::numeric_limits<int>::max())};
    // Each entry that is not a map still becomes a group, with an empty name and q 0.
    QTest::newRow("not records") << QVariantList{QStringLiteral("group"), 7} << QStringList{":0", ":0"};
    QTest::newRow("none") << QVariantList() << QStringList();
}

void TestUserGroups::startInQOrder()
{
    QFETCH(QVariantList, records);
    QFETCH(QStringList, order);
    m_Groups->receive(records);
    QCOMPARE(namesOf(*m_Groups), order);
    for (IGroup* each : m_Groups->list()) {
        QCOMPARE(each->parent(), m_Owner); // the manager's, as its contacts
        // Every group that arrives through receive is marked as served.
        QVERIFY(each->isServed());
    }
}

void TestUserGroups::addedAtItsPlace_data()
{
    QTest::addColumn<QVariant>("q");
    QTest::addColumn<QStringList>("order");
    // A new group goes after every group whose q is smaller or equal and before the first larger
    // one. Here q 1 is smaller than all of them, so it goes first.
    QTest::newRow("first") << QVariant(1) << QStringList{"New:1", "A:10", "B:20", "C:20"};
    // With q 20 it lands behind both B and C, which already hold 20.
    QTest::newRow("after equal ones") << QVariant(20) << QStringList{"A:10", "B:20", "C:20", "New:20"};
    QTest::newRow("between") << QVariant(15) << QStringList{"A:10", "New:15", "B:20", "C:20"};
    // A missing q and a q that is not a number both count as 0, which puts the group in front of
    // every existing q.
    QTest::newRow("no q: 0, first") << QVariant() << QStringList{"New:0", "A:10", "B:20", "C:20"};
    QTest::newRow("q of markup: 0") << QVariant("<b>9</b>") << QStringList{"New:0", "A:10", "B:20", "C:20"};
}

void TestUserGroups::addedAtItsPlace()
{
    QFETCH(QVariant, q);
    QFETCH(QStringList, order);
    m_Groups->receive({group(1, "A", 10), group(2, "B", 20), group(3, "C", 20)});
    // add returns the group it created, and that group keeps the id from the record.
    IGroup* added = m_Groups->add(group(9, "New", q));
    QVERIFY(added);
    QCOMPARE(added->getId(), 9);
    QCOMPARE(namesOf(*m_Groups), order);
}

void TestUserGroups::takenAndRenamed()
{
    m_Groups->receive({group(1, "A", 10), group(2, "B", 20)});
    QSignalSpy renamed(m_Groups, &UserGroups::groupRenamed);
    // A rename by id stores the name as given, markup included, and emits groupRenamed once with
    // that id.
    m_Groups->rename(2, QStringLiteral("<i>Bee</i>"));
    QCOMPARE(renamed.count(), 1);
    QCOMPARE(renamed.at(0).at(0).toInt(), 2);
    QCOMPARE(m_Groups->list().at(1)->getName(), QStringLiteral("<i>Bee</i>"));
    // An unknown id renames nothing and emits nothing, so the count stays at 1.
    m_Groups->rename(77, QStringLiteral("Nobody"));
    QCOMPARE(renamed.count(), 1);

    // Taking an unknown id returns null and leaves the list alone.
    QVERIFY(!m_Groups->take(77));
    // take removes the group from the list and returns it. The test deletes the returned group
    // itself.
    IGroup* taken = m_Groups->take(1);
    QVERIFY(taken);
    QCOMPARE(taken->getName(), QStringLiteral("A"));
    QCOMPARE(namesOf(*m_Groups), QStringList{"<i>Bee</i>:20"});
    delete taken;
}

void TestUserGroups::newOrder_data()
{
    QTest::addColumn<QVariantList>("records");
    QTest::addColumn<QStringList>("order");
    QTest::addColumn<bool>("reordered");
    // Each applyOrder entry gives only an id and a new q. A moves to 30 and C to 10, while B keeps
    // 20, so the list re-sorts to C, B, A and groupsReordered fires once.
    QTest::newRow("reversed") << QVariantList{QVariantMap{{"id", 1}, {"q", 30}}, QVariantMap{{"id", 3}, {"q", 10}}}
                              << QStringList{"C:10", "B:20", "A:30"} << true;
    // An entry that gives a group the q it already has changes nothing, and no signal fires.
    QTest::newRow("same values: nothing")
        << QVariantList{QVariantMap{{"id", 1}, {"q", 10}}} << QStringList{"A:10", "B:20", "C:30"} << false;
    // Id 99 is unknown and both entries for id 2 lack a usable q, so all three are skipped. Only C
    // changes, to 5, which moves it to the front.
    QTest::newRow("unknown group and no q left out")
        << QVariantList{QVariantMap{{"id", 99}, {"q", 1}}, QVariantMap{{"id", 2}, {"q", "soon"}},
                        QVariantMap{{"id", 2}}, QVariantMap{{"id", 3}, {"q", 5}}}
        << QStringList{"C:5", "A:10", "B:20"} << true;
    QTest::newRow("garbage only") << QVariantList{QStringLiteral("x"), QVariantList{1}, QVariantMap()}
                                  << QStringList{"A:10", "B:20", "C:30"} << false;
}

void TestUserGroups::newOrder()
{
    QFETCH(QVariantList, records);
    QFETCH(QStringList, order);
    QFETCH(bool, reordered);
    m_Groups->receive({group(1, "A", 10), group(2, "B", 20), group(3, "C", 30)});
    // The list stands in its new order when a group tells its change.
    QList<QStringList> seen;
    for (IGroup* each : m_Groups->list())
        connect(each, &IGroup::qValueChanged, this, [this, &seen] {
            QStringList names;
            for (const IGroup* group : m_Groups->list())
                names << group->getName();
            seen << names;
        });
    QSignalSpy told(m_Groups, &UserGroups::groupsReordered);
    m_Groups->applyOrder(records);
    QCOMPARE(namesOf(*m_Groups), order);
    QCOMPARE(told.count(), reordered ? 1 : 0);
    QStringList names;
    for (const QString& each : order)
        names << each.section(QLatin1Char(':'), 0, 0);
    // The groups announce a q change exactly in the rows that reorder the list.
    QCOMPARE(seen.isEmpty(), !reordered);
    // Every snapshot already equals the final order, so the list is re-sorted before any group
    // signals its new q.
    for (const QStringList& atChange : qAsConst(seen))
        QCOMPARE(atChange, names);
}

void TestUserGroups::openState_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("data");
    QTest::addColumn<QString>("open"); // of groups 1, 2 and the built-in one, "1" open
    const int builtIn = IGroup::FavoritesId;
    // At the start, each id in "closed-groups" starts closed. This includes the built-in group
    // handed to applyOpen, so group 2 and the built-in one close while group 1 stays open.
    QTest::newRow("start: the listed closed")
        << ContactsWords::Event::Groups << QVariantMap{{"closed-groups", QVariantList{2, builtIn}}} << "100";
    QTest::newRow("start: none closed") << ContactsWords::Event::Groups << QVariantMap() << "111";
    // A closed-groups value that is not a list is ignored, and every group stays open.
    QTest::newRow("start: garbage") << ContactsWords::Event::Groups << QVariantMap{{"closed-groups", "2"}} << "111";
    // A later GroupOpen event sets the state of the one group whose id it names.
    QTest::newRow("later: one closed") << ContactsWords::Event::GroupOpen << QVariantMap{{"group", 1}, {"open", false}}
                                       << "011";
    QTest::newRow("later: built-in closed")
        << ContactsWords::Event::GroupOpen << QVariantMap{{"group", builtIn}, {"open", false}} << "110";
    // An unknown id changes no group.
    QTest::newRow("later: unknown group")
        << ContactsWords::Event::GroupOpen << QVariantMap{{"group", 77}, {"open", false}} << "111";
}

void TestUserGroups::openState()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, data);
    QFETCH(QString, open);
    m_Groups->receive({group(1, "A", 10), group(2, "B", 20)});
    // The built-in group is not in the list. It reaches applyOpen only through the extra groups
    // passed alongside the event.
    IGroup builtIn(IGroup::FavoritesId, QStringLiteral("Favorites"));
    // The event is built from area, kind, an empty target and the row's data.
    m_Groups->applyOpen({ContactsWords::Area, kind, QString(), data}, {&builtIn});
    const QString state = QString::number(m_Groups->list().at(0)->isOpen())
                          + QString::number(m_Groups->list().at(1)->isOpen()) + QString::number(builtIn.isOpen());
    QCOMPARE(state, open);
    QVERIFY(m_Sent.isEmpty()); // the service's word is not sent back
}

void TestUserGroups::memberships()
{
    m_Groups->receive({group(1, "A", 10, {5, 6}), group(2, "B", 20, {6})});
    // setGroupsOf gives a contact its full set of groups. Contact 5 leaves A and joins B, where it
    // is appended after 6.
    QVERIFY(m_Groups->setGroupsOf(5, {2}));
    QCOMPARE(m_Groups->list().at(0)->members(), (QList<int>{6}));
    QCOMPARE(m_Groups->list().at(1)->members(), (QList<int>{6, 5}));
    // Because one of the ids is unknown, the whole call fails and contact 5 stays in B only.
    QVERIFY(!m_Groups->setGroupsOf(5, {2, 99})); // an unknown group changes nothing
    // An empty set takes contact 6 out of every group. Then removeMember takes 5 out of B, leaving
    // both groups empty.
    QVERIFY(m_Groups->setGroupsOf(6, {}));
    m_Groups->removeMember(5);
    QCOMPARE(m_Groups->list().at(0)->members(), QList<int>());
    QCOMPARE(m_Groups->list().at(1)->members(), QList<int>());
}

void TestUserGroups::userChangesAreCommands()
{
    // Group id 4 is addressed as the target "g4" in the rename and move commands.
    m_Groups->receive({group(4, "A", 10)});
    IGroup* mine = m_Groups->list().at(0);
    IGroup builtIn(IGroup::AllContactsId, QStringLiteral("All Contacts"));
    // watchOpen hooks a group that lives outside the list, so its open changes are sent as
    // commands too.
    m_Groups->watchOpen(&builtIn);

    mine->setName(QStringLiteral("Team"));
    QCOMPARE(mine->getName(), QStringLiteral("A")); // renamed when the service says so
    mine->moveFirst();
    mine->moveUp();
    mine->moveDown();
    mine->moveLast();
    // moveRequested with 7 or -1 matches no move, so nothing is sent; the expected list holds only
    // the four move commands.
    emit mine->moveRequested(7); // no such move
    emit mine->moveRequested(-1);
    // Open changes go out as set-group-open with an empty target, hence the double space, and
    // carry the id as a plain number in the arguments: 4 rather than "g4".
    mine->setOpen(false);
    builtIn.setOpen(false);
    QCOMPARE(
        m_Sent,
        (QStringList{R"(rename-group g4 {"name":"Team"})", "move-first g4 {}", "move-up g4 {}", "move-down g4 {}",
                     "move-last g4 {}", R"(set-group-open  {"group":4,"open":false})",
                     QStringLiteral(R"(set-group-open  {"group":%1,"open":false})").arg(int(IGroup::AllContactsId))}));
}

QTEST_GUILESS_MAIN(TestUserGroups)
#include "tst_user_groups.moc"
