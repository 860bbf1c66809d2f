// Contacts from the back end's records: a contact made from a record holds
// what the same record filled into an empty contact gives (texts, contact
// card fields by number over the named ones, presence), its addresses go to
// the table where free; hostile keys and values are left out; a later record
// clears a text it gives empty and keeps what it does not name; a picture
// that is none leaves the default one.

#include "picture_bytes.h"

#include <Vyx/Backend/Vocabulary/Contacts.h>
#include <Vyx/Contacts/ContactRecords.h>
#include <Vyx/Contacts/ContactTable.h>
#include <Vyx/Contacts/IContact.h>
#include <Vyx/Presence/PresenceData.h>

#include <QtTest>

using Vyx::Contacts::ContactRecords;
using Vyx::Contacts::ContactTable;
using Vyx::Contacts::IContact;
namespace Properties = Vyx::Contacts::Properties;

namespace {

// The properties that have a text, as "key number" -> text.
QVariantMap propertiesOf(const IContact* contact)
{
    // Empty texts are left out, so a property that was cleared and one that was never set look the
    // same to every comparison below; this is what lets the "empty texts" row and the cleared
    // title expect nothing.
    QVariantMap out;
    const auto all = contact->getProperties();
    for (auto it = all.constBegin(); it != all.constEnd(); ++it)
        if (!it.value().toString().isEmpty())
            out.insert(QString::number(int(it.key())), it.value().toString());
    return out;
}

} // namespace

// The slots run in declaration order, and each builds its own tables and contacts, so no case
// depends on another.
class TestContactRecords : public QObject
{
    Q_OBJECT

private slots:
    void madeAsFilled_data();
    void madeAsFilled();
    void fillOverWhatIsThere();
    void addressesGoWhereFree();
};

void TestContactRecords::madeAsFilled_data()
{
    QTest::addColumn<QVariantMap>("record");
    QTest::addColumn<QVariantMap>("properties");
    QTest::addColumn<QStringList>("claimed"); // address keys the contact holds after
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("picture");

    QTest::newRow("named texts and presence")
        << QVariantMap{{"name", "Pia Lind"},      {"sip", "sip:pia@tavo.test"},
                       {"jid", "pia@tavo.test"},  {"phone", "+1 555"},
                       {"mobile", "+1-666"},      {"email", "Pia@Mail.Test"},
                       {"title", "Dr"},           {"company", "ACME"},
                       {"location", "Room 1"},    {"presence", 2},
                       {"status", "Busy day"},    {"presence-location", "Oslo"},
                       {"presence-date", 1000LL}, {"id", 77}}
        << QVariantMap{{"1", "Pia Lind"},
                       {"2", "sip:pia@tavo.test"},
                       {"3", "pia@tavo.test"},
                       {"4", "+1 555"},
                       {"5", "+1-666"},
                       {"6", "Pia@Mail.Test"},
                       {"7", "Dr"},
                       {"8", "ACME"},
                       {"9", "Room 1"}}
        << QStringList{"pia@tavo.test", "+1555", "+1666", "pia@mail.test"} << "Busy day" << false;
    // The numeric key 1 and the named key name both aim at property 1; the number wins here, so
    // Override is kept and the named value is lost.
    QTest::newRow("card fields by number, over the named")
        << QVariantMap{{"name", "Pia"}, {"12", "Sales"}, {"14", "Main St 1"}, {"1", "Override"}}
        << QVariantMap{{"1", "Override"}, {"12", "Sales"}, {"14", "Main St 1"}} << QStringList() << "" << false;
    // Only canonical decimal numbers in range are taken. 9999 is kept; 0, -1 and 10000 are out of
    // range; 1e3, 01, a leading blank and markup are not plain numbers.
    QTest::newRow("hostile keys") << QVariantMap{{"0", "zero"},    {"-1", "negative"},    {"10000", "too big"},
                                                 {"9999", "kept"}, {"1e3", "sci"},        {"01", "leading"},
                                                 {" 2", "blank"},  {"<script>", "markup"}}
                                  << QVariantMap{{"9999", "kept"}} << QStringList() << "" << false;
    // Each value has a type the reader does not take for its key, and none of them may leave a
    // property, a status or a picture.
    QTest::newRow("wrong types") << QVariantMap{{"name", QVariantList{1, 2}},
                                                {"sip", QVariantMap{{"a", 1}}},
                                                {"presence", "high"},
                                                {"devices", "many"},
                                                {"avatar", 5},
                                                {"presence-date", "soon"}}
                                 << QVariantMap() << QStringList() << "" << false;
    // Empty strings set nothing that propertiesOf shows, and with no presence given the status
    // stays empty too.
    QTest::newRow("empty texts") << QVariantMap{{"name", ""}, {"sip", ""}, {"status", ""}} << QVariantMap()
                                 << QStringList() << "" << false;
    // A presence number far out of range is refused, and the status that came with it goes too:
    // the expected status is empty although the record gives x.
    QTest::newRow("presence out of range")
        << QVariantMap{{"presence", 1000}, {"status", "x"}} << QVariantMap() << QStringList() << "" << false;
    // Markup is stored as given, but the jid's address key comes from inside the first angle
    // brackets. The claimed key is therefore i, just as addressKey makes script from a script tag.
    QTest::newRow("markup kept as text") << QVariantMap{{"name", "<b>Pia</b>"}, {"jid", "<i>pia@tavo.test</i>"}}
                                         << QVariantMap{{"1", "<b>Pia</b>"}, {"3", "<i>pia@tavo.test</i>"}}
                                         << QStringList{"i"} << "" << false;
    // Real image bytes become a PNG data URL in the presence's avatar, while the name still
    // arrives as property 1.
    QTest::newRow("picture") << QVariantMap{{"name", "Pia"},
                                            {"avatar", TestSupport::pictureBytes(qRgb(10, 200, 10), "PNG", 4)}}
                             << QVariantMap{{"1", "Pia"}} << QStringList() << "" << true;
    // Bytes that are no image leave the default avatar, so neither contact shows a PNG data URL
    // and both show the same text.
    QTest::newRow("no picture but text") << QVariantMap{{"avatar", QByteArray("<svg onload=alert(1)>")}}
                                         << QVariantMap() << QStringList() << "" << false;
}

