// The contact list as the roster arrives in slices: each slice is merged
// into every group in order (rows inserted in runs, the rows already there
// kept, no reset), whatever order the slices come in, with equal names kept
// in the group's own order, and contacts removed or moved to another group
// between slices. Whatever the steps, the list ends as a list built at once
// from the same contacts would be.

#include <Vyx/Backend/Envelope.h>
#include <Vyx/Backend/Keys.h>
#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/Contacts.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Models/ContactListModel.h>

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QtTest>

#include <algorithm>
#include <random>

using Vyx::Models::ContactListModel;
namespace ContactsWords = Vyx::Backend::Vocabulary::Contacts;

// A Qt Test case whose table-driven slots build a contacts manager, feed it a roster as batch
// events, and compare the flattened rows of its contact list against an expected list and against
// a second model built afterwards over the same manager.
class TestContactListSlices : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the table that its test slot reads with QFETCH, and Qt Test runs the
    // test once per named row; the two names of a pair must stay matched.
    void slicesMergeInOrder_data();
    void slicesMergeInOrder();
    void hostileSlicesKeepTheList_data();
    void hostileSlicesKeepTheList();
    void largeSlicesInAnyOrder_data();
    void largeSlicesInAnyOrder();
    void sortKeys_data();
    void sortKeys();
    void watchedLinesTellEachChangeOnce_data();
    void watchedLinesTellEachChangeOnce();

private:
    // The user's groups: 10 "Friends" holds 4, 2 and 6; 11 "Work" holds 2, 7
    // and 9; favourites are 6 and 1; the rest are in no group of their own.
    static void receiveGroups(Vyx::Contacts::Contacts* contacts);
    // Runs one step of a case against the manager and its list, checking
    // that a slice inserts rows without a reset and keeps the rows that
    // were there. Steps:
    //   "slice 3:Carol_Cole 1:alice"  contacts id:name ("_" for a space,
    //                                  "name/first/last" for the parts)
    //   "remove 3"                     the contact left the roster
    //   "move 5 10 11"                 the contact is now in groups 10, 11
    //   "rename 5 Zoe"                 the contact has a new name
    static void run(Vyx::Contacts::Contacts* contacts, QAbstractItemModel* list, const QString& step);
    // Turns "id:name" or "id:name/first/last" into a batch record; for example
    // "8:Cat_Moss/Cat/Abbot" gives id 8, name "Cat Moss", and first and last parts "Cat" and
    // "Abbot".
    static QVariantMap record(const QString& text);
    // The list's rows: "[group]" for a group row, the name for a contact,
    // and "name#id" where the same row of `like` has the id.
    static QStringList rows(const QAbstractItemModel* list, const QStringList& like = QStringList());
};

// The group ids, their member orders and the favourites set here are what every expected row list
// in the cases is written against, so changing them changes all the expectations.
void TestContactListSlices::receiveGroups(Vyx::Contacts::Contacts* contacts)
{
    // The member order inside each group matters: service order lists group rows in this order,
    // and equal names inside a group fall back to it.
    const QVariantList groups{
        QVariantMap{{Vyx::Backend::Keys::Id, 10},
                    {ContactsWords::Field::Name, QStringLiteral("Friends")},
                    {ContactsWords::Field::Contacts, QVariantList{4, 2, 6}}},
        QVariantMap{{Vyx::Backend::Keys::Id, 11},
                    {ContactsWords::Field::Name, QStringLiteral("Work")},
                    {ContactsWords::Field::Contacts, QVariantList{2, 7, 9}}},
    };
    // The event carries an empty id because it concerns the whole roster rather than one contact;
    // Count is sent as 9.
    contacts->handleEvent({ContactsWords::Area,
                           ContactsWords::Event::Groups,
                           QString(),
                           {{ContactsWords::Field::Groups, groups},
                            {ContactsWords::Field::Favourites, QVariantList{6, 1}},
                            {ContactsWords::Field::Count, 9}}});
}

// Test-only helper: the step strings use "_" for a space because run splits steps on spaces.
QVariantMap TestContactListSlices::record(const QString& text)
{
    const int colon = text.indexOf(QLatin1Char(':'));
    // The name parts are stored under the numeric FirstName and LastName properties turned into
    // strings, and only when both are given; a text with a single "/" keeps just the part before
    // it as the name.
    const QStringList parts = text.mid(colon + 1).replace(QLatin1Char('_'), QLatin1Char(' ')).split(QLatin1Char('/'));
    QVariantMap record{{Vyx::Backend::Keys::Id, text.left(colon).toInt()}, {ContactsWords::Field::Name, parts.at(0)}};
    if (parts.size() == 3) {
        record.insert(QString::number(Vyx::Contacts::Properties::FirstName), parts.at(1));
        record.insert(QString::number(Vyx::Contacts::Properties::LastName), parts.at(2));
    }
    return record;
}

