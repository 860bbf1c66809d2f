// The strip's contact search over the contact list: only contact rows whose
// name holds the typed text, each contact once whatever its groups, never
// the user's own contact, nothing while nothing is typed; its rows give the
// contact's numbers and address. Text from outside (markup, control
// characters, 10,000 characters) is only compared, never shown as rich
// text, and is cut at 256 characters. The model is watched by
// QAbstractItemModelTester throughout.
#include "libqml/components/communicationswindow/contact_search_model.h"

#include <Vyx/Contacts/IContact.h>
#include <Vyx/Contacts/Properties.h>
#include <Vyx/Models/ContactListModel.h>

#include <QAbstractItemModelTester>
#include <QStandardItemModel>
#include <QtTest>

using QML::ContactSearchModel;
using Vyx::Contacts::IContact;
using Vyx::Models::ContactListModel;
namespace Properties = Vyx::Contacts::Properties;

// Each test function, and each data row of filtersByName, runs between init and cleanup, so it
// gets a newly built source model and new contacts.
class TestContactSearchModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void filtersByName_data();
    void filtersByName();
    void rowsGiveTheNumbers();

private:
    // m_Contacts keeps every contact made here, so cleanup frees them; the contact gets no QObject
    // parent.
    IContact* contact(int id, const QString& name);
    // Group rows are marked GroupItem with id 0 and carry no contact object; the "a group's name
    // finds nobody" row shows they are never offered.
    void addGroupRow(const QString& name);
    void addContactRow(IContact* contact);

    QStandardItemModel* m_Source = nullptr;
    // Creation order is own, Bob, Frank, marked, so at(2) in rowsGiveTheNumbers is Frank, id 6.
    QList<IContact*> m_Contacts;
};

IContact* TestContactSearchModel::contact(int id, const QString& name)
{
    auto* made = new IContact(id, nullptr);
    made->setProperty(Properties::Name, name);
    m_Contacts << made;
    return made;
}

void TestContactSearchModel::addGroupRow(const QString& name)
{
    auto* row = new QStandardItem(name);
    row->setData(int(ContactListModel::GroupItem), ContactListModel::ItemTypeRole);
    row->setData(0, ContactListModel::ContactIdRole);
    m_Source->appendRow(row);
}

void TestContactSearchModel::addContactRow(IContact* c)
{
    // ContactRole carries the contact as a QObject*, from which the search model can read the
    // contact's properties.
    auto* row = new QStandardItem(c->getDisplayName());
    row->setData(int(ContactListModel::ContactItem), ContactListModel::ItemTypeRole);
    row->setData(c->getId(), ContactListModel::ContactIdRole);
    row->setData(QVariant::fromValue<QObject*>(c), ContactListModel::ContactRole);
    m_Source->appendRow(row);
}

void TestContactSearchModel::init()
{
    m_Source = new QStandardItemModel(this);
    IContact* own = contact(0, QStringLiteral("Alice Archer"));
    IContact* bob = contact(2, QStringLiteral("Bob Baker"));
    IContact* frank = contact(6, QStringLiteral("Frank Fischer"));
    IContact* marked = contact(9, QStringLiteral("<b>Bold</b> & Co"));
    // Seven source rows: Bob sits under both groups, which the "a contact in two groups, once" row
    // relies on, and Alice is the own contact the "never the own contact" row expects to be left
    // out.
    addGroupRow(QStringLiteral("Favourites"));
    addContactRow(bob);
    addGroupRow(QStringLiteral("Team"));
    addContactRow(own);
    addContactRow(bob);
    addContactRow(frank);
    addContactRow(marked);
}

void TestContactSearchModel::cleanup()
{
    // The source goes first, so no row still holds a pointer to a deleted contact.
    delete m_Source;
    m_Source = nullptr;
    qDeleteAll(m_Contacts);
    m_Contacts.clear();
}

