// A session's parties in the contact list's order: by the first or the last
// name of the party's contact (its own name without one), moderators and
// sharers ahead when the account says so, the rows sorted again when the
// sort field changes; hostile names sort without harm. Under the model
// tester throughout.
#include "contact_events.h"

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Data/CommsSessionParticipant.h>
#include <Vyx/Models/CommsSessionParticipantsSort.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using Vyx::Data::CommsSessionParticipant;
using Vyx::Data::CommsSessionParticipants;
using Vyx::Models::CommsSessionParticipantsSort;

class TestCommsParticipantsSort : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void followsChanges();
    void hostileNames_data();
    void hostileNames();

private:
    static QStringList addresses(const QAbstractItemModel& model);
};

namespace {

namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;
using TestSupport::addToList;

// ann and zoe are contacts; mike is none and goes by his own name. mike
// moderates the call and zoe shares.
void addParties(Vyx::Contacts::Contacts* contacts, CommsSessionParticipants* model)
{
    addToList(contacts, 7, QStringLiteral("Ann Zeller"), QStringLiteral("ann@demo.tavo"));
    addToList(contacts, 8, QStringLiteral("Zoe Adams"), QStringLiteral("zoe@demo.tavo"));
    model->add(QStringLiteral("zoe@demo.tavo"), QStringLiteral("zoe"), -1);
    model->add(QStringLiteral("mike@far.example"), QStringLiteral("Mike Brown"), -1);
    model->add(QStringLiteral("ann@demo.tavo"), QStringLiteral("ann"), -1);
    model->find(QStringLiteral("mike@far.example"))->setCallRole(CommsSessionParticipant::RoleModerator);
    model->find(QStringLiteral("zoe@demo.tavo"))->setState(CommsSessionParticipant::Webcollab);
}

} // namespace

QStringList TestCommsParticipantsSort::addresses(const QAbstractItemModel& model)
{
    QStringList list;
    for (int row = 0; row < model.rowCount(); ++row)
        list << model.index(row, 0).data(CommsSessionParticipants::AddressRole).toString();
    return list;
}

void TestCommsParticipantsSort::order_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<bool>("moderatorsFirst");
    QTest::addColumn<bool>("sharersFirst");
    QTest::addColumn<QStringList>("order");
    const QString ann = QStringLiteral("ann@demo.tavo");
    const QString mike = QStringLiteral("mike@far.example");
    const QString zoe = QStringLiteral("zoe@demo.tavo");
    QTest::newRow("first name") << 0 << false << false << QStringList{ann, mike, zoe};
    QTest::newRow("last name") << 1 << false << false << QStringList{zoe, mike, ann};
    QTest::newRow("an unknown field is the last name") << 7 << false << false << QStringList{zoe, mike, ann};
    QTest::newRow("service order is the last name") << -1 << false << false << QStringList{zoe, mike, ann};
    QTest::newRow("moderators first") << 0 << true << false << QStringList{mike, ann, zoe};
    QTest::newRow("sharers first") << 0 << false << true << QStringList{zoe, ann, mike};
    QTest::newRow("moderators before sharers") << 0 << true << true << QStringList{mike, zoe, ann};
}

void TestCommsParticipantsSort::order()
{
    QFETCH(int, field);
    QFETCH(bool, moderatorsFirst);
    QFETCH(bool, sharersFirst);
    QFETCH(QStringList, order);
    Vyx::Contacts::Contacts contacts;
    CommsSessionParticipants participants(&contacts, nullptr);
    addParties(&contacts, &participants);
    CommsSessionParticipantsSort sorted(field, moderatorsFirst, sharersFirst);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sorted.setSourceModel(&participants);
    sorted.sort(0);
    QCOMPARE(addresses(sorted), order);
    QCOMPARE(sorted.primarySortField(), field == 0 ? 0 : 1);
}