// Every check here uses QCOMPARE, QVERIFY or QFAIL, which return only from run, so callers must
// test QTest::currentTestFailed after each step.
void TestContactListSlices::run(Vyx::Contacts::Contacts* contacts, QAbstractItemModel* list, const QString& step)
{
    // SkipEmptyParts keeps doubled spaces from producing empty words; "move 2" yields just two
    // words, so the contact ends in no group.
    const QStringList words = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString verb = words.value(0);
    if (verb == QLatin1String("slice")) {
        // The rows already there, to find them again after the slice.
        QList<QPersistentModelIndex> before;
        // The texts are kept beside the persistent indexes because an index can stay valid while
        // its row is refilled with another contact; comparing the text catches that.
        QStringList names;
        for (int row = 0; row < list->rowCount(); ++row) {
            before.append(QPersistentModelIndex(list->index(row, 0)));
            names.append(list->index(row, 0).data().toString());
        }
        // The row count before the slice, so the rows inserted can be checked against the growth.
        const int count = list->rowCount();
        QVariantList slice;
        for (const QString& word : words.mid(1))
            slice.append(record(word));
        // The spies are made after the snapshot and before the event, so they record only what
        // this slice emits.
        QSignalSpy reset(list, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(list, &QAbstractItemModel::rowsInserted);
        contacts->handleEvent(
            {ContactsWords::Area, ContactsWords::Event::Batch, QString(), {{ContactsWords::Field::Contacts, slice}}});
        QCOMPARE(reset.count(), 0);
        // Each rowsInserted carries parent, first and last; a run from row 4 to row 6 adds 3 rows,
        // and the sum over all runs must equal the growth, so rows cannot be added without being
        // announced.
        int added = 0;
        for (const QList<QVariant>& arguments : inserted)
            added += arguments.at(2).toInt() - arguments.at(1).toInt() + 1;
        QCOMPARE(added, list->rowCount() - count);
        // Each row that existed before must still be reachable at its new place with its old text,
        // which fails if the model removed and re-added it instead of inserting around it.
        for (int i = 0; i < before.size(); ++i) {
            QVERIFY(before.at(i).isValid());
            QCOMPARE(before.at(i).data().toString(), names.at(i));
        }
        return;
    }
    // The contact id stays a string because the event envelope takes the id as text.
    const QString id = words.value(1);
    if (verb == QLatin1String("remove")) {
        contacts->handleEvent({ContactsWords::Area, ContactsWords::Event::ContactRemoved, id, {}});
    } else if (verb == QLatin1String("move")) {
        // Every word after the id is a group id; an empty list says the contact belongs to no
        // group.
        QVariantList groups;
        for (const QString& group : words.mid(2))
            groups.append(group.toInt());
        contacts->handleEvent(
            {ContactsWords::Area, ContactsWords::Event::ContactChanged, id, {{ContactsWords::Field::Groups, groups}}});
    } else if (verb == QLatin1String("rename")) {
        // Only the single word after the id becomes the new name, so a rename step cannot give a
        // name with spaces.
        contacts->handleEvent({ContactsWords::Area,
                               ContactsWords::Event::ContactChanged,
                               id,
                               {{ContactsWords::Field::Name, words.value(2)}}});
    } else {
        // Any other verb is a mistake in the case table and fails the test at once.
        QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
    }
}

// Reads only top-level rows of column 0; a row gets its id appended only when the same row of
// `like` contains "#", and a shorter `like` leaves the rows past its end as plain names.
QStringList TestContactListSlices::rows(const QAbstractItemModel* list, const QStringList& like)
{
    QStringList rows;
    for (int row = 0; row < list->rowCount(); ++row) {
        const QModelIndex index = list->index(row, 0);
        const QString text = index.data().toString();
        // Group header rows are told apart by ItemTypeRole, not by their text, so a contact named
        // like a group still shows as a contact.
        if (index.data(ContactListModel::ItemTypeRole).toInt() == ContactListModel::GroupItem)
            rows.append(QLatin1Char('[') + text + QLatin1Char(']'));
        else if (like.value(row).contains(QLatin1Char('#')))
            rows.append(text + QLatin1Char('#') + index.data(ContactListModel::ContactIdRole).toString());
        else
            rows.append(text);
    }
    return rows;
}

// In every case the groups come first, then the steps run in order; favourites and groups are
// those set by receiveGroups.
void TestContactListSlices::slicesMergeInOrder_data()
{
    QTest::addColumn<int>("sortField");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");

    // All nine contacts in one slice: the baseline that the sliced cases below must reproduce
    // exactly.
    const QString all = QStringLiteral("slice 1:Ivy 2:Bob 3:Hal 4:Dan 5:Eve 6:Cy 7:Al 8:Gus 9:Fay");
    // Traced from the groups: favourites 6 and 1 give Cy and Ivy; Friends 4, 2, 6 sort as Bob, Cy,
    // Dan; Work 2, 7, 9 sort as Al, Bob, Fay; ids 3, 5, 8 and 1 are in no named group, so Eve,
    // Gus, Hal and Ivy fill All Contacts, and Ivy shows twice because being a favourite is not a
    // group.
    const QStringList byFirstName{
        QStringLiteral("[Favorites]"), QStringLiteral("Cy"),  QStringLiteral("Ivy"), QStringLiteral("[Friends]"),
        QStringLiteral("Bob"),         QStringLiteral("Cy"),  QStringLiteral("Dan"), QStringLiteral("[Work]"),
        QStringLiteral("Al"),          QStringLiteral("Bob"), QStringLiteral("Fay"), QStringLiteral("[All Contacts]"),
        QStringLiteral("Eve"),         QStringLiteral("Gus"), QStringLiteral("Hal"), QStringLiteral("Ivy")};
    // The same expected list serves all four orderings below, since the arrival order of slices
    // must not change the result.
    QTest::newRow("one slice") << int(ContactListModel::FirstName) << QStringList{all} << byFirstName;
    QTest::newRow("slices one by one in id order")
        << int(ContactListModel::FirstName)
        << QStringList{QStringLiteral("slice 1:Ivy"), QStringLiteral("slice 2:Bob"), QStringLiteral("slice 3:Hal"),
                       QStringLiteral("slice 4:Dan"), QStringLiteral("slice 5:Eve"), QStringLiteral("slice 6:Cy"),
                       QStringLiteral("slice 7:Al"),  QStringLiteral("slice 8:Gus"), QStringLiteral("slice 9:Fay")}
        << byFirstName;
    QTest::newRow("slices from the end") << int(ContactListModel::FirstName)
                                         << QStringList{QStringLiteral("slice 9:Fay 8:Gus 7:Al"),
                                                        QStringLiteral("slice 6:Cy 5:Eve 4:Dan"),
                                                        QStringLiteral("slice 3:Hal 2:Bob 1:Ivy")}
                                         << byFirstName;
    QTest::newRow("slices interleaving the names")
        << int(ContactListModel::FirstName)
        << QStringList{QStringLiteral("slice 7:Al 9:Fay 1:Ivy"), QStringLiteral("slice 6:Cy 3:Hal"),
                       QStringLiteral("slice 2:Bob 8:Gus 5:Eve 4:Dan")}
        << byFirstName;
    // Mixed case sorts as if lowered: EVE, gus, hal, ivy; only ivy, a favourite, shows above All
    // Contacts, since the group members never arrive.
    QTest::newRow("letter case does not order")
        << int(ContactListModel::FirstName)
        << QStringList{QStringLiteral("slice 3:hal 5:EVE"), QStringLiteral("slice 8:gus 1:ivy")}
        << QStringList{QStringLiteral("[Favorites]"),
                       QStringLiteral("ivy"),
                       QStringLiteral("[Friends]"),
                       QStringLiteral("[Work]"),
                       QStringLiteral("[All Contacts]"),
                       QStringLiteral("EVE"),
                       QStringLiteral("gus"),
                       QStringLiteral("hal"),
                       QStringLiteral("ivy")};
    // Equal names stand in the group's own order whatever the slices'
    // order; in the ungrouped contacts, in the order they came.
    QTest::newRow("equal names") << int(ContactListModel::FirstName)
                                 << QStringList{QStringLiteral("slice 6:Sam 8:Pat"),
                                                QStringLiteral("slice 2:Sam 3:Pat 9:Sam"),
                                                QStringLiteral("slice 4:Sam 7:Sam 5:Pat")}
                                 << QStringList{QStringLiteral("[Favorites]"),    QStringLiteral("Sam#6"),
                                                QStringLiteral("[Friends]"),      QStringLiteral("Sam#4"),
                                                QStringLiteral("Sam#2"),          QStringLiteral("Sam#6"),
                                                QStringLiteral("[Work]"),         QStringLiteral("Sam#2"),
                                                QStringLiteral("Sam#7"),          QStringLiteral("Sam#9"),
                                                QStringLiteral("[All Contacts]"), QStringLiteral("Pat#8"),
                                                QStringLiteral("Pat#3"),          QStringLiteral("Pat#5")};
    // Traced: favourites 6, 1 give Mo#6 then Mo#1; Friends 4, 2, 6 sort as Al, Mo, Zed; Work has
    // only Al, since 7 and 9 never come; the ungrouped Mos came as 5, then 8 and 1, and stay after
    // Bea in that order.
    QTest::newRow("equal names between others")
        << int(ContactListModel::FirstName)
        << QStringList{QStringLiteral("slice 5:Mo 3:Bea"), QStringLiteral("slice 8:Mo 1:Mo"),
                       QStringLiteral("slice 2:Al 4:Zed 6:Mo")}
        << QStringList{QStringLiteral("[Favorites]"), QStringLiteral("Mo#6"),
                       QStringLiteral("Mo#1"),        QStringLiteral("[Friends]"),
                       QStringLiteral("Al"),          QStringLiteral("Mo"),
                       QStringLiteral("Zed"),         QStringLiteral("[Work]"),
                       QStringLiteral("Al"),          QStringLiteral("[All Contacts]"),
                       QStringLiteral("Bea"),         QStringLiteral("Mo#5"),
                       QStringLiteral("Mo#8"),        QStringLiteral("Mo#1")};
    // By last name Cat Moss sorts first because its LastName part "Abbot" outranks the last word
    // "Moss"; the others sort by Xu, Young and Zorn.
    QTest::newRow("by last name") << int(ContactListModel::LastName)
                                  << QStringList{QStringLiteral("slice 1:Ann_Zorn 3:Bo_Young"),
                                                 QStringLiteral("slice 5:Al_Xu 8:Cat_Moss/Cat/Abbot")}
                                  << QStringList{QStringLiteral("[Favorites]"),    QStringLiteral("Ann Zorn"),
                                                 QStringLiteral("[Friends]"),      QStringLiteral("[Work]"),
                                                 QStringLiteral("[All Contacts]"), QStringLiteral("Cat Moss"),
                                                 QStringLiteral("Al Xu"),          QStringLiteral("Bo Young"),
                                                 QStringLiteral("Ann Zorn")};
    // The FirstName part "Aaron" puts Zed Abel ahead of Bea Bell although the whole name starts
    // with Z.
    QTest::newRow("first name from its part")
        << int(ContactListModel::FirstName) << QStringList{QStringLiteral("slice 3:Zed_Abel/Aaron/Abel 5:Bea_Bell")}
        << QStringList{QStringLiteral("[Favorites]"),    QStringLiteral("[Friends]"), QStringLiteral("[Work]"),
                       QStringLiteral("[All Contacts]"), QStringLiteral("Zed Abel"),  QStringLiteral("Bea Bell")};
    // The service's order: each group's own order, the others as they came.
    QTest::newRow("service order") << int(ContactListModel::ServiceOrder)
                                   << QStringList{QStringLiteral("slice 6:Cy 8:Gus 2:Bob"),
                                                  QStringLiteral("slice 9:Fay 3:Hal 4:Dan"),
                                                  QStringLiteral("slice 1:Ivy 7:Al 5:Eve")}
                                   << QStringList{QStringLiteral("[Favorites]"), QStringLiteral("Cy"),
                                                  QStringLiteral("Ivy"),         QStringLiteral("[Friends]"),
                                                  QStringLiteral("Dan"),         QStringLiteral("Bob"),
                                                  QStringLiteral("Cy"),          QStringLiteral("[Work]"),
                                                  QStringLiteral("Bob"),         QStringLiteral("Al"),
                                                  QStringLiteral("Fay"),         QStringLiteral("[All Contacts]"),
                                                  QStringLiteral("Gus"),         QStringLiteral("Hal"),
                                                  QStringLiteral("Ivy"),         QStringLiteral("Eve")};
    // Bob and Hal leave before the second slice, so Friends keeps Dan and Cy, Work keeps Al and
    // Fay, and All Contacts holds only Eve, Gus and Ivy.
    QTest::newRow("removals between slices")
        << int(ContactListModel::FirstName)
        << QStringList{QStringLiteral("slice 1:Ivy 2:Bob 3:Hal 4:Dan"), QStringLiteral("remove 2"),
                       QStringLiteral("remove 3"), QStringLiteral("slice 5:Eve 6:Cy 7:Al 8:Gus 9:Fay")}
        << QStringList{QStringLiteral("[Favorites]"), QStringLiteral("Cy"),
                       QStringLiteral("Ivy"),         QStringLiteral("[Friends]"),
                       QStringLiteral("Cy"),          QStringLiteral("Dan"),
                       QStringLiteral("[Work]"),      QStringLiteral("Al"),
                       QStringLiteral("Fay"),         QStringLiteral("[All Contacts]"),
                       QStringLiteral("Eve"),         QStringLiteral("Gus"),
                       QStringLiteral("Ivy")};
    // Bob leaves Friends and Work for no group; Eve joins Friends; then
    // the rest arrives into the groups as they now are.
    QTest::newRow("contacts moved between slices")
        << int(ContactListModel::FirstName)
        << QStringList{QStringLiteral("slice 2:Bob 5:Eve 8:Gus"), QStringLiteral("move 2"), QStringLiteral("move 5 10"),
                       QStringLiteral("slice 1:Ivy 3:Hal 4:Dan 6:Cy 7:Al 9:Fay")}
        << QStringList{QStringLiteral("[Favorites]"),
                       QStringLiteral("Cy"),
                       QStringLiteral("Ivy"),
                       QStringLiteral("[Friends]"),
                       QStringLiteral("Cy"),
                       QStringLiteral("Dan"),
                       QStringLiteral("Eve"),
                       QStringLiteral("[Work]"),
                       QStringLiteral("Al"),
                       QStringLiteral("Fay"),
                       QStringLiteral("[All Contacts]"),
                       QStringLiteral("Bob"),
                       QStringLiteral("Gus"),
                       QStringLiteral("Hal"),
                       QStringLiteral("Ivy")};
    // Hal is renamed Abe after it arrived, so the later slice must merge Gus and Ivy around the
    // row's new place at the head of All Contacts.
    QTest::newRow("contact renamed between slices")
        << int(ContactListModel::FirstName)
        << QStringList{QStringLiteral("slice 3:Hal 5:Eve"), QStringLiteral("rename 3 Abe"),
                       QStringLiteral("slice 8:Gus 1:Ivy")}
        << QStringList{QStringLiteral("[Favorites]"),
                       QStringLiteral("Ivy"),
                       QStringLiteral("[Friends]"),
                       QStringLiteral("[Work]"),
                       QStringLiteral("[All Contacts]"),
                       QStringLiteral("Abe"),
                       QStringLiteral("Eve"),
                       QStringLiteral("Gus"),
                       QStringLiteral("Ivy")};
}

// Runs a case's steps against the live list, then checks the same rows on a freshly built model,
// then checks that a presence change reaches only that contact's rows.
void TestContactListSlices::slicesMergeInOrder()
{
    QFETCH(int, sortField);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);

    Vyx::Contacts::Contacts contacts;
    // The manager hands the model out as a plain item model; the cast fails to null if it is not a
    // ContactListModel, and QVERIFY stops the test there.
    auto* list = qobject_cast<ContactListModel*>(contacts.getModel(Vyx::Contacts::Contacts::ContactListModel));
    QVERIFY(list);
    // The tester checks the model's consistency on every signal it emits while the test runs,
    // reporting breaches as test failures.
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The sort field is set before any contact arrives, so every merge runs under that order
    // rather than the list being re-sorted afterwards.
    list->setPrimarySortField(sortField);
    // The groups arrive before any slice, so each slice merges into groups that are already known.
    receiveGroups(&contacts);
    for (const QString& step : steps) {
        run(&contacts, list, step);
        // A failure inside run leaves only run, so the loop must stop here or later steps would
        // run on a broken list.
        if (QTest::currentTestFailed())
            return;
    }
    // Passing the expected list as `like` makes rows carry ids exactly where the expected entries
    // have "#".
    QCOMPARE(rows(list, expected), expected);

    // A list made at once from the same contacts reads the same.
    ContactListModel fresh(&contacts);
    fresh.setPrimarySortField(sortField);
    QCOMPARE(rows(&fresh, expected), expected);

    // A presence change reaches the merged row (each row it stands in).
    const int id = list->index(list->rowCount() - 1, 0).data(ContactListModel::ContactIdRole).toInt();
    QSignalSpy changed(list, &QAbstractItemModel::dataChanged);
    contacts.applyPresence(id, 1, QStringLiteral("here"), false);
    QVERIFY(!changed.isEmpty());
    // Each dataChanged must cover one cell, top-left equal to bottom-right, and that cell must
    // belong to the changed contact.
    for (const QList<QVariant>& arguments : changed) {
        const QModelIndex index = arguments.at(0).toModelIndex();
        QCOMPARE(index, arguments.at(1).toModelIndex());
        QCOMPARE(index.data(ContactListModel::ContactIdRole).toInt(), id);
    }
    // One signal per row the contact stands in, counted as the groups that groupsOf reports for
    // it.
    QCOMPARE(changed.count(), contacts.groupsOf(id).size());
}

