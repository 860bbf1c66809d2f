// The checkable member list of the room configuration dialog, under the
// item-model tester: rows by contact name or raw id, the check states that
// pick the members to remove, the roles and flags it answers, and hostile
// ids kept exactly as they came.

#include "Models/Chat/room_members_model.h"

#include <Vyx/Client.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Service/Clock.h>
#include <Vyx/Service/DemoData.h>
#include <Vyx/Service/Scheduler.h>
#include <Vyx/Service/Service.h>
#include <Vyx/Sessions/SessionManagerBase.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "demo_credentials.h"

using Models::Chat::RoomMembersModel;

class TestRoomMembersModel : public QObject
{
    Q_OBJECT

private slots:
    // Runs after every test function, so the objects one test's signIn created are gone before the
    // next test starts; tests that never call signIn leave the pointers null, and deleting null is
    // a no-op.
    void cleanup();
    void knownAndUnknownIds();
    void removeCheckedRows_data();
    void removeCheckedRows();
    void rolesAndFlags_data();
    void rolesAndFlags();
    void setDataRefusals_data();
    void setDataRefusals();
    void hostileIdsKeptAsGiven_data();
    void hostileIdsKeptAsGiven();

private:
    Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> signIn();

    // The clock, service and client are owned here as raw pointers: set only by signIn and freed
    // by cleanup.
    Vyx::Service::ManualClock* m_Clock = nullptr;
    Vyx::Service::Service* m_Service = nullptr;
    Vyx::Client* m_Client = nullptr;
};

void TestRoomMembersModel::cleanup()
{
    // Freed in the reverse of the order signIn builds them, so the client goes before the service
    // it was given, and the service before its clock.
    delete m_Client;
    m_Client = nullptr;
    delete m_Service;
    m_Service = nullptr;
    delete m_Clock;
    m_Clock = nullptr;
}

// Builds a demo service on a manual clock, signs in a client, and hands back that session's
// contacts, or an empty pointer if signin returns false or the session is not signed in.
Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> TestRoomMembersModel::signIn()
{
    m_Clock = new Vyx::Service::ManualClock(nullptr);
    m_Service = new Vyx::Service::Service(Vyx::Service::DemoData::builtIn(), Vyx::Service::Timing::immediate(), nullptr,
                                          m_Clock);
    m_Client = new Vyx::Client(nullptr, nullptr, QString(), m_Service);
    if (!m_Client->signin(TestSupport::credentialsFor(QStringLiteral("alice@demo.tavo")), nullptr,
                          QStringLiteral("demo.tavo"), nullptr))
        return {};
    // Runs the scheduler until it is idle, so the queued sign-in work has run before the session
    // is checked.
    m_Service->scheduler()->runUntilIdle();
    Vyx::Sessions::SessionManagerBase* session = m_Client->currentSession();
    return session && session->isSignedIn() ? session->contactsManager()
                                            : Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts>();
}

void TestRoomMembersModel::knownAndUnknownIds()
{
    const Vyx::Utils::SharedPointer<Vyx::Contacts::Contacts> contacts = signIn();
    QVERIFY(contacts);
    // The only test with a real contacts manager, so it can check a name lookup; the others pass
    // empty contacts and see raw ids.
    RoomMembersModel model(contacts, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    model.addMembers({QStringLiteral("bob@demo.tavo"), QStringLiteral("stranger@elsewhere.example")});
    QCOMPARE(model.rowCount(), 2);
    // Each id gets its own rowsInserted, so two ids give two signals, not one range of two rows.
    QCOMPARE(inserted.size(), 2);
    // A known contact shows its contact name, while an id the contacts do not know shows the id
    // itself.
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("Bob Baker"));
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("stranger@elsewhere.example"));
    for (int row = 0; row < 2; ++row)
        QCOMPARE(model.data(model.index(row), Qt::CheckStateRole).toInt(), 0);
    QVERIFY(model.getCheckedMembers().isEmpty());
}

void TestRoomMembersModel::removeCheckedRows_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QList<int>>("checked");
    QTest::addColumn<QStringList>("remaining");
    const QStringList three{QStringLiteral("a@x"), QStringLiteral("b@x"), QStringLiteral("c@x")};
    // The checked rows are listed in ascending order, so the expected checked ids follow list
    // order. Example: rows 0 and 2 of three give "a@x" and "c@x", two removals, and "b@x" left.
    QTest::newRow("rows 0 and 2 of three") << three << QList<int>{0, 2} << QStringList{QStringLiteral("b@x")};
    QTest::newRow("none") << three << QList<int>{} << three;
    QTest::newRow("all") << three << QList<int>{0, 1, 2} << QStringList{};
    QTest::newRow("two in a row") << three << QList<int>{1, 2} << QStringList{QStringLiteral("a@x")};
    QTest::newRow("empty list") << QStringList{} << QList<int>{} << QStringList{};
}