void TestContactSearchModel::filtersByName_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("nothing typed") << QString() << QStringList();
    // Text of blanks only is treated like nothing typed.
    QTest::newRow("blanks only") << QStringLiteral("   ") << QStringList();
    QTest::newRow("a contact in two groups, once") << QStringLiteral("bob") << QStringList{QStringLiteral("Bob Baker")};
    // Matching ignores case: "a" hits Baker and Frank, and Alice is left out as the own contact;
    // the marked name has no "a".
    QTest::newRow("every contact with an 'a'")
        << QStringLiteral("a") << QStringList{QStringLiteral("Bob Baker"), QStringLiteral("Frank Fischer")};
    QTest::newRow("never the own contact") << QStringLiteral("Alice") << QStringList();
    QTest::newRow("a group's name finds nobody") << QStringLiteral("Team") << QStringList();
    QTest::newRow("markup is compared as text")
        << QStringLiteral("<b>Bold</b>") << QStringList{QStringLiteral("<b>Bold</b> & Co")};
    QTest::newRow("markup that matches nothing") << QStringLiteral("<img src=x onerror=1>") << QStringList();
    // BEL between the words becomes a blank, giving "Bob Baker".
    QTest::newRow("control characters fold to blanks")
        << QStringLiteral("Bob") + QChar(0x0007) + QStringLiteral("Baker") << QStringList{QStringLiteral("Bob Baker")};
    // Cut to 256 'b's, the text still matches no name; the check after setSearchText confirms the
    // cut.
    QTest::newRow("10,000 characters") << QString(10000, QLatin1Char('b')) << QStringList();
    // Only names are searched, so a phone number finds nobody.
    QTest::newRow("a number") << QStringLiteral("+1 555 0206") << QStringList();
}

void TestContactSearchModel::filtersByName()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    ContactSearchModel model;
    // The tester is attached before the source is set, so the reset and every filter change are
    // checked against the model's signals.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSourceModel(m_Source);
    // Sorting by column 0 puts matches in name order, so Bob comes before Frank in the compared
    // list.
    model.sort(0);
    model.setSearchText(typed);
    QVERIFY(model.searchText().size() <= 256);
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names << model.index(row, 0).data(ContactSearchModel::NameRole).toString();
    QCOMPARE(names, found);
    // Cleared: nothing offered.
    model.setSearchText(QString());
    QCOMPARE(model.rowCount(), 0);
}

void TestContactSearchModel::rowsGiveTheNumbers()
{
    // Extension and personal numbers stay unset, so their roles must return empty strings.
    m_Contacts.at(2)->setProperty(Properties::Phone, QStringLiteral("+1 555 0106"));
    m_Contacts.at(2)->setProperty(Properties::Mobile, QStringLiteral("+1 555 0206"));
    m_Contacts.at(2)->setProperty(Properties::Sip, QStringLiteral("sip:frank@demo.tavo"));
    ContactSearchModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setSourceModel(m_Source);
    model.setSearchText(QStringLiteral("frank"));
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex row = model.index(0, 0);
    QCOMPARE(row.data(ContactSearchModel::WorkRole).toString(), QStringLiteral("+1 555 0106"));
    QCOMPARE(row.data(ContactSearchModel::MobileRole).toString(), QStringLiteral("+1 555 0206"));
    QCOMPARE(row.data(ContactSearchModel::ExtensionRole).toString(), QString());
    QCOMPARE(row.data(ContactSearchModel::PersonalRole).toString(), QString());
    QCOMPARE(row.data(ContactSearchModel::UriRole).toString(), QStringLiteral("sip:frank@demo.tavo"));
    // The contact id from the source row passes through the filter unchanged.
    QCOMPARE(row.data(ContactListModel::ContactIdRole).toInt(), 6);
    const QHash<int, QByteArray> roles = model.roleNames();
    // Only the role names are checked, whatever numbers the roles have.
    for (const char* name : {"name", "work", "extension", "mobile", "personal", "uri", "presence", "contactId"})
        QVERIFY2(roles.values().contains(QByteArray(name)), name);
    // A contact that goes from the source leaves the result.
    m_Source->removeRows(0, m_Source->rowCount());
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestContactSearchModel)
#include "tst_contact_search_model.moc"