// Each slice arrives after Hal has been loaded; the list must end as given, and no reset may
// occur.
void TestContactListSlices::hostileSlicesKeepTheList_data()
{
    QTest::addColumn<QVariantList>("slice");
    QTest::addColumn<QStringList>("expected");

    // Hal, id 3, is in no named group, so the unchanged list is the four headers and Hal under All
    // Contacts.
    const QStringList untouched{QStringLiteral("[Favorites]"), QStringLiteral("[Friends]"), QStringLiteral("[Work]"),
                                QStringLiteral("[All Contacts]"), QStringLiteral("Hal")};
    QTest::newRow("empty") << QVariantList() << untouched;
    // Entries that are not maps, such as a string, a number or a null variant, add no rows.
    QTest::newRow("not records") << QVariantList{QStringLiteral("5:Eve"), 5, QVariant()} << untouched;
    // Ids 0, -4 and a non-numeric string must add no row; the string reads as 0 when converted to
    // a number.
    QTest::newRow("ids that are no contact")
        << QVariantList{QVariantMap{{Vyx::Backend::Keys::Id, 0}, {ContactsWords::Field::Name, QStringLiteral("A")}},
                        QVariantMap{{Vyx::Backend::Keys::Id, -4}, {ContactsWords::Field::Name, QStringLiteral("B")}},
                        QVariantMap{{Vyx::Backend::Keys::Id, QStringLiteral("x")},
                                    {ContactsWords::Field::Name, QStringLiteral("C")}}}
        << untouched;
    // Id 3 is already present, and the expected rows keep the name Hal, so a slice record for a
    // known contact does not rename it.
    QTest::newRow("a contact already there")
        << QVariantList{QVariantMap{{Vyx::Backend::Keys::Id, 3}, {ContactsWords::Field::Name, QStringLiteral("Abe")}}}
        << untouched;
    // The same id twice in one slice yields a single Eve row.
    QTest::newRow("the same contact twice")
        << QVariantList{QVariantMap{{Vyx::Backend::Keys::Id, 5}, {ContactsWords::Field::Name, QStringLiteral("Eve")}},
                        QVariantMap{{Vyx::Backend::Keys::Id, 5}, {ContactsWords::Field::Name, QStringLiteral("Eve")}}}
        << QStringList{QStringLiteral("[Favorites]"),    QStringLiteral("[Friends]"), QStringLiteral("[Work]"),
                       QStringLiteral("[All Contacts]"), QStringLiteral("Eve"),       QStringLiteral("Hal")};
    // Names are shown as given, with markup and control characters left in; id 1 is a favourite,
    // so its tab name appears both under Favorites and under All Contacts, ahead of the markup
    // name and Hal.
    QTest::newRow("markup and control characters")
        << QVariantList{QVariantMap{{Vyx::Backend::Keys::Id, 8},
                                    {ContactsWords::Field::Name, QStringLiteral("<b>\x01</b>")}},
                        QVariantMap{{Vyx::Backend::Keys::Id, 1}, {ContactsWords::Field::Name, QStringLiteral("\t")}}}
        << QStringList{QStringLiteral("[Favorites]"),    QStringLiteral("\t"),
                       QStringLiteral("[Friends]"),      QStringLiteral("[Work]"),
                       QStringLiteral("[All Contacts]"), QStringLiteral("\t"),
                       QStringLiteral("<b>\x01</b>"),    QStringLiteral("Hal")};
}