void TestRoomMembersModel::removeCheckedRows()
{
    QFETCH(QStringList, ids);
    QFETCH(QList<int>, checked);
    QFETCH(QStringList, remaining);
    // Empty contacts, so every row shows its raw id and the display text can be compared with the
    // ids given.
    RoomMembersModel model({}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addMembers(ids);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QStringList expected;
    for (int row : checked) {
        QVERIFY(model.setData(model.index(row), Qt::Checked, Qt::CheckStateRole));
        expected.append(ids.at(row));
    }
    // A check mark is stored without a dataChanged.
    QCOMPARE(changed.size(), 0);
    QCOMPARE(model.getCheckedMembers(), expected);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    model.removeCheckedMembers();
    // Each removed row brings its own rowsRemoved, so even rows 1 and 2 next to each other give
    // two signals.
    QCOMPARE(removed.size(), checked.size());
    QCOMPARE(model.rowCount(), remaining.size());
    for (int row = 0; row < remaining.size(); ++row) {
        QCOMPARE(model.data(model.index(row), Qt::DisplayRole).toString(), remaining.at(row));
        // Rows that survive the removal keep their unchecked state.
        QCOMPARE(model.data(model.index(row), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    }
    QVERIFY(model.getCheckedMembers().isEmpty());
}

void TestRoomMembersModel::rolesAndFlags_data()
{
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("answered");
    QTest::newRow("display") << int(Qt::DisplayRole) << true;
    QTest::newRow("check state") << int(Qt::CheckStateRole) << true;
    QTest::newRow("edit") << int(Qt::EditRole) << false;
    QTest::newRow("decoration") << int(Qt::DecorationRole) << false;
    QTest::newRow("tool tip") << int(Qt::ToolTipRole) << false;
    QTest::newRow("user") << int(Qt::UserRole) << false;
    QTest::newRow("negative") << -1 << false;
}

void TestRoomMembersModel::rolesAndFlags()
{
    QFETCH(int, role);
    QFETCH(bool, answered);
    RoomMembersModel model({}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addMembers({QStringLiteral("a@x")});
    // Only the display and check-state roles give a valid value; edit, decoration, tool tip, user
    // and negative roles all give an invalid QVariant.
    QCOMPARE(model.data(model.index(0), role).isValid(), answered);
    // Outside the list nothing is answered.
    QVERIFY(!model.data(model.index(1), role).isValid());
    QVERIFY(!model.data(QModelIndex(), role).isValid());
    // The same flag value is expected on the row itself and on the index reached through
    // sibling(0, 0), which points at the same cell.
    QCOMPARE(int(model.flags(model.index(0))), 49);
    QCOMPARE(int(model.flags(model.index(0).sibling(0, 0))), 49);
    // The root carries no flags (a list has no children to drop on).
    QCOMPARE(int(model.flags(QModelIndex())), 0);
}

void TestRoomMembersModel::setDataRefusals_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("role");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("check state, row 0") << 0 << int(Qt::CheckStateRole) << true;
    QTest::newRow("check state, last row") << 1 << int(Qt::CheckStateRole) << true;
    QTest::newRow("display role") << 0 << int(Qt::DisplayRole) << false;
    QTest::newRow("edit role") << 0 << int(Qt::EditRole) << false;
    QTest::newRow("row past the end") << 2 << int(Qt::CheckStateRole) << false;
    QTest::newRow("invalid index") << -1 << int(Qt::CheckStateRole) << false;
}

void TestRoomMembersModel::setDataRefusals()
{
    QFETCH(int, row);
    QFETCH(int, role);
    QFETCH(bool, accepted);
    RoomMembersModel model({}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addMembers({QStringLiteral("a@x"), QStringLiteral("b@x")});
    // Row -1 stands for an invalid QModelIndex, while row 2 asks index() for a row past the two
    // that exist.
    const QModelIndex index = row < 0 ? QModelIndex() : model.index(row, 0);
    QCOMPARE(model.setData(index, Qt::Checked, role), accepted);
    // An accepted check marks exactly one member; a refused one marks none.
    QCOMPARE(model.getCheckedMembers().size(), accepted ? 1 : 0);
    // Neither a refused write through the display or edit role nor an accepted check changes the
    // ids shown.
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("a@x"));
    QCOMPARE(model.data(model.index(1), Qt::DisplayRole).toString(), QStringLiteral("b@x"));
}

void TestRoomMembersModel::hostileIdsKeptAsGiven_data()
{
    QTest::addColumn<QString>("id");
    // These ids go in without contacts, so each must be shown, checked and removed exactly as
    // given.
    QTest::newRow("markup") << QStringLiteral("<b>bold</b><img src=x onerror=alert(1)>@x");
    QTest::newRow("control characters") << QStringLiteral("a\x01\x1b[31m\r\n\t@x");
    QTest::newRow("bidirectional") << QStringLiteral("\u202Eevil\u202C\u2067\u05D0@x");
    QTest::newRow("10000 characters") << QString(10000, QLatin1Char('m'));
    QTest::newRow("empty") << QString();
}

void TestRoomMembersModel::hostileIdsKeptAsGiven()
{
    QFETCH(QString, id);
    RoomMembersModel model({}, nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.addMembers({id, QStringLiteral("plain@x")});
    QCOMPARE(model.rowCount(), 2);
    // The display text is compared with the id in full, with no escaping, trimming or shortening.
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), id);
    QVERIFY(model.setData(model.index(0), Qt::Checked, Qt::CheckStateRole));
    // getCheckedMembers gives the id back unchanged, so it can be told apart from the plain
    // neighbour.
    QCOMPARE(model.getCheckedMembers(), QStringList{id});
    model.removeCheckedMembers();
    // After the hostile row is removed, "plain@x" moves up to row 0.
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0), Qt::DisplayRole).toString(), QStringLiteral("plain@x"));
}

// QTEST_MAIN supplies main for this one test class; the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestRoomMembersModel)
#include "tst_room_members_model.moc"