void TestContactRecords::madeAsFilled()
{
    QFETCH(QVariantMap, record);
    QFETCH(QVariantMap, properties);
    QFETCH(QStringList, claimed);
    QFETCH(QString, status);
    QFETCH(bool, picture);

    // owner is declared first, so it outlives every contact below. empty is a stack object
    // parented to owner; it is destroyed before owner and leaves owner's children then, while the
    // made contact is deleted by owner at the end.
    QObject owner;
    ContactTable madeTable;
    const ContactRecords made(madeTable);
    IContact* contact = made.make(5, record, &owner);
    QCOMPARE(contact->parent(), &owner);
    QCOMPARE(contact->getId(), 5);
    QCOMPARE(propertiesOf(contact), properties);
    // Claims are checked in key form, for example +1555 for the record's "+1 555".
    for (const QString& key : claimed)
        QCOMPARE(madeTable.holderOf(key), 5);

    // A second, empty table keeps the made contact's claims out of the way, so these checks show
    // that fill() claims the same keys by itself.
    ContactTable filledTable;
    const ContactRecords filled(filledTable);
    IContact empty(5, &owner);
    filled.fill(&empty, record);
    QCOMPARE(propertiesOf(&empty), properties);
    for (const QString& key : claimed)
        QCOMPARE(filledTable.holderOf(key), 5);

    // Presence is compared between the two contacts, not against fixed values, so whatever state
    // and location make() sets must be exactly what fill() sets.
    QCOMPARE(contact->getPresence()->internalPresence(), empty.getPresence()->internalPresence());
    QCOMPARE(contact->getPresence()->statusText(), status);
    QCOMPARE(empty.getPresence()->statusText(), status);
    QCOMPARE(contact->getPresence()->location(), empty.getPresence()->location());
    // Only the prefix is checked; the next comparison ties the filled contact's avatar to the same
    // text.
    QCOMPARE(contact->getPresence()->avatar().startsWith(QLatin1String("data:image/png;base64,")), picture);
    QCOMPARE(empty.getPresence()->avatar(), contact->getPresence()->avatar());
    // Only a made contact takes the service's id from its record.
    QCOMPARE(contact->serverId(), record.value("id").toInt());
    // The first row carries id 77 and the filled contact still reports 0. In every other row both
    // routes expect 0, since record.value("id").toInt() gives 0 for a missing key.
    QCOMPARE(empty.serverId(), 0);
}

void TestContactRecords::fillOverWhatIsThere()
{
    ContactTable table;
    const ContactRecords records(table);
    QObject owner;
    // The made contact starts with properties 1, 4, 7 and 12 set and with status In; the later
    // fill names neither the phone nor the status.
    IContact* contact = records.make(
        3, {{"name", "Pia"}, {"title", "Dr"}, {"phone", "+1 555"}, {"12", "Sales"}, {"status", "In"}, {"presence", 2}},
        &owner);
    // Given empty: cleared; not named: kept; named: replaced.
    records.fill(contact, {{"title", ""}, {"name", "Pia Lind"}, {"12", "Support"}});
    // Worked through: title, property 7, is gone; name, property 1, and property 12 are replaced;
    // the phone, property 4, stays.
    QCOMPARE(propertiesOf(contact), (QVariantMap{{"1", "Pia Lind"}, {"4", "+1 555"}, {"12", "Support"}}));
    // The status is a text that the second record does not name, so it keeps In.
    QCOMPARE(contact->getPresence()->statusText(), QStringLiteral("In"));
}

void TestContactRecords::addressesGoWhereFree()
{
    ContactTable table;
    const ContactRecords records(table);
    QObject owner;
    table.claim(QStringLiteral("pia@tavo.test"), 1);
    IContact* second = records.make(2, {{"jid", "pia@tavo.test"}, {"phone", "+1 555"}}, &owner);
    QCOMPARE(table.holderOf(QStringLiteral("pia@tavo.test")), 1);
    // The phone "+1 555" is free and goes to contact 2 under its key +1555.
    QCOMPARE(table.holderOf(QStringLiteral("+1555")), 2);
    records.fill(second, {{"email", "p@tavo.test"}, {"sip", "sip:pia@tavo.test"}});
    QCOMPARE(table.holderOf(QStringLiteral("p@tavo.test")), 2);
    QCOMPARE(table.holderOf(QStringLiteral("pia@tavo.test")), 1);
    // A name, title, company or location is no address.
    records.fill(second, {{"name", "bob@tavo.test"}, {"location", "room@tavo.test"}});
    // -1 is what holderOf reports for a key that nobody holds.
    QCOMPARE(table.holderOf(QStringLiteral("bob@tavo.test")), -1);
    QCOMPARE(table.holderOf(QStringLiteral("room@tavo.test")), -1);
}

QTEST_GUILESS_MAIN(TestContactRecords)
#include "tst_contact_records.moc"