// Uses run only for the seed slice with its own checks; the hostile slice goes straight to
// handleEvent, since run can only build well-formed records.
void TestContactListSlices::hostileSlicesKeepTheList()
{
    QFETCH(QVariantList, slice);
    QFETCH(QStringList, expected);

    Vyx::Contacts::Contacts contacts;
    QAbstractItemModel* list = contacts.getModel(Vyx::Contacts::Contacts::ContactListModel);
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    qobject_cast<ContactListModel*>(list)->setPrimarySortField(ContactListModel::FirstName);
    receiveGroups(&contacts);
    run(&contacts, list, QStringLiteral("slice 3:Hal"));
    // The reset spy is made after the seed slice, so it counts only what the hostile slice causes.
    QSignalSpy reset(list, &QAbstractItemModel::modelReset);
    contacts.handleEvent(
        {ContactsWords::Area, ContactsWords::Event::Batch, QString(), {{ContactsWords::Field::Contacts, slice}}});
    // No `like` is passed, so rows compare by text alone.
    QCOMPARE(rows(list), expected);
    QCOMPARE(reset.count(), 0);
}

// Three seeds under each of the three sort fields, nine rows in all.
void TestContactListSlices::largeSlicesInAnyOrder_data()
{
    QTest::addColumn<int>("sortField");
    QTest::addColumn<int>("seed");

    for (int seed : {1, 2, 3}) {
        QTest::addRow("by first name, seed %d", seed) << int(ContactListModel::FirstName) << seed;
        QTest::addRow("by last name, seed %d", seed) << int(ContactListModel::LastName) << seed;
        QTest::addRow("service order, seed %d", seed) << int(ContactListModel::ServiceOrder) << seed;
    }
}

