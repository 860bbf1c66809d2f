// The contacts manager's table: address keys (display names, schemes,
// parameters, letter case, phone punctuation, hostile text), which contact
// holds an address (the first, a roster contact over one made on this side,
// never over another roster contact), addresses moved and forgotten, and the
// roster look-ups by IM address and by likeness.

#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IContact.h>

#include <QtTest>

using Vyx::Contacts::ContactTable;
using Vyx::Contacts::IContact;
namespace Properties = Vyx::Contacts::Properties;

// Every slot builds its own ContactTable. Contacts come from contact() and stay parented to
// m_Owner, so a table may keep raw pointers to them for the life of the test object.
class TestContactTable : public QObject
{
    Q_OBJECT

private slots:
    void addressKey_data();
    void addressKey();
    void plainKeyIsTheKey_data();
    void plainKeyIsTheKey();
    void holders_data();
    void holders();
    void claimKeepsTheFirst();
    void movedAndForgotten();
    void rosterLookups_data();
    void rosterLookups();
    void orderAndRemoval();

private:
    // Sets each given address as a property and then marks the contact temporary or not. The
    // contact belongs to m_Owner and is freed only with the test object, so data rows pile up
    // contacts but never leave a table pointing at a freed one.
    IContact* contact(int id, const QMap<Properties::Key, QString>& addresses, bool temporary = false)
    {
        auto* made = new IContact(id, &m_Owner);
        for (auto it = addresses.constBegin(); it != addresses.constEnd(); ++it)
            made->setProperty(it.key(), it.value());
        made->setTemporary(temporary);
        return made;
    }

    // Parent of every contact the helper makes; as a member it outlives each slot's tables.
    QObject m_Owner;
};

void TestContactTable::addressKey_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("key");
    QTest::newRow("plain") << "bob@demo.tavo"
                           << "bob@demo.tavo";
    QTest::newRow("sip") << "sip:bob@demo.tavo"
                         << "bob@demo.tavo";
    QTest::newRow("sips") << "sips:bob@demo.tavo"
                          << "bob@demo.tavo";
    QTest::newRow("xmpp") << "xmpp:bob@demo.tavo"
                          << "bob@demo.tavo";
    QTest::newRow("name, case, parameters") << "Bob <sip:Bob@Demo.Tavo;transport=tls>"
                                            << "bob@demo.tavo";
    QTest::newRow("blanks around") << "  sip:bob@demo.tavo \t"
                                   << "bob@demo.tavo";
    // For tel: the blanks are removed, so +1 555 0100 becomes +15550100, and the same number
    // written with dashes reduces to the same key.
    QTest::newRow("tel with blanks") << "tel:+1 555 0100"
                                     << "+15550100";
    QTest::newRow("phone with dashes") << "+1-555-0100"
                                       << "+15550100";
    // A dash is dropped only from phone-like text; next to @ it is part of the user name and
    // stays.
    QTest::newRow("dash kept beside @") << "anne-marie@demo.tavo"
                                        << "anne-marie@demo.tavo";
    // Only the known schemes are cut; http stays part of the key.
    QTest::newRow("unknown scheme kept") << "http:bob@demo.tavo"
                                         << "http:bob@demo.tavo";
    // Empty, blank and parameter-only input, and empty brackets, all give the empty key.
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blank") << "   "
                           << "";
    QTest::newRow("only parameters") << ";x=1"
                                     << "";
    QTest::newRow("angle brackets empty") << "<>"
                                          << "";
    // Without a closing bracket the text is not read as a display name; it is only lowercased,
    // with the blank kept.
    QTest::newRow("unclosed bracket") << "Bob <sip:bob@demo.tavo"
                                      << "bob <sip:bob@demo.tavo";
    // Only the text inside the first angle brackets is kept, so markup shrinks to its first tag
    // name.
    QTest::newRow("markup") << "<script>alert(1)</script>"
                            << "script";
    // Control characters are neither removed nor refused, and the huge row keeps all 100000
    // characters.
    QTest::newRow("controls") << QStringLiteral("bob\x01@demo.tavo") << QStringLiteral("bob\x01@demo.tavo");
    // Lowercasing covers non-ASCII letters, so Ö becomes ö.
    QTest::newRow("non-ASCII") << QStringLiteral("JÖRG@Demo.Tavo") << QStringLiteral("jörg@demo.tavo");
    QTest::newRow("huge") << QString(100000, QLatin1Char('a')) << QString(100000, QLatin1Char('a'));
}

void TestContactTable::addressKey()
{
    QFETCH(QString, address);
    QFETCH(QString, key);
    QCOMPARE(ContactTable::addressKey(address), key);
    // A key is its own key.
    QCOMPARE(ContactTable::addressKey(key), key);
}

