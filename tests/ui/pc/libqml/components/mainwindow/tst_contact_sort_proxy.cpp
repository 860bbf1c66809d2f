// The own contacts found, sorted as the contact list sorts: by first name
// or by last name (the name's last word without a last name), letter case
// aside, hostile names included; any other field sorts by the shown name;
// a new field sorts anew at once.

#include "libqml/components/mainwindow/contact_sort_proxy.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Models/ContactListModel.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QtTest>

using QML::ContactSortProxy;
using Vyx::Models::ContactListModel;

namespace {

// A row to build: the shown name, and the record's own first and last names, where a null QString
// means the record gets no such property at all.
struct Person
{
    QString name;
    QString first;
    QString last;
};

} // namespace

// QTest::addColumn needs the list type registered with the meta-type system before it can carry a
// column of Person rows.
Q_DECLARE_METATYPE(QList<Person>)

class TestContactSortProxy : public QObject
{
    Q_OBJECT

private:
    // A model of contact rows: the shown name and the contact (role 327).
    static QStandardItemModel* rowsOf(const QList<Person>& people, QObject* owner)
    {
        // The model, each contact and each row live under `owner`, so the test's owner object
        // frees them all when it goes out of scope.
        auto* model = new QStandardItemModel(owner);
        int id = 1;
        for (const Person& person : people) {
            // Ids count up from 1, so the rows' contacts get ids 1, 2, 3 and so on.
            auto* contact = new Vyx::Contacts::IContact(id++, owner);
            contact->setProperty(Vyx::Contacts::Properties::Name, person.name);
            // Only a null string is skipped; an empty but non-null string would still set an empty
            // first name.
            if (!person.first.isNull())
                contact->setProperty(Vyx::Contacts::Properties::FirstName, person.first);
            if (!person.last.isNull())
                contact->setProperty(Vyx::Contacts::Properties::LastName, person.last);
            auto* item = new QStandardItem(person.name);
            // The contact goes in as a plain QObject pointer under the role the proxy reads,
            // beside the shown name in the display role.
            item->setData(QVariant::fromValue<QObject*>(contact), ContactListModel::ContactRole);
            model->appendRow(item);
        }
        return model;
    }

    // Reads the display text of column 0, top to bottom, which is the order the proxy gives.
    static QStringList order(const QAbstractItemModel& model)
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.index(row, 0).data().toString();
        return names;
    }

private slots:
    void sortsByTheField_data()
    {
        QTest::addColumn<QList<Person>>("people");
        QTest::addColumn<int>("field");
        QTest::addColumn<QStringList>("expected");
        // By first name "Amy" comes before "Zed"; by last word "Adams" comes before "Zorn", so the
        // same pair swaps places between the two fields.
        const QList<Person> pair{{"Zed Adams", QString(), QString()}, {"Amy Zorn", QString(), QString()}};
        QTest::newRow("first name") << pair << int(ContactListModel::FirstName) << QStringList{"Amy Zorn", "Zed Adams"};
        QTest::newRow("last name: the last word")
            << pair << int(ContactListModel::LastName) << QStringList{"Zed Adams", "Amy Zorn"};
        QTest::newRow("service order: the shown name")
            << pair << int(ContactListModel::ServiceOrder) << QStringList{"Amy Zorn", "Zed Adams"};
        // 77 names no field, so the proxy falls back to the shown name, as it does for service
        // order.
        QTest::newRow("unknown field: the shown name") << pair << 77 << QStringList{"Amy Zorn", "Zed Adams"};
        // The record's own first and last names go before the words of the name.
        const QList<Person> named{{"Boss", "Yann", "Able"}, {"Chief", "Anna", "Young"}};
        QTest::newRow("record's last names")
            << named << int(ContactListModel::LastName) << QStringList{"Boss", "Chief"};
        QTest::newRow("record's first names")
            << named << int(ContactListModel::FirstName) << QStringList{"Chief", "Boss"};
        // Both names end in the same word apart from letter case.
        const QList<Person> cases{{"bob baker", QString(), QString()}, {"Al BAKER", QString(), QString()}};
        QTest::newRow("letter case aside")
            << cases << int(ContactListModel::LastName) << QStringList{"Al BAKER", "bob baker"};
        // Markup, a null name, accented letters, a 300-letter name and control characters must all
        // sort without breaking the model checks.
        const QList<Person> hostile{{"<b>Zoe</b> Alpha", QString(), QString()},
                                    {QString(), QString(), QString()},
                                    {QStringLiteral("\u00c9mile \u00c1lvarez"), QString(), QString()},
                                    {QString(300, QLatin1Char('m')), QString(), QString()},
                                    {QStringLiteral("Ctl\x01 \x02"), QString(), QString()}};
        QTest::newRow("hostile names by last name")
            << hostile << int(ContactListModel::LastName)
            << QStringList{QStringLiteral("Ctl\x01 \x02"), QString(), "<b>Zoe</b> Alpha",
                           QString(300, QLatin1Char('m')), QStringLiteral("\u00c9mile \u00c1lvarez")};
    }

    void sortsByTheField()
    {
        QFETCH(QList<Person>, people);
        QFETCH(int, field);
        QFETCH(QStringList, expected);
        QObject owner;
        QStandardItemModel* source = rowsOf(people, &owner);
        // Declared after `owner`, so the proxy is destroyed before the source model it points at.
        ContactSortProxy proxy;
        // Attached before the source is set, so the tester also checks the signals of that first
        // reset.
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(source);
        // Sorting is turned on first; the new field must then re-sort rows that are already in
        // order.
        proxy.sort(0);
        proxy.setPrimarySortField(field);
        QCOMPARE(order(proxy), expected);
    }

    void newFieldSortsAnewAtOnce()
    {
        QObject owner;
        QStandardItemModel* source
            = rowsOf({{"Zed Adams", QString(), QString()}, {"Amy Zorn", QString(), QString()}}, &owner);
        ContactSortProxy proxy;
        QAbstractItemModelTester tester(&proxy, QAbstractItemModelTester::FailureReportingMode::QtTest);
        proxy.setSourceModel(source);
        proxy.sort(0);
        proxy.setPrimarySortField(ContactListModel::FirstName);
        QCOMPARE(proxy.primarySortField(), int(ContactListModel::FirstName));
        QCOMPARE(order(proxy), (QStringList{"Amy Zorn", "Zed Adams"}));
        // The spy starts only after the first ordering, so it sees just the change of field.
        QSignalSpy moved(&proxy, &QAbstractItemModel::layoutChanged);
        proxy.setPrimarySortField(ContactListModel::LastName);
        QCOMPARE(order(proxy), (QStringList{"Zed Adams", "Amy Zorn"}));
        QVERIFY(!moved.isEmpty());
        // The same field again: nothing moves.
        moved.clear();
        proxy.setPrimarySortField(ContactListModel::LastName);
        // Setting the field it already has emits no layoutChanged.
        QVERIFY(moved.isEmpty());
        // A row that is no contact sorts by its shown name.
        source->appendRow(new QStandardItem(QStringLiteral("Group heading")));
        // A row without a contact is kept, not filtered out: two contacts plus the heading make 3.
        QCOMPARE(proxy.rowCount(), 3);
    }
};

QTEST_MAIN(TestContactSortProxy)
#include "tst_contact_sort_proxy.moc"