// A few hundred contacts with many equal names, in groups, in shuffled
// slices of varied sizes: the merged list is the list made at once.
void TestContactListSlices::largeSlicesInAnyOrder()
{
    QFETCH(int, sortField);
    QFETCH(int, seed);

    // A seeded generator makes each row reproducible: the same seed always builds the same roster,
    // groups and slice sizes.
    QRandomGenerator random(seed);
    // Six hundred contacts, with ids from 1 to 600.
    const int count = 600;
    QVariantList friends;
    QVariantList favourites;
    QVector<int> ids;
    for (int id = 1; id <= count; ++id) {
        ids.append(id);
        // About one contact in three joins Friends and about one in ten becomes a favourite,
        // decided independently, so some favourites are also friends.
        if (random.bounded(3) == 0)
            friends.append(id);
        if (random.bounded(10) == 0)
            favourites.append(id);
    }
    // Shuffling Friends makes the group's own order differ from id order, so service order and
    // ties are tested against a non-trivial order.
    std::shuffle(friends.begin(), friends.end(), std::mt19937(seed));
    // The arrival order uses a different seed from the Friends order, so the two orders are
    // unrelated.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(seed + 100));

    Vyx::Contacts::Contacts contacts;
    auto* list = qobject_cast<ContactListModel*>(contacts.getModel(Vyx::Contacts::Contacts::ContactListModel));
    QAbstractItemModelTester tester(list, QAbstractItemModelTester::FailureReportingMode::QtTest);
    list->setPrimarySortField(sortField);
    // Only Friends is sent as a group here, and no Count field is included.
    contacts.handleEvent({ContactsWords::Area,
                          ContactsWords::Event::Groups,
                          QString(),
                          {{ContactsWords::Field::Groups,
                            QVariantList{QVariantMap{{Vyx::Backend::Keys::Id, 10},
                                                     {ContactsWords::Field::Name, QStringLiteral("Friends")},
                                                     {ContactsWords::Field::Contacts, friends}}}},
                           {ContactsWords::Field::Favourites, favourites}}});
    // Four first and five last words give twenty names for six hundred contacts, so equal names
    // are common; the lower-case "bo" and "park" mix letter case into the sort.
    static const QStringList first{QStringLiteral("Ann"), QStringLiteral("bo"), QStringLiteral("Cy"),
                                   QStringLiteral("Di")};
    static const QStringList last{QStringLiteral("Ng"), QStringLiteral("Orr"), QStringLiteral("park"),
                                  QStringLiteral("Quinn"), QStringLiteral("Ray")};
    int at = 0;
    while (at < ids.size()) {
        QStringList words{QStringLiteral("slice")};
        // Each slice asks for 1 to 80 contacts; the last slice may hold fewer.
        const int size = 1 + random.bounded(80);
        // The words start with "slice", so stopping once words.size() exceeds size takes exactly
        // size contacts; with size 1 one contact is taken, and the loop stops when words reaches
        // 2.
        for (; at < ids.size() && words.size() <= size; ++at)
            words.append(QStringLiteral("%1:%2_%3")
                             .arg(ids.at(at))
                             .arg(first.at(random.bounded(first.size())), last.at(random.bounded(last.size()))));
        // The slice is passed as a step string, so run's checks for no reset and kept rows apply
        // to every slice.
        run(&contacts, list, words.join(QLatin1Char(' ')));
        if (QTest::currentTestFailed())
            return;
    }
    ContactListModel fresh(&contacts);
    fresh.setPrimarySortField(sortField);
    // Each contact is listed once, under Friends or under All Contacts, plus once more per
    // favourite, and three header rows are added for Favorites, Friends and All Contacts.
    QCOMPARE(list->rowCount(), count + favourites.size() + 3);
    // Names repeat: the ids show the order.
    QStringList like;
    for (int row = 0; row < list->rowCount(); ++row)
        like.append(QStringLiteral("#"));
    // With a "#" for every row, each contact row carries its id, so the order among equal names is
    // compared as well.
    QCOMPARE(rows(list, like), rows(&fresh, like));
}