// The sort field changed by the user sorts the rows again; a party whose
// role or contact changes keeps its row (rows do not move under the user)
// until the next sort, which takes the change in; a party joining takes its
// place at once.
void TestCommsParticipantsSort::followsChanges()
{
    Vyx::Contacts::Contacts contacts;
    CommsSessionParticipants participants(&contacts, nullptr);
    addParties(&contacts, &participants);
    CommsSessionParticipantsSort sorted(0, true, false);
    QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
    sorted.setSourceModel(&participants);
    sorted.sort(0);
    const QString ann = QStringLiteral("ann@demo.tavo");
    const QString carl = QStringLiteral("carl@far.example");
    const QString mike = QStringLiteral("mike@far.example");
    const QString zoe = QStringLiteral("zoe@demo.tavo");
    QCOMPARE(addresses(sorted), (QStringList{mike, ann, zoe}));

    QSignalSpy moved(&sorted, &QAbstractItemModel::layoutChanged);
    sorted.changePrimarySortField(1);
    QCOMPARE(addresses(sorted), (QStringList{mike, zoe, ann}));
    QCOMPARE(moved.count(), 1);
    // The same field again changes nothing.
    sorted.changePrimarySortField(1);
    QCOMPARE(moved.count(), 1);

    // ann moderates now, mike no more: the rows stay until the next sort.
    participants.find(mike)->setCallRole(CommsSessionParticipant::RoleParticipant);
    participants.find(ann)->setCallRole(CommsSessionParticipant::RoleModerator);
    QCOMPARE(addresses(sorted), (QStringList{mike, zoe, ann}));
    QCOMPARE(moved.count(), 1);
    sorted.changePrimarySortField(0);
    QCOMPARE(addresses(sorted), (QStringList{ann, mike, zoe}));

    participants.add(carl, QStringLiteral("Carl Cole"), -1);
    QCOMPARE(addresses(sorted), (QStringList{ann, carl, mike, zoe}));

    // Without her contact zoe goes by her own name ("zoe") once sorted again.
    contacts.handleEvent({ContactsWords::Area, ContactsWords::Event::ContactRemoved, QStringLiteral("8"), {}});
    QCOMPARE(addresses(sorted), (QStringList{ann, carl, mike, zoe}));
    sorted.changePrimarySortField(1);
    QCOMPARE(addresses(sorted), (QStringList{ann, mike, carl, zoe}));
}

void TestCommsParticipantsSort::hostileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("empty: the address") << QString();
    QTest::newRow("spaces only") << QStringLiteral("   ");
    QTest::newRow("markup") << QStringLiteral("<b>Bob</b> <script>x()</script>");
    QTest::newRow("right-to-left override") << QStringLiteral("\u202Eevil\u202C name");
    QTest::newRow("control characters") << QStringLiteral("a\u0000b\u0007c\nd");
    QTest::newRow("huge") << QString(100000, QLatin1Char('x'));
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
}

// A party's name from outside sorts beside the others: every row stays, in
// one order however often the model sorts.
void TestCommsParticipantsSort::hostileNames()
{
    QFETCH(QString, name);
    Vyx::Contacts::Contacts contacts;
    CommsSessionParticipants participants(&contacts, nullptr);
    addParties(&contacts, &participants);
    participants.add(QStringLiteral("odd@far.example"), name, -1);
    for (const int field : {0, 1}) {
        CommsSessionParticipantsSort sorted(field, false, false);
        QAbstractItemModelTester tester(&sorted, QAbstractItemModelTester::FailureReportingMode::QtTest);
        sorted.setSourceModel(&participants);
        sorted.sort(0);
        const QStringList first = addresses(sorted);
        QCOMPARE(first.size(), 4);
        QVERIFY(first.contains(QStringLiteral("odd@far.example")));
        sorted.changePrimarySortField(1 - field);
        sorted.changePrimarySortField(field);
        QCOMPARE(addresses(sorted), first);
    }
}

QTEST_GUILESS_MAIN(TestCommsParticipantsSort)
#include "tst_comms_participants_sort.moc"