// Plain means the address is already its own key apart from a known scheme. Any capital letter,
// blank, dash, parameter, bracket, non-ASCII letter or empty text gives false here, even where
// addressKey could still reduce it.
void TestContactTable::plainKeyIsTheKey_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("plain");
    QTest::newRow("chat address") << "bob@demo.tavo" << true;
    QTest::newRow("sip") << "sip:bob@demo.tavo" << true;
    QTest::newRow("sips") << "sips:bob@demo.tavo" << true;
    QTest::newRow("tel") << "tel:+15550100" << true;
    QTest::newRow("upper case") << "Bob@demo.tavo" << false;
    QTest::newRow("blank") << "tel:+1 555" << false;
    QTest::newRow("dash") << "+1-555" << false;
    QTest::newRow("parameters") << "sip:bob@demo.tavo;transport=tls" << false;
    QTest::newRow("display name") << "<sip:bob@demo.tavo>" << false;
    QTest::newRow("non-ASCII") << QStringLiteral("jörg@demo.tavo") << false;
    QTest::newRow("empty") << "" << false;
}

void TestContactTable::plainKeyIsTheKey()
{
    QFETCH(QString, address);
    QFETCH(bool, plain);
    QStringView view;
    QCOMPARE(ContactTable::plainAddressKey(address, &view), plain);
    if (plain)
        QCOMPARE(view.toString(), ContactTable::addressKey(address));
}

// In these rows ids below FirstLocalId are roster contacts, and ids from FirstLocalId up are made
// on this side, either temporary or kept.
void TestContactTable::holders_data()
{
    QTest::addColumn<int>("firstId");
    QTest::addColumn<bool>("firstTemporary");
    QTest::addColumn<int>("secondId");
    QTest::addColumn<int>("holder"); // of the shared address after both are indexed
    const int local = ContactTable::FirstLocalId;
    QTest::newRow("roster, then roster: the first") << 7 << false << 8 << 7;
    QTest::newRow("temporary, then roster: the roster's") << local << true << 8 << 8;
    QTest::newRow("kept local, then roster: the roster's") << local + 1 << false << 8 << 8;
    QTest::newRow("roster, then local: the roster's") << 7 << false << local + 2 << 7;
    // Between two temporary contacts the later one takes the address, unlike two roster contacts,
    // where the first keeps it.
    QTest::newRow("temporary, then temporary: the later") << local << true << local + 1 << local + 1;
}

void TestContactTable::holders()
{
    QFETCH(int, firstId);
    QFETCH(bool, firstTemporary);
    QFETCH(int, secondId);
    QFETCH(int, holder);

    ContactTable table;
    IContact* first = contact(firstId, {{Properties::Sip, "sip:Pia@Tavo.Test"}}, firstTemporary);
    // The second contact is temporary only in the last row, where it is local and the first was
    // temporary too; in every other row it is a roster contact or a kept local one.
    IContact* second = contact(secondId, {{Properties::Jid, "pia@tavo.test"}, {Properties::Phone, "+1 555"}},
                               secondId >= ContactTable::FirstLocalId && firstTemporary);
    // Each contact is inserted before its addresses are indexed, and the first is indexed in full
    // before the second; this is the order that "first" and "later" in the row names refer to.
    table.insert(firstId, first);
    table.indexAddresses(first);
    table.insert(secondId, second);
    table.indexAddresses(second);
    QCOMPARE(table.holderOf(QStringLiteral("pia@tavo.test")), holder);
    QCOMPARE(table.holderOf(QStringLiteral("+1555")), secondId);
    QCOMPARE(table.holderOf(QStringLiteral("nobody@tavo.test")), -1);
}

void TestContactTable::claimKeepsTheFirst()
{
    ContactTable table;
    // claim returns whether the address was free. A second claim on a held key fails and leaves
    // the holder alone, while setHolder replaces the holder unconditionally.
    QVERIFY(table.claim(QStringLiteral("pia@tavo.test"), 3));
    QVERIFY(!table.claim(QStringLiteral("pia@tavo.test"), 4));
    QCOMPARE(table.holderOf(QStringLiteral("pia@tavo.test")), 3);
    table.setHolder(QStringLiteral("pia@tavo.test"), 4);
    QCOMPARE(table.holderOf(QStringLiteral("pia@tavo.test")), 4);
}