// Each key is the chosen word or part, a space, then the name lowered with its blanks collapsed;
// by first name with no part the prefix and space are left out, and service order always gives an
// empty key.
void TestContactListSlices::sortKeys_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstName");
    QTest::addColumn<QString>("lastName");
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("key");

    const int first = ContactListModel::FirstName;
    const int last = ContactListModel::LastName;
    // With no LastName part, the last word of the name leads the key: "Member 00042" gives
    // "00042", then a space, then "member 00042".
    QTest::newRow("last word first") << "Member 00042"
                                     << ""
                                     << "" << last << "00042 member 00042";
    QTest::newRow("whole name") << "Ann Lee"
                                << ""
                                << "" << first << "ann lee";
    // A FirstName part leads the key even by first name: "Ann" then the whole name, "ann ann lee".
    QTest::newRow("first name part") << "Ann Lee"
                                     << "Ann"
                                     << "" << first << "ann ann lee";
    QTest::newRow("last name part") << "Ann Lee"
                                    << ""
                                    << "Lee" << last << "lee ann lee";
    QTest::newRow("one word") << "Zed"
                              << ""
                              << "" << last << "zed zed";
    // Leading, trailing and repeated blanks are collapsed before the last word is taken, giving
    // the same key as a plain "Ann Lee".
    QTest::newRow("blanks around and between") << "  Ann   Lee "
                                               << ""
                                               << "" << last << "lee ann lee";
    QTest::newRow("tab and new line") << "Ann\tLee\n"
                                      << ""
                                      << "" << first << "ann lee";
    // A part is trimmed as well, so " Ann " gives the same key as "Ann".
    QTest::newRow("part with blanks around") << "Ann Lee"
                                             << " Ann "
                                             << "" << first << "ann ann lee";
    QTest::newRow("accented capitals") << QString::fromUtf8("\xc3\x89MILE ZOLA") << ""
                                       << "" << last << QString::fromUtf8("zola \xc3\xa9mile zola");
    QTest::newRow("accented part") << "Ann Lee"
                                   << ""
                                   << QString::fromUtf8("L\xc3\x89"
                                                        "E")
                                   << last
                                   << QString::fromUtf8("l\xc3\xa9"
                                                        "e ann lee");
    QTest::newRow("punctuation kept") << "O'Neil, Pat"
                                      << ""
                                      << "" << last << "pat o'neil, pat";
    // An empty name by last name still gives the separating space, a key of one space, while by
    // first name it gives an empty key.
    QTest::newRow("no name") << ""
                             << ""
                             << "" << last << " ";
    QTest::newRow("no name, first name field") << ""
                                               << ""
                                               << "" << first << "";
    QTest::newRow("the service's order") << "Ann Lee"
                                         << "Ann"
                                         << "Lee" << int(ContactListModel::ServiceOrder) << "";
}

// Calls the static sortKey directly, with no model or contacts involved.
void TestContactListSlices::sortKeys()
{
    QFETCH(QString, name);
    QFETCH(QString, firstName);
    QFETCH(QString, lastName);
    QFETCH(int, field);
    QFETCH(QString, key);
    QCOMPARE(ContactListModel::sortKey(name, firstName, lastName, field), key);
}

// The watched lines over the roster's contacts, set again and again (as the
// executives are after each slice): the same lines again reset nothing, and
// a line's state change is told once however often the lines were set.
void TestContactListSlices::watchedLinesTellEachChangeOnce_data()
{
    // Each setting is a space-separated list of ids, applied in order; resets counts modelReset
    // over all of them, and rows lists the watched ids in their final row order.
    QTest::addColumn<QStringList>("settings"); // each the lines' ids, "2 4"
    QTest::addColumn<int>("resets");
    QTest::addColumn<QList<int>>("rows");

    QTest::newRow("set once") << QStringList{"2 4"} << 1 << QList<int>{2, 4};
    // Setting identical lines again must not reset, so three equal settings cost one reset.
    QTest::newRow("the same lines again") << QStringList{"2 4", "2 4", "2 4"} << 1 << QList<int>{2, 4};
    // Every setting differs from the one before it, so each of the four resets the model.
    QTest::newRow("changed back and forth") << QStringList{"2 4", "2", "2 4", "2 4 6"} << 4 << QList<int>{2, 4, 6};
    // The rows follow the order the ids were given in, 6 before 2, not the id order.
    QTest::newRow("a line dropped") << QStringList{"2 4 6", "6 2"} << 2 << QList<int>{6, 2};
    QTest::newRow("no lines") << QStringList{"2", ""} << 2 << QList<int>{};
    // 99 and -1 are no contact, so only 2 gets a row; the third setting still resets because the
    // ids given differ from the second's, although the rows stay the same.
    QTest::newRow("unknown and repeated ids") << QStringList{"2 99", "2 99", "-1 2"} << 2 << QList<int>{2};
}