void TestContactTable::movedAndForgotten()
{
    ContactTable table;
    table.claim(QStringLiteral("a@tavo.test"), 5);
    table.claim(QStringLiteral("+1555"), 5);
    table.claim(QStringLiteral("b@tavo.test"), 6);
    // moveAddresses moves both keys held by 5 to 9 and leaves the key held by 6 alone; forgetting
    // 9 then frees exactly those two.
    table.moveAddresses(5, 9);
    QCOMPARE(table.holderOf(QStringLiteral("a@tavo.test")), 9);
    QCOMPARE(table.holderOf(QStringLiteral("+1555")), 9);
    QCOMPARE(table.holderOf(QStringLiteral("b@tavo.test")), 6);
    table.forgetAddresses(9);
    QCOMPARE(table.holderOf(QStringLiteral("a@tavo.test")), -1);
    QCOMPARE(table.holderOf(QStringLiteral("+1555")), -1);
    QCOMPARE(table.holderOf(QStringLiteral("b@tavo.test")), 6);
    // Free again: the next one takes them.
    QVERIFY(table.claim(QStringLiteral("a@tavo.test"), 10));
}

void TestContactTable::rosterLookups_data()
{
    QTest::addColumn<int>("asked");   // index into the contacts below
    QTest::addColumn<QString>("jid"); // looked up by IM address
    QTest::addColumn<int>("byJid");   // expected id, 0 none
    QTest::addColumn<int>("similar"); // the roster contact like contact `asked`, 0 none
    QTest::newRow("jid of a roster contact") << 0 << "XMPP:Pia@Tavo.Test" << 1 << 3;
    // Only a temporary contact has this address, and a temporary contact is not on the roster, so
    // neither look-up finds anything.
    QTest::newRow("jid of a temporary one only") << 1 << "tom@tavo.test" << 0 << 0;
    // Contact 3's IM address differs from contact 1's, but the shared SIP key still makes them
    // alike; the empty jid finds nobody.
    QTest::newRow("similar by SIP when the IM differs") << 3 << "" << 0 << 1;
    // The temporary contact's tel:+15550100 and contact 2's "+1 555 0100" both reduce to
    // +15550100, while the mobile x matches nothing.
    QTest::newRow("similar by phone") << 4 << "nobody@tavo.test" << 0 << 2;
    // A contact with no addresses is like nobody, and a blank jid finds nobody.
    QTest::newRow("no addresses") << 5 << "   " << 0 << 0;
}

void TestContactTable::rosterLookups()
{
    QFETCH(int, asked);
    QFETCH(QString, jid);
    QFETCH(int, byJid);
    QFETCH(int, similar);

    ContactTable table;
    const QList<IContact*> all{
        contact(1, {{Properties::Jid, "pia@tavo.test"}, {Properties::Sip, "sip:pia@tavo.test"}}),
        contact(ContactTable::FirstLocalId, {{Properties::Jid, "tom@tavo.test"}}, true),
        contact(2, {{Properties::Phone, "+1 555 0100"}}),
        contact(3, {{Properties::Jid, "pia.work@tavo.test"}, {Properties::Sip, "sip:Pia@tavo.test"}}),
        contact(ContactTable::FirstLocalId + 1, {{Properties::Mobile, "x"}, {Properties::Phone, "tel:+15550100"}},
                true),
        contact(4, {}),
    };
    // The contacts reach the table through insert() alone, with no indexAddresses() call, so both
    // look-ups are expected to succeed without one.
    for (IContact* each : all)
        table.insert(each->getId(), each);
    IContact* found = table.rosterContactByJid(jid);
    QCOMPARE(found ? found->getId() : 0, byJid);
    // The asked contact is in the table too, so a similar contact has to be another one: if
    // contact 1 matched itself, the first row would report 1 instead of 3.
    IContact* like = table.similarRosterContact(all.at(asked));
    QCOMPARE(like ? like->getId() : 0, similar);
    // A null contact gives null, so callers may pass a contact they failed to find.
    QVERIFY(!table.similarRosterContact(nullptr));
}

void TestContactTable::orderAndRemoval()
{
    ContactTable table;
    for (int id : {5, 3, 9})
        table.insert(id, contact(id, {}));
    // order() keeps insertion order, 5, 3, 9, not the order of the ids.
    QCOMPARE(table.order(), (QVector<int>{5, 3, 9}));
    QCOMPARE(table.size(), 3);
    // Removing 3 keeps the rest in their order and makes value(3) null.
    table.remove(3);
    QCOMPARE(table.order(), (QVector<int>{5, 9}));
    QVERIFY(!table.contains(3));
    QVERIFY(!table.value(3));
    QCOMPARE(table.value(9)->getId(), 9);
    table.remove(42); // not there: nothing changes
    QCOMPARE(table.size(), 2);
}

QTEST_GUILESS_MAIN(TestContactTable)
#include "tst_contact_table.moc"