// Loads Bob, Dan and Fay under ids 2, 4 and 6, applies each setting in turn, then rings every
// contact and checks which rows announce it.
void TestContactListSlices::watchedLinesTellEachChangeOnce()
{
    QFETCH(QStringList, settings);
    QFETCH(int, resets);
    QFETCH(QList<int>, rows);

    Vyx::Contacts::Contacts contacts;
    receiveGroups(&contacts);
    contacts.handleEvent({ContactsWords::Area,
                          ContactsWords::Event::Batch,
                          QString(),
                          {{ContactsWords::Field::Contacts,
                            QVariantList{record(QStringLiteral("2:Bob")), record(QStringLiteral("4:Dan")),
                                         record(QStringLiteral("6:Fay"))}}}});
    // Taken after the contacts are loaded, so the model starts with the roster already present.
    QAbstractItemModel* lines = contacts.getModel(Vyx::Contacts::Contacts::BlfContactsModel);
    QVERIFY(lines);
    QAbstractItemModelTester tester(lines, QAbstractItemModelTester::FailureReportingMode::QtTest);
    // The spy is made before the first setting, so the first reset is counted, making "set once"
    // expect one.
    QSignalSpy reset(lines, &QAbstractItemModel::modelReset);
    for (const QString& setting : settings) {
        QList<int> ids;
        for (const QString& id : setting.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            ids.append(id.toInt());
        contacts.setWatchedLines(ids);
    }
    QCOMPARE(reset.count(), resets);
    QCOMPARE(lines->rowCount(), rows.size());

    QSignalSpy changed(lines, &QAbstractItemModel::dataChanged);
    // Each id is rung in turn, and the spy is cleared first, so each count belongs to one contact
    // only.
    for (int id : {2, 4, 6}) {
        changed.clear();
        contacts.getContact(id)->setBlfState(Vyx::Contacts::IContact::BlfRinging);
        // The expected row is the id's place in the final rows, and -1 for an unwatched contact,
        // which must emit no dataChanged at all.
        const int row = rows.indexOf(id);
        QCOMPARE(changed.count(), row < 0 ? 0 : 1);
        if (row >= 0)
            QCOMPARE(changed.first().at(0).value<QModelIndex>().row(), row);
    }
}

// Builds a main with a core application, with no GUI, that runs every private slot of the class.
QTEST_GUILESS_MAIN(TestContactListSlices)
#include "tst_contact_list_slices.moc"
